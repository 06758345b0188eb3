// The kill contract on the stock animals (zones hit by real ray casts), the death frame of a
// target, and the scenery handler DeerDeathAndAnimHandler.
#include <gtest/gtest.h>

#include <vector>

#include "animals/DeerDeathAndAnimHandler.h"
#include "animals/MoveBetweenPoints.h"
#include "animals/Patrol.h"
#include "animals/Patrol1.h"
#include "fixtures/AnimalFixture.h"
#include "platform/log.h"
#include "state/GameLayers.h"

namespace hunter::testing {
namespace {

// Kills animals the way the rifle does and checks what remains of them. A ray through the physics
// world gives a hit, a static PlayerShooting flag names the zone, and DeerDeath takes both, clears
// the flag and reports to GameManager. Setting Dead on a Patrol then starts a death rule that runs
// in each frame until Cameraa disables the component. The grazer tests drive
// DeerDeathAndAnimHandler instead, whose static Escape flag outlives a scene. The last test runs
// one animal from each of six templates and fails on logged warnings.
class DeathTest : public AnimalFixture {
 protected:
  // The rifle's query: every collider of the "PossibleTarget" layer along a ray aimed at the zone
  // child `zoneIndex` from 5 m to its side.
  std::vector<RaycastHit> shotAt(GameObject& animal, int zoneIndex) {
    const Vec3 zonePos = animal.transform().getChild(zoneIndex)->position();
    // The ray starts 5 m to one side and is 10 m long, so it passes through the zone and ends 5 m
    // beyond it.
    const Vec3 from = zonePos - animal.transform().right() * 5.0f;
    return engine.service<PhysicsWorld>().raycastAll(from, animal.transform().right(), 10,
                                                     layers::bit(gameLayers::kPossibleTarget));
  }
  // The first hit on this animal's own zones, if any.
  const RaycastHit* zoneHit(const std::vector<RaycastHit>& hits, GameObject& animal) {
    // Other animals can be in the list too, so hits are filtered by parent. The result points into
    // `hits`, so the caller must keep that vector alive while using it.
    for (const RaycastHit& h : hits)
      if (h.collider && h.collider->transform().isChildOf(animal.transform())) return &h;
    return nullptr;
  }
  GameObject& place(GameObject& tmpl, float x, float z) {
    GameObject& o = engine.instantiate(tmpl, ground(x, z), Quat(1, 0, 0, 0));
    return o;
  }
};

TEST_F(DeathTest, SecondShotFindsNoZoneOnATargetCorpseButStillKillsAProtectedOne) {
  buildGround();
  GameObject& deer = place(makeDeerTemplate(engine), 20, 30);
  GameObject& cow = place(makeProtectedTemplate(engine), 44, 30);
  // Lets the new animals run their first frames before they are shot.
  engine.runFrames(3);

  // Head shot on each.
  for (GameObject* animal : {&deer, &cow}) {
    auto hits = shotAt(*animal, 0);
    const RaycastHit* h = zoneHit(hits, *animal);
    ASSERT_NE(h, nullptr) << animal->name();
    ASSERT_EQ(h->collider->gameObject().tag(), "Head");
    // The zone flag must be up before DeerDeath is called, since that call reads and clears it.
    PlayerShooting::HeadSHOT = true;
    // The deer carries Patrol and the cow Patrol1, so each animal goes through one of these two
    // branches.
    if (Patrol* p = animal->getComponent<Patrol>()) {
      p->DeerDeath(*h);
      p->Dead = true;
    }
    if (Patrol1* p = animal->getComponent<Patrol1>()) {
      p->DeerDeath(*h);
      p->Dead = true;
    }
    EXPECT_FALSE(PlayerShooting::HeadSHOT) << "the death operation consumes the zone flag";
  }
  EXPECT_TRUE(gm().isOpponentDie);
  EXPECT_EQ(gm().TotalDeerToKillByHeadShot, 0) << "head kills are counted by the rifle, not the animal";
  // The zones are tested again only after a frame with Dead set, because that frame does the rest
  // of the death work.
  engine.step();

  // Second shot, on the body.
  EXPECT_EQ(zoneHit(shotAt(deer, 1), deer), nullptr);
  EXPECT_EQ(zoneHit(shotAt(deer, 0), deer), nullptr);
  // Lowered by hand so that the true value below can only come from the second shot on the cow.
  gm().isOpponentDie = false;
  auto hits = shotAt(cow, 1);
  const RaycastHit* body = zoneHit(hits, cow);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->collider->gameObject().tag(), "Target");
  PlayerShooting::bodyShot = true;
  cow.getComponent<Patrol1>()->DeerDeath(*body);
  EXPECT_TRUE(gm().isOpponentDie);
  EXPECT_EQ(zoneHit(shotAt(cow, 0), cow), nullptr) << "the zone that was hit first stays off";

