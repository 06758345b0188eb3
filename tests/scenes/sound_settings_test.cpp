// The sound and graphics settings: the sound toggle on the scene's sources, the two-step graphics
// toggle, the quality dialog's levels on the renderer, its volume pair on the listener, and the
// saved choices across a new scene.
#include <gtest/gtest.h>

#include <functional>

#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/render_data.h"
#include "platform/scenes.h"
#include "platform/settings_store.h"
#include "platform/ui.h"
#include "scenes/Quality.h"
#include "scenes/SoundHelper.h"
#include "scenes/SoundSetting.h"
#include "state/GameManager.h"
#include "state/keys.h"

namespace hunter {
namespace {

// The pixels do not matter to these tests. The name is what identifies the sprite when face()
// reads it back from a button.
std::shared_ptr<Sprite> picture(const char* name) {
  auto s = Sprite::create(std::make_shared<Texture>(2, 2));
  s->name = name;
  return s;
}

// One engine with its own store per test. Settings are written to the store before the first step
// when a test wants a saved choice, since the components read them as the scene starts.
class SoundSettingsTest : public ::testing::Test {
 protected:
  // GameManager is reset by a static call and is not part of the fixture's engine, so values from
  // an earlier test could otherwise carry over.
  void SetUp() override { GameManager::resetForNewProcess(); }
  AudioSource& source(const std::string& name, bool active = true) {
    GameObject& o = engine.createObject(name);
    // The active flag is set before the source is added, so a hidden source is on an inactive
    // object from the beginning.
    o.setActive(active);
    return o.addComponent<AudioSource>();
  }
  // The buttons carry an image because the toggle shows its state by swapping the sprite there;
  // the four named pictures let a test tell which one it chose.
  SoundSetting& settingsBlock() {
    GameObject& o = engine.createObject("Settings");
    auto& s = o.addComponent<SoundSetting>();
    s.OnPicture = picture("on");
    s.OffPicture = picture("off");
    s.HighPicture = picture("high");
    s.LowPicture = picture("low");
    GameObject& sound = engine.createObject("SoundButton", &o);
    sound.addComponent<UiImage>();
    s.SoundButton = &sound;
    GameObject& graphics = engine.createObject("GraphicButton", &o);
    graphics.addComponent<UiImage>();
    s.GraphicButton = &graphics;
    return s;
  }
  // Gives an empty string when no sprite was set, so a missing picture shows up as a failed
  // comparison. The button must have an image component, as the result of the lookup is used
  // directly.
  std::string face(const ObjectRef& button) const {
    const UiImage* i = button->getComponent<UiImage>();
    return i->sprite ? i->sprite->name : "";
  }
  int level() { return engine.service<QualitySettings>().qualityLevel(); }
  SettingsStore& store() { return engine.store(); }

