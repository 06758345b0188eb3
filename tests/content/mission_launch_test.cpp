// Launching a mission: the game state the play scene is built for, and the campaign unlock count
// a fresh store starts from.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "content/MissionLaunch.h"
#include "fixtures/GameDataFixture.h"
#include "mission/PlayerPositionHandler.h"
#include "platform/engine.h"
#include "platform/scenes.h"
#include "services/CustomAnalytics.h"
#include "state/GameManager.h"

namespace hunter {
namespace {

// Each test resets the GameManager singleton, builds its own Engine, passes a MissionRequest to
// launchMission and reads the outcome back. The parameterized suite looks only at the stored
// unlock count, while the single test follows a wanted launch through to the active scene. The
// reset comes first because the singleton's state is not tied to one Engine.
std::shared_ptr<const GameData> data() { return testing::sourceGameData(); }

struct UnlockCase {
  std::string name;
  std::optional<int> stored;  // "LevelUnlock" before the launch; absent on a fresh store
  int level;                  // 0: wanted mode
  int expected;               // "LevelUnlock" after it
};

class LaunchUnlock : public ::testing::TestWithParam<UnlockCase> {};

TEST_P(LaunchUnlock, CampaignLaunchRaisesTheUnlockCountToOne) {
  const UnlockCase& c = GetParam();
  GameManager::resetForNewProcess();
  Engine engine;
  // Skipped for nullopt, so a missing key and a stored 0 stay separate cases.
  if (c.stored) engine.store().setInt("LevelUnlock", *c.stored);
  MissionRequest req;
  req.level = c.level;
  launchMission(engine, data(), req);
  EXPECT_EQ(engine.store().getInt("LevelUnlock"), c.expected);
}

// The launch sets a floor, not the level reached: level 3 over 0 gives 1, -4 becomes 1, and 7
// survives a launch of level 2.
INSTANTIATE_TEST_SUITE_P(
    Stores, LaunchUnlock,
    ::testing::Values(UnlockCase{"FreshStoreLevelOne", std::nullopt, 1, 1},
                      UnlockCase{"ZeroLevelThree", 0, 3, 1},
                      UnlockCase{"NegativeLevelOne", -4, 1, 1},
                      UnlockCase{"SevenKept", 7, 2, 7},
                      UnlockCase{"WantedLeavesFreshStore", std::nullopt, 0, 0}),
    [](const ::testing::TestParamInfo<UnlockCase>& info) { return info.param.name; });

TEST(Launch, WritesTheMissionAndLoadsThePlayScene) {
  GameManager::resetForNewProcess();
  // Cleared so that an event found below can only come from this test.
  CustomAnalytics::clearRecordedEvents();
  Engine engine;
  MissionRequest req;
  req.level = 0;
  req.wanted = 4;
  req.gun = 3;
  launchMission(engine, data(), req);
  GameManager& gm = GameManager::Instance();
  EXPECT_TRUE(gm.Wanted);
  EXPECT_TRUE(PlayerPositionHandler::Wanted);
  EXPECT_EQ(gm.CurrentLevelNumber, 0);
  EXPECT_EQ(gm.CurrentWantedLevelNumber, 4);
  EXPECT_EQ(engine.store().getInt("Weapons"), 3);
  // Gun 3 is expected both as the value of "Weapons" and as the suffix of this key.
  EXPECT_EQ(engine.store().getInt("Weapons3"), 1);
  ASSERT_FALSE(CustomAnalytics::recordedEvents().empty());
  EXPECT_EQ(CustomAnalytics::recordedEvents().back().name, "Mode_Selected_");
  EXPECT_EQ(CustomAnalytics::recordedEvents().back().value, "2");
  // One frame must run before the requested scene is the active one.
  engine.step();
  EXPECT_EQ(engine.service<SceneManager>().activeSceneName(), "DemoScene");
}

}  // namespace
}  // namespace hunter
