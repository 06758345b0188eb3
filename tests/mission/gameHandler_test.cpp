// The mission controller: set-up, labels, clock, outcome precedence and its actions.
#include "fixtures/MissionFixture.h"
#include "platform/app_services.h"
#include "platform/log.h"
#include "state/keys.h"

namespace hunter {
namespace {

using Mission = testing::MissionFixture;

// Each row applies its four values between two frames, so that several causes of an ending compete
// in a single update and only their order of precedence decides.
struct OutcomeCase {
  const char* name;
  int kills;
  int shots;  // budget is 5
  bool escape;
  bool innocent;
  const char* expectedFailText;  // "" for success
};

class OutcomePrecedence : public Mission, public ::testing::WithParamInterface<OutcomeCase> {};

// The first step leaves the mission undecided, and the second sees the whole row at once. With 2
// kills, 5 shots and both flags set the success is taken; with 1 kill the spent budget of 5 wins
// instead, then the escape, and the innocent kill comes last. Pending calls are checked rather
// than panels, because the result screen follows the decision only after a delay.
TEST_P(OutcomePrecedence, FirstOutcomeOfTheFrameLatches) {
  const OutcomeCase& c = GetParam();
  gameHandler& h = build(3);  // quota 2
  start();
  engine.step();
  gm().DeerDied = c.kills;
  gm().BulletsCounter = c.shots;
  Patrol::Escape = c.escape;
  gm().isOpponentDie = c.innocent;
  engine.step();
  EXPECT_TRUE(h.isComleted);
  EXPECT_TRUE(gm().GAMESTOPED);
  bool success = std::string(c.expectedFailText).empty();
  EXPECT_EQ(h.isInvoking("ShowLevelComplete"), success);
  EXPECT_EQ(h.isInvoking("SHowLevelFail"), !success);
  // The cause is read one frame after the decision, well before the failure panel itself is due.
  engine.step();
  EXPECT_EQ(text(h.FailText), c.expectedFailText);
  // An innocent kill is consumed only when it is the outcome taken.
  EXPECT_EQ(gm().isOpponentDie, c.innocent && (success || c.shots >= 5 || c.escape));
}

INSTANTIATE_TEST_SUITE_P(
    Table, OutcomePrecedence,
    ::testing::Values(OutcomeCase{"success_beats_all", 2, 5, true, true, ""},
                      OutcomeCase{"bullets_beat_escape", 1, 5, true, true, "Out Off Bullets !"},
                      OutcomeCase{"escape_beats_innocent", 1, 2, true, true, "Target Escaped !"},
                      OutcomeCase{"innocent_alone", 0, 1, false, true, "You Killed Innocent !"}),
    [](const auto& info) { return std::string(info.param.name); });

// The decision and its screen are ten seconds apart. The checks at 9.9 s and 10.1 s after the
// deciding frame bracket that delay, and the kill added at 5 s must neither restart it nor decide
// the mission again.
TEST_F(Mission, LevelFiveThreeKillsShowsSuccessTenSecondsLaterAndPaysOnce) {
  gameHandler& h = build(5);
  start();
  engine.step();
  // The quota counts both fields together: 2 here and 1 in TotalDeerToKillByHeadShot make the 3 of
  // "3 / 3". Despite its name, the second field holds kills made, not kills required.
  gm().DeerDied = 2;
  gm().TotalDeerToKillByHeadShot = 1;
  engine.step();
  EXPECT_EQ(text(h.LevelInfo1Text), "3 / 3");
  EXPECT_TRUE(h.isComleted);
  engine.runFor(5.0);
  gm().DeerDied = 3;  // a fourth kill while the screen is pending
  engine.runFor(4.9);
  EXPECT_FALSE(h.LevelComplete->activeSelf());
  engine.runFor(0.2);
  EXPECT_TRUE(h.LevelComplete->activeSelf());
  EXPECT_EQ(eventCount("S_M_1_L_"), 1);
  int coins = gm().GetCoins();
  // Fifteen more seconds exceed the ten-second delay, so a second success queued by the extra kill
  // would have paid and sent its event by now.
  engine.runFor(15);
  EXPECT_EQ(gm().GetCoins(), coins);
  EXPECT_EQ(eventCount("S_M_1_L_"), 1);
}

// Both endings become true in the same update. Success has to be tested before the bullet budget,
// or a player who needed the final bullet for the final kill would lose; bulletsFailed staying
// false shows that the bullet branch was not entered.
TEST_F(Mission, LastBulletMakingTheLastKillSucceeds) {
  gameHandler& h = build(1);
  start();
  engine.step();
  gm().BulletsCounter = 5;  // the whole budget
  gm().DeerDied = 1;        // and the quota, in the same frame
  engine.step();
  EXPECT_TRUE(h.isInvoking("ShowLevelComplete"));
  EXPECT_FALSE(h.bulletsFailed);
}

// The kills come from quotaForLevel, so the loop follows the table if its numbers change. The
// undecided check before them also catches kills carried over from the previous round, since
// GameManager outlives the scene that clearScene removes.
TEST_F(Mission, EveryLevelSucceedsOnceItsQuotaIsMet) {
  for (int level = 0; level <= 30; ++level) {
    SCOPED_TRACE(level);
    gameHandler& h = build(level);
    start();
    engine.step();
    EXPECT_FALSE(h.isComleted);
    gm().DeerDied = gameHandler::quotaForLevel(level);
    engine.step();
    EXPECT_TRUE(h.isComleted);
    EXPECT_TRUE(h.isInvoking("ShowLevelComplete"));
    engine.clearScene();
  }
}

// The stored key is what remembers that the alert was given. A value of 1 left from an earlier
// mission would suppress the alert, so building the mission has to put it back to 0, which is
// checked before the first frame.
TEST_F(Mission, AlertComesOnceAtTheFirstShotEvenIfTheKeyWasLeftSet) {
  engine.store().setInt("Alerted", 1);
  gameHandler& h = build(2);
  EXPECT_EQ(engine.store().getInt("Alerted"), 0);
  start();
  engine.step();
  EXPECT_FALSE(h.Alerted->activeSelf());
  gm().IsFired = true;
  engine.step();
  EXPECT_TRUE(h.Alerted->activeSelf());
  EXPECT_EQ(engine.store().getInt("Alerted"), 1);
  // The panel is hidden by hand while IsFired is still set by the test, so a handler that looked
  // only at the shot would open it again within these three frames.
  h.Alerted->setActive(false);
  engine.runFrames(3);
  EXPECT_FALSE(h.Alerted->activeSelf());  // not given again
}

// IsFired lives in GameManager and so survives the change of scene. It is set before build to
// stand for that leftover, and must be gone during the briefing; otherwise the first running frame
// would take it for a new shot and give the alert.
TEST_F(Mission, TheLastMissionsShotDoesNotAlertTheNextOne) {
  gm().IsFired = true;  // the shot of the mission just left by Replay
  gameHandler& h = build(2);
  engine.runFrames(3);  // the briefing: no animal has run yet to clear the alarm
  EXPECT_FALSE(gm().IsFired);
  EXPECT_FALSE(h.Alerted->activeSelf());
  start();
  engine.runFrames(3);
  EXPECT_FALSE(h.Alerted->activeSelf());
  EXPECT_EQ(engine.store().getInt("Alerted"), 0);
}

// ChangeGun steps to the next owned gun and wraps round. With one gun owned the search comes back
// to index 0 on each press, and the inner loop makes sure that none of the other nine models is
// left visible on the way.
TEST_F(Mission, GunChangeWithOnlyGunZeroOwnedAlwaysShowsGunZero) {
  engine.store().setInt("Weapons0", 1);
  gameHandler& h = build(1);
  for (int press = 0; press < 3; ++press) {
    h.ChangeGun();
    EXPECT_EQ(h.counter, 0);
    EXPECT_TRUE(h.PlayerWihWeapon[0]->activeSelf());
    for (int i = 1; i < 10; ++i) EXPECT_FALSE(h.PlayerWihWeapon[static_cast<size_t>(i)]->activeSelf());
  }
  // Owning gun 1 as well makes the next press stop at 1. Only the shown model and the counter
  // move; the "Weapons" key, which holds the equipped gun, keeps its value.
  engine.store().setInt("Weapons1", 1);
  h.ChangeGun();
  EXPECT_EQ(h.counter, 1);
  EXPECT_TRUE(h.PlayerWihWeapon[1]->activeSelf());
  EXPECT_EQ(engine.store().getInt("Weapons"), 0);  // the equipped gun is not changed
}

// Seconds are cut down, not rounded: 59.9 shows as 00:59 rather than 01:00, and half a second
// already shows as 00:00 although the clock has not run out. 125 is 2 minutes and 5 seconds, each
// padded to two digits.
TEST_F(Mission, ClockTextTable) {
  struct Case {
    float remaining;
    const char* shown;
  } cases[] = {{125, "02:05"}, {59.9f, "00:59"}, {600, "10:00"}, {0.5f, "00:00"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    gameHandler& h = build(4);
    start();
    h.Totaltime[4] = c.remaining + 1.0f / 60.0f;  // one frame is taken off before display
    engine.step();
    EXPECT_EQ(text(h.TimeText), c.shown);
    engine.clearScene();
  }
}

TEST_F(Mission, ClockRunOutFailsAtOnceAndSaysSo) {
  gameHandler& h = build(4);
  start();
  // A hundredth of a second is less than one frame of 1/60 s, so the next update takes the clock
  // below zero. The text must still read 00:00, and the panel opens within these frames instead of
  // after the ten seconds used for the other failures.
  h.Totaltime[4] = 0.01f;
  engine.runFrames(3);
  EXPECT_EQ(text(h.TimeText), "00:00");
  EXPECT_TRUE(h.LevelFail->activeSelf());
  EXPECT_TRUE(gm().GAMESTOPED);
  EXPECT_EQ(text(h.FailText), "Time Up !");
  EXPECT_EQ(eventCount("F_M_1_L_"), 1);
}

// After extra bullets brought a mission back, a second failure shows its own cause (not the
// first one's) under the panel's title.
TEST_F(Mission, ASecondFailureAfterExtraBulletsShowsItsOwnCauseAndTheTitle) {
  gameHandler& h = build(2);
  start();
  engine.step();
  gm().BulletsCounter = 5;
  // The spent budget is decided in the first frame of this run, so 10.1 s is just enough to bring
  // the panel up.
  engine.runFor(10.1);
  ASSERT_EQ(text(h.FailText), "Out Off Bullets !");
  ASSERT_TRUE(h.LevelFailedGO->activeInHierarchy());
  // Taking the extra bullets switches the title object itself off, not only the panel around it.
  // The second failure therefore has to switch it on again, and activeInHierarchy proves that the
  // title and its parents are all active.
  gameHandler::Added = true;
  engine.step();
  ASSERT_FALSE(h.LevelFailedGO->activeSelf());
  h.Totaltime[2] = 0.01f;
  engine.runFrames(3);
  EXPECT_TRUE(h.LevelFail->activeSelf());
  EXPECT_TRUE(h.LevelFailedGO->activeInHierarchy());
  EXPECT_EQ(text(h.FailText), "Time Up !");
}

// The success is already latched when the clock reaches zero, so the clock must not open the
// failure panel during the ten-second wait. Eleven seconds cover the whole wait, and the event
// count shows that no failure was reported either.
TEST_F(Mission, ClockRunOutWhileSuccessPendingShowsNoFailure) {
  gameHandler& h = build(4);
  start();
  engine.step();
  gm().DeerDied = 1;
  engine.step();
  h.Totaltime[4] = 0.01f;
  engine.runFor(11);
  EXPECT_TRUE(h.LevelComplete->activeSelf());
  EXPECT_FALSE(h.LevelFail->activeSelf());
  EXPECT_EQ(eventCount("F_M_1_L_"), 0);
}

TEST_F(Mission, PauseHoldsAPendingResultScreen) {
  gameHandler& h = build(2);
  start();
  engine.step();
  gm().BulletsCounter = 5;
  engine.step();
  h.Pause();
  EXPECT_EQ(engine.time().timeScale(), 0.0f);
  EXPECT_TRUE(h.PausePanel->activeSelf());
  // The wait for the result runs on game time, which stands still at a time scale of 0. Thirty
  // seconds would otherwise be three times the delay; after Resume the remaining wait elapses and
  // the panel opens with its original cause.
  engine.runFor(30);
  EXPECT_FALSE(h.LevelFail->activeSelf());
  h.Resume();
  engine.runFor(10.1);
  EXPECT_TRUE(h.LevelFail->activeSelf());
  EXPECT_EQ(text(h.FailText), "Out Off Bullets !");
  EXPECT_EQ(h.PSC->ZoomSlider->value(), 0.0f);
}

TEST_F(Mission, ExtraBulletsReturnAMissionLostByBulletsToRunning) {
  gameHandler& h = build(2);
  start();
  engine.step();
  gm().BulletsCounter = 5;
  engine.step();
  ASSERT_TRUE(h.isComleted);
  engine.runFor(10.1);
  ASSERT_TRUE(h.LevelFail->activeSelf());
  EXPECT_TRUE(h.GetMoreBullets->activeSelf());  // the offer comes with this cause
  // The flag is a request that the next frame consumes. That frame undoes the decision, closes the
  // panel and its offer, and raises the budget from 5 to 10 without resetting the 5 shots already
  // fired.
  gameHandler::Added = true;
  engine.step();
  EXPECT_FALSE(gameHandler::Added);
  EXPECT_FALSE(h.isComleted);
  EXPECT_FALSE(gm().GAMESTOPED);
  EXPECT_FALSE(h.bulletsFailed);
  EXPECT_FALSE(h.LevelFail->activeSelf());
  EXPECT_FALSE(h.GetMoreBullets->activeSelf());
  EXPECT_TRUE(h.AfterObj->activeSelf());
  EXPECT_EQ(gm().TotalBullets, 10);
  engine.runFrames(5);
  EXPECT_FALSE(h.isComleted);  // 5 of 10 shots: running again
  // The next decision shows its own screen, once, however many callers ask for it.
  gm().BulletsCounter = 10;
  engine.runFor(10.1);
  // The delayed call has already shown the panel, so this direct call must change nothing. The
  // count of 2 is one event for each of the two decisions, not one for each call.
  h.SHowLevelFail();
  EXPECT_TRUE(h.LevelFail->activeSelf());
  EXPECT_EQ(eventCount("F_M_1_L_"), 2);
}

// Extra bullets only for a mission lost by running out of them: not for a pending or shown
// success (which would decide it again and pay twice), nor for another cause of failure.
struct ExtraBulletsCase {
  const char* name;
  // Sets the cause of the ending just before the deciding frame. It is a plain function pointer,
  // so the lambdas in the table cannot capture and get the manager as an argument; the escape case
  // ignores it because that flag is a static of Patrol.
  void (*decide)(GameManager&);
  bool won;
};

// GoogleTest finds this overload through the type's namespace and uses it to print the parameter
// in test listings and failures; without it the struct would appear as raw bytes.
void PrintTo(const ExtraBulletsCase& c, std::ostream* os) { *os << c.name; }

class ExtraBulletsRefused : public testing::MissionFixture, public ::testing::WithParamInterface<ExtraBulletsCase> {};

// The request is made twice, once during the ten-second wait and once with the screen open,
// because both moments could reopen the mission. Running 11 s after the second leaves time for a
// repeated decision to reach its screen.
TEST_P(ExtraBulletsRefused, TheMissionStaysDecided) {
  const ExtraBulletsCase& c = GetParam();
  gameHandler& h = build(2);
  start();
  engine.step();
  c.decide(gm());
  engine.step();
  ASSERT_TRUE(h.isComleted);
  gameHandler::Added = true;  // a video completed while the result is pending
  engine.step();
  EXPECT_TRUE(h.isComleted);
  engine.runFor(10.1);
  EXPECT_EQ(h.LevelComplete->activeSelf(), c.won);
  EXPECT_EQ(h.LevelFail->activeSelf(), !c.won);
  EXPECT_FALSE(h.GetMoreBullets->activeSelf());
  gameHandler::Added = true;  // and once more with the screen shown
  engine.runFor(11);
  EXPECT_TRUE(h.isComleted);
  EXPECT_EQ(eventCount("S_M_1_L_"), c.won ? 1 : 0);
  EXPECT_EQ(eventCount("F_M_1_L_"), c.won ? 0 : 1);
  // The test records no head or body shots, so the 100 is the level's reward alone; a second
  // payment would raise it. TotalBullets staying at 5 shows that the refused request added
  // nothing.
  EXPECT_EQ(gm().GetCoins(), c.won ? 100 : 0);
  EXPECT_EQ(gm().TotalBullets, 5);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, ExtraBulletsRefused,
    ::testing::Values(ExtraBulletsCase{"success", [](GameManager& g) { g.DeerDied = 1; }, true},
                      ExtraBulletsCase{"escape", [](GameManager&) { Patrol::Escape = true; }, false},
                      ExtraBulletsCase{"innocent_killed", [](GameManager& g) { g.isOpponentDie = true; }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Before PlayGame the controller already fills in the quota and the gold, while the clock text
// stays empty and the 120 s are untouched. The first frame after it takes off 1/60 s, leaving
// about 119.98, which is cut down to 01:59.
TEST_F(Mission, BriefingRunsOutcomeTestsButNotTheClock) {
  gameHandler& h = build(6);
  EXPECT_FALSE(gameHandler::ObjDone);
  engine.runFor(2);
  EXPECT_EQ(text(h.TimeText), "");
  EXPECT_FLOAT_EQ(h.Totaltime[6], 120);
  EXPECT_EQ(gm().TotalDeerToKill, 1);
  EXPECT_EQ(text(h.Gold), "0");
  h.PlayGame();
  EXPECT_TRUE(gameHandler::ObjDone);
  EXPECT_TRUE(h.PlayerPos->activeSelf());
  EXPECT_FALSE(h.Objective->activeSelf());
  engine.step();
  EXPECT_EQ(text(h.TimeText), "01:59");
}

// Mission number 0 means a wanted mission, and the second argument picks the target. The briefing
// picture and the indicator shown during play must use the same entry, here index 2.
TEST_F(Mission, WantedBriefingShowsTheTargetPicture) {
  gameHandler& h = build(0, 2);
  EXPECT_TRUE(h.WantedMenu->activeSelf());
  EXPECT_FALSE(h.Objective->activeSelf());
  EXPECT_EQ(h.WantedImageSprite->sprite, h.WantedImagesMenu[2]);
  EXPECT_EQ(h.TargetIndicator->getComponent<UiImage>()->sprite, h.WantedImagesMenu[2]);
  h.PlayGameWanted();
  EXPECT_TRUE(h.TargetIndicator->activeSelf());
  EXPECT_FALSE(h.WantedMenu->activeSelf());
}

TEST_F(Mission, OutOfRangeMissionNumberUsesTheNearestEntryInsteadOfReadingPastTheEnd) {
  // The capture has to exist before build, because the message is written while the mission is
  // being set up.
  LogCapture log;
  gameHandler& h = build(31);
  EXPECT_EQ(gm().TotalBullets, h.Bullets[30]);
  EXPECT_TRUE(log.contains("no entry"));
  start();
  engine.runFrames(2);
  EXPECT_EQ(gm().TotalDeerToKill, 0);  // outside the quota table: left unchanged
}

// The fields must be in place before the controller initialises, so the object is kept inactive
// while it is configured and switched on only after the batch has closed. The results are checked
// without a frame in between: set-up happens on activation. Each Bullets entry equals its index,
// so a budget of 8 proves that level 8 was looked up.
TEST_F(Mission, TestSwitchPicksLevelAndGun) {
  gm().CurrentLevelNumber = 1;
  engine.beginBatch();
  GameObject& o = engine.createObject("Scripts");
  o.setActive(false);
  gameHandler& h = o.addComponent<gameHandler>();
  h.testing = true;
  h.levelNo = 8;
  h.testingWeaponNo = 3;
  for (int i = 0; i <= 30; ++i) h.Bullets.push_back(i);
  engine.endBatch();
  o.setActive(true);
  EXPECT_EQ(gm().CurrentLevelNumber, 8);
  EXPECT_EQ(engine.store().getInt("Weapons"), 3);
  EXPECT_EQ(gm().TotalBullets, 8);
  EXPECT_EQ(gameHandler::_instancee.get(), &h);
}

TEST_F(Mission, GetBulletsRecordsTheRequestAndWarnsWhenOffline) {
  gameHandler& h = build(1);
  engine.app().setReachabilityOverride(false);
  LogCapture log;
  h.GetBullets();
  EXPECT_EQ(engine.store().getInt("GetBullets"), 1);
  EXPECT_TRUE(log.contains("No Internet Connection"));
  // Without clearing, the warning from the offline call would still be found and the online check
  // would fail.
  log.clear();
  engine.app().setReachabilityOverride(true);
  h.GetBullets();
  EXPECT_FALSE(log.contains("No Internet Connection"));
}

// Hiding the panel also empties its text, so a later opening does not start with the previous
// line.
TEST_F(Mission, DialoguePanelOpensAndClears) {
  gameHandler& h = build(1);
  h.DialogueText->text = "Hello";
  h.showDialougePanel();
  EXPECT_TRUE(h.DialougePanel->activeSelf());
  h.HideDialougePanel();
  EXPECT_FALSE(h.DialougePanel->activeSelf());
  EXPECT_EQ(text(h.DialogueText), "");
}

}  // namespace
}  // namespace hunter
