// Every way of changing scene: the loader scene, the held-back asynchronous load and its reload
// by build index, the time-driven bar, the switches by build index, and a scene not in the build.
#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/scenes.h"
#include "scenes/AsynLoadingScreen.h"
#include "scenes/Load.h"
#include "scenes/LoadingManager.h"
#include "scenes/LoadingScreen.h"
#include "scenes/MiniGameIndex.h"
#include "scenes/SceneSwitch.h"

namespace hunter {
namespace {

// Records a label's text after the frame's sequences ran, before any scene switch of that frame.
class LabelProbe : public BehaviourOf<LabelProbe> {
 public:
  Ref<Text> label;
  std::vector<std::string>* seen = nullptr;
  void lateUpdate() override {
    if (Text* t = label.get()) seen->push_back(t->text);
  }
};

// The engine and the build counts belong to the fixture, so each test starts with no scene active
// and four scenes registered but not yet built.
class SceneSwitchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The instance is static and could still refer to a panel from an earlier test's engine.
    LoadingManager::instance = nullptr;
    // The order of the names fixes the build indexes: splash is 0, loader 1, mainMenu 2 and
    // DemoScene 3. The tests that switch by index break if a name is moved.
    for (const char* name : {"splash", "loader", "mainMenu", "DemoScene"})
      scenes().addScene(name, [this, name](Engine& e) {
        // A count tells a rebuilt scene from one that merely stayed active, which the scene name
        // alone cannot show.
        ++builds[name];
        e.createObject(std::string("root of ") + name);
      });
  }
  SceneManager& scenes() { return engine.service<SceneManager>(); }
  // Steps until `name` is the active scene (or gives up); the frames it took.
  int stepUntil(const std::string& name, int limit = 200) {
    // Counting starts at 1, so a result above 0 means the scene was reached and -1 means the limit
    // ran out first.
    for (int i = 1; i <= limit; ++i) {
      engine.step();
      if (scenes().activeSceneName() == name) return i;
    }
    return -1;
  }
  template <class T>
  T& place(const char* name) {
    // The batch is closed before the reference is returned, so a test that goes on to set public
    // fields does so after the batch but before its next step.
    engine.beginBatch();
    T& t = engine.createObject(name).addComponent<T>();
    engine.endBatch();
    return t;
  }
  Engine engine;
  std::map<std::string, int> builds;
};

TEST_F(SceneSwitchTest, TheLoaderSceneLoadsTheMainMenuThroughTheLoadingPanel) {
  engine.beginBatch();
  GameObject& panel = engine.createObject("Loading");
  LoadingManager& m = panel.addComponent<LoadingManager>();
  m.loadingBar = &engine.createObject("Bar", &panel).addComponent<Slider>();
  m.loadingText = &engine.createObject("Text", &panel).addComponent<Text>();
  engine.createObject("Loader").addComponent<Load>();
  engine.endBatch();
  // The scene switch destroys the slider with the old scene, so it is held through a Ref, which
  // then yields null instead of a dangling pointer.
  Ref<Slider> bar = m.loadingBar;
  float seen = 0;
  // The limit of 100 frames keeps a load that never finishes from hanging the test; the name check
  // after the loop then fails.
  for (int i = 0; i < 100 && scenes().activeSceneName() != "mainMenu"; ++i) {
    engine.step();
    if (Slider* b = bar.get()) seen = std::max(seen, b->value());
  }
  EXPECT_EQ(scenes().activeSceneName(), "mainMenu");
  EXPECT_GT(seen, 0.5f);  // the bar moved while the menu loaded
}

TEST_F(SceneSwitchTest, AsynchronousLoadIsHeldBackUntilLoadedThenLetIn) {
  AsynLoadingScreen& s = place<AsynLoadingScreen>("AsynLoading");
  // The object starts switched off so that the check after GamePlay1 proves that the call itself
  // switches it on.
  s.gameObject().setActive(false);
  s.LoadingImage = &engine.createObject("Fill", &s.gameObject()).addComponent<UiImage>();
  s.LoadingPercentageText = &engine.createObject("Percent", &s.gameObject()).addComponent<Text>();
  s.GamePlaySceneName1 = "DemoScene";
  // The list lives in the test and not in the probe, because the probe is destroyed with the old
  // scene while its records are still needed.
  std::vector<std::string> labels;
  LabelProbe& probe = place<LabelProbe>("Probe");
  probe.label = s.LoadingPercentageText;
  probe.seen = &labels;
  s.GamePlay1();
  EXPECT_TRUE(s.gameObject().activeSelf());
  EXPECT_GT(stepUntil("DemoScene"), 0);
  // With three or more records, the first and last labels come from different frames, so the two
  // checks below see the label move.
  ASSERT_GE(labels.size(), 3u);
  EXPECT_EQ(labels.front(), "0%");
  // The scene came in only after it had loaded: the last label of the old scene is full.
  EXPECT_EQ(labels.back(), "100%");
  EXPECT_EQ(builds["DemoScene"], 1);
}

