// The whole game from the first scene, headless, through the real menus: the splash, the loader,
// the main menu, level selection, the mission, the result panel's ways out and back.
#include <gtest/gtest.h>

#include <functional>

#include "ads/AdsConsentFirstController.h"
#include "app/MenuPilot.h"
#include "content/GameScenes.h"
#include "content/MissionLaunch.h"
#include "menus/GameMainMenu.h"
#include "mission/gameHandler.h"
#include "state/MissionNumbers.h"
#include "menus/levelSelectionSInglePage.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/scenes.h"
#include "services/CustomAnalytics.h"
#include "state/GameManager.h"
#include "state/keys.h"
#include "fixtures/GameDataFixture.h"

namespace hunter {
namespace {

std::shared_ptr<const GameData> gameData() {
  return testing::sourceGameData();
}

TEST(MenuFlow, AFreshGameReachesTheMainMenuThroughConsentTheSplashAndTheLoader) {
  GameManager::resetForNewProcess();
  Engine engine;
  registerGameScenes(engine, gameData());
  SceneManager& scenes = engine.service<SceneManager>();
  EXPECT_EQ(scenes.nameOf(0), "Splash");
  EXPECT_EQ(scenes.nameOf(1), "Loader");
  scenes.loadScene(0);
  engine.runFrames(2);
  // A fresh game asks for advert consent first and waits for it.
  auto* consent = engine.findObjectOfType<AdsConsentFirstController>();
  ASSERT_NE(consent, nullptr);
  engine.runFor(10);
  EXPECT_EQ(scenes.activeSceneName(), "Splash");
  consent->On_tickbutton();
  consent->On_consentokbutton();
  std::vector<std::string> visited;
  for (int f = 0; f < 600 && scenes.activeSceneName() != "mainMenu"; ++f) {
    engine.step();
    if (visited.empty() || visited.back() != scenes.activeSceneName()) visited.push_back(scenes.activeSceneName());
  }
  EXPECT_EQ(visited, (std::vector<std::string>{"Splash", "Loader", "mainMenu"}));
}

TEST(MenuFlow, ThePilotWinsTheFirstTwoLevelsThroughTheMenusAndLevelThreeOpens) {
  GameManager::resetForNewProcess();
  CustomAnalytics::clearRecordedEvents();
  Engine engine;
  MenuPilot pilot(engine, missions::kWantedTargets, 1000);
  pilot.stopAfter = 2;
  registerGameScenes(engine, gameData());
  engine.service<SceneManager>().loadScene(0);
  for (int f = 0; f < 60 * 60 * 5 && !(pilot.finished() && engine.service<SceneManager>().activeSceneName() == "mainMenu");
       ++f)
    engine.step();
  ASSERT_EQ(pilot.attempts().size(), 2u);
  EXPECT_TRUE(pilot.attempts()[0].result.success);
  EXPECT_TRUE(pilot.attempts()[1].result.success);
  EXPECT_EQ(pilot.attempts()[1].level, 2);
  EXPECT_EQ(engine.store().getInt(keys::LevelUnlock), 3);

  // Home after the last mission: the level list shows level 3 open and chosen.
  engine.runFrames(5);
  GameObject* play = engine.find("MainMenu/MainMenuPanle/Play");
  ASSERT_NE(play, nullptr);
  play->getComponent<Button>()->click();
  engine.runFrames(2);
  auto* page = engine.findObjectOfType<levelSelectionSInglePage>();
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->LockImages[2]->activeSelf());
  EXPECT_TRUE(page->LockImages[3]->activeSelf());
  EXPECT_EQ(page->LevelStatus[1]->text, "COMPLETED");
  EXPECT_EQ(page->LevelStatus[2]->text, "Unlocked");
  EXPECT_EQ(GameManager::Instance().CurrentLevelNumber, 3);
  // Every mission was chosen in the level selection, as a person chooses.
  int selections = 0;
  for (const AnalyticsEvent& e : CustomAnalytics::recordedEvents()) selections += e.name == "Select_M_1_L_";
  EXPECT_EQ(selections, 2);
}

}  // namespace
}  // namespace hunter

namespace hunter {
namespace {

// The result panel's three ways out of the play scene, each through the loading panel.
TEST(MenuFlow, ReplayReloadsThePlaySceneByNameAndHomeAndNextReturnToTheMenu) {
  const struct {
    const char* button;
    const char* scene;
    bool weaponSelection;  // the menu opens on the weapon selection
  } cases[] = {{"Replay", "DemoScene", false}, {"Home", "mainMenu", false}, {"Next", "mainMenu", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    GameManager::resetForNewProcess();
    Engine engine;
    int playSceneBuilds = 0;
    engine.service<SceneManager>().addSceneLoadedListener([&](const std::string& name, int) {
      playSceneBuilds += name == "DemoScene";
    });
    MissionRequest req;
    req.level = 2;
    launchMission(engine, gameData(), req);
    engine.runFrames(3);
    gameHandler* gh = gameHandler::_instancee.get();
    ASSERT_NE(gh, nullptr);
    gh->callOperation(c.button);
    for (int f = 0; f < 120 && engine.service<SceneManager>().activeSceneName() == "DemoScene" && playSceneBuilds < 2; ++f)
      engine.step();
    engine.runFrames(2);
    EXPECT_EQ(engine.service<SceneManager>().activeSceneName(), c.scene);
    EXPECT_EQ(playSceneBuilds, std::string(c.scene) == "DemoScene" ? 2 : 1);
    if (std::string(c.scene) == "mainMenu") {
      GameMainMenu* menu = engine.findObjectOfType<GameMainMenu>();
      ASSERT_NE(menu, nullptr);
      EXPECT_EQ(menu->GunSelectionPanel->activeSelf(), c.weaponSelection);
      EXPECT_EQ(menu->MainMenuPanle->activeSelf(), !c.weaponSelection);
    }
  }
}

}  // namespace
}  // namespace hunter

namespace hunter {
namespace {

// Without a mouse: Return (a controller's A) first shows where the keys are, then presses; the
// keys start on each screen's main button, so Return, Return leads from the menu into the hunt.
TEST(MenuFlow, ReturnAloneLeadsFromTheMainMenuIntoTheHunt) {
  GameManager::resetForNewProcess();
  Engine engine;
  registerGameScenes(engine, gameData());
  engine.service<SceneManager>().loadScene("mainMenu");
  engine.runFrames(5);
  Input& input = engine.service<Input>();
  auto returnKey = [&] {
    input.injectKey(Key::Return, true);
    engine.step();
    input.injectKey(Key::Return, false);
    engine.runFrames(3);
  };
  const struct {
    const char* where;
    std::function<bool()> arrived;
  } screens[] = {
      {"level selection", [&] { return engine.findObjectOfType<levelSelectionSInglePage>() != nullptr; }},
      {"play scene briefing",
       [&] { return engine.service<SceneManager>().activeSceneName() == "DemoScene" && gameHandler::_instancee; }},
      {"the hunt", [&] { return gameHandler::ObjDone; }},
  };
  for (const auto& s : screens) {
    SCOPED_TRACE(s.where);
    returnKey();  // select
    returnKey();  // press
    for (int f = 0; f < 120 && !s.arrived(); ++f) engine.step();
    EXPECT_TRUE(s.arrived());
  }
  EXPECT_EQ(GameManager::Instance().CurrentLevelNumber, 1);
}

}  // namespace
}  // namespace hunter
