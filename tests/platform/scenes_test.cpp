// Scene management: the build list, direct loads at the frame boundary, survivors, unknown
// scenes, and asynchronous loads with progress and the activation gate.
#include "platform/scenes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/render_data.h"

namespace hunter {
namespace {

// Polls a load every frame, as the loading screens do, and lets the scene in once it is ready.
class Loader : public BehaviourOf<Loader> {
 public:
  std::shared_ptr<SceneLoadOperation> op;
  std::vector<float>* seen = nullptr;
  Loader() { HUNTER_SEQUENCE(Loader, Poll); }
  Sequence Poll() {
    op->allowSceneActivation = false;
    while (!op->isDone()) {
      seen->push_back(op->progress());
      if (op->progress() == SceneLoadOperation::kReadyProgress) op->allowSceneActivation = true;
      co_await nextFrame();
    }
  }
};

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each scene is one object named after it.
    for (const char* name : {"splash", "mainMenu", "DemoScene"})
      scenes.addScene(name, [name](Engine& e) { e.createObject(std::string(name) + "Root"); });
  }
  bool has(const char* name) const { return engine.find(name) != nullptr; }

  Engine engine;
  SceneManager& scenes = engine.service<SceneManager>();
};

TEST_F(SceneTest, BuildListMapsNamesAndIndices) {
  EXPECT_EQ(scenes.sceneCount(), 3);
  EXPECT_EQ(scenes.indexOf("mainMenu"), 1);
  EXPECT_EQ(scenes.nameOf(2), "DemoScene");
  EXPECT_EQ(scenes.nameOf(3), "");
  EXPECT_EQ(scenes.indexOf("PlayScene"), -1);
  EXPECT_EQ(scenes.activeSceneIndex(), -1);

  LogCapture log;
  EXPECT_EQ(scenes.addScene("mainMenu", [](Engine&) {}), -1);
  EXPECT_EQ(scenes.addScene("", [](Engine&) {}), -1);
  EXPECT_EQ(scenes.addScene("empty", nullptr), -1);
  EXPECT_EQ(log.lines().size(), 3u);
  EXPECT_EQ(scenes.sceneCount(), 3);
}

TEST_F(SceneTest, LoadByNameAndIndexSwitchesAtTheFrameBoundary) {
  ASSERT_TRUE(scenes.loadScene("mainMenu"));
  EXPECT_FALSE(has("mainMenuRoot")) << "the switch happened before the frame ended";
  engine.step();
  ASSERT_TRUE(has("mainMenuRoot"));
  EXPECT_EQ(scenes.activeSceneName(), "mainMenu");
  EXPECT_EQ(scenes.activeSceneIndex(), 1);

  GameObject& music = engine.createObject("music");
  music.setSurvivesSceneSwitch(true);
  engine.createObject("menuPanel");

  ASSERT_TRUE(scenes.loadScene(2));
  engine.step();
  EXPECT_FALSE(has("mainMenuRoot"));
  EXPECT_FALSE(has("menuPanel"));
  EXPECT_TRUE(has("music"));
  EXPECT_TRUE(has("DemoSceneRoot"));
  EXPECT_EQ(scenes.activeSceneName(), "DemoScene");
  EXPECT_EQ(scenes.activeSceneIndex(), 2);
}

TEST_F(SceneTest, EverySceneLoadStartsFromTheDefaultLookAndKeepsTheBuildersOwn) {
  auto& look = engine.service<RenderSettings>();
  const float densityAtStart = look.fogDensity;
  const Color ambientAtStart = look.ambientLight;
  scenes.addScene("misty", [](Engine& e) { e.service<RenderSettings>().fogDensity = 0.02f; });
  scenes.loadScene("misty");
  engine.step();
  EXPECT_FLOAT_EQ(look.fogDensity, 0.02f);
  // The thermal view of a mission turns the fog off and the mission ends before it comes back.
  look.fog = false;
  look.ambientLight = Color{1, 0, 0, 1};
  scenes.loadScene("mainMenu");
  engine.step();
  EXPECT_TRUE(look.fog);
  EXPECT_FLOAT_EQ(look.fogDensity, densityAtStart);
  EXPECT_EQ(look.ambientLight, ambientAtStart);
  EXPECT_EQ(look.screenWidth(), 1280);  // the screen is not part of a scene's look
}

