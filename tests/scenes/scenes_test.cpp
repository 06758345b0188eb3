// The loading panel and the shared sound player.
#include <gtest/gtest.h>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/scenes.h"
#include "scenes/LoadingManager.h"
#include "scenes/SoundManager.h"

namespace hunter {
namespace {

TEST(LoadingManager, PercentLabelTable) {
  struct Case {
    float progress;
    const char* label;
  } cases[] = {{0.0f, "0 %"}, {0.45f, "50 %"}, {0.9f, "100 %"}, {1.0f, "100 %"}, {-0.2f, "0 %"}};
  for (const Case& c : cases) EXPECT_EQ(LoadingManager::percentText(c.progress), c.label) << c.progress;
}

class LoadingPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadingManager::instance = nullptr;
    scenes().addScene("loader", [](Engine&) {});
    scenes().addScene("mainMenu", [](Engine& e) { e.createObject("MenuRoot"); });
  }
  SceneManager& scenes() { return engine.service<SceneManager>(); }
  // Builds the panel switched off, so the caller decides when it is first shown. With zero images
  // the list stays empty, which is enough for tests that look only at loading.
  LoadingManager& makePanel(int images) {
    engine.beginBatch();
    panel = &engine.createObject("LoadingPanel");
    panel->setActive(false);
    LoadingManager& m = panel->addComponent<LoadingManager>();
    for (int i = 0; i < images; ++i) {
      GameObject& img = engine.createObject("img" + std::to_string(i), panel);
      img.addComponent<UiImage>();
      img.setActive(false);  // dark until the cycle lights it
      m.loadingImages.push_back(&img);
    }
    m.loadingBar = &engine.createObject("bar", panel).addComponent<Slider>();
    m.loadingText = &engine.createObject("text", panel).addComponent<Text>();
    engine.endBatch();
    return m;
  }
  // Counts the images' own active flags, so the result does not depend on whether the panel above
  // them is shown.
  int litImages(const LoadingManager& m) const {
    int n = 0;
    for (auto& i : m.loadingImages) n += i->activeSelf();
    return n;
  }
  Engine engine;
  GameObject* panel = nullptr;
};

TEST_F(LoadingPanel, RegistersWhenFirstShownAndLightsImagesInTurn) {
  LoadingManager& m = makePanel(3);
  // Adding the component to a switched-off object must not register it; that happens when the
  // panel is first activated.
  EXPECT_FALSE(LoadingManager::instance);
  panel->setActive(true);
  EXPECT_EQ(LoadingManager::instance.get(), &m);
  // The running times checked are 0.1 s with no image, 0.6 s with one, 1.6 s with three and 2.1 s
  // with fewer again, which fits one more image every half second within a 2 s cycle.
  engine.runFor(0.1);
  EXPECT_EQ(litImages(m), 0);
  engine.runFor(0.5);
  EXPECT_EQ(litImages(m), 1);
  engine.runFor(1.0);
  EXPECT_EQ(litImages(m), 3);
  engine.runFor(0.5);  // the next cycle, every 2 s, hides them again
  EXPECT_LT(litImages(m), 3);
}

TEST_F(LoadingPanel, ImagesStayDarkWhilePausedButTheLoadStillHappens) {
  LoadingManager& m = makePanel(3);
  panel->setActive(true);
  // Stopping game time after the panel is shown holds the image cycle at its start, while the load
  // below must still go on.
  engine.time().setTimeScale(0);
  engine.step();
  m.LoadLevel("mainMenu");
  Ref<LoadingManager> manager = &m;  // the switch destroys the panel with its scene
  // Starts below the bar's range, so the later check for 0 or more proves that the bar was read at
  // least once before the switch.
  double progress = -1;
  for (int i = 0; i < 200 && !engine.find("MenuRoot"); ++i) {
    engine.step();
    LoadingManager* lm = manager.get();
    // The panel may be gone by this frame; the loop condition then looks for the menu's root
    // object.
    if (!lm) continue;
    if (Slider* bar = lm->loadingBar.get()) progress = std::max<double>(progress, bar->value());
    if (i < 3) {
      EXPECT_EQ(litImages(*lm), 0);
    }
  }
  EXPECT_NE(engine.find("MenuRoot"), nullptr);
  EXPECT_GE(progress, 0.0);
  EXPECT_EQ(scenes().activeSceneName(), "mainMenu");
}

TEST_F(LoadingPanel, UnknownSceneChangesNothing) {
  LoadingManager& m = makePanel(0);
  panel->setActive(true);
  engine.step();
  m.LoadLevel("NoSuchScene");
  engine.runFrames(30);
  // A switch would have destroyed the panel, so finding it after 30 frames shows that no scene
  // change took place.
  EXPECT_NE(engine.find("LoadingPanel"), nullptr);
}

TEST(SoundManager, FindsTheSceneManagerOrMakesASilentOne) {
  Engine engine;
  // The static reference is cleared so that the lookup starts from nothing, whatever ran before.
  SoundManager::_instance = nullptr;
  SoundManager& fallback = SoundManager::instance();
  // A second call must return the fallback already made and not make another.
  EXPECT_EQ(&SoundManager::instance(), &fallback);
  fallback.ReloadGun();  // no sources or clips: silent, not a crash

  Engine second;  // a new scene with its own manager
  // The first engine is still alive, so the static still refers to its fallback and would be
  // returned in place of the placed manager.
  SoundManager::_instance = nullptr;
  GameObject& o = second.createObject("Sounds");
  auto& src = o.addComponent<AudioSource>();
  // The source must not start by itself, because the counts below are meant to see only what Shoot
  // plays.
  src.playOnAwake = false;
  auto& placed = o.addComponent<SoundManager>();
  placed.ShootSound = AudioClip::tone("shot", 200, 0.2f);
  EXPECT_EQ(&SoundManager::instance(), &placed);
  // The test sets no source on the manager; it has to pick up the one on its own object.
  EXPECT_EQ(placed.audioSource.get(), &src);

  // The null backend keeps a log of what was played, so sound can be checked without an audio
  // device.
  NullAudioBackend* log = second.service<AudioSystem>().nullBackend();
  ASSERT_NE(log, nullptr);
  placed.Shoot();
  ASSERT_EQ(log->playedLog().size(), 1u);
  EXPECT_EQ(log->playedLog().back().clip, "shot");
  src.setEnabled(false);  // sound switched off: one-shots on a disabled source are silent
  placed.Shoot();
  EXPECT_EQ(log->playedLog().size(), 1u);
}

}  // namespace
}  // namespace hunter