  Engine engine;
};

// The two settings are stored with 0 as the default choice: 0 in Sounds means on, and 0 in
// Graphics means high. The quality level runs the other way, so stored 0 goes with level 1.
TEST_F(SoundSettingsTest, FreshStoreTurnsSoundOnAndGraphicsHigh) {
  AudioSource& a = source("A");
  SoundSetting& s = settingsBlock();
  engine.step();
  EXPECT_EQ(store().getInt(keys::Sounds), 0);
  EXPECT_EQ(face(s.SoundButton), "on");
  EXPECT_TRUE(a.enabled());
  EXPECT_EQ(store().getInt(keys::Graphics), 0);
  EXPECT_EQ(face(s.GraphicButton), "high");
  EXPECT_EQ(level(), 1);
}

TEST_F(SoundSettingsTest, SoundOffDisablesTheScenesSourcesAndIsSaved) {
  AudioSource& a = source("A");
  // A second source shows that the toggle reaches beyond the first one it finds.
  AudioSource& b = source("B");
  SoundSetting& s = settingsBlock();
  engine.step();
  s.Click_SoundOnOff();
  EXPECT_FALSE(a.enabled());
  EXPECT_FALSE(b.enabled());
  EXPECT_EQ(store().getInt(keys::Sounds), 1);
  EXPECT_EQ(face(s.SoundButton), "off");
  // A disabled source plays nothing.
  a.clip = AudioClip::tone("beep", 440, 0.1f);
  // The clip is valid, so the disabled source is the only reason for nothing to play.
  a.playOneShot(a.clip);
  EXPECT_FALSE(a.isPlaying());
  s.Click_SoundOnOff();
  EXPECT_TRUE(a.enabled());
  EXPECT_EQ(store().getInt(keys::Sounds), 0);
}

TEST_F(SoundSettingsTest, GraphicsToggleTwiceComesBackToWhereItStarted) {
  for (int start : {0, 1}) {
    SCOPED_TRACE(start);
    // A separate engine per pass gives a fresh store, and the start value is saved before the
    // component exists, as after an earlier run.
    Engine e;
    e.store().setInt(keys::Graphics, start);
    // No buttons or pictures are assigned here, so the toggle also has to work with those
    // references empty.
    auto& s = e.createObject("Settings").addComponent<SoundSetting>();
    e.step();
    const int startLevel = e.service<QualitySettings>().qualityLevel();
    // Stored 0 pairs with level 1 and stored 1 with level 0. One click must change both the level
    // and the stored value, and a second click must bring both back.
    EXPECT_EQ(startLevel, start == 0 ? 1 : 0);
    EXPECT_EQ(e.store().getInt(keys::Graphics), start);  // a low start stays low
    s.GraphicHL();
    EXPECT_NE(e.service<QualitySettings>().qualityLevel(), startLevel);
    EXPECT_NE(e.store().getInt(keys::Graphics), start);
    s.GraphicHL();
    EXPECT_EQ(e.service<QualitySettings>().qualityLevel(), startLevel);
    EXPECT_EQ(e.store().getInt(keys::Graphics), start);
  }
}

TEST_F(SoundSettingsTest, SavedSoundOffSilencesANewSceneAndWhatComesLater) {
  store().setInt(keys::Sounds, 1);
  AudioSource& a = source("A");
  // Its object is inactive when the scene starts, so it stands for content that appears only after
  // the settings were first applied.
  AudioSource& hidden = source("Level animal", false);
  engine.createObject("Helper").addComponent<SoundHelper>();
  SoundSetting& s = settingsBlock();
  engine.step();
  EXPECT_FALSE(a.enabled());
  EXPECT_EQ(face(s.SoundButton), "off");
  // The level's content switched on later is silenced as well.
  hidden.gameObject().setActive(true);
  engine.step();
  EXPECT_FALSE(hidden.enabled());
}

TEST_F(SoundSettingsTest, SoundHelperLeavesSourcesAloneWhileSoundIsOn) {
  AudioSource& a = source("A");
  auto& helper = engine.createObject("Helper").addComponent<SoundHelper>();
  engine.runFrames(3);
  EXPECT_TRUE(a.enabled());
  // While sound is on the helper does not gather the scene's sources, so its list stays empty as
  // well as leaving them enabled.
  EXPECT_TRUE(helper.audioSources.empty());
}

class QualityTest : public SoundSettingsTest {
 protected:
  // The dialog's own object serves as qualityDlg, with ticks and buttons as its children. They all
  // start active, so a check that a single tick is shown proves that the component hid the others.
  Quality& dialog() {
    GameObject& o = engine.createObject("QualityDlg");
    auto& q = o.addComponent<Quality>();
    q.qualityDlg = &o;
    q.lowTick = &engine.createObject("low", &o);
    q.mediumTick = &engine.createObject("medium", &o);
    q.highTick = &engine.createObject("high", &o);
    q.OnBtn = &engine.createObject("On", &o);
    q.OffBtn = &engine.createObject("Off", &o);
    return q;
  }
  // Joins the names of the active ticks. Two at once would give a text such as "lowmedium" and
  // none an empty one, so comparing with a single name also proves that the others are hidden.
  std::string tick(const Quality& q) const {
    std::string out;
    if (q.lowTick->activeSelf()) out += "low";
    if (q.mediumTick->activeSelf()) out += "medium";
    if (q.highTick->activeSelf()) out += "high";
    return out;
  }
};

// Levels run from 0 to 2. A missing value becomes 1 silently, while 7 or a text becomes 1 with a
// warning, and in each case the level in use is also what the store holds afterwards.
TEST_F(QualityTest, TheSavedLevelIsKeptAndAMissingOrDamagedOneStartsAtMedium) {
  struct Case {
    const char* name;
    std::function<void(SettingsStore&)> saved;
    int level;
    const char* shownTick;
    bool warned;
  } cases[] = {
      {"absent", [](SettingsStore&) {}, 1, "medium", false},
      {"high", [](SettingsStore& s) { s.setInt(keys::Settings, 2); }, 2, "high", false},
      {"low", [](SettingsStore& s) { s.setInt(keys::Settings, 0); }, 0, "low", false},
      {"out of range", [](SettingsStore& s) { s.setInt(keys::Settings, 7); }, 1, "medium", true},
      {"a text", [](SettingsStore& s) { s.setString(keys::Settings, "high"); }, 1, "medium", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine e;
    // The value has to be in the store before the component is created and stepped, because it is
    // read at the start and written back.
    c.saved(e.store());
    LogCapture log;
    GameObject& o = e.createObject("Q");
    auto& q = o.addComponent<Quality>();
    q.lowTick = &e.createObject("low", &o);
    q.mediumTick = &e.createObject("medium", &o);
    q.highTick = &e.createObject("high", &o);
    e.step();
    EXPECT_EQ(e.service<QualitySettings>().qualityLevel(), c.level);
    EXPECT_EQ(e.store().getInt(keys::Settings), c.level);
    EXPECT_EQ(tick(q), c.shownTick);
    EXPECT_EQ(log.contains("graphics quality"), c.warned);
  }
}

TEST_F(QualityTest, EachLevelButtonIsSavedAndReachesTheRenderersDrawDistance) {
  // A box 350 m ahead of a camera: within the medium and high draw distances, beyond the low one.
  GameObject& cam = engine.createObject("Camera");
  cam.addComponent<Camera>();
  GameObject& far = engine.createObject("Far");
  far.transform().setPosition({0, 0, 350});
  far.addComponent<Renderer>("box");
  Quality& q = dialog();
  engine.step();
  // Builds the frame's description and searches each camera's opaque items for the far box, so the
  // result reflects what the renderer would draw and not just the stored level.
  auto drawn = [&] {
    const FrameDescription f = describeFrame(engine);
    for (const auto& pass : f.cameras)
      for (const auto& item : pass.opaque)
        if (item.renderer == far.getComponent<Renderer>()) return true;
    return false;
  };
  // The order makes each click a real change: the fresh dialog starts at 1, then goes to 0, 2 and
  // 1. A button that did nothing would leave the previous level and fail.
  const struct {
    void (Quality::*click)();
    int level;
    const char* tick;
    bool farDrawn;
  } steps[] = {{&Quality::lowClick, 0, "low", false}, {&Quality::highClick, 2, "high", true},
               {&Quality::mediumClick, 1, "medium", true}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.tick);
    (q.*s.click)();
    engine.step();
    EXPECT_EQ(store().getInt(keys::Settings), s.level);
    EXPECT_EQ(level(), s.level);
    EXPECT_EQ(tick(q), s.tick);
    EXPECT_EQ(drawn(), s.farDrawn);
  }
  // A new dialog, as on the next start, keeps the player's level.
  q.highClick();
  Engine next;
  // Engines do not share a store, so the saved level is carried over by hand to stand for the next
  // start.
  next.store().setInt(keys::Settings, engine.store().getInt(keys::Settings));
  next.createObject("Q").addComponent<Quality>();
  next.step();
  EXPECT_EQ(next.service<QualitySettings>().qualityLevel(), 2);
}

TEST_F(QualityTest, TheVolumePairIsTheListenersAndOutlivesASceneUnsaved) {
  auto& scenes = engine.service<SceneManager>();
  // The dialog is made by the scene's builder, so loading Menu a second time creates a new Quality
  // that could wrongly reset the volume.
  scenes.addScene("Menu", [this](Engine&) { dialog(); });
  scenes.addScene("Other", [](Engine& e) { e.createObject("Nothing"); });
  scenes.loadScene("Menu");
  engine.step();
  Quality* q = engine.findObjectOfType<Quality>();
  ASSERT_NE(q, nullptr);
  q->SoundOff();
  // The volume is read from the listener class and not from an object in the scene, which is why
  // it can outlast the dialog that set it.
  EXPECT_EQ(AudioListener::volume(), 0.0f);
  EXPECT_FALSE(q->OnBtn->activeSelf());
  EXPECT_TRUE(q->OffBtn->activeSelf());
  scenes.loadScene("Other");
  engine.runFrames(2);
  EXPECT_EQ(AudioListener::volume(), 0.0f);
  scenes.loadScene("Menu");
  engine.runFrames(2);
  EXPECT_EQ(AudioListener::volume(), 0.0f);  // not saved, not restored
  // The earlier dialog was destroyed with its scene, so the pointer q must not be used here and
  // the new one is looked up. Turning sound on also leaves the static volume at 1 for tests that
  // follow.
  engine.findObjectOfType<Quality>()->SoundOn();
  EXPECT_EQ(AudioListener::volume(), 1.0f);
  // Leaving out the first letter makes the search match both "Volume" and "volume" in a key.
  for (const auto& [key, value] : engine.store().listAll()) EXPECT_EQ(key.find("olume"), std::string::npos) << key;
}

}  // namespace
}  // namespace hunter
