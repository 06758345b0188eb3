// The flying bullet's strike rules and the action camera's show: step thresholds, the last-step
// jump, per-step time scales, and the reset; plus the small camera movers.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/settings_store.h"
#include "shooting/ActionCamera.h"
#include "shooting/AnimeDashShake.h"
#include "shooting/BulletTravel.h"
#include "shooting/CamLerp.h"
#include "shooting/CamLerp1.h"
#include "shooting/CameraFaider.h"
#include "shooting/LERPCAMERA.h"
#include "state/GameManager.h"
#include "state/keys.h"

namespace hunter {
namespace {

// Absolute tolerance per component. Checks on values that build up over many frames pass a looser
// 0.01 of their own.
constexpr float kTol = 1e-3f;

void expectNear(const Vec3& a, const Vec3& b, float tol = kTol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// Hands the bullet a collision with `other`, as the physics world does after its step.
void strikeWith(Engine& engine, GameObject& bullet, GameObject& other, Vec3 point = {0, 0, 5},
                Vec3 normal = {0, 0, -1}) {
  // One contact is enough for the strike rules. The collision goes straight to the bullet's
  // handlers, so tests that use this helper need no colliders and no physics step.
  Collision c;
  c.gameObject = &other;
  c.contacts.push_back({point, normal});
  engine.deliverCollisionEnter(bullet, c);
}

// ---- BulletTravel on its own ----

class BulletTravelFlight : public ::testing::Test {
 protected:
  // GameManager is one instance for the whole process, so a kill or hit flag from an earlier test
  // would otherwise leak into the counts checked here.
  void SetUp() override { GameManager::resetForNewProcess(); }

  // Returns a bullet that has already lived one frame. Its speed stays at the default and its ten
  // seconds of life outlast the short tests; callers change the other fields afterwards, before
  // they deliver a strike.
  BulletTravel& makeBullet() {
    GameObject& o = engine.createObject("Bullet");
    auto& bt = o.addComponent<BulletTravel>();
    bt.DestroyTime = 10;
    blood = &engine.createTemplate("Blood");
    bt.BloodPAaarticles = blood;
    engine.step();  // first run: the starting point is taken
    return bt;
  }

  Engine engine;
  GameObject* blood = nullptr;
};

TEST_F(BulletTravelFlight, FliesAlongItsForwardAxisAndMeasuresTheDistance) {
  GameObject& o = engine.createObject("Bullet");
  o.transform().setPosition({1, 2, 3});
  o.transform().setEulerAngles({0, 90, 0});  // forward is +x
  auto& bt = o.addComponent<BulletTravel>();
  bt.BulletSpeed = 10;
  bt.DestroyTime = 2;
  // One second at 10 units per second moves the bullet 10 units along +x, so x should end at 1 +
  // 10 = 11 while y and z stay put.
  engine.runFor(1.0);

  const Vec3 p = o.transform().position();
  EXPECT_NEAR(p.x, 1 + 10, 0.01);
  EXPECT_NEAR(p.y, 2, kTol);
  EXPECT_NEAR(p.z, 3, kTol);
  expectNear(bt.Startingpoint, {1, 2, 3});
  // Measured at the last physics step, which runs before the frame's move: up to two frames behind.
  EXPECT_LE(bt.Distance, glm::distance(bt.Startingpoint, p));
  // Two frames at 10 units per second are 2 × 10 / 60, about 0.33 units, so after 10 units flown
  // Distance may read as low as about 9.67.
  EXPECT_GE(bt.Distance, glm::distance(bt.Startingpoint, p) - 2 * 10.0f / 60 - kTol);
  // The lifetime counts down in seconds: 2 at the start less 1 s of flight leaves 1.
  EXPECT_NEAR(bt.DestroyTime, 1, 0.01);
}

// Stopping and the animal strike are separate expectations because a finish line or the terrain
// halts the bullet without slow motion, blood or a kill.
struct StrikeCase {
  const char* name;
  const char* tag;
  const char* objectName;
  bool destroyOnHit;
  int deerDied;
  bool opponentDie;
  bool stopped;
  bool lastPart;  // an animal strike: slow motion, blood, bullet hidden
  // Failure messages name the case instead of dumping its bytes.
  friend void PrintTo(const StrikeCase& c, std::ostream* os) { *os << c.name; }
};

// The fixture already derives from Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class BulletTravelStrike : public BulletTravelFlight, public ::testing::WithParamInterface<StrikeCase> {};

TEST_P(BulletTravelStrike, AppliesTheRulesOfWhatItStrikes) {
  const StrikeCase& tc = GetParam();
  BulletTravel& bt = makeBullet();
  bt.DestroyOnHit = tc.destroyOnHit;
  // A speed unlike zero and unlike the default lets the test tell a stopped bullet from one whose
  // speed was left alone.
  bt.BulletSpeed = 25;
  GameObject& other = engine.createObject(tc.objectName);
  other.setTag(tc.tag);
  // The capture has to exist before the strike, because the message is logged while the collision
  // is being delivered.
  LogCapture log;

  // No engine step follows, so the checks below see the state exactly as the strike handler left
  // it. The point and normal are picked so that the position and tilt of the blood can be
  // recognised.
  strikeWith(engine, bt.gameObject(), other, {0, 1, 5}, {0, 0, -1});

  GameManager& gm = GameManager::Instance();
  EXPECT_EQ(gm.DeerDied, tc.deerDied);
  EXPECT_EQ(gm.isOpponentDie, tc.opponentDie);
  EXPECT_EQ(gm.IsHitted, tc.lastPart);
  EXPECT_EQ(bt.BulletSpeed, tc.stopped ? 0.0f : 25.0f);
  EXPECT_EQ(bt.isLastPartActive, tc.lastPart);
  EXPECT_EQ(bt.gameObject().activeSelf(), !tc.lastPart);
  // No action camera in this scene, so nothing gives the time scale back.
  EXPECT_FLOAT_EQ(engine.time().timeScale(), tc.lastPart ? bt.DestroyTimeScale : 1.0f);
  EXPECT_EQ(log.contains(std::string("Collided With enemy =") + tc.tag), tc.lastPart);

  int bloodCopies = 0;
  // The blood template carries the same name as its copies, so it is left out; otherwise one
  // strike would count as two. Entries in the list can be null.
  for (GameObject* o : engine.allObjects())
    if (o && !o->isTemplate() && o->name() == "Blood") {
      ++bloodCopies;
      expectNear(o->transform().position(), {0, 1, 5});
      // The copy is turned so that its up axis follows the contact normal, here pointing back
      // towards the shooter along -z.
      expectNear(o->transform().up(), {0, 0, -1});
    }
  EXPECT_EQ(bloodCopies, tc.lastPart ? 1 : 0);
}

// The rows fix how tags are matched: "BigOpponentBoss" and "RaceFinishLine" count because the word
// appears somewhere in the tag, while "Enemy2" does not count as "Enemy". Terrain is recognised by
// object name, since its tag is "Untagged". DestroyOnHit governs finish and terrain, but an animal
// stops the bullet either way. An enemy raises DeerDied; an opponent sets isOpponentDie and leaves
// the count at 0.
INSTANTIATE_TEST_SUITE_P(
    Tags, BulletTravelStrike,
    ::testing::Values(StrikeCase{"Enemy", "Enemy", "Deer", true, 1, false, true, true},
                      StrikeCase{"OpponentAnywhereInTag", "BigOpponentBoss", "Hunter", true, 0, true, true, true},
                      StrikeCase{"EnemyMustMatchWholeTag", "Enemy2", "Deer", true, 0, false, false, false},
                      StrikeCase{"FinishStops", "RaceFinishLine", "Gate", true, 0, false, true, false},
                      StrikeCase{"TerrainStops", "Untagged", "Terrain", true, 0, false, true, false},
                      StrikeCase{"TerrainIgnoredWithoutDestroyOnHit", "Untagged", "Terrain", false, 0, false, false, false},
                      StrikeCase{"FinishIgnoredWithoutDestroyOnHit", "Finish", "Gate", false, 0, false, false, false},
                      StrikeCase{"AnimalStillStopsWithoutDestroyOnHit", "Enemy", "Deer", false, 1, false, true, true},
                      StrikeCase{"OtherObjectsDoNothing", "Untagged", "Rock", true, 0, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BulletTravelFlight, KeepsFlyingThroughTheTerrainWithoutDestroyOnHit) {
  BulletTravel& bt = makeBullet();
  bt.DestroyOnHit = false;
  GameObject& terrain = engine.createObject("Terrain");
  strikeWith(engine, bt.gameObject(), terrain);
  // Read after the strike, because makeBullet has already flown the bullet for one frame and it no
  // longer sits at zero.
  const float z = bt.transform().position().z;
  engine.runFrames(6);
  // Six frames are 0.1 s, which at the default speed of 10 units per second is 1 unit of further
  // flight.
  EXPECT_NEAR(bt.transform().position().z, z + 1.0f, kTol);
}

struct PhysicsStrikeCase {
  const char* name;
  bool trigger;  // a kinematic bullet with a trigger collider, or a dynamic one with a solid collider
  // Failure messages name the case instead of dumping its bytes.
  friend void PrintTo(const PhysicsStrikeCase& c, std::ostream* os) { *os << c.name; }
};

class BulletTravelPhysics : public BulletTravelFlight, public ::testing::WithParamInterface<PhysicsStrikeCase> {};

TEST_P(BulletTravelPhysics, StrikesAnAnimalThatThePhysicsWorldReports) {
  // Brings the physics world into this engine, so the strike comes from real overlap detection
  // instead of a hand-made collision.
  engine.service<PhysicsWorld>();
  GameObject& deer = engine.createObject("Deer");
  deer.setTag("Enemy");
  deer.transform().setPosition({0, 0, 5});
  // The box is 1 deep and centred on z = 5, so its near face is at z = 4.5. That is where the 0.45
  // s below comes from.
  deer.addComponent<BoxCollider>().setSize({1, 2, 1});

  GameObject& o = engine.createObject("Bullet");
  auto& body = o.addComponent<Rigidbody>();
  // Gravity would bend the dynamic bullet's path downwards, away from the straight line to the
  // deer.
  body.setUseGravity(false);
  // The same flag drives the body and the collider, so each case is a consistent pair: kinematic
  // with trigger, or dynamic with solid.
  body.setIsKinematic(GetParam().trigger);
  auto& shape = o.addComponent<SphereCollider>();
  shape.setRadius(0.1f);
  shape.setIsTrigger(GetParam().trigger);
  auto& bt = o.addComponent<BulletTravel>();
  bt.DestroyTime = 10;

  engine.runFor(1.0);  // 10 units per second: the deer is reached after about 0.45 s
  // More than half a second of the run is left after the first contact, so the equality also
  // catches one deer being counted twice.
  EXPECT_EQ(GameManager::Instance().DeerDied, 1);
  EXPECT_TRUE(bt.isLastPartActive);
  EXPECT_FALSE(o.activeSelf());
  // The bullet halts at the near side and does not pass the deer's centre.
  EXPECT_LT(o.transform().position().z, 5.0f);
}

INSTANTIATE_TEST_SUITE_P(Bodies, BulletTravelPhysics,
                         ::testing::Values(PhysicsStrikeCase{"SolidDynamic", false}, PhysicsStrikeCase{"TriggerKinematic", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The action camera's show ----

struct ShowScene {
  // Builds the full set of objects the show switches between and wires them into the ActionCamera.
  // It keeps raw pointers to objects created in the engine, so the engine has to outlive this
  // struct.
  explicit ShowScene(Engine& engine) {
    main = &engine.createObject("Main Camera");
    main->setTag("MainCamera");
    main->addComponent<Camera>();
    main->addComponent<AudioListener>();
    actionCam = &engine.createObject("ActionCam");
    actionCam->addComponent<Camera>().fieldOfView = 60;
    // The action view starts inactive, so the tests can see the show switch it on and the reset
    // switch it off again.
    actionCam->setActive(false);
    gunView = &engine.createObject("GunView");
    actionGun = &engine.createObject("ActionGun");
    hidden1 = &engine.createObject("Tree");
    hidden2 = &engine.createObject("Hud");
    canvas = &engine.createObject("Canvas");
    spawn = &engine.createObject("BulletInst");
    spawn->transform().setPosition({0, 1, 0});
    camStart = &engine.createObject("CamInst");
    camStart->transform().setPosition({-2, 2, -3});

    bulletTemplate = &engine.createTemplate("ShowBullet");
    // This is the component on the template, not on a flying bullet. Tests change it before
    // ActionCamCalling so that the spawned copy starts with those values.
    travel = &bulletTemplate->addComponent<BulletTravel>();
    // Long enough that a bullet does not run out of time during these tests; one test sets it to 0
    // to force that case.
    travel->DestroyTime = 100;
    particles = &engine.createTemplate("Sparks");

    GameObject& o = engine.createObject("ActionCamera");
    cam = &o.addComponent<ActionCamera>();
    cam->Bullet = bulletTemplate;
    cam->BulletParticles = particles;
    cam->BulletInstTransform = spawn;
    cam->cameraInstTransform = camStart;
    cam->MainCamera = main;
    cam->Camera = actionCam;
    cam->gunViewCamera = gunView;
    cam->DisableObjects = {hidden1, hidden2};
    cam->ActionGun = actionGun;
    cam->CanvasObj = canvas;
    // The two thresholds lie far apart so that a test can see which one was chosen.
    cam->lastStepDistanceMini = 20;
    cam->lastStepDistanceMaxi = 60;
    // Step n passes at 10 n % of ShotDistance 50, i.e. after 5 n units; each step has its own
    // time scale, speed and bullet scale so that the test can tell which one applies.
    for (int i = 0; i < 6; ++i) {
      ActionCamSettings s;
      // Entry 0 holds 20, which is 10 units at a ShotDistance of 50; entry 5 holds 70, which is 35
      // units.
      s.Stepdistance = 20.0f + 10.0f * i;
      s.SteptimeScale = 1.0f - 0.1f * i;
      s.BulletSpeed = 20.0f + i;
      s.StepBulletScale = Vec3(0.1f * (i + 1));
      s.StepCamDistance = {0, 0.5f, -1};
      s.FieldOfView = 50 - i;
      cam->actioncamsettings.push_back(s);
    }
  }

  // The component of the spawned copy. It becomes null once that bullet is destroyed, so tests
  // assert on it before using the pointer.
  BulletTravel* flying() const { return cam->bulletTravel.get(); }

  GameObject *main, *actionCam, *gunView, *actionGun, *hidden1, *hidden2, *canvas, *spawn, *camStart;
  GameObject *bulletTemplate, *particles;
  BulletTravel* travel;
  ActionCamera* cam;
};

class ActionCameraShow : public ::testing::Test {
 protected:
  void SetUp() override {
    // The scene is a member and therefore already built at this point; the shared state is cleared
    // before any of its components runs a frame.
    GameManager::resetForNewProcess();
    engine.step();  // the show's first run
  }
  // Frames until the step changes (at most `limit`); the travelled distance of the frame before.
  float runUntilStepChanges(int limit = 600) {
    const int before = scene.cam->CurrentStep;
    float previous = scene.cam->Traveldistance;
    // Running out of frames is not reported as a failure, so callers must check CurrentStep
    // themselves.
    for (int i = 0; i < limit && scene.cam->CurrentStep == before; ++i) {
      // Saved before the frame runs, so when the step changes this still holds the distance that
      // was not yet enough.
      previous = scene.cam->Traveldistance;
      engine.step();
    }
    return previous;
  }

  // Must stay declared before the scene, whose constructor creates objects in it; members are
  // built in this order and destroyed in reverse.
  Engine engine;
  ShowScene scene{engine};
};

TEST_F(ActionCameraShow, SpawnSwitchesToTheActionViewAndAppliesTheFirstStepAtOnce) {
  scene.cam->ActionCamCalling();
  engine.step();

  BulletTravel* bt = scene.flying();
  ASSERT_NE(bt, nullptr);
  // The show must fly a copy; flying the template itself would spoil later shots.
  EXPECT_NE(&bt->gameObject(), scene.bulletTemplate);
  expectNear(bt->transform().position(), {0, 1, 0});
  // An assertion, not an expectation, because the next line reads element 0.
  ASSERT_FALSE(bt->BulletPoints.empty());
  EXPECT_EQ(bt->BulletPoints[0].get(), scene.spawn);
  // The main camera loses its Camera and AudioListener but its object stays active, whereas the
  // gun view and the listed objects are deactivated as a whole.
  EXPECT_FALSE(scene.main->getComponent<Camera>()->enabled());
  EXPECT_FALSE(scene.main->getComponent<AudioListener>()->enabled());
  EXPECT_FALSE(scene.gunView->activeSelf());
  EXPECT_TRUE(scene.actionCam->activeSelf());
  EXPECT_FALSE(scene.hidden1->activeSelf());
  EXPECT_FALSE(scene.hidden2->activeSelf());
  // The step logic ran in the spawn frame: the first entry's scale and time scale apply.
  expectNear(bt->transform().localScale(), scene.cam->actioncamsettings[0].StepBulletScale);
  EXPECT_FLOAT_EQ(engine.time().timeScale(), scene.cam->actioncamsettings[0].SteptimeScale);
  EXPECT_FLOAT_EQ(bt->BulletSpeed, scene.cam->actioncamsettings[0].BulletSpeed);

  // The particles come after the first short wait.
  engine.runFrames(3);
  int sparks = 0;
  // Adds 1 for each live copy; the template has the same name and is skipped.
  for (GameObject* o : engine.allObjects()) sparks += o && !o->isTemplate() && o->name() == "Sparks";
  EXPECT_EQ(sparks, 1);
}

struct ThresholdCase {
  const char* name;
  float fromDistance;
  float mini, maxi;
  float expectedThreshold;
  int stepAfterFirstCrossing;
  bool gunHidden;
  // Failure messages name the case instead of dumping its bytes.
  friend void PrintTo(const ThresholdCase& c, std::ostream* os) { *os << c.name; }
};

class ActionCameraThreshold : public ActionCameraShow, public ::testing::WithParamInterface<ThresholdCase> {};

// Two decisions are checked in turn. The bullet's fromDistance first picks lastStepDistanceMini or
// lastStepDistanceMaxi as the threshold, then its comparison with that threshold decides what
// happens when step 1 passes: advance by one, jump to the last step, or stay.
TEST_P(ActionCameraThreshold, ChoosesTheLastStepThresholdAndAdvancesOrJumps) {
  const ThresholdCase& tc = GetParam();
  // Set on the template before the spawn, so the flying copy carries it.
  scene.travel->fromDistance = tc.fromDistance;
  scene.cam->lastStepDistanceMini = tc.mini;
  scene.cam->lastStepDistanceMaxi = tc.maxi;
  scene.cam->ActionCamCalling();
  engine.runFor(0.2);  // past the spawn's two waits
  EXPECT_FLOAT_EQ(scene.cam->lastDistanceRemaingCheck, tc.expectedThreshold);
  // In 0.2 s at 20 units per second the bullet covers about 4 units, short of the 10 that step 1
  // needs. A different step here would make the crossing check below meaningless.
  ASSERT_EQ(scene.cam->CurrentStep, 1);

  // Step 1 passes once the bullet has flown more than 50 × 20 / 100 = 10 units.
  const float before = runUntilStepChanges(120);
  // With no step change expected, the helper uses up all 120 frames. The distance check then
  // proves that the bullet did go past 10 units and that staying in step 1 was a decision, not a
  // lack of flight.
  if (tc.stepAfterFirstCrossing == 1) {
    EXPECT_EQ(scene.cam->CurrentStep, 1);
    EXPECT_GT(scene.cam->Traveldistance, 10.0f);
  } else {
    // At most 10 units in the frame before and more than 10 now pin the change to the very frame
    // of the crossing.
    EXPECT_LE(before, 10.0f);
    EXPECT_GT(scene.cam->Traveldistance, 10.0f);
  }
  EXPECT_EQ(scene.cam->CurrentStep, tc.stepAfterFirstCrossing);
  EXPECT_EQ(scene.actionGun->activeSelf(), !tc.gunHidden);
  // Steps count from 1 and the settings from 0. After the jump, step 6 reads entry 5: time scale
  // 0.5, speed 25, bullet scale 0.6.
  const ActionCamSettings& s = scene.cam->actioncamsettings[static_cast<size_t>(tc.stepAfterFirstCrossing - 1)];
  EXPECT_FLOAT_EQ(engine.time().timeScale(), s.SteptimeScale);
  EXPECT_FLOAT_EQ(scene.flying()->BulletSpeed, s.BulletSpeed);
  expectNear(scene.flying()->transform().localScale(), s.StepBulletScale);
}

// 40 still takes the upper threshold, and 40 < 60 means a jump to step 6. 40.5 takes the lower
// one, and 40.5 > 20 means a single advance. In the last row 30 equals its threshold of 30, and
// since both comparisons are strict the step stays at 1.
INSTANTIATE_TEST_SUITE_P(
    FromDistance, ActionCameraThreshold,
    ::testing::Values(ThresholdCase{"At40TakesMaxiAndJumpsToStep6", 40.0f, 20, 60, 60, 6, true},
                      ThresholdCase{"At40_5TakesMiniAndAdvancesOneStep", 40.5f, 20, 60, 20, 2, false},
                      ThresholdCase{"EqualToThresholdDoesNeither", 30.0f, 20, 30, 30, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActionCameraShow, AdvancingStopsAtTheSecondLastStepAndHidesTheGunFromStep3) {
  scene.travel->fromDistance = 100;  // above either threshold: step by step
  scene.cam->ActionCamCalling();
  std::vector<int> steps{1};
  for (int i = 0; i < 300; ++i) {
    engine.step();
    ASSERT_NE(scene.flying(), nullptr) << "frame " << i;
    // Only changes are recorded, so a skipped step, a step back or a sixth step would all show up
    // in the final comparison.
    if (scene.cam->CurrentStep != steps.back()) steps.push_back(scene.cam->CurrentStep);
    if (scene.cam->CurrentStep >= 3) {
      EXPECT_FALSE(scene.actionGun->activeSelf()) << "step " << scene.cam->CurrentStep;
      // Switching the gun back on by hand proves that it is hidden in each frame from step 3 on,
      // not just once when the step changes.
      scene.actionGun->setActive(true);  // hidden again by the next frame
    } else {
      EXPECT_TRUE(scene.actionGun->activeSelf());
    }
    const ActionCamSettings& s = scene.cam->actioncamsettings[static_cast<size_t>(scene.cam->CurrentStep - 1)];
    EXPECT_FLOAT_EQ(engine.time().timeScale(), s.SteptimeScale);
  }
  // There are settings for six steps, so ending at 5 is a limit of the advancing logic and not the
  // end of the list. The sixth step is reached by the jump or by a strike.
  EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4, 5}));
}

// Stands in for the level dressing, which the reset reaches by class name.
class LevelsOnOffMAnager : public BehaviourOf<LevelsOnOffMAnager> {
 public:
  // Makes OnAi callable through the class name. That name, with its unusual spelling, is what the
  // reset looks up, so renaming the class would break the link.
  LevelsOnOffMAnager() { HUNTER_OPERATION(LevelsOnOffMAnager, OnAi); }
  void OnAi() { ++calls; }
  int calls = 0;
};

TEST_F(ActionCameraShow, ResetEndsTheShowAndTheGunViewReturnsLater) {
  auto& dressing = engine.createObject("LevelManager").addComponent<LevelsOnOffMAnager>();
  scene.travel->fromDistance = 100;
  scene.cam->ActionCamCalling();
  engine.runFor(0.8);
  // The bullet needs about 0.5 s for the first 10 units, so after 0.8 s the show is past step 1.
  // Step 1 has a time scale of 1.0, and from there the reset would have nothing visible to
  // restore.
  ASSERT_GT(scene.cam->CurrentStep, 1);
  ASSERT_NE(engine.time().timeScale(), 1.0f);
  BulletTravel* bt = scene.flying();
  ASSERT_NE(bt, nullptr);
  // Set by hand, since no strike happens in this test, to show that the reset clears it.
  GameManager::Instance().IsHitted = true;

  scene.cam->ResetValue();
  EXPECT_FLOAT_EQ(engine.time().timeScale(), 1.0f);
  EXPECT_FALSE(scene.cam->StartActionCamera);
  EXPECT_EQ(scene.cam->CurrentStep, 1);
  EXPECT_FALSE(scene.cam->bullet);
  // The pointer is still valid here because destruction waits for the end of the frame; it must
  // not be used after the next engine step.
  EXPECT_EQ(bt->Distance, 0.0f);
  EXPECT_TRUE(scene.hidden1->activeSelf());
  EXPECT_TRUE(scene.hidden2->activeSelf());
  EXPECT_FALSE(GameManager::Instance().IsHitted);
  EXPECT_EQ(dressing.calls, 1);

  engine.step();
  EXPECT_EQ(scene.flying(), nullptr) << "the bullet is destroyed at the end of the frame";
  // Checked again after a full frame, to show that the ended show does not put a step's time scale
  // back.
  EXPECT_FLOAT_EQ(engine.time().timeScale(), 1.0f);
  EXPECT_TRUE(scene.actionCam->activeSelf()) << "the gun view returns only after ActionCameTime";
  EXPECT_FALSE(scene.gunView->activeSelf());

  engine.runFor(1.0);
  EXPECT_FALSE(scene.actionCam->activeSelf());
  EXPECT_TRUE(scene.gunView->activeSelf());
  EXPECT_TRUE(scene.main->getComponent<Camera>()->enabled());
  EXPECT_TRUE(scene.main->getComponent<AudioListener>()->enabled());
}

TEST_F(ActionCameraShow, AStrikeCountsTheKillPlaysTheLastStepAndResets) {
  scene.travel->fromDistance = 100;
  scene.cam->ActionCamCalling();
  engine.runFor(0.5);
  BulletTravel* bt = scene.flying();
  ASSERT_NE(bt, nullptr);
  GameObject& deer = engine.createObject("Deer");
  deer.setTag("Enemy");
  LogCapture log;

  // Delivered by hand, so the deer needs only its tag and no collider.
  strikeWith(engine, bt->gameObject(), deer);
  // The reset gives the time scale back at once, whatever the strike set.
  EXPECT_FLOAT_EQ(engine.time().timeScale(), 1.0f);
  EXPECT_EQ(GameManager::Instance().DeerDied, 1);
  engine.step();

  EXPECT_TRUE(log.contains("LastStepActionCam"));
  EXPECT_FLOAT_EQ(scene.actionCam->getComponent<Camera>()->fieldOfView, scene.cam->CamFoV);
  EXPECT_EQ(scene.flying(), nullptr);
  // Long enough for the delayed return of the gun view and for an unwanted second spawn to show
  // itself.
  engine.runFor(1.5);
  EXPECT_TRUE(scene.gunView->activeSelf());
  EXPECT_FALSE(scene.cam->bullet) << "a reset show does not spawn again by itself";
}

TEST_F(ActionCameraShow, ABulletWithoutTimeLeftResetsTheShowInItsSpawnFrame) {
  // The spawned copy inherits a lifetime of 0 and expires in its first frame, so the reset happens
  // while the spawn sequence is still in its waits.
  scene.travel->DestroyTime = 0;
  scene.cam->ActionCamCalling();
  engine.step();
  EXPECT_FALSE(scene.cam->bullet);
  EXPECT_FALSE(scene.cam->StartActionCamera);
  EXPECT_FLOAT_EQ(engine.time().timeScale(), 1.0f);
  EXPECT_TRUE(scene.hidden1->activeSelf());

  // The interrupted spawn does not re-arm the show once its waits are over.
  engine.runFor(0.5);
  EXPECT_FALSE(scene.cam->StartActionCamera);
  // The template still carries a BulletTravel, so an empty result means that the search leaves
  // templates out and that no copy is left.
  EXPECT_TRUE(engine.findObjectsOfType<BulletTravel>().empty());
}

TEST(ActionCameraSetup, ReportsMissingMainCameraAndCanvas) {
  Engine engine;
  LogCapture log;
  // All references are left unset. The first frame must report them in the log and get through
  // without them.
  engine.createObject("ActionCamera").addComponent<ActionCamera>();
  engine.step();
  EXPECT_TRUE(log.contains("Assign the Main camera in inspector"));
  EXPECT_TRUE(log.contains("Assign the Canvas in inspector"));
}

// ---- The small camera movers ----

struct ViewpointRig {
  // Child order is the viewpoint index that the glide components use: child 1 stands at {5, 2, 0}
  // with a yaw of 90 degrees. The camera starts away from all three points so that a glide has
  // some distance to cover.
  explicit ViewpointRig(Engine& engine) {
    parent = &engine.createObject("Viewpoints");
    const Vec3 points[] = {{0, 2, -5}, {5, 2, 0}, {0, 2, 5}};
    for (int i = 0; i < 3; ++i) {
      GameObject& v = engine.createObject("View" + std::to_string(i), parent);
      v.transform().setPosition(points[i]);
      v.transform().setEulerAngles({10, 90.0f * i, 0});
    }
    camera = &engine.createObject("GlideCam");
    camera->transform().setPosition({0, 10, -10});
  }
  GameObject* parent;
  GameObject* camera;
};

struct IndexCase {
  const char* name;
  bool camLerp1;
  std::string ops;  // n = OnNext, p = OnPrevious, g = CamLerp1::GetCount(), a digit d = CamLerp::GetCount(d)
  int expected;
  // Failure messages name the case instead of dumping its bytes.
  friend void PrintTo(const IndexCase& c, std::ostream* os) { *os << c.name; }
};

class CamLerpIndex : public ::testing::TestWithParam<IndexCase> {};

// One template serves both components although their GetCount signatures differ. Letters that do
// not apply to the given type are skipped without an error, so a typo in a case's ops string goes
// unnoticed.
template <class Glide>
int applyOps(Glide& glide, const std::string& ops) {
  for (char op : ops) {
    if (op == 'n') glide.OnNext();
    if (op == 'p') glide.OnPrevious();
    // The branch has to be chosen at compile time: a plain if would also compile the GetCount call
    // of the other type, with the wrong number of arguments.
    if constexpr (std::is_same_v<Glide, CamLerp1>) {
      if (op == 'g') glide.GetCount();
    } else {
      if (op >= '0' && op <= '9') glide.GetCount(op - '0');
    }
  }
  return glide.num;
}

// The operations run without any engine step, so the result depends on the index methods alone and
// not on a first-frame setup.
TEST_P(CamLerpIndex, StaysWithinTheViewpoints) {
  const IndexCase& tc = GetParam();
  Engine engine;
  ViewpointRig rig(engine);
  int num = -1;
  if (tc.camLerp1) {
    auto& glide = rig.camera->addComponent<CamLerp1>();
    glide.parent = rig.parent;
    num = applyOps(glide, tc.ops);
  } else {
    auto& glide = rig.camera->addComponent<CamLerp>();
    glide.parent = rig.parent;
    num = applyOps(glide, tc.ops);
  }
  EXPECT_EQ(num, tc.expected);
}

// Three viewpoints give indices 0 to 2. OnNext and OnPrevious stop at the ends, so "nnnn" ends at
// 2. CamLerp1::GetCount wraps instead: three calls go 0, 1, 2 and back to 0.
INSTANTIATE_TEST_SUITE_P(Ops, CamLerpIndex,
                         ::testing::Values(IndexCase{"PreviousAtFirstStays", false, "p", 0},
                                           IndexCase{"NextAtLastStays", false, "nnnn", 2},
                                           IndexCase{"NextThenPrevious", false, "nnp", 1},
                                           IndexCase{"GetCountSetsTheIndex", false, "2", 2},
                                           IndexCase{"Lerp1PreviousAtFirstStays", true, "p", 0},
                                           IndexCase{"Lerp1NextAtLastStays", true, "nnnn", 2},
                                           IndexCase{"Lerp1GetCountCyclesBackToZero", true, "ggg", 0},
                                           IndexCase{"Lerp1GetCountTwice", true, "gg", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CamLerpGlide, SettlesOnTheViewpointOnceTheGlideTimeHasPassed) {
  Engine engine;
  ViewpointRig rig(engine);
  auto& glide = rig.camera->addComponent<CamLerp>();
  glide.parent = rig.parent;
  glide.OnNext();
  engine.runFor(1.0);
  const Transform& target = *rig.parent->transform().getChild(1);
  const float midway = glm::distance(rig.camera->transform().position(), target.position());
  EXPECT_GT(midway, 0.01f);
  // The start is about 13.7 units from viewpoint 1. After one second the camera must be closer
  // than that but not there yet, which rules out both a jump and no movement.
  EXPECT_LT(midway, glm::distance(Vec3(0, 10, -10), target.position()));
  // Brings the total to 5.1 s, by which time the glide must have ended exactly on the viewpoint.
  engine.runFor(4.1);
  expectNear(rig.camera->transform().position(), target.position());
  EXPECT_LT(angleBetween(rig.camera->transform().rotation(), target.rotation()), 0.1f);
}

TEST(LERPCAMERAMove, MovesOnlyInTheFirstFrame) {
  Engine engine;
  engine.store().setInt(keys::Moved, 1);  // a previous scene's value is overwritten at start
  GameObject& end = engine.createObject("End");
  end.transform().setPosition({0, 0, 20});
  GameObject& cam = engine.createObject("Cam");
  cam.addComponent<LERPCAMERA>().EndPosition = &end;
  engine.step();
  // One frame's move is 10 × 5 / 60, about 0.83 units, far short of the end at z = 20, so arrival
  // cannot be what stops the camera.
  expectNear(cam.transform().position(), {0, 0, 10 * 5.0f / 60});
  EXPECT_EQ(engine.store().getInt(keys::Moved), 1);
  engine.runFrames(10);
  // Ten more frames leave the position unchanged; the 1 now stored under Moved goes with the end
  // of the movement.
  expectNear(cam.transform().position(), {0, 0, 10 * 5.0f / 60});
}

TEST(AnimeDashShakeAxes, OnlyScaleXOnLeavesPositionAndRotationAtZero) {
  Engine engine;
  GameObject& o = engine.createObject("Shaken");
  auto& shake = o.addComponent<AnimeDashShake>();
  // Each axis has its own switch; with these four off, noise may reach nothing but the x scale.
  shake.pX = shake.pY = shake.rX = shake.rY = false;
  shake.sX = true;
  shake.Magnitude = 0.5f;
  std::vector<float> scalesX;
  for (int i = 0; i < 30; ++i) {
    engine.step();
    const Transform& t = o.transform();
    expectNear(t.localPosition(), Vec3(0));
    EXPECT_LT(angleBetween(t.localRotation(), identityRotation()), 0.1f);
    EXPECT_FLOAT_EQ(t.localScale().y, 1);
    EXPECT_FLOAT_EQ(t.localScale().z, 1);
    // The noise replaces the x scale and is not added to 1, so the value itself lies within ±0.5.
    EXPECT_LE(std::abs(t.localScale().x), shake.Magnitude);
    scalesX.push_back(t.localScale().x);
  }
  // First and last samples are compared because neighbouring frames of smooth noise can be nearly
  // equal.
  EXPECT_NE(scalesX.front(), scalesX.back()) << "the noise moves with time";
}

TEST(CameraFaiderFade, ShowsThePictureForDisactiveTime) {
  Engine engine;
  GameObject& img = engine.createObject("Fade");
  img.setActive(false);
  // The component sits on its own object, because the picture starts inactive and is switched on
  // from outside.
  auto& faider = engine.createObject("Faider").addComponent<CameraFaider>();
  faider.FaiderImg = &img;
  faider.DisactiveTime = 0.5f;
  // Gives the component its first frame before FadeImg is called.
  engine.step();
  faider.FadeImg();
  EXPECT_TRUE(img.activeSelf());
  engine.runFor(0.4);
  EXPECT_TRUE(img.activeSelf());
  // 0.4 s is still inside the 0.5 s display time; this brings the total to 0.6 s, just past it.
  engine.runFor(0.2);
  EXPECT_FALSE(img.activeSelf());
}

}  // namespace
}  // namespace hunter