  // Every corpse is kinematic with its own box off.
  for (GameObject* animal : {&deer, &cow}) {
    EXPECT_TRUE(animal->getComponent<Rigidbody>()->isKinematic());
    EXPECT_FALSE(animal->getComponent<BoxCollider>()->enabled());
  }
}

// A raised zone flag and the counter a target's death turns it into (null: only cleared).
struct ZoneCase {
  bool* flag;
  // A pointer to a member lets one loop check whichever counter the case names.
  int32_t GameManager::*counter;
};

TEST_F(DeathTest, TargetDeathTurnsInnerZoneFlagsIntoCounters) {
  // The last argument leaves out the nav mesh agent, so the death must work without one.
  Patrol& p = addAnimal<Patrol>("Deer", Vec3(0), false);
  GameObject& zone = engine.createObject("Zone", &p.gameObject());
  auto& zoneBox = zone.addComponent<BoxCollider>();
  engine.step();
  const ZoneCase cases[] = {{&PlayerShooting::HeadSHOT, nullptr},
                            {&PlayerShooting::bodyShot, nullptr},
                            {&PlayerShooting::heartShot, &GameManager::HeartShotDied},
                            {&PlayerShooting::lungShot, &GameManager::LungShotDied},
                            {&PlayerShooting::brainShot, &GameManager::BrainShotDied}};
  for (const ZoneCase& c : cases) {
    // Clears the counters of the case before, so the checks below can expect exactly 1 or 0.
    GameManager::resetForNewProcess();
    *c.flag = true;
    // Built by hand with just the collider set, which is all this death needs from a hit.
    RaycastHit hit;
    hit.collider = &zoneBox;
    p.DeerDeath(hit);
    EXPECT_FALSE(*c.flag);
    const GameManager& g = gm();
    // For heartShot, HeartShotDied must be 1 and the other four 0, DeerDied included. A null
    // counter matches none, so head and body shots must leave all five at 0.
    for (auto counter : {&GameManager::HeartShotDied, &GameManager::LungShotDied, &GameManager::BrainShotDied,
                         &GameManager::DeerDied, &GameManager::TotalDeerToKillByHeadShot})
      EXPECT_EQ(g.*counter, counter == c.counter ? 1 : 0);
  }
  EXPECT_FALSE(zoneBox.enabled());
}

TEST_F(DeathTest, TargetDeathRunsEveryFrameUntilCameraa) {
  buildGround();
  GameObject& deer = place(makeDeerTemplate(engine), 20, 30);
  Patrol& p = *deer.getComponent<Patrol>();
  // All three are raised so that the death frame has something to clear.
  p.Runner = p.Coward = p.idle = true;
  engine.runFrames(2);
  // Made non-kinematic first, so the check below shows that the death frame itself changes it.
  deer.getComponent<Rigidbody>()->setIsKinematic(false);
  // DeerDeath is not called here: Dead alone must bring about all that follows.
  p.Dead = true;
  engine.step();
  EXPECT_EQ(deer.tag(), "Dead");
  EXPECT_FALSE(p.Runner || p.Coward || p.idle);
  EXPECT_EQ(p.Anim->currentState(), "Dead");
  EXPECT_FLOAT_EQ(p.agent->speed, 0);
  EXPECT_TRUE(deer.getComponent<Rigidbody>()->isKinematic());
  EXPECT_FALSE(deer.getComponent<OffscreenIndicator>()->enabled());
  EXPECT_FALSE(deer.getComponent<RadarMarker>()->enabled());
  Transform& t = deer.transform();
  // Children 0 and 1 stay active and those from index 2 on are switched off.
  for (int i = 0; i < t.childCount(); ++i)
    EXPECT_EQ(t.getChild(i)->gameObject().activeSelf(), i < 2) << t.getChild(i)->gameObject().name();

  t.getChild(3)->gameObject().setActive(true);
  engine.step();
  EXPECT_FALSE(t.getChild(3)->gameObject().activeSelf()) << "the death rule runs every frame";

  p.Cameraa();
  EXPECT_FALSE(p.enabled());
  EXPECT_TRUE(p.camera->activeSelf());
  // The same step as before Cameraa, but now the child stays on, because the disabled component no
  // longer runs its rule.
  t.getChild(3)->gameObject().setActive(true);
  engine.step();
  EXPECT_TRUE(t.getChild(3)->gameObject().activeSelf());
}

TEST_F(DeathTest, ProtectedWalkerDeathReportsTheInnocentKill) {
  GameObject& tmpl = makeWalkerTemplate(engine);
  GameObject& walker = engine.instantiate(tmpl, Vec3(0), Quat(1, 0, 0, 0));
  auto& m = *walker.getComponent<MoveBetweenPoints>();
  engine.step();
  PlayerShooting::bodyShot = true;
  RaycastHit hit;
  // The hit is on the walker's own box rather than on a zone child, and that box is what the death
  // switches off.
  hit.collider = walker.getComponent<BoxCollider>();
  m.DeerDeath(hit);
  EXPECT_TRUE(gm().isOpponentDie);
  EXPECT_FALSE(PlayerShooting::bodyShot);
  EXPECT_FALSE(walker.getComponent<BoxCollider>()->enabled());
}

// Adds the trigger volume that a fleeing grazer has to reach; its GameOver tag is what marks it as
// an exit.
class GrazerTest : public AnimalFixture {
 protected:
  GameObject& gameOverVolume(const Vec3& at) {
    GameObject& v = engine.createObject("RiverExit");
    v.setTag("GameOver");
    v.transform().setPosition(at);
    auto& box = v.addComponent<BoxCollider>();
    box.setIsTrigger(true);
    box.setSize(Vec3(6, 4, 1));
    return v;
  }
};

TEST_F(GrazerTest, OneEscapeRemovesEveryHandlerOfThisAndLaterScenes) {
  GameObject& tmpl = makeGrazerTemplate(engine);
  gameOverVolume(Vec3(0, 0.5f, 4));
  GameObject& runner = engine.instantiate(tmpl, Vec3(0), Quat(1, 0, 0, 0));
  auto& h = *runner.getComponent<DeerDeathAndAnimHandler>();
  h.RunOnDeath = h.isRunOnStart = true;
  // An ObjectRef turns false once its object is destroyed, so it can still be asked afterwards.
  // The plain references `runner` and `h` must not be used after that point.
  ObjectRef runnerRef = runner;
  ObjectRef bystander = engine.instantiate(tmpl, Vec3(20, 0, 0), Quat(1, 0, 0, 0));
  // Short enough that the runner has passed z = 1 but has not yet been removed at the volume at z
  // = 4.
  engine.runFor(0.3);
  ASSERT_TRUE(runnerRef);
  EXPECT_GT(runner.transform().position().z, 1.0f);
  EXPECT_EQ(h.Anim->currentClip(), "run");
  engine.runFor(1.0);
  EXPECT_TRUE(DeerDeathAndAnimHandler::Escape);
  EXPECT_FALSE(runnerRef);
  // The bystander stands 20 m to the side and never touches the volume; the shared Escape flag
  // removes it.
  EXPECT_FALSE(bystander);

  // The next scene's grazer goes in its first frame; the flag is never cleared.
  ObjectRef next;
  engine.requestSceneSwitch([&] {
    GameObject& t2 = makeGrazerTemplate(engine);
    next = engine.instantiate(t2, Vec3(0), Quat(1, 0, 0, 0));
  });
  // This step carries out the switch and fills `next`; the step after it is the new grazer's first
  // frame, in which it goes.
  engine.step();
  ASSERT_TRUE(next);
  engine.step();
  EXPECT_FALSE(next);
  EXPECT_TRUE(DeerDeathAndAnimHandler::Escape);
}

TEST_F(GrazerTest, GrazingLoopsFourSecondsIdleAndTwoEating) {
  GameObject& g = engine.instantiate(makeGrazerTemplate(engine), Vec3(0), Quat(1, 0, 0, 0));
  LegacyAnimation& anim = *g.getComponent<LegacyAnimation>();
  const struct {
    double at;
    // Idle lasts from 0 to 4 s, eating from 4 to 6 s, then the loop restarts. The samples lie
    // close to each change, such as 3.9 and 4.2 around the first.
    const char* clip;
  } timeline[] = {{0.5, "idle"}, {3.9, "idle"}, {4.2, "eat"}, {5.9, "eat"}, {6.2, "idle"}, {10.2, "eat"}};
  double now = 0;
  for (const auto& step : timeline) {
    // The times count from the start, so each round runs only the difference, for example 3.9 -
    // 0.5 = 3.4 s.
    engine.runFor(step.at - now);
    now = step.at;
    EXPECT_EQ(anim.currentClip(), step.clip) << "at " << step.at << " s";
  }
}

// Placed dying, with or without the run switches: it never moves, holds the death clip and is
// gone 2 s after its first frame.
class DyingGrazerTest : public GrazerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DyingGrazerTest, DyingGrazerHoldsItsDeathClipAndGoesAfterTwoSeconds) {
  GameObject& g = engine.instantiate(makeGrazerTemplate(engine), Vec3(0), Quat(1, 0, 0, 0));
  auto& h = *g.getComponent<DeerDeathAndAnimHandler>();
  h.IsDeath = true;
  h.RunOnDeath = h.isRunOnStart = GetParam();
  ObjectRef ref = g;
  // Just short of the 2 s limit; the 0.2 s run at the end takes the total to 2.1 s.
  engine.runFor(1.9);
  ASSERT_TRUE(ref);
  EXPECT_EQ(g.transform().position(), Vec3(0));
  LegacyAnimation& anim = *g.getComponent<LegacyAnimation>();
  EXPECT_TRUE(anim.isPlaying("death"));
  // ClampForever keeps the last pose after the clip ends, so the body does not spring back before
  // it is removed.
  EXPECT_EQ(anim.effectiveWrapMode(*anim.state("death")), WrapMode::ClampForever);
  EXPECT_FALSE(h.IsUsingRandomAnims || h.RunOnDeath || h.isRunOnStart);
  EXPECT_FALSE(g.getComponent<BoxCollider>()->enabled());
  // The idle and eating loop must not be running, or it would replace the death clip.
  EXPECT_EQ(h.runningSequences("Animation"), 0);
  engine.runFor(0.2);
  EXPECT_FALSE(ref);
}