TEST_F(SceneSwitchTest, ReloadLoadsTheActiveSceneByItsBuildIndex) {
  // This first load brings the DemoScene count to 1, so the reload must bring it to 2.
  scenes().loadScene("DemoScene");
  engine.step();
  AsynLoadingScreen& s = place<AsynLoadingScreen>("AsynLoading");
  s.LoadingSceneMainMenu = "mainMenu";  // the name it passes is not used
  s.Reload();
  // The active name is DemoScene before and after the reload, so the loop waits on the build count
  // instead.
  for (int i = 0; i < 60 && builds["DemoScene"] < 2; ++i) engine.step();
  EXPECT_EQ(builds["DemoScene"], 2);
  EXPECT_EQ(builds["mainMenu"], 0);
}

TEST(AsynLoadingScreen, PercentLabelTable) {
  const struct {
    float progress;
    const char* label;
  } cases[] = {{0.0f, "0%"}, {0.45f, "50%"}, {0.899f, "99%"}, {0.9f, "100%"}, {1.0f, "100%"}};
  for (const auto& c : cases) EXPECT_EQ(AsynLoadingScreen::percentText(c.progress), c.label) << c.progress;
}

TEST_F(SceneSwitchTest, TheTimeDrivenBarFillsThenLoadsItsSceneDirectlyOnTheNextFrame) {
  // Time is stopped first so that the check after the batch can show the bar's creation setting
  // the scale back to 1.
  engine.time().setTimeScale(0);
  engine.beginBatch();
  GameObject& o = engine.createObject("Bar");
  LoadingScreen& bar = o.addComponent<LoadingScreen>();
  bar.maxtime = 2;
  UiImage& img = engine.createObject("Fill", &o).addComponent<UiImage>();
  Text& label = engine.createObject("Text", &o).addComponent<Text>();
  bar.SliderImg = &img;
  bar.LoadingText = &label;
  engine.endBatch();
  EXPECT_EQ(engine.time().timeScale(), 1.0f);  // set when created
  Ref<Text> text = &label;
  // Stays -1 unless the label is seen full after a step that left the old scene alive. A load in
  // the same frame as the full label would destroy the text first, and the frame check at the end
  // would fail.
  int fullAt = -1;
  for (int f = 0; f < 200 && scenes().activeSceneName() != "mainMenu"; ++f) {
    engine.step();
    if (fullAt < 0 && text && text->text == "100 %") fullAt = f;
  }
  ASSERT_EQ(scenes().activeSceneName(), "mainMenu");
  // Two seconds at 60 frames a second is about 120 frames, so 100 leaves some slack while still
  // failing a bar that fills at once.
  EXPECT_GE(fullAt, 100);  // about two seconds at 60 frames a second
  EXPECT_EQ(builds["mainMenu"], 1);
}

TEST_F(SceneSwitchTest, SceneSwitchGoesToBuildIndexOneAfterItsDelay) {
  SceneSwitch& s = place<SceneSwitch>("Switch");
  s.time = 1;
  // At 0.9 s of the 1 s delay no scene has been loaded, which the index -1 shows. The 30 frames
  // allowed next cover about half a second more.
  engine.runFor(0.9);
  EXPECT_EQ(scenes().activeSceneIndex(), -1);
  EXPECT_GT(stepUntil("loader", 30), 0);
  EXPECT_EQ(scenes().activeSceneIndex(), 1);
}

TEST_F(SceneSwitchTest, MiniGameIndexGoesBackToBuildIndexZero) {
  // Starting from DemoScene makes the move to index 0 a real change of scene.
  scenes().loadScene("DemoScene");
  engine.step();
  place<MiniGameIndex>("Back").LoadScene();
  engine.step();
  EXPECT_EQ(scenes().activeSceneIndex(), 0);
  EXPECT_EQ(scenes().activeSceneName(), "splash");
}

TEST_F(SceneSwitchTest, ASceneNotInTheBuildLeavesTheCurrentSceneRunning) {
  scenes().loadScene("mainMenu");
  engine.step();
  for (const char* missing : {"WeaponScreen", "MissionScreen", "PlayScene"}) {
    SCOPED_TRACE(missing);
    // The direct load reports the missing scene by returning false. The loading screen below is
    // given the same name, and its effect is judged by the scene that is still there after 20
    // frames.
    EXPECT_FALSE(scenes().loadScene(missing));
    AsynLoadingScreen& s = place<AsynLoadingScreen>("AsynLoading");
    s.GamePlaySceneName1 = missing;
    s.GamePlay1();
    engine.runFrames(20);
    EXPECT_EQ(scenes().activeSceneName(), "mainMenu");
    EXPECT_NE(engine.find("root of mainMenu"), nullptr);
  }
}

}  // namespace
}  // namespace hunter
