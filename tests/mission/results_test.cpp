// The result screens and every level event of a mission.
#include "fixtures/MissionFixture.h"

namespace hunter {
namespace {

using Results = testing::MissionFixture;

// The rewards are 3 * 50 for head shots, 2 * 20 for body shots and the level's 100, together 290,
// and the 10 coins already stored make 300. The kills line comes from other counters than the
// payment, so it reads 1 although five shots are paid for.
TEST_F(Results, RewardExamplePaysHeadBodyAndLevelCoins) {
  engine.store().setInt("Coins", 10);
  gameHandler& h = build(2);
  // Set here so that the sums below do not depend on what the fixture puts in the table.
  h.GameWinCoins[2] = 100;
  gm().HeadShotsCount = 3;
  gm().BodyShotsCount = 2;
  gm().TotalDeerToKillByHeadShot = 1;
  gm().HeartShotDied = 2;  // counts for the quota, not in the kills line
  h.ShowLevelComplete();
  EXPECT_EQ(text(h.LevelCompletCoinText), "100");
  EXPECT_EQ(text(h.LevelCompletHeadShot), "3 * 50 = 150");
  EXPECT_EQ(text(h.LevelCompletBodyShot), "2 * 20 = 40");
  EXPECT_EQ(text(h.LevelCompletTotalGold), "Total : 290");
  EXPECT_EQ(gm().GetCoins(), 300);
  EXPECT_EQ(text(h.Gold), "300");
  EXPECT_EQ(text(h.LevelCompletDeerText), " Kills: 1");
  EXPECT_TRUE(h.LevelComplete->activeSelf());
  EXPECT_FALSE(h.LevelFail->activeSelf());
  EXPECT_FALSE(h.AfterObj->activeSelf());
}

// The two modes keep separate unlock counts. The mission number is compared with the count of its
// own mode, and the other count must not move.
struct UnlockCase {
  bool wanted;
  int mission;  // campaign level or wanted index
  int unlockBefore;
  int unlockAfter;
};

class UnlockRule : public Results, public ::testing::WithParamInterface<UnlockCase> {};

// The count goes up by one only if the mission won equals it. Winning 7 with a count of 7 gives 8,
// while repeating 7 at a count of 8, or winning 4 at 7, changes nothing. Level 30 still raises its
// count to 31, one past the last level.
TEST_P(UnlockRule, OnlyWinningTheNewestUnlockedMissionUnlocksOneMore) {
  const UnlockCase& c = GetParam();
  const char* key = c.wanted ? "WantedLevelUnlock" : "LevelUnlock";
  engine.store().setInt(key, c.unlockBefore);
  gameHandler& h = c.wanted ? build(0, c.mission) : build(c.mission);
  h.ShowLevelComplete();
  EXPECT_EQ(engine.store().getInt(key), c.unlockAfter);
  EXPECT_EQ(engine.store().getInt(c.wanted ? "LevelUnlock" : "WantedLevelUnlock"), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, UnlockRule,
                         ::testing::Values(UnlockCase{false, 4, 7, 7}, UnlockCase{false, 7, 7, 8},
                                           UnlockCase{false, 7, 8, 8}, UnlockCase{true, 2, 2, 3},
                                           UnlockCase{true, 1, 2, 2}, UnlockCase{false, 30, 30, 31}),
                         [](const ::testing::TestParamInfo<UnlockCase>& i) {
                           const UnlockCase& c = i.param;
                           // Test names must be unique within the suite, and level 7 appears
                           // twice, so the unlock count is part of the name.
                           return std::string(c.wanted ? "Wanted" : "Level") + std::to_string(c.mission) + "WithUnlock" +
                                  std::to_string(c.unlockBefore);
                         });

TEST_F(Results, UnlockFollowsTheLaunchModeFlag) {
  // Level selection set the launch flag to wanted, the state to campaign: the wanted count rises.
  gameHandler& h = build(3);
  // Set after build, so the state still describes campaign level 3 and only this flag says wanted.
  PlayerPositionHandler::Wanted = true;
  h.ShowLevelComplete();
  EXPECT_EQ(engine.store().getInt("WantedLevelUnlock"), 1);
  EXPECT_EQ(engine.store().getInt("LevelUnlock"), 0);
}

// The second call follows in the same frame, so it must be stopped by the latch itself and not by
// anything a later update does.
TEST_F(Results, FailureScreenLeavesTheScopeAndIsShownOncePerDecision) {
  gameHandler& h = build(3);
  h.SHowLevelFail();
  h.SHowLevelFail();
  EXPECT_TRUE(h.isComleted);  // a direct call decides the mission through the latch
  EXPECT_TRUE(h.LevelFail->activeSelf());
  EXPECT_FALSE(h.LevelComplete->activeSelf());
  EXPECT_EQ(h.PSC->ZoomSlider->value(), 0.0f);
  EXPECT_EQ(eventCount("F_M_1_L_"), 1);
  EXPECT_EQ(gm().GetCoins(), 0);
  // A failed mission is not turned into a win either.
  h.ShowLevelComplete();
  EXPECT_FALSE(h.LevelComplete->activeSelf());
  EXPECT_EQ(eventCount("S_M_1_L_"), 0);
  EXPECT_EQ(gm().GetCoins(), 0);
}

// One button or result screen for one kind of mission. The unlock count usually differs from the
// target index in the wanted rows, so that using the wrong one of the two shows up in the value.
struct EventCase {
  const char* name;
  int level;        // 0 = wanted
  int wantedIndex;  // wanted target
  int wantedUnlock;
  void (gameHandler::*action)();
  const char* event;
  const char* value;
};

class EventTable : public Results, public ::testing::WithParamInterface<EventCase> {};

TEST_P(EventTable, NameAndValueFollowTheScheme) {
  const EventCase& c = GetParam();
  engine.store().setInt("WantedLevelUnlock", c.wantedUnlock);
  gameHandler& h = build(c.level, c.wantedIndex);
  // Cleared after build, so that the first recorded event is the one sent by the action and not
  // one from the set-up.
  CustomAnalytics::clearRecordedEvents();
  (h.*c.action)();
  EXPECT_EQ(eventCount(c.event), 1);
  EXPECT_EQ(lastValueOf(c.event), c.value);
  // The analytics name carries both, with the separator underscore.
  ASSERT_FALSE(CustomAnalytics::recordedEvents().empty());
  // The event already ends with an underscore and the separator adds another, so a success on
  // level 5 is recorded as level_started_S_M_1_L__5.
  EXPECT_EQ(CustomAnalytics::recordedEvents().front().event,
            std::string("level_started_") + c.event + "_" + c.value);
}

// The digit after M is 1 for the campaign and 2 for wanted missions. Campaign rows report the
// level and wanted rows the unlock count, except for Next, which reports the mission it moves to:
// level 7 gives 8, and target 2 gives 3 although the unlock count is 9.
INSTANTIATE_TEST_SUITE_P(
    Table, EventTable,
    ::testing::Values(EventCase{"success_campaign", 5, 0, 0, &gameHandler::ShowLevelComplete, "S_M_1_L_", "5"},
                      // The wanted value is the unlock count before the raise.
                      EventCase{"success_wanted", 0, 2, 2, &gameHandler::ShowLevelComplete, "S_M_2_L_", "2"},
                      EventCase{"fail_campaign", 9, 0, 0, &gameHandler::SHowLevelFail, "F_M_1_L_", "9"},
                      EventCase{"fail_wanted", 0, 1, 4, &gameHandler::SHowLevelFail, "F_M_2_L_", "4"},
                      EventCase{"pause_campaign", 12, 0, 0, &gameHandler::Pause, "P_M_1_L_", "12"},
                      EventCase{"pause_wanted", 0, 3, 3, &gameHandler::Pause, "P_M_2_L_", "3"},
                      EventCase{"replay_campaign", 7, 0, 0, &gameHandler::Replay, "R_M_1_L_", "7"},
                      EventCase{"replay_wanted", 0, 0, 1, &gameHandler::Replay, "R_M_2_L_", "1"},
                      EventCase{"home_campaign", 20, 0, 0, &gameHandler::Home, "H_M_1_L_", "20"},
                      EventCase{"home_wanted", 0, 5, 6, &gameHandler::Home, "H_M_2_L_", "6"},
                      EventCase{"next_campaign", 7, 0, 0, &gameHandler::Next, "N_M_1_L_", "8"},
                      EventCase{"next_wanted", 0, 2, 9, &gameHandler::Next, "N_M_2_L_", "3"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Results, NextAsksTheMenuToOpenTheWeaponSelection) {
  // The menu scene has to be registered before Next asks for it. The level number, loading screen
  // and stored request are already set when Next returns, while the scene change is given 30
  // frames to finish.
  engine.service<SceneManager>().addScene("mainMenu", [](Engine& e) { e.createObject("menu"); });
  gameHandler& h = build(7);
  h.Next();
  EXPECT_EQ(gm().CurrentLevelNumber, 8);
  EXPECT_TRUE(h.LoadingScreen->activeSelf());
  EXPECT_EQ(engine.store().getInt("GoingToGun"), 1);
  engine.runFrames(30);
  EXPECT_EQ(engine.service<SceneManager>().activeSceneName(), "mainMenu");
}

}  // namespace
}  // namespace hunter