TEST_F(SceneTest, SceneNotInTheBuildListLogsOneLineAndChangesNothing) {
  scenes.loadScene("mainMenu");
  engine.step();
  struct Case {
    const char* what;
    std::function<bool()> load;
    const char* logged;
  };
  const Case cases[] = {
      {"direct by name", [&] { return scenes.loadScene("WeaponScreen"); }, "scene 'WeaponScreen' is not in the build list"},
      {"direct by index", [&] { return scenes.loadScene(7); }, "scene index 7 is not in the build list"},
      {"async by name", [&] { return scenes.loadSceneAsync("PlayScene") != nullptr; }, "scene 'PlayScene' is not in the build list"},
      {"async by index", [&] { return scenes.loadSceneAsync(-1) != nullptr; }, "scene index -1 is not in the build list"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.what);
    LogCapture log;
    EXPECT_FALSE(tc.load());
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains(tc.logged));
    EXPECT_FALSE(scenes.switchPending());
    engine.runFrames(15);
    EXPECT_TRUE(has("mainMenuRoot"));
    EXPECT_EQ(scenes.activeSceneName(), "mainMenu");
  }
}

TEST_F(SceneTest, LoadedListenersSeeTheNewSceneCreatedBeforeItsFirstRun) {
  class Probe : public BehaviourOf<Probe> {};
  scenes.addScene("probe", [](Engine& e) { e.createObject("probeRoot").addComponent<Probe>(); });
  std::vector<std::string> heard;
  scenes.addSceneLoadedListener([&](const std::string& name, int index) {
    Probe* p = engine.findObjectOfType<Probe>();
    heard.push_back(name + "#" + std::to_string(index) + (p && p->created() && !p->started() ? " created" : " missing"));
  });
  scenes.loadScene("probe");
  engine.step();
  EXPECT_EQ(heard, (std::vector<std::string>{"probe#3 created"}));
}