INSTANTIATE_TEST_SUITE_P(RunSwitches, DyingGrazerTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "RunSwitchesOn" : "RunSwitchesOff"; });

TEST_F(DeathTest, EveryTemplateRunsOnTheGroundWithoutComplaint) {
  buildGround();
  const struct {
    const char* kind;
    // A plain function pointer is enough because the lambdas capture nothing. Their spelled-out
    // return type keeps the reference, which a deduced one would drop.
    GameObject& (*make)(Engine&);
  } kinds[] = {{"deer", [](Engine& e) -> GameObject& { return makeDeerTemplate(e); }},
               {"protected", [](Engine& e) -> GameObject& { return makeProtectedTemplate(e); }},
               {"attacker", [](Engine& e) -> GameObject& { return makeAttackerTemplate(e); }},
               {"grazer", [](Engine& e) -> GameObject& { return makeGrazerTemplate(e); }},
               {"placed dead", [](Engine& e) -> GameObject& { return makePlacedDeadTemplate(e); }},
               {"walker", [](Engine& e) -> GameObject& { return makeWalkerTemplate(e); }}};
  // Opened before the templates are made, so complaints during their construction count as well.
  LogCapture log;
  float x = 8;
  for (const auto& k : kinds) {
    GameObject& o = place(k.make(engine), x, 40);
    // Places the six animals 8 m apart, from x = 8 to x = 48, so they do not start inside each
    // other.
    x += 8;
    Renderer* r = o.getComponentInChildren<Renderer>();
    ASSERT_NE(r, nullptr) << k.kind;
    EXPECT_EQ(r->meshKind, "mesh") << k.kind;
    const auto drawn = r->meshToDraw(0);
    // A mesh kind alone is not enough: the renderer must also deliver triangles to draw.
    EXPECT_TRUE(drawn && !drawn->indices.empty()) << k.kind;
  }
  engine.runFor(2);
  for (const LogLine& line : log.lines()) EXPECT_LT(line.level, LogLevel::Warning) << line.text;
}

}  // namespace
}  // namespace hunter::testing
