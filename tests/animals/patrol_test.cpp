// Target animals: the patrol cycle, the alarm reactions of the three roles, the charge and its
// roar and catch distances, the persisted roar key, scripted runs and the trigger volumes.
#include <gtest/gtest.h>

#include <ostream>

#include "animals/Patrol.h"
#include "animals/Patrol1.h"
#include "fixtures/AnimalFixture.h"
#include "platform/log.h"
#include "state/keys.h"
#include "fixtures/TestNames.h"

namespace hunter::testing {
namespace {

float flatDistance(const Vec3& a, const Vec3& b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

// MoveTime before one frame of `dt` seconds, then what that frame leaves. Before the frame the
// agent is set to speed 7.5 with braking on, so a rule that does not touch them shows as 7.5 / on.
struct CycleCase {
  float before;
  float speed;
  bool braking;
  const char* trigger;  // fired in that frame (null: none)
  float after;
};
constexpr float kFrame = 0.25f;
const CycleCase kCycle[] = {
    {9.65f, 2, true, "Walk", 9.9f},    // walking
    {9.75f, 0, true, "Idle", 10},      // exactly 10: standing wins
    {14.75f, 3, false, "Run", 15},     // exactly 15: running wins
    {16.75f, 3, false, "Run", 17},     // 17 is still inside the run
    {18.0f, 7.5f, true, nullptr, 18.25f},  // between 17 and 21 nothing new
    {20.75f, 2, true, "Walk", 0},      // 21: back to walking, cycle restarts
};

class PatrolTest : public AnimalFixture {
 protected:
  template <class T>
  void runCycleTable() {
    buildGround();
    T& animal = addAnimal<T>("Walker", ground(20, 30));
    engine.step();  // first run
    NavMeshAgent* agent = animal.template getComponent<NavMeshAgent>();
    Animator* anim = animal.template getComponent<Animator>();
    for (const CycleCase& c : kCycle) {
      SCOPED_TRACE(::testing::Message() << "MoveTime " << c.before << " + " << kFrame);
      animal.MoveTime = c.before;
      agent->speed = 7.5f;
      agent->autoBraking = true;
      clearTriggers(anim);
      engine.step(kFrame);
      EXPECT_FLOAT_EQ(agent->speed, c.speed);
      EXPECT_EQ(agent->autoBraking, c.braking);
      EXPECT_NEAR(animal.MoveTime, c.after, 1e-4f);
      if (c.trigger) {
        EXPECT_TRUE(fired(anim, c.trigger));
      } else {
        for (const char* t : {"Walk", "Idle", "Run"}) EXPECT_FALSE(fired(anim, t)) << t;
      }
    }
  }
};

TEST_F(PatrolTest, CycleTableForTargets) { runCycleTable<Patrol>(); }
TEST_F(PatrolTest, CycleTableForProtectedAnimals) { runCycleTable<Patrol1>(); }

TEST_F(PatrolTest, CycleStandsStillWhileTimeIsFrozenAndStopsAtTheFirstShot) {
  buildGround();
  Patrol& p = addAnimal<Patrol>("Deer", ground(20, 30));
  engine.step();
  p.MoveTime = 5;
  engine.time().setTimeScale(0);
  engine.runFrames(30);
  EXPECT_FLOAT_EQ(p.MoveTime, 5);
  engine.time().setTimeScale(1);
  gm().IsFired = true;
  engine.runFrames(30);
  EXPECT_FLOAT_EQ(p.MoveTime, 5);
}

TEST_F(PatrolTest, OneShotAlarmsEveryPatrolInTheSameFrameAndALaterOneClearsTheAlarm) {
  buildGround();
  GameObject& escape = marker("Escape", 60, 60);
  Patrol& runner = addAnimal<Patrol>("Runner", ground(10, 30));
  runner.Runner = true;
  runner.idle = true;
  runner.EscapePoint = escape;
  Patrol& coward = addAnimal<Patrol>("Coward", ground(20, 30));
  coward.Coward = true;
  Patrol& plain = addAnimal<Patrol>("Plain", ground(30, 30));
  plain.points = {&marker("A", 30, 50), &marker("B", 30, 10)};
  engine.runFrames(3);
  ASSERT_FALSE(gm().IsFired);
  plain.MoveTime = 16;  // mid-run: speed 3, "Run"
  engine.step();
  const float plainSpeed = plain.agent->speed;

  gm().IsFired = true;
  for (Patrol* p : {&runner, &coward, &plain}) clearTriggers(p->Anim.get());
  engine.step();

  EXPECT_FALSE(runner.idle);
  EXPECT_TRUE(runner.isOnRun);
  EXPECT_TRUE(fired(runner.Anim.get(), "Run"));
  EXPECT_FLOAT_EQ(runner.agent->speed, 2);
  EXPECT_FALSE(runner.agent->autoBraking);
  engine.step();
  EXPECT_LT(flatDistance(runner.agent->destination(), escape.transform().position()), 0.5f);

  EXPECT_TRUE(coward.idle);
  EXPECT_TRUE(fired(coward.Anim.get(), "Fear"));
  EXPECT_FLOAT_EQ(coward.agent->speed, 0);

  // No role: the cycle stops where it was, the waypoints go on.
  const float frozen = plain.MoveTime;
  engine.runFrames(20);
  EXPECT_FLOAT_EQ(plain.MoveTime, frozen);
  EXPECT_FLOAT_EQ(plain.agent->speed, plainSpeed);
  EXPECT_TRUE(plain.agent->hasPath());

  Patrol& late = addAnimal<Patrol>("Late", ground(40, 30));
  EXPECT_TRUE(gm().IsFired);
  engine.step();
  EXPECT_TRUE(late.started());
  EXPECT_FALSE(gm().IsFired);
}

TEST_F(PatrolTest, RunnerAndAttackerChargesWhileAPathToThePlayerExists) {
  buildGround();
  GameObject& escape = marker("Escape", 60, 60);
  Patrol& p = addAnimal<Patrol>("Bear", ground(32, 44));
  p.Runner = true;
  p.Attacker = true;
  p.EscapePoint = escape;
  engine.step();
  gm().IsFired = true;
  engine.step();
  EXPECT_FLOAT_EQ(p.agent->speed, 4);
  EXPECT_TRUE(p.path.complete);
  engine.step();
  EXPECT_LT(flatDistance(p.agent->destination(), player->transform().position()), 0.5f);

  // Lifted far above the mesh the player cannot be reached: the runner's flight stands.
  player->transform().setPosition(Vec3(32, 300, 4));
  engine.runFrames(2);
  EXPECT_FLOAT_EQ(p.agent->speed, 2);
  EXPECT_LT(flatDistance(p.agent->destination(), escape.transform().position()), 0.5f);
}

// The straight-line distance between player and charging animal, and what happens in that frame.
struct BandCase {
  float distance;
  bool roar;
  bool caught;
};

void PrintTo(const BandCase& c, std::ostream* os) {
  *os << "d=" << c.distance << (c.roar ? " roar" : "") << (c.caught ? " catch" : "");
}

class AttackBandTest : public AnimalFixture, public ::testing::WithParamInterface<BandCase> {};

TEST_P(AttackBandTest, RoarInsideTheBandCatchBelowEight) {
  const BandCase c = GetParam();
  gameHandler& h = mission();
  GameObject& p = engine.createObject("Player");
  p.setTag("Player");
  p.transform().setPosition(Vec3(c.distance, 0, 0));
  // No nav mesh and no agent: the animal stays exactly where it is.
  Patrol& bear = addAnimal<Patrol>("Bear", Vec3(0), false);
  bear.Attacker = true;
  engine.step();
  gm().IsFired = true;
  clearTriggers(bear.Anim.get());
  engine.step();

  EXPECT_EQ(fired(bear.Anim.get(), "Attack"), c.roar);
  EXPECT_EQ(h.hitImage->activeSelf(), c.roar);
  EXPECT_EQ(bear.runningSequences("PlayerDeathSound"), c.roar ? 1 : 0);
  EXPECT_EQ(h.PlayerDied, c.caught);
  EXPECT_EQ(h.LevelFail->activeSelf(), c.caught);
  EXPECT_EQ(gm().GAMESTOPED, c.caught);
  EXPECT_EQ(bear.Runner, c.caught);
  EXPECT_EQ(bear.hasCaughtPlayer(), c.caught);
  EXPECT_EQ(bear.charging(), !c.caught) << "the charge (and its gallop) ends at the catch";
}

INSTANTIATE_TEST_SUITE_P(Distances, AttackBandTest,
                         ::testing::Values(BandCase{10.5f, false, false}, BandCase{10, false, false},
                                           BandCase{9.99f, true, false}, BandCase{8.01f, true, false},
                                           BandCase{8, false, false}, BandCase{7.99f, false, true},
                                           BandCase{2, false, true}),
                         [](const ::testing::TestParamInfo<BandCase>& i) {
                           return "At" + testing::numberName(i.param.distance) + "m";
                         });

TEST_F(PatrolTest, TheCatchAfterASuccessLeavesTheMissionWon) {
  gameHandler& h = mission();
  gm().DeerDied = 1;  // the quota is met: a won mission waiting for its result screen
  engine.step();
  ASSERT_TRUE(h.isInvoking("ShowLevelComplete"));
  GameObject& p = engine.createObject("Player");
  p.setTag("Player");
  p.transform().setPosition(Vec3(5, 0, 0));
  Patrol& bear = addAnimal<Patrol>("Bear", Vec3(0));
  bear.Attacker = true;
  engine.store().setInt(keys::Sound, 1);
  engine.step();
  gm().IsFired = true;
  LogCapture log;
  engine.step();
  EXPECT_FALSE(h.PlayerDied);
  EXPECT_FALSE(h.LevelFail->activeSelf());
  EXPECT_TRUE(gm().GAMESTOPED);
  EXPECT_EQ(engine.store().getInt(keys::Sound), 0);
  EXPECT_FLOAT_EQ(bear.agent->speed, 4);

  engine.runFrames(10);
  EXPECT_EQ(log.count("So Close"), 1);
  // From the next frame on it is a runner fleeing at the flight speed.
  EXPECT_FLOAT_EQ(bear.agent->speed, 2);
  EXPECT_TRUE(bear.isOnRun);
  h.ShowLevelComplete();
  EXPECT_TRUE(h.LevelComplete->activeSelf());
  EXPECT_FALSE(h.LevelFail->activeSelf());
}

// A catch fails the mission on the spot, whether it was undecided or a failure was already
// waiting for its screen (bullets spent, fail delay running): the charging animal does not stand
// at the stand until then. Either way the failure is shown once and a caught hunter is offered no
// extra bullets.
TEST_F(PatrolTest, TheCatchShowsTheFailureAtOnceAlsoWhileAFailureIsPending) {
  for (const bool bulletsSpent : {false, true}) {
    SCOPED_TRACE(bulletsSpent ? "bullets spent, failure pending" : "undecided");
    engine.clearScene();
    CustomAnalytics::clearRecordedEvents();
    gameHandler& h = mission();
    start();
    if (bulletsSpent) {
      gm().BulletsCounter = gm().TotalBullets;
      engine.step();
      ASSERT_TRUE(h.isInvoking("SHowLevelFail"));
      ASSERT_FALSE(h.LevelFail->activeSelf());
    }
    GameObject& p = engine.createObject("Player");
    p.setTag("Player");
    p.transform().setPosition(Vec3(5, 0, 0));
    Patrol& bear = addAnimal<Patrol>("Bear", Vec3(0), false);
    bear.Attacker = true;
    engine.step();
    gm().IsFired = true;
    engine.step();
    EXPECT_TRUE(bear.hasCaughtPlayer());
    EXPECT_TRUE(h.LevelFail->activeSelf()) << "the failure screen waits while the animal stands there";
    EXPECT_TRUE(h.PlayerDied);
    EXPECT_FALSE(h.GetMoreBullets->activeSelf());
    engine.runFor(h.levelFailDelayTime + 1);
    EXPECT_EQ(eventCount("F_M_1_L_"), 1);
    EXPECT_EQ(text(h.FailText), " Mission Objective Failed  ");
  }
}

TEST_F(PatrolTest, TheRoarKeyPersistsAcrossMissionsUntilACatch) {
  auto scene = [&](float distance) -> Patrol& {
    engine.clearScene();
    mission();
    GameObject& p = engine.createObject("Player");
    p.setTag("Player");
    p.transform().setPosition(Vec3(distance, 0, 0));
    Patrol& bear = addAnimal<Patrol>("Bear", Vec3(0), false);
    bear.Attacker = true;
    engine.step();
    gm().IsFired = true;
    engine.step();
    return bear;
  };

  Patrol& first = scene(9);
  EXPECT_EQ(first.runningSequences("PlayerDeathSound"), 1);
  EXPECT_EQ(engine.store().getInt(keys::Sound), 0);
  engine.runFor(1.1);
  EXPECT_EQ(engine.store().getInt(keys::Sound), 1);

  Patrol& second = scene(9);  // the next mission: no roar while the key is 1
  EXPECT_EQ(second.runningSequences("PlayerDeathSound"), 0);
  EXPECT_TRUE(gameHandler::_instancee->hitImage->activeSelf());

  scene(5);  // a catch sets it back
  EXPECT_EQ(engine.store().getInt(keys::Sound), 0);
  Patrol& fourth = scene(9);
  EXPECT_EQ(fourth.runningSequences("PlayerDeathSound"), 1);
}

TEST_F(PatrolTest, RunToDestinationEndsStandingIdle) {
  buildGround();
  Patrol& p = addAnimal<Patrol>("Deer", ground(20, 30));
  p.runToDest = true;
  p.Destination = &marker("Meadow", 26, 30);
  engine.step();
  EXPECT_TRUE(p.isOnRun);
  EXPECT_FLOAT_EQ(p.agent->speed, 2);
  engine.runFor(6);
  EXPECT_FALSE(p.runToDest);
  EXPECT_FALSE(p.isOnRun);
  EXPECT_TRUE(p.idle);
  EXPECT_FLOAT_EQ(p.agent->speed, 0);
  EXPECT_LT(flatDistance(p.transform().position(), ground(26, 30)), 1.0f);
}

TEST_F(PatrolTest, RunFromTheStartReachesGameOverAndRaisesEscape) {
  buildGround();
  GameObject& volume = engine.createObject("Exit");
  volume.setTag("GameOver");
  volume.transform().setPosition(ground(32, 54));
  auto& box = volume.addComponent<BoxCollider>();
  box.setIsTrigger(true);
  box.setSize(Vec3(12, 8, 2));
  GameObject& tmpl = makeDeerTemplate(engine);
  GameObject& deer = engine.instantiate(tmpl, ground(32, 40), Quat(1, 0, 0, 0));
  Patrol& p = *deer.getComponent<Patrol>();
  p.RunnerFormStart = true;
  p.EscapePoint = &marker("Beyond", 32, 60);
  GameObject* view = p.camera.get();
  ASSERT_NE(view, nullptr);

  double escapedAt = -1;
  for (int f = 0; f < 60 * 12 && escapedAt < 0; ++f) {
    engine.step();
    if (Patrol::Escape) escapedAt = engine.time().time();
  }
  ASSERT_GE(escapedAt, 0) << "the deer never reached the volume";
  EXPECT_TRUE(p.enabled());
  engine.runFor(1.7);
  EXPECT_TRUE(p.enabled());
  engine.runFor(0.2);
  EXPECT_FALSE(p.enabled());
  EXPECT_TRUE(view->activeSelf());
}

TEST_F(PatrolTest, ReachedVolumeKillsTheOtherAnimalAndFailsTheMissionLater) {
  gameHandler& h = mission();
  Patrol& carrier = addAnimal<Patrol>("Carrier", Vec3(0), false);
  carrier.ReachedAnim = true;
  carrier.ReachedAnimDie = true;
  carrier.Explosion = &engine.createObject("Boom");
  carrier.Explosion->setActive(false);
  Patrol1& victim = addAnimal<Patrol1>("Victim", Vec3(5, 0, 0), false);
  victim.camera = &engine.createObject("VictimView");
  victim.camera->setActive(false);
  carrier.EffectOnOtherObj = victim.gameObject();
  engine.step();

  GameObject& goal = engine.createObject("Goal");
  goal.setTag("Reached");
  auto& c = goal.addComponent<BoxCollider>();
  clearTriggers(carrier.Anim.get());
  carrier.onTriggerEnter(c);
  EXPECT_TRUE(carrier.Explosion->activeSelf());
  EXPECT_TRUE(fired(carrier.Anim.get(), "Reached"));
  EXPECT_TRUE(carrier.Dead);
  EXPECT_FALSE(carrier.ReachedAnim);
  EXPECT_TRUE(victim.Dead);
  EXPECT_TRUE(h.PlayerDied);
  engine.runFor(4.9);
  EXPECT_FALSE(h.LevelFail->activeSelf());
  EXPECT_TRUE(victim.enabled());
  engine.runFor(0.2);
  EXPECT_TRUE(h.LevelFail->activeSelf());
  EXPECT_FALSE(victim.enabled());
  EXPECT_TRUE(victim.camera->activeSelf());
}

TEST_F(PatrolTest, ReachedVolumeAfterAWinLeavesTheMissionWon) {
  gameHandler& h = mission();
  gm().DeerDied = 1;  // level 1's quota: the success screen is pending
  Patrol& carrier = addAnimal<Patrol>("Carrier", Vec3(0), false);
  carrier.ReachedAnim = true;
  engine.step();
  ASSERT_TRUE(h.isComleted);
  GameObject& goal = engine.createObject("Goal");
  goal.setTag("Reached");
  carrier.onTriggerEnter(goal.addComponent<BoxCollider>());
  EXPECT_TRUE(fired(carrier.Anim.get(), "Reached"));  // the animation still plays
  EXPECT_FALSE(h.PlayerDied);
  engine.runFor(10.1);
  EXPECT_TRUE(h.LevelComplete->activeSelf());
  EXPECT_FALSE(h.LevelFail->activeSelf());
  EXPECT_EQ(eventCount("F_M_1_L_"), 0);
}

}  // namespace
}  // namespace hunter::testing
