// The play scene loaded behind the loading panel: the panel's frames make what the scene's build
// would otherwise make in the frame of the switch (the valley's navigation mesh on a worker thread
// while the menu goes on), so the build finds it in the data folder's cache; a direct load (no
// panel) builds it itself.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "content/GameScenes.h"
#include "fixtures/GameDataFixture.h"
#include "fixtures/TempDir.h"
#include "platform/engine.h"
#include "platform/navigation.h"
#include "platform/scenes.h"
#include "state/GameManager.h"

namespace hunter {
namespace {

std::shared_ptr<const GameData> data() { return testing::sourceGameData(); }

struct LoadCase {
  const char* name;
  bool behindThePanel;  // an asynchronous load, as the loading panel asks for
  bool navFromCache;
};

class PlaySceneLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(PlaySceneLoad, TheBuildFindsTheNavigationMeshThePanelsFramesMade) {
  const LoadCase& c = GetParam();
  GameManager::resetForNewProcess();
  GameManager::Instance().CurrentLevelNumber = 1;
  testing::TempDir dir("hunter-preparation");
  EngineConfig config;
  config.dataDir = dir.path();
  Engine engine(std::move(config));
  registerGameScenes(engine, data());
  SceneManager& scenes = engine.service<SceneManager>();
  EXPECT_EQ(scenes.preparationSteps("DemoScene"), data()->guns.guns.size() + 4)
      << "the sounds, one report per gun, the navigation mesh, the renderer's warm-up and the animals' meshes";
  scenes.loadScene("mainMenu");
  engine.step();
  ASSERT_EQ(scenes.activeSceneName(), "mainMenu");

  const auto navCacheFiles = [&] {
    std::error_code ec;
    const std::filesystem::path folder = dir.path() / "navcache";
    if (!std::filesystem::is_directory(folder, ec)) return 0;
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder, ec)) ++n;
    return n;
  };
  if (c.behindThePanel) {
    auto op = scenes.loadSceneAsync("DemoScene");
    ASSERT_TRUE(op);
    op->allowSceneActivation = false;
    // The navigation mesh is built on a worker thread: frames go on until it is cached.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (op->progress() < SceneLoadOperation::kReadyProgress && std::chrono::steady_clock::now() < giveUp) {
      engine.step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(op->progress(), SceneLoadOperation::kReadyProgress);
    EXPECT_EQ(scenes.activeSceneName(), "mainMenu") << "the menu still shows while the steps run";
    EXPECT_EQ(navCacheFiles(), 1) << "the panel's frames cached the navigation mesh";
    op->allowSceneActivation = true;
  } else {
    EXPECT_EQ(navCacheFiles(), 0);
    scenes.loadScene("DemoScene");
  }
  engine.step();
  ASSERT_EQ(scenes.activeSceneName(), "DemoScene");
  const NavBuildInfo& nav = engine.service<NavigationWorld>().buildInfo();
  EXPECT_GT(nav.polygons, 0);
  EXPECT_EQ(nav.loadedFromCache, c.navFromCache);
}

INSTANTIATE_TEST_SUITE_P(Loads, PlaySceneLoad,
                         ::testing::Values(LoadCase{"behind_the_loading_panel", true, true},
                                           LoadCase{"direct", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hunter