TEST_F(SceneTest, AsyncProgressRisesToNinetyTenthsThenFinishesOnActivation) {
  scenes.setAsyncLoadFrames(5);
  auto op = scenes.loadSceneAsync("DemoScene");
  ASSERT_TRUE(op);
  op->allowSceneActivation = false;
  std::vector<float> progress;
  for (int i = 0; i < 5; ++i) {
    progress.push_back(op->progress());
    engine.step();
  }
  progress.push_back(op->progress());
  const std::vector<float> want{0, 0.18f, 0.36f, 0.54f, 0.72f, 0.9f};
  ASSERT_EQ(progress.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(progress[i], want[i], 1e-6f) << "frame " << i;

  // Held back: stays at exactly 0.9 and the old scene stays.
  engine.runFrames(30);
  EXPECT_EQ(op->progress(), SceneLoadOperation::kReadyProgress);
  EXPECT_FALSE(op->isDone());
  EXPECT_FALSE(has("DemoSceneRoot"));

  op->allowSceneActivation = true;
  engine.step();
  EXPECT_TRUE(op->isDone());
  EXPECT_FALSE(op->cancelled());
  EXPECT_EQ(op->progress(), 1.0f);
  EXPECT_TRUE(has("DemoSceneRoot"));
  EXPECT_EQ(scenes.activeSceneIndex(), 2);
}

// The preparation steps of a scene run one per frame while the old scene is still up, and hold
// its progress below 0.9 until the last has run, whichever of frames and steps takes longer.
TEST_F(SceneTest, PreparationStepsRunOnePerFrameBeforeTheSwitch) {
  struct Case {
    const char* name;
    int frames;
    int steps;
    int callsPerStep;  // a step finishes at its n-th call
    std::vector<float> progress;  // before the first frame, then after each
  };
  const Case cases[] = {
      // The frame after the last step, not the frame that runs it, reaches 0.9.
      {"more steps than frames", 2, 4, 1, {0, 0, 0.225f, 0.45f, 0.675f, 0.9f}},
      {"more frames than steps", 4, 2, 1, {0, 0, 0.45f, 0.675f, 0.9f}},
      {"as many of each", 3, 3, 1, {0, 0, 0.3f, 0.6f, 0.9f}},
      {"steps that take two frames each", 1, 2, 2, {0, 0, 0, 0.45f, 0.45f, 0.9f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine e;
    SceneManager& list = e.service<SceneManager>();
    list.addScene("menu", [](Engine& en) { en.createObject("menuRoot"); });
    list.addScene("hunt", [](Engine& en) { en.createObject("huntRoot"); });
    std::vector<std::string> ran;  // "step N at frame F, menu up"
    std::vector<SceneManager::PreparationStep> steps;
    for (int i = 0; i < c.steps; ++i)
      steps.push_back([&ran, i, calls = 0, n = c.callsPerStep](Engine& en) mutable {
        ran.push_back("step " + std::to_string(i) + " at frame " + std::to_string(en.time().frameCount()) +
                      (en.find("menuRoot") ? ", menu up" : ", menu gone"));
        return ++calls % n == 0;
      });
    ASSERT_TRUE(list.setPreparation("hunt", std::move(steps)));
    list.setAsyncLoadFrames(c.frames);
    list.loadScene("menu");
    e.step();
    auto op = list.loadSceneAsync("hunt");
    op->allowSceneActivation = false;
    std::vector<float> progress{op->progress()};
    while (op->progress() < SceneLoadOperation::kReadyProgress && progress.size() < 20) {
      e.step();
      progress.push_back(op->progress());
    }
    ASSERT_EQ(progress.size(), c.progress.size());
    for (size_t i = 0; i < progress.size(); ++i) EXPECT_NEAR(progress[i], c.progress[i], 1e-6f) << "frame " << i;
    std::vector<std::string> want;
    for (int i = 0, frame = 2; i < c.steps; ++i)
      for (int call = 0; call < c.callsPerStep; ++call, ++frame)
        want.push_back("step " + std::to_string(i) + " at frame " + std::to_string(frame) + ", menu up");
    EXPECT_EQ(ran, want);
    EXPECT_EQ(e.find("huntRoot"), nullptr);
    op->allowSceneActivation = true;
    e.step();
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(ran.size(), want.size());
    EXPECT_NE(e.find("huntRoot"), nullptr);
    // A direct load builds the scene without its steps.
    ran.clear();
    list.loadScene("hunt");
    e.step();
    EXPECT_TRUE(ran.empty());
    EXPECT_NE(e.find("huntRoot"), nullptr);
  }
  LogCapture log;
  EXPECT_FALSE(scenes.setPreparation("nowhere", {[](Engine&) { return true; }}));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.contains("'nowhere' is not in the build list"));
}

TEST_F(SceneTest, AsyncLoadPolledByABehaviourThatOpensTheGateAtNinetyTenths) {
  scenes.setAsyncLoadFrames(4);
  std::vector<float> seen;
  GameObject& panel = engine.createObject("panel");
  engine.beginBatch();
  Loader& loader = panel.addComponent<Loader>();
  loader.op = scenes.loadSceneAsync("mainMenu");
  loader.seen = &seen;
  engine.endBatch();
  loader.startSequence("Poll");
  engine.runFrames(10);
  // Seen when the sequence starts and at the sequence point of each later frame (progress moves
  // at frame ends); 0.9 is seen once, the gate opens, and the switch ends the poller with its scene.
  const std::vector<float> want{0, 0, 0.225f, 0.45f, 0.675f, 0.9f};
  ASSERT_EQ(seen.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(seen[i], want[i], 1e-6f) << "poll " << i;
  EXPECT_TRUE(has("mainMenuRoot"));
  EXPECT_FALSE(has("panel"));
}

TEST_F(SceneTest, LastLoadOfAFrameWinsAndAnAbandonedHeldLoadDoesNotBlockLaterOnes) {
  scenes.setAsyncLoadFrames(1);
  auto first = scenes.loadSceneAsync("mainMenu");
  engine.step();  // reaches 0.9 and activates at this frame's end
  ASSERT_TRUE(first->isDone());
  scenes.loadScene("splash");
  scenes.loadScene("DemoScene");
  engine.step();
  EXPECT_EQ(scenes.activeSceneName(), "DemoScene");
  EXPECT_FALSE(has("splashRoot"));

  LogCapture log;
  {
    auto held = scenes.loadSceneAsync("splash");
    held->allowSceneActivation = false;
  }  // dropped without ever being let in
  auto next = scenes.loadSceneAsync("mainMenu");
  engine.runFrames(4);
  EXPECT_EQ(log.count("was cancelled"), 1);
  EXPECT_TRUE(next->isDone());
  EXPECT_EQ(scenes.activeSceneName(), "mainMenu");
}

}  // namespace
}  // namespace hunter
