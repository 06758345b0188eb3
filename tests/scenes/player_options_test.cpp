// The player's options: saved values read back with a default for a damaged or out-of-range one
// (said once), key choices that never share a key, the volume groups on the sound player, the
// captions of informative sounds, the text size and the key rebinding button.
#include <gtest/gtest.h>

#include <type_traits>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/settings_store.h"
#include "platform/ui.h"
#include "scenes/KeyRebindButton.h"
#include "scenes/OptionSlider.h"
#include "scenes/PlayerOptions.h"
#include "scenes/SoundCaptions.h"
#include "scenes/SoundManager.h"
#include "menus/TypeWriterEffects.h"
#include "scenes/TextSizeSetting.h"
#include "shooting/OutlinesHADER.h"
#include "state/GameManager.h"
#include "state/keys.h"

namespace hunter {
namespace {

// Tests the saved options from the store outwards: how a value is read, checked and defaulted,
// then how the sounds, captions, labels and rebind buttons act on it. Every test on this fixture
// works with one engine and that engine's settings store, writing an option and then looking at
// what its readers do. Components get at least one engine step after they are wired up, and mostly
// another after a change, before their text or state is checked. The captions have a fixture of
// their own built on this one, which adds a camera, a label and a sound manager.
class PlayerOptionsTest : public ::testing::Test {
 protected:
  // These three are static or global, so they outlive the engine of the test before. Without the
  // reset, a warning already given would stay silent here and the warning counts would fail, and
  // the sound manager pointer could still lead to a component of an engine that is gone.
  void SetUp() override {
    GameManager::resetForNewProcess();
    options::resetWarnings();
    SoundManager::_instance = nullptr;
  }
  SettingsStore& store() { return engine.store(); }
  // Made anew with the fixture for each test, and already built when SetUp runs.
  Engine engine;
};

TEST_F(PlayerOptionsTest, SavedValuesReadBackAndBadOnesFallBackWithOneWarning) {
  struct Case {
    const char* name;
    // Writes to the store directly rather than through options::set, so that values out of range
    // or of the wrong type really get saved.
    std::function<void(SettingsStore&)> save;
    int expected;
    bool warned;
  } cases[] = {
      {"absent", [](SettingsStore&) {}, 100, false},
      {"in range", [](SettingsStore& s) { s.setInt("VolumeEffects", 40); }, 40, false},
      {"zero is a real choice", [](SettingsStore& s) { s.setInt("VolumeEffects", 0); }, 0, false},
      {"above the range", [](SettingsStore& s) { s.setInt("VolumeEffects", 250); }, 100, true},
      {"below the range", [](SettingsStore& s) { s.setInt("VolumeEffects", -3); }, 100, true},
      {"a text", [](SettingsStore& s) { s.setString("VolumeEffects", "loud"); }, 100, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The bad cases all share one key and a warning is given once, so without this the second bad
    // case would find it already said. The capture is opened only after the save, so it holds just
    // what the two reads below log.
    options::resetWarnings();
    store().deleteKey("VolumeEffects");
    c.save(store());
    LogCapture log;
    EXPECT_EQ(options::get(store(), options::kVolumeEffects), c.expected);
    // Read twice on purpose: a bad value must give the default both times but add only one
    // warning.
    EXPECT_EQ(options::get(store(), options::kVolumeEffects), c.expected);
    int warnings = 0;
    for (const LogLine& l : log.lines()) warnings += l.level == LogLevel::Warning;
    EXPECT_EQ(warnings, c.warned ? 1 : 0);
  }
}

TEST_F(PlayerOptionsTest, EveryOptionIsOffOrNeutralByDefault) {
  // Nothing has been saved yet, so each read takes the path for an absent key.
  for (const options::IntOption& o : options::kAll) EXPECT_EQ(options::get(store(), o), o.defaultValue) << o.key;
  EXPECT_FALSE(options::on(store(), options::kCaptions));
  EXPECT_FALSE(options::on(store(), options::kColourBlind));
  EXPECT_FALSE(options::on(store(), options::kInvertLook));
  EXPECT_FALSE(options::on(store(), options::kQuickReplay));
  EXPECT_EQ(options::textScale(store()), 1.0f);
  EXPECT_EQ(options::replaySpeed(store()), 1.0f);
  EXPECT_EQ(options::volume(store(), options::kVolumeAnimals), 1.0f);
  EXPECT_EQ(options::keyFor(store(), options::Action::Fire), Key::Space);
  EXPECT_EQ(options::keyFor(store(), options::Action::Thermal), Key::T);
  EXPECT_EQ(options::keyFor(store(), options::Action::Pause), Key::P);
}

TEST_F(PlayerOptionsTest, AKeyTakenFromAnotherActionSwapsAndUnusableKeysAreRefused) {
  options::setKey(store(), options::Action::Fire, Key::F);
  EXPECT_EQ(options::keyFor(store(), options::Action::Fire), Key::F);
  EXPECT_EQ(store().getString("KeyFire"), "f");
  // Fire moved from Space to F above. Thermal, on T, now takes F, so Fire is handed T rather than
  // being left without a key or sharing one.
  options::setKey(store(), options::Action::Thermal, Key::F);  // fire's key
  EXPECT_EQ(options::keyFor(store(), options::Action::Thermal), Key::F);
  EXPECT_EQ(options::keyFor(store(), options::Action::Fire), Key::T);  // thermal's old key
  // Both keys are refused without any change: Pause had no saved key, so it still reads its
  // default, P.
  options::setKey(store(), options::Action::Pause, Key::Escape);
  options::setKey(store(), options::Action::Pause, Key::F1);
  EXPECT_EQ(options::keyFor(store(), options::Action::Pause), Key::P);
  // A saved name that names no usable key reads the default, said once.
  LogCapture log;
  // "escape" names a real key, but one that may not be chosen, so it falls back just as an unknown
  // name does. The second bad name differs from the first yet adds no line: the warning is
  // remembered for the setting, not for the text saved in it.
  store().setString("KeyScope", "escape");
  EXPECT_EQ(options::keyFor(store(), options::Action::Scope), Key::E);
  store().setString("KeyScope", "no such key");
  EXPECT_EQ(options::keyFor(store(), options::Action::Scope), Key::E);
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(PlayerOptionsTest, ControllerButtonsAreNoneByDefaultSwapOnConflictAndRefuseFixedButtons) {
  for (const options::KeyOption& k : options::kKeys)
    EXPECT_EQ(options::padButtonFor(store(), k.action), PadButton::Unknown) << k.label;
  options::setPadButton(store(), options::Action::Fire, PadButton::X);
  EXPECT_EQ(store().getString("PadFire"), "x");
  // Taken by an action that had none: the other is left with none.
  options::setPadButton(store(), options::Action::Scope, PadButton::X);
  EXPECT_EQ(options::padButtonFor(store(), options::Action::Scope), PadButton::X);
  EXPECT_EQ(options::padButtonFor(store(), options::Action::Fire), PadButton::Unknown);
  // Taken by an action that had one: they swap.
  options::setPadButton(store(), options::Action::Fire, PadButton::Back);
  // Scope holds X and Fire holds Back at this point. Fire takes X, and Scope gets Back in
  // exchange.
  options::setPadButton(store(), options::Action::Fire, PadButton::X);
  EXPECT_EQ(options::padButtonFor(store(), options::Action::Fire), PadButton::X);
  EXPECT_EQ(options::padButtonFor(store(), options::Action::Scope), PadButton::Back);
  // A, B, Start, the d-pad and the shoulders keep their fixed meanings.
  options::setPadButton(store(), options::Action::Pause, PadButton::Start);
  options::setPadButton(store(), options::Action::Pause, PadButton::DpadUp);
  EXPECT_EQ(options::padButtonFor(store(), options::Action::Pause), PadButton::Unknown);
  LogCapture log;
  // A real button with a fixed meaning, so even when saved by hand it reads as none. As with the
  // keys, the two bad names together log one line.
  store().setString("PadThermal", "start");
  EXPECT_EQ(options::padButtonFor(store(), options::Action::Thermal), PadButton::Unknown);
  store().setString("PadThermal", "no such button");
  EXPECT_EQ(options::padButtonFor(store(), options::Action::Thermal), PadButton::Unknown);
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(PlayerOptionsTest, EachSoundPlaysAtItsGroupsVolume) {
  GameObject& o = engine.createObject("SoundManager");
  AudioSource& src = o.addComponent<AudioSource>();
  auto& m = o.addComponent<SoundManager>();
  m.DinoAttack = &src;
  m.PressButtonClip = AudioClip::tone("click", 800, 0.05f);
  m.ShootSound = AudioClip::tone("shot", 200, 0.05f);
  m.AttackSound = AudioClip::tone("roar", 90, 0.05f);
  engine.step();
  // Goes through the whole play log and keeps overwriting, so the latest play of the clip wins. A
  // clip that was never played gives -1, which matches no expected volume, so a missing sound
  // can't pass for one played at 0.
  auto lastScale = [&](const char* clip) {
    float scale = -1;
    for (const AudioPlayRecord& r : engine.service<AudioSystem>().nullBackend()->playedLog())
      if (r.clip == clip) scale = r.volumeScale;
    return scale;
  };
  m.PlayButtonSound();
  m.Shoot();
  m.DinoAttck();
  EXPECT_FLOAT_EQ(lastScale("click"), 1);
  EXPECT_FLOAT_EQ(lastScale("shot"), 1);
  EXPECT_FLOAT_EQ(lastScale("roar"), 1);
  // Saved as percentages and played as fractions: 20 becomes 0.2. The three values differ so that
  // a sound put in the wrong group shows up. At 0 the roar is still played and logged, with a
  // scale of 0.
  options::set(store(), options::kVolumeInterface, 20);
  options::set(store(), options::kVolumeEffects, 50);
  options::set(store(), options::kVolumeAnimals, 0);
  m.PlayButtonSound();
  m.Shoot();
  m.DinoAttck();
  EXPECT_FLOAT_EQ(lastScale("click"), 0.2f);
  EXPECT_FLOAT_EQ(lastScale("shot"), 0.5f);
  EXPECT_FLOAT_EQ(lastScale("roar"), 0.0f);
}

TEST_F(PlayerOptionsTest, TheRoarIsHeardFromTheSideTheAnimalRoarsOn) {
  engine.createObject("Ears").addComponent<AudioListener>();
  GameObject& o = engine.createObject("SoundManager");
  auto& m = o.addComponent<SoundManager>();
  AudioSource& roar = engine.createObject("DinoAttack", &o).addComponent<AudioSource>();
  // Keeps the source quiet during the first step, so the roars below are the plays that set its
  // pan.
  roar.playOnAwake = false;
  roar.spatial = true;
  m.DinoAttack = &roar;
  m.AttackSound = AudioClip::tone("roar", 90, 0.05f);
  engine.step();
  NullAudioBackend* heard = engine.service<AudioSystem>().nullBackend();
  // The listener stands at the origin facing +z, so 8 units along negative right is fully to its
  // left, where the pan nears -1.
  m.DinoAttck(axis::right * -8.0f);
  // Must stop the test if it fails, since the lines after it dereference the result. The lookup
  // goes by the name of the source's object.
  ASSERT_NE(heard->spatialOf("DinoAttack"), nullptr);
  EXPECT_LT(heard->spatialOf("DinoAttack")->pan, -0.9f);
  m.DinoAttck(axis::right * 8.0f);
  EXPECT_GT(heard->spatialOf("DinoAttack")->pan, 0.9f);
}

TEST_F(PlayerOptionsTest, TheTypewritersKeyClicksAreInterfaceSounds) {
  GameObject& o = engine.createObject("Typewriter");
  AudioSource& src = o.addComponent<AudioSource>();
  auto& writer = o.addComponent<TypeWriterEffects>();
  writer.efxSource = &src;
  engine.step();
  // A single clip, so whichever one the random choice picks is this one.
  const std::vector<std::shared_ptr<AudioClip>> clicks = {AudioClip::tone("key", 1200, 0.02f)};
  options::set(store(), options::kVolumeInterface, 30);
  writer.RandomizeSE(clicks);
  const auto& log = engine.service<AudioSystem>().nullBackend()->playedLog();
  ASSERT_FALSE(log.empty());
  EXPECT_FLOAT_EQ(log.back().volumeScale, 0.3f);
}

class CaptionsTest : public PlayerOptionsTest {
 protected:
  // The base setup has to come first: it clears the shared sound manager pointer, which must not
  // happen once this fixture's own manager exists. The label and view are wired before the step,
  // so the captions have both on their first frame.
  void SetUp() override {
    PlayerOptionsTest::SetUp();
    GameObject& view = engine.createObject("Main Camera");  // at the origin, facing +z
    GameObject& hud = engine.createObject("HUD");
    captions = &hud.addComponent<SoundCaptions>();
    label = &engine.createObject("Caption", &hud).addComponent<Text>();
    captions->Label = label;
    captions->View = &view;
    GameObject& o = engine.createObject("SoundManager");
    sounds = &o.addComponent<SoundManager>();
    engine.step();
  }
  // Goes by the label object's active flag, not its text, so words left in a hidden label don't
  // count as a caption.
  bool shown() const { return label->gameObject().activeSelf(); }

  // The engine owns all three objects; these pointers are filled in by SetUp and hold for the
  // length of the test.
  SoundCaptions* captions = nullptr;
  Text* label = nullptr;
  SoundManager* sounds = nullptr;
};

TEST_F(CaptionsTest, ARoarIsCaptionedWithItsSideForItsTime) {
  options::set(store(), options::kCaptions, 1);
  // 30 to the left against 5 ahead, so the sideways part decides the side.
  sounds->DinoAttck({-30, 0, 5});
  engine.step();
  ASSERT_TRUE(shown());
  EXPECT_NE(label->text.find("Roar"), std::string::npos);
  EXPECT_NE(label->text.find("left"), std::string::npos) << label->text;
  // Stops 0.2 seconds short of the full time; the 0.3 that follows goes just past it.
  engine.runFor(SoundCaptions::kShowSeconds - 0.2);
  EXPECT_TRUE(shown());
  engine.runFor(0.3);
  EXPECT_FALSE(shown());
  sounds->DinoAttck({0, 0, -40});
  engine.step();
  EXPECT_NE(label->text.find("behind"), std::string::npos) << label->text;
}

TEST_F(CaptionsTest, TheAlertAndTheLastBulletAreCaptionedFromTheGameState) {
  options::set(store(), options::kCaptions, 1);
  store().setInt(keys::Alerted, 1);
  engine.step();
  EXPECT_NE(label->text.find("Alert"), std::string::npos);
  // Total and counter are equal at 5, which is what brings up the last bullet's caption. It
  // replaces the alert's text on the next step, with no sound played for either.
  GameManager::Instance().TotalBullets = 5;
  GameManager::Instance().BulletsCounter = 5;
  engine.step();
  EXPECT_EQ(label->text, "Last bullet");
}

TEST_F(CaptionsTest, WithCaptionsOffNothingIsShownOrKept) {
  sounds->DinoAttck({-30, 0, 5});
  sounds->EnemyDetectSound();
  // The flag is still 1 when captions are switched on below, so the change has to be noted while
  // they are off. Otherwise this old alert would be captioned late, as if it were new.
  store().setInt(keys::Alerted, 1);
  engine.runFrames(3);
  EXPECT_FALSE(shown());
  options::set(store(), options::kCaptions, 1);  // switched on afterwards: the old sounds stay unsaid
  engine.runFrames(2);
  EXPECT_FALSE(shown());
}

// The larger of the forward and sideways parts decides: (5, 0, -50) is a little to the right but
// counts as behind. Facing +x, the right-hand side is -z, so a sound at z = -40 is on the right. A
// sound straight overhead has no level direction at all and reads as ahead.
TEST(CaptionSides, TheSideIsTakenAgainstTheListenersFacing) {
  const struct {
    Vec3 forward, from;
    const char* side;
  } cases[] = {{{0, 0, 1}, {0, 0, 50}, "ahead"},   {{0, 0, 1}, {40, 0, 10}, "right"},
               {{0, 0, 1}, {-40, 0, 10}, "left"},  {{0, 0, 1}, {5, 0, -50}, "behind"},
               {{1, 0, 0}, {0, 0, -40}, "right"},  {{1, 0, 0}, {0, 2, 0}, "ahead"}};
  for (const auto& c : cases) EXPECT_EQ(SoundCaptions::side({0, 0, 0}, c.forward, c.from), c.side) << c.side;
}

TEST_F(PlayerOptionsTest, TextSizeScalesEveryLabelAtOnce) {
  engine.createObject("Options").addComponent<TextSizeSetting>();
  engine.step();
  EXPECT_EQ(engine.service<UiSystem>().textScale(), 1.0f);
  GameObject& s = engine.createObject("Text size");
  s.setActive(false);  // as on the settings panel, shown when the panel is
  Slider& slider = s.addComponent<Slider>();
  auto& o = s.addComponent<OptionSlider>();
  // Set while the object is inactive, along with the listener, so the slider's option is known by
  // the time it is activated. The maximum of 2 checked below is never set here; it comes from this
  // option.
  o.option = options::kTextSize;
  slider.onValueChanged.addOperationListener(&o, "Apply");
  s.setActive(true);
  engine.step();
  EXPECT_EQ(slider.maxValue(), 2.0f);
  // The slider's value is a step, not a scale: 2 is saved as it is and read as a text scale of
  // 1.5, which the next engine step hands to the UI.
  slider.setValue(2);
  engine.step();
  EXPECT_EQ(store().getInt("TextSize"), 2);
  EXPECT_EQ(engine.service<UiSystem>().textScale(), 1.5f);
}

TEST_F(PlayerOptionsTest, TheRebindButtonTakesTheNextUsableKeyAndEscapeCancels) {
  GameObject& o = engine.createObject("Fire key");
  auto& b = o.addComponent<KeyRebindButton>();
  b.Label = &engine.createObject("Label", &o).addComponent<Text>();
  engine.step();
  EXPECT_EQ(b.Label->text, "SPACE");
  Input& input = engine.service<Input>();
  // Holds the key for one frame and releases it for another, so that each call is a fresh press.
  auto press = [&](Key k) {
    input.injectKey(k, true);
    engine.step();
    input.injectKey(k, false);
    engine.step();
  };
  b.Listen();
  EXPECT_EQ(b.Label->text, "press a key...");
  press(Key::F1);  // kept for the help
  EXPECT_TRUE(b.listening());
  press(Key::G);
  EXPECT_FALSE(b.listening());
  EXPECT_EQ(options::keyFor(store(), options::Action::Fire), Key::G);
  EXPECT_EQ(b.Label->text, "G");
  b.Listen();
  // Escape ends the listening without being taken as the key, so Fire keeps G.
  press(Key::Escape);
  EXPECT_FALSE(b.listening());
  EXPECT_EQ(options::keyFor(store(), options::Action::Fire), Key::G);
}

TEST_F(PlayerOptionsTest, TheControllerRebindButtonTakesTheNextUsableButtonAndBCancels) {
  GameObject& o = engine.createObject("Scope pad button");
  auto& b = o.addComponent<KeyRebindButton>();
  b.action = options::Action::Scope;
  b.controller = true;
  b.Label = &engine.createObject("Label", &o).addComponent<Text>();
  engine.step();
  EXPECT_EQ(b.Label->text, "PAD: NONE");
  Input& input = engine.service<Input>();
  // Takes either a Key or a PadButton. The branch has to be chosen at compile time, as each type
  // goes to its own inject method and the other call would not fit it.
  auto press = [&](auto button) {
    if constexpr (std::is_same_v<decltype(button), Key>)
      input.injectKey(button, true);
    else
      input.injectPadButton(button, true);
    engine.step();
    if constexpr (std::is_same_v<decltype(button), Key>)
      input.injectKey(button, false);
    else
      input.injectPadButton(button, false);
    engine.step();
  };
  b.Listen();
  EXPECT_EQ(b.Label->text, "press a button...");
  press(Key::G);              // a keyboard key is not a controller button
  press(PadButton::DpadLeft);  // kept for moving through the panels
  EXPECT_TRUE(b.listening());
  press(PadButton::Y);
  EXPECT_FALSE(b.listening());
  EXPECT_EQ(options::padButtonFor(store(), options::Action::Scope), PadButton::Y);
  // The action's keyboard key is stored apart from its controller button, so E is untouched by the
  // choice of Y.
  EXPECT_EQ(options::keyFor(store(), options::Action::Scope), Key::E);
  EXPECT_EQ(b.Label->text, "PAD: Y");
  b.Listen();
  press(PadButton::B);
  EXPECT_FALSE(b.listening());
  EXPECT_EQ(options::padButtonFor(store(), options::Action::Scope), PadButton::Y);
}

TEST_F(PlayerOptionsTest, ColourBlindModeDrawsTheAnimalsOutlineThicker) {
  GameObject& deer = engine.createObject("Deer");
  // Read straight after the component is added, with no engine step, so the option must already
  // count at that point. The deer is made before the option is switched on and the doe after it.
  const float normal = deer.addComponent<OutlinesHADER>().width;
  options::set(store(), options::kColourBlind, 1);
  GameObject& doe = engine.createObject("Doe");
  const float thick = doe.addComponent<OutlinesHADER>().width;
  EXPECT_EQ(normal, Outline().width);
  EXPECT_EQ(thick, OutlinesHADER::kColourBlindWidth);
  EXPECT_GT(thick, normal);
}

}  // namespace
}  // namespace hunter
