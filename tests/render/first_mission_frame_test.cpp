// The first frame of a mission, reached as a player reaches it (the main menu, the level list's
// Play, the loading panel), makes nothing on the device: every program it draws with was linked
// and every texture and mesh it shows was uploaded during the loading panel's frames, which are
// the ones that made them. Switching thermal vision on later links no program either.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "content/GameScenes.h"
#include "fixtures/DisplayTest.h"
#include "fixtures/GameDataFixture.h"
#include "fixtures/TempDir.h"
#include "menus/GameMainMenu.h"
#include "menus/levelSelectionSInglePage.h"
#include "mission/gameHandler.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/scenes.h"
#include "platform/screenshot.h"
#include "state/GameManager.h"

namespace hunter {
namespace {

class FirstMissionFrame : public DisplayTest {};

std::string describe(const DeviceUploads& u) {
  return std::to_string(u.programsLinked) + " programs linked, " + std::to_string(u.texturesUploaded) +
         " textures and " + std::to_string(u.buffersUploaded) + " buffers uploaded";
}

TEST_F(FirstMissionFrame, MakesNothingTheLoadingPanelCouldHaveMade) {
  GameManager::resetForNewProcess();
  testing::TempDir dir("hunter-first-frame");
  EngineConfig config;
  config.dataDir = dir.path();
  Engine engine(std::move(config));
  std::string error;
  auto shot = OffscreenRenderer::open(engine, 640, 360, &error);
  ASSERT_TRUE(shot) << error;
  registerGameScenes(engine, testing::sourceGameData());
  SceneManager& scenes = engine.service<SceneManager>();
  scenes.loadScene("mainMenu");
  shot->capture(1);
  ASSERT_EQ(scenes.activeSceneName(), "mainMenu");

  // The level list's Play on level 1, which shows the loading panel and loads the mission behind it.
  GameManager::Instance().CurrentLevelNumber = 1;
  auto* menu = engine.findObjectOfType<GameMainMenu>();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(menu->LevelSelectionPanel);
  menu->LevelSelectionPanel->setActive(true);
  auto* page = engine.findObjectOfType<levelSelectionSInglePage>();
  ASSERT_NE(page, nullptr);
  page->PlayGame();

  const DeviceUploads beforeLoading = shot->uploads();
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int loadingFrames = 0;
  while (scenes.activeSceneName() != "DemoScene" && std::chrono::steady_clock::now() < giveUp) {
    shot->capture(1);
    ++loadingFrames;
  }
  ASSERT_EQ(scenes.activeSceneName(), "DemoScene") << "the mission never loaded";
  const DeviceUploads duringLoading = shot->uploads() - beforeLoading;
  // The counts see what is made: the panel's frames made the mission's programs and meshes.
  EXPECT_GT(duringLoading.programsLinked, 0) << describe(duringLoading) << " in " << loadingFrames << " frames";
  EXPECT_GT(duringLoading.buffersUploaded, 0) << describe(duringLoading);

  const DeviceUploads beforeFirstFrame = shot->uploads();
  const Image first = shot->capture(1);
  EXPECT_FALSE(first.pixels.empty());
  const DeviceUploads made = shot->uploads() - beforeFirstFrame;
  EXPECT_EQ(made.programsLinked, 0) << "the first mission frame: " << describe(made);
  EXPECT_EQ(made.texturesUploaded, 0) << "the first mission frame: " << describe(made);
  EXPECT_EQ(made.buffersUploaded, 0) << "the first mission frame: " << describe(made);

  // Thermal vision switched on in the mission tints the view, adds the animal camera and turns
  // the fog off: its first frame draws with programs the loading panel linked.
  auto* handler = engine.findObjectOfType<gameHandler>();
  ASSERT_NE(handler, nullptr);
  shot->capture(1);
  handler->isInfrared = true;
  handler->Infrared();
  const DeviceUploads beforeThermal = shot->uploads();
  shot->capture(3);
  const DeviceUploads thermal = shot->uploads() - beforeThermal;
  EXPECT_EQ(thermal.programsLinked, 0) << "the thermal view's first frame: " << describe(thermal);
}

}  // namespace
}  // namespace hunter
