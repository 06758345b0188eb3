// Protected animals (Patrol1, MoveBetweenPoints) and the scenery behaviours IdleDeerDamage and
// DieIDle.
#include <gtest/gtest.h>

#include "animals/DieIDle.h"
#include "animals/IdleDeerDamage.h"
#include "animals/MoveBetweenPoints.h"
#include "animals/Patrol.h"
#include "animals/Patrol1.h"
#include "fixtures/AnimalFixture.h"
#include "platform/log.h"

namespace hunter::testing {
namespace {

// Drives each behaviour through the fixture's engine and checks what it leaves on its agent, its
// animator triggers, its tag and its child objects. Public fields are set before the first step,
// because that step is the behaviour's first run and later ones react to changes. gm().IsFired is
// the alarm the animals share; a test that expects flight raises it after the first run, since
// Patrol1 clears it there. The last three tests cover scenery, need no ground and depend only on
// engine time.
class SimpleAnimalsTest : public AnimalFixture {};

// Distance over the ground only, so a difference in height does not count: (0, 5, 0) and (3, 0, 4)
// are 5 apart.
float flat(const Vec3& a, const Vec3& b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

// A runner of each kind flees at its own speed once the first shot is fired.
TEST_F(SimpleAnimalsTest, FlightSpeedIsFourForProtectedAndTwoForTargets) {
  buildGround();
  GameObject& escape = marker("Escape", 60, 60);
  Patrol& target = addAnimal<Patrol>("Target", ground(10, 30));
  target.Runner = true;
  target.EscapePoint = escape;
  Patrol1& protectedOne = addAnimal<Patrol1>("Protected", ground(20, 30));
  protectedOne.Runner = true;
  protectedOne.EscapePoint = escape;
  MoveBetweenPoints& walker = addAnimal<MoveBetweenPoints>("Walker", ground(30, 30));
  walker.Runner = true;
  walker.EscapePoint = escape;
  // Lets the first runs pass before the shot. Patrol1 clears IsFired in its first run, so a shot
  // raised earlier could be lost.
  engine.runFrames(2);
  gm().IsFired = true;
  engine.runFrames(2);
  const struct {
    const char* kind;
    NavMeshAgent* agent;
    float speed;
  } cases[] = {{"Patrol", target.agent.get(), 2}, {"Patrol1", protectedOne.agent.get(), 4},
               {"MoveBetweenPoints", walker.agent.get(), 4}};
  for (const auto& c : cases) {
    // The checks below go through this pointer, so a null agent has to end the test here.
    ASSERT_NE(c.agent, nullptr) << c.kind;
    EXPECT_FLOAT_EQ(c.agent->speed, c.speed) << c.kind;
    EXPECT_FALSE(c.agent->autoBraking) << c.kind;
    // Compares x and z only, within half a unit: a destination of (60.3, 60.3) is about 0.42 off
    // and passes.
    EXPECT_LT(glm::distance(Vec2(c.agent->destination().x, c.agent->destination().z), Vec2(60, 60)), 0.5f) << c.kind;
  }
}

TEST_F(SimpleAnimalsTest, IdleRunnerStandsUntilTheShotThenFlees) {
  buildGround();
  Patrol1& p = addAnimal<Patrol1>("Cow", ground(20, 30));
  p.idle = true;
  p.Runner = true;
  p.EscapePoint = &marker("Escape", 60, 60);
  engine.runFrames(3);
  // Runner is set as well, so a speed of 0 shows that idle holds the animal until the alarm.
  EXPECT_FLOAT_EQ(p.agent->speed, 0);
  EXPECT_TRUE(fired(p.Anim.get(), "Idle"));
  gm().IsFired = true;
  // One step is enough: speed and isOnRun change in the first frame that sees the alarm.
  engine.step();
  EXPECT_FLOAT_EQ(p.agent->speed, 4);
  EXPECT_TRUE(p.isOnRun);
}

TEST_F(SimpleAnimalsTest, FirstRunsClearTheAlarmAndSetTheirAnimation) {
  buildGround();
  // Raised before the animal exists, so that its first run is what clears the flag.
  gm().IsFired = true;
  Patrol1& p = addAnimal<Patrol1>("Cow", ground(20, 30));
  engine.step();
  EXPECT_FALSE(gm().IsFired);
  EXPECT_TRUE(fired(p.Anim.get(), "Walk"));

  MoveBetweenPoints& m = addAnimal<MoveBetweenPoints>("Walker", ground(30, 30));
  // The cow's first run is over and has cleared the flag, so it is raised again for the walker's.
  gm().IsFired = true;
  engine.step();
  EXPECT_TRUE(gm().IsFired) << "a walker's first run leaves the alarm alone";
  for (const char* t : kAnimalTriggers) EXPECT_FALSE(fired(m.Anim.get(), t)) << t;
}

TEST_F(SimpleAnimalsTest, DeadIdleProtectedAnimalStillGetsIdleBeforeDead) {
  buildGround();
  Patrol1& p = addAnimal<Patrol1>("Cow", ground(20, 30));
  p.idle = true;
  GameObject& self = p.gameObject();
  self.addComponent<OffscreenIndicator>();
  self.addComponent<RadarMarker>();
  engine.step();
  p.Dead = true;
  // Idle may already be set from the first step. Clearing the triggers ties the Idle checked below
  // to the step in which the animal dies.
  clearTriggers(p.Anim.get());
  engine.step();
  EXPECT_TRUE(fired(p.Anim.get(), "Idle"));
  EXPECT_TRUE(fired(p.Anim.get(), "Dead"));
  EXPECT_TRUE(p.idle) << "its roles are not cleared";
  EXPECT_EQ(self.tag(), "Dead");
  EXPECT_FALSE(self.getComponent<OffscreenIndicator>()->enabled());
  EXPECT_FALSE(self.getComponent<RadarMarker>()->enabled());
  // Death turns braking on, the opposite of what flight does.
  EXPECT_TRUE(p.agent->autoBraking);
  EXPECT_FLOAT_EQ(p.agent->speed, 0);
}

TEST_F(SimpleAnimalsTest, ProtectedAnimalInGameOverVolumeOnlyLogs) {
  Patrol1& p = addAnimal<Patrol1>("Cow", Vec3(0), false);
  engine.step();
  GameObject& exit = engine.createObject("RiverExit");
  exit.setTag("GameOver");
  auto& c = exit.addComponent<BoxCollider>();
  LogCapture log;
  // Calls the handler directly, so the two objects need not overlap and no physics step is
  // involved.
  p.onTriggerEnter(c);
  EXPECT_TRUE(log.contains("Trigred : RiverExit"));
  // Escape is static and belongs to the class, so a value set for one animal would be seen by all.
  EXPECT_FALSE(Patrol::Escape);
}

TEST_F(SimpleAnimalsTest, WalkerDeathShowsRagdollThenViewOnce) {
  MoveBetweenPoints& m = addAnimal<MoveBetweenPoints>("Walker", Vec3(0), false);
  GameObject& self = m.gameObject();
  // Onwheels is what lets the ragdoll replace the mesh; the next test leaves it off and the mesh
  // stays.
  m.Onwheels = true;
  m.Mesh = &engine.createObject("Mesh", &self);
  m.Ragdoll = &engine.createObject("Ragdoll", &self);
  // The ragdoll and the view start hidden, so finding them active later shows that the walker
  // switched them on.
  m.Ragdoll->setActive(false);
  m.cam = &engine.createObject("View", &self);
  m.cam->setActive(false);
  engine.step();
  m.Dead = true;
  LogCapture log;
  engine.step();
  EXPECT_EQ(self.tag(), "Dead");
  EXPECT_TRUE(fired(m.Anim.get(), "Dead"));
  // Counted from the death step, the mesh gives way to the ragdoll between 0.25 and 0.35 s, and
  // the view appears between 1.65 and 1.85 s.
  engine.runFor(0.25);
  EXPECT_TRUE(m.Mesh->activeSelf());
  engine.runFor(0.1);
  EXPECT_FALSE(m.Mesh->activeSelf());
  EXPECT_TRUE(m.Ragdoll->activeSelf());
  EXPECT_EQ(m.Ragdoll->parentObject(), nullptr) << "the ragdoll stays in the scene on its own";
  engine.runFor(1.3);
  EXPECT_FALSE(m.cam->activeSelf());
  engine.runFor(0.2);
  EXPECT_TRUE(m.cam->activeSelf());
  EXPECT_FALSE(m.enabled());
  m.setEnabled(true);  // even running on, the view and ragdoll come only once
  engine.runFor(3);
  // The capture began before the death step, so a second pass after re-enabling would make this 2.
  EXPECT_EQ(log.count("going to active Cam "), 1);
}

TEST_F(SimpleAnimalsTest, WalkerWithoutRagdollOrEscapeOnlySpeedsUp) {
  // Ragdoll, cam and EscapePoint stay unset here, so the walker must get through the alarm with
  // these references empty.
  MoveBetweenPoints& m = addAnimal<MoveBetweenPoints>("Walker", Vec3(0), false);
  m.Runner = true;
  m.Mesh = &engine.createObject("Mesh", &m.gameObject());
  engine.step();
  m.ragdoll();
  EXPECT_TRUE(m.Mesh->activeSelf()) << "ragdoll does nothing unless Onwheels";
  gm().IsFired = true;
  engine.step();
  EXPECT_TRUE(fired(m.Anim.get(), "Run"));
}

TEST_F(SimpleAnimalsTest, WalkerFollowsItsWaypointLoop) {
  buildGround();
  MoveBetweenPoints& m = addAnimal<MoveBetweenPoints>("Walker", ground(20, 20));
  GameObject& a = marker("A", 24, 20);
  GameObject& b = marker("B", 24, 24);
  m.points = {&a, &b};
  engine.step();
  // Each leg is 4 units long, so at 3 units a second it takes about 1.3 s, well within the 8 s of
  // frames below.
  m.agent->speed = 3;
  bool reachedA = false, reachedB = false;
  for (int f = 0; f < 60 * 8; ++f) {
    engine.step();
    reachedA |= flat(m.transform().position(), a.transform().position()) < 0.6f;
    // B counts only once A has been reached, so the order of the points is checked too.
    reachedB |= reachedA && flat(m.transform().position(), b.transform().position()) < 0.6f;
  }
  EXPECT_TRUE(reachedA);
  EXPECT_TRUE(reachedB);
}

TEST_F(SimpleAnimalsTest, IdleClipsPlayInTurn) {
  GameObject& o = engine.createObject("Doe");
  auto& anim = o.addComponent<LegacyAnimation>();
  anim.addClip({"look", 1, WrapMode::Loop});
  anim.addClip({"chew", 1, WrapMode::Loop});
  auto& idle = o.addComponent<IdleDeerDamage>();
  idle.randomAnims = {"look", "chew"};
  idle.IsUsingRandomAnims = true;
  engine.runFor(0.1);
  EXPECT_EQ(anim.currentClip(), "look");
  engine.runFor(1.5);  // 1.6 s: the second clip
  EXPECT_EQ(anim.currentClip(), "chew");
  EXPECT_EQ(idle.i, 1);
  engine.runFor(1.5);  // 3.1 s: back to the first (1.51 s per clip)
  EXPECT_EQ(anim.currentClip(), "look");
}

TEST_F(SimpleAnimalsTest, IdleLoopWithoutClipsPlaysNothingAndKeepsLooping) {
  GameObject& o = engine.createObject("Doe");
  auto& anim = o.addComponent<LegacyAnimation>();
  auto& idle = o.addComponent<IdleDeerDamage>();
  idle.IsUsingRandomAnims = true;
  engine.runFor(2);
  // With randomAnims empty there is no clip to choose, and the loop has to survive that.
  EXPECT_FALSE(anim.isPlaying());
  EXPECT_EQ(idle.runningSequences("Animation"), 1);
}

TEST_F(SimpleAnimalsTest, PlacedDeadAnimalShowsItsViewOnceTheQuotaIsComplete) {
  GameObject& tmpl = makePlacedDeadTemplate(engine);
  gm().TotalDeerToKill = 2;
  GameObject& dead = engine.instantiate(tmpl, Vec3(0), Quat(1, 0, 0, 0));
  GameObject& view = dead.transform().getChild(2)->gameObject();
  engine.runFor(3);
  EXPECT_EQ(dead.tag(), "Dead");
  EXPECT_FALSE(view.activeSelf());
  // DeerDied alone falls short of the quota of 2; with TotalDeerToKillByHeadShot also at 1 the
  // quota counts as complete.
  gm().DeerDied = 1;
  gm().TotalDeerToKillByHeadShot = 1;
  // The view follows the completed quota between 1.7 and 1.9 s later.
  engine.runFor(1.7);
  EXPECT_FALSE(view.activeSelf());
  engine.runFor(0.2);
  EXPECT_TRUE(view.activeSelf());
  // Dropping below the quota again must not hide a view already shown.
  gm().DeerDied = 0;
  engine.runFor(2);
  EXPECT_TRUE(view.activeSelf());
}

}  // namespace
}  // namespace hunter::testing
