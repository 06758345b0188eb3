// Whole missions through the headless runner: the bot's wins, scripted inputs, losses by bullets
// and by an escape, and the wanted mode.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/PlayRunner.h"
#include "platform/engine.h"
#include "services/CustomAnalytics.h"
#include "state/GameManager.h"
#include "fixtures/GameDataFixture.h"

namespace hunter {
namespace {

namespace fs = std::filesystem;

std::shared_ptr<const GameData> gameData() {
  return testing::sourceGameData();
}

class Missions : public ::testing::Test {
 protected:
  void SetUp() override {
    GameManager::resetForNewProcess();
    CustomAnalytics::clearRecordedEvents();
  }
  MissionResult play(RunRequest req) {
    Engine engine;
    MissionResult r = runMission(engine, gameData(), req);
    coins = engine.store().getInt("Coins");
    levelUnlock = engine.store().getInt("LevelUnlock");
    wantedUnlock = engine.store().getInt("WantedLevelUnlock");
    getBullets = engine.store().getInt("GetBullets");
    return r;
  }
  int eventCount(const std::string& event) const {
    int n = 0;
    for (auto& e : CustomAnalytics::recordedEvents()) n += e.name == event;
    return n;
  }
  std::string valueOf(const std::string& event) const {
    for (auto& e : CustomAnalytics::recordedEvents())
      if (e.name == event) return e.value;
    return "<none>";
  }
  int coins = 0, levelUnlock = 0, wantedUnlock = 0, getBullets = 0;
};

TEST_F(Missions, BotWinsLevelOneAndItsInputsReplayAsAScript) {
  std::string script;
  RunRequest req;
  req.level = 1;
  req.bot = true;
  req.recordScript = &script;
  MissionResult won = play(req);
  ASSERT_TRUE(won.decided);
  EXPECT_TRUE(won.success);
  EXPECT_EQ(won.kills, 1);
  EXPECT_GT(won.coinsPaid, 0);
  ASSERT_FALSE(script.empty());

  // The same inputs from a script, on a fresh store and game state: the same win.
  SetUp();
  RunRequest replay;
  replay.level = 1;
  replay.scriptText = script;
  MissionResult r = play(replay);
  ASSERT_TRUE(r.error.empty()) << r.error;
  EXPECT_TRUE(r.success);
  EXPECT_EQ(r.kills, won.kills);
  EXPECT_EQ(r.shots, won.shots);
  EXPECT_EQ(r.coinsPaid, won.coinsPaid);
  EXPECT_EQ(coins, won.coinsPaid);
  EXPECT_EQ(levelUnlock, 2) << "winning level 1 on a fresh store unlocks level 2";
  EXPECT_EQ(valueOf("S_M_1_L_"), "1");
  EXPECT_EQ(valueOf("Start_M_1_L_"), "1");
}

TEST_F(Missions, BotWinsTheLastLevelsOfTheCampaignOnceEach) {
  for (int level : {21, 25, 30}) {
    SCOPED_TRACE("level " + std::to_string(level));
    SetUp();
    RunRequest req;
    req.level = level;
    req.bot = true;
    MissionResult r = play(req);
    ASSERT_TRUE(r.decided);
    EXPECT_TRUE(r.success) << r.failText;
    EXPECT_GE(r.kills, r.quota);
    EXPECT_GT(r.coinsPaid, 0);
    EXPECT_EQ(levelUnlock, 2);  // 1 from the launch on a fresh store, one more for the win
    EXPECT_EQ(eventCount("S_M_1_L_"), 1);
    EXPECT_EQ(eventCount("F_M_1_L_"), 0);
  }
}

TEST_F(Missions, ScriptedMissesSpendTheBudget) {
  // Press the start button, then tap the fire button every second without aiming at anything.
  std::string script = "frame 5 click 640 90\n";
  for (int i = 0; i < 7; ++i) script += "frame " + std::to_string(60 + i * 150) + " click 1155 125\n";
  RunRequest req;
  req.level = 6;  // budget 4, no charger to end it first
  req.scriptText = script;
  MissionResult r = play(req);
  ASSERT_TRUE(r.error.empty()) << r.error;
  ASSERT_TRUE(r.decided);
  EXPECT_FALSE(r.success);
  EXPECT_EQ(r.failText, "Out Off Bullets !");
  EXPECT_EQ(r.kills, 0);
  EXPECT_EQ(r.coinsPaid, 0);
  EXPECT_EQ(valueOf("F_M_1_L_"), "6");
}

TEST_F(Missions, ARewardedVideoBuysFiveMoreBulletsAfterTheBudgetIsSpent) {
  // Four misses spend level 6's budget; on the failure panel the offer plays a video (5 s of real
  // time), whose completion grants five bullets and puts the mission back to running.
  std::string script = "frame 5 click 640 90\n";
  for (int i = 0; i < 4; ++i) script += "frame " + std::to_string(60 + i * 150) + " click 1155 125\n";
  script += "frame 1250 click 640 300\n";
  RunRequest req;
  req.level = 6;
  req.scriptText = script;
  req.maxFrames = 1700;
  MissionResult r = play(req);
  ASSERT_TRUE(r.error.empty()) << r.error;
  EXPECT_TRUE(r.decided);      // it was decided once ...
  EXPECT_EQ(r.budget, 4 + 5);  // ... and the video's five bullets came on top of the budget
  EXPECT_EQ(r.shots, 4);
  EXPECT_EQ(getBullets, 1);
  EXPECT_EQ(eventCount("F_M_1_L_"), 1);

  // Left alone after the continue, the mission runs out of time: one more decision, one more
  // failure screen, although the level's own countdown runs out at the same time.
  SetUp();
  req.maxFrames = 60 * 240;
  r = play(req);
  EXPECT_FALSE(r.success);
  EXPECT_EQ(eventCount("F_M_1_L_"), 2);
  EXPECT_EQ(eventCount("S_M_1_L_"), 0);
}

TEST_F(Missions, AShotThatAlarmsTheHerdLetsATargetEscape) {
  // One shot into the air once the level's preview is over: the targets run for their escape
  // points and one gets away.
  RunRequest req;
  req.level = 9;
  req.scriptText = "frame 5 click 640 90\nframe 700 click 1155 125\n";
  MissionResult r = play(req);
  ASSERT_TRUE(r.decided);
  EXPECT_FALSE(r.success);
  EXPECT_EQ(r.failText, "Target Escaped !");
  EXPECT_EQ(r.shots, 1);
}

TEST_F(Missions, AWantedTargetFleesAfterAMissAndEscapes) {
  // A shot into the air: the wanted target leaves its route for its escape point and gets away.
  RunRequest req;
  req.level = 0;
  req.wanted = 3;
  req.scriptText = "frame 5 click 640 70\nframe 120 click 1155 125\n";
  MissionResult r = play(req);
  ASSERT_TRUE(r.decided);
  EXPECT_FALSE(r.success);
  EXPECT_EQ(r.failText, "Target Escaped !");
  EXPECT_EQ(r.shots, 1);
}

TEST_F(Missions, WantedWinRaisesTheWantedUnlock) {
  RunRequest req;
  req.level = 0;
  req.wanted = 2;
  req.bot = true;
  MissionResult r = play(req);
  ASSERT_TRUE(r.decided);
  EXPECT_TRUE(r.success);
  EXPECT_EQ(wantedUnlock, 1);
  EXPECT_EQ(levelUnlock, 0);
  EXPECT_EQ(valueOf("Start_M_2_L_"), "3");
  EXPECT_EQ(valueOf("S_M_2_L_"), "0");  // the unlock count before the raise
}

TEST_F(Missions, MalformedScriptIsReportedNotPlayed) {
  RunRequest req;
  req.level = 1;
  req.scriptText = "frame 5 click 640\n";
  MissionResult r = play(req);
  EXPECT_FALSE(r.decided);
  EXPECT_NE(r.error.find("line 1"), std::string::npos) << r.error;
}

}  // namespace
}  // namespace hunter
