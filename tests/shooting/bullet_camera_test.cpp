// The bullet cameras (freeze, flight lengths on real time, arrival flag, return to the main
// view) and the bullet-model components (texture cycle, the cartridge's timed show).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fixtures/ShootingFixture.h"
#include "platform/log.h"
#include "shooting/BULLETCONTROLLER.h"
#include "shooting/bullettexture.h"

namespace hunter {
namespace {

using BulletCameras = testing::ShootingFixture;

// One row per flight. The first camera's 7.4 s does not depend on the distance, while the second
// camera's time grows with it as 2 s plus distance / 30: 60 units give 2 + 2 = 4 s, 300 give 2 +
// 10 = 12 s, and 1 gives 2 + 1/30 s.
struct FlightCase {
  const char* name;
  int camera;  // 1 = CreateBullet, 2 = CreateBullet2
  float distance;
  double seconds;      // real seconds from FireBullet to the end of the flight
  double returnDelay;  // scaled seconds from the end of the flight to the main view
};

class FlightLength : public BulletCameras, public ::testing::WithParamInterface<FlightCase> {};

// Fires one camera directly, without the rifle's press, then follows it through three stages: the
// frozen flight on real time, the single frame in which the rifle clears the arrival flag, and the
// play screen's delayed return on scaled time.
TEST_P(FlightLength, WorldStaysFrozenForTheWholeFlightOnRealTime) {
  const FlightCase& c = GetParam();
  // Both branches are cast to the shared base because a conditional expression needs one common
  // type. The reference still reaches the real camera object, so its own flight runs.
  BulletCameraFlight& cam = c.camera == 1 ? static_cast<BulletCameraFlight&>(camera1())
                                          : static_cast<BulletCameraFlight&>(camera2());
  // The two cameras number their stages differently: the first ends in state 4, the second already
  // in state 3. The wait loop below depends on this value.
  const int doneState = c.camera == 1 ? 4 : 3;
  const Vec3 start{0, 5, -30};
  const Quat rot = eulerToQuat({0, 20, 0});
  // The target lies straight ahead along the shot's rotation, so its distance from the start is
  // exactly the row's distance, whatever the 20-degree turn.
  const Vec3 target = start + rot * Vec3(0, 0, c.distance);
  const double fired = engine.time().realTime();
  cam.FireBullet(start, target, rot);

  EXPECT_EQ(engine.time().timeScale(), 0);
  EXPECT_TRUE(bulletCamera->getComponent<Camera>()->enabled());
  EXPECT_FALSE(mainCamera->getComponent<Camera>()->enabled());
  EXPECT_TRUE(psc().BulletCamActive);
  ASSERT_TRUE(cam.Bullet);
  ASSERT_TRUE(cam.Model);
  EXPECT_EQ(cam.Model->parentObject(), cam.Bullet.get());
  // The tolerance scales with the distance because float rounding does too: 0.03 at 300 units,
  // 0.0001 at 1 unit.
  EXPECT_NEAR(cam.Distance, c.distance, 1e-4f * c.distance);

  int framesUnfrozen = 0;
  int frames = 0;
  // The frame cap stops a flight that never ends from hanging the test. At 60 frames per second it
  // allows 30 s, well above the longest row's 12 s.
  while (cam.State != doneState && frames < 60 * 30) {
    // The scale is sampled before each step, so the step that ends the flight and restores the
    // scale to 1 is not counted as an unfrozen frame.
    framesUnfrozen += engine.time().timeScale() != 0;
    engine.step();
    ++frames;
  }
  ASSERT_EQ(cam.State, doneState) << "the flight never ended";
  const double flight = engine.time().realTime() - fired;
  EXPECT_EQ(framesUnfrozen, 0) << "the time scale left 0 during the flight";
  EXPECT_EQ(engine.time().timeScale(), 1);
  // A flight can only end on a frame boundary, so it may run up to one frame over its nominal time
  // but not under it. The extra 1e-4 absorbs the rounding of summed frame times.
  EXPECT_GE(flight, c.seconds - 1e-4);
  EXPECT_NEAR(flight, c.seconds, kFrame + 1e-4);
  // Each camera class has its own arrival flag, and only the one that flew may raise it. This has
  // to be checked before the next step, in which the rifle lowers it again.
  EXPECT_EQ(CreateBullet::EnemyHit, c.camera == 1);
  EXPECT_EQ(CreateBullet2::EnemyHit, c.camera == 2);
  EXPECT_FALSE(cam.Bullet) << "the bullet model is destroyed at the end";
  EXPECT_EQ(cam.IsFired, c.camera == 2) << "only the second camera keeps IsFired raised after a flight";

  engine.step();
  EXPECT_FALSE(CreateBullet::EnemyHit || CreateBullet2::EnemyHit) << "the rifle consumes the arrival";

  // The play screen's return to the main view comes after a delay of scaled time.
  const double ended = engine.time().time();
  while (psc().BulletCamActive && engine.time().time() - ended < 5) engine.step();
  EXPECT_FALSE(psc().BulletCamActive);
  EXPECT_FALSE(bulletCamera->getComponent<Camera>()->enabled());
  // Measured on scaled time, which moves again only because the flight's end set the scale back to
  // 1. As with the flight, the return may come up to one frame late.
  EXPECT_NEAR(engine.time().time() - ended, c.returnDelay, kFrame + 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Table, FlightLength,
                         ::testing::Values(FlightCase{"first_near", 1, 10, 7.4, 2.0},
                                           FlightCase{"first_far", 1, 300, 7.4, 2.0},
                                           FlightCase{"first_very_close", 1, 1, 7.4, 2.0},
                                           FlightCase{"second_60", 2, 60, 4.0, 0.5},
                                           FlightCase{"second_300", 2, 300, 12.0, 0.5},
                                           FlightCase{"second_close", 2, 1, 2.0 + 1.0 / 30.0, 0.5}),
                         [](const auto& info) { return std::string(info.param.name); });

// Samples the approach half a second in, where slide, spin and camera position all have values
// that can be worked out by hand.
TEST_F(BulletCameras, ApproachSlidesTheSpinningBulletWithTheCameraRidingBeside) {
  const Vec3 start{0, 5, -30};
  const Quat rot = eulerToQuat({0, 90, 0});  // flying along +x
  camera1().FireBullet(start, start + Vec3(50, 0, 0), rot);
  // The back and front points are offsets in the shot's own frame. They must be turned by its
  // rotation before being added to the start; with this 90-degree turn an offset along z ends up
  // along x.
  const Vec3 back = start + rot * BulletCameraFlight::kBackPoint;
  const Vec3 front = start + rot * BulletCameraFlight::kFrontPoint;
  EXPECT_NEAR(glm::distance(camera1().BulletInitialPos, back), 0, 1e-4);
  EXPECT_NEAR(glm::distance(camera1().StartPos, front), 0, 1e-4);
  engine.runFrames(30);  // half a second
  GameObject& bullet = *camera1().Bullet;
  // The slide from back to front takes 3 s, so after 30 frames, or 0.5 s, the bullet has covered
  // one sixth of the way.
  EXPECT_NEAR(glm::distance(bullet.transform().position(), lerpClamped(back, front, 0.5f / 3.0f)), 0, 1e-3);
  // 30 frames at 2 degrees make 60. The spin is on the model's local rotation, not on the bullet
  // object that carries it, so it does not disturb the flight path.
  EXPECT_NEAR(angleBetween(camera1().Model->transform().localRotation(), identityRotation()), 60, 1e-2)
      << "two degrees per frame";
  // The ride offset is turned by the shot's rotation, not by the spinning model's, so the camera
  // stays on one side of the bullet instead of circling it.
  const Vec3 ride = bullet.transform().position() + rot * BulletCameraFlight::kCameraRidePoint;
  EXPECT_NEAR(glm::distance(bulletCamera->transform().position(), ride), 0, 1e-4);
  EXPECT_FALSE(aim->activeSelf());
}

// At 1.5 units the camera must not move during state 2. Its position is read on the frame in which
// state 1 ends and compared once state 2 is over.
TEST_F(BulletCameras, CloseHitLeavesTheSecondCameraWhereTheApproachLeftIt) {
  const Vec3 start{0, 5, -30};
  camera2().FireBullet(start, start + Vec3(0, 0, 1.5f), identityRotation());
  while (camera2().State == 1) engine.step();
  const Vec3 held = bulletCamera->transform().position();
  while (camera2().State == 2) engine.step();
  EXPECT_NEAR(glm::distance(bulletCamera->transform().position(), held), 0, 1e-5);
}

TEST_F(BulletCameras, MissingBulletModelIsReportedAndTheWorldStillUnfreezes) {
  // The model has to be removed before the shot, as it is needed when the flight starts. The
  // flight still takes its full 7.4 s, so the world's release does not depend on there being a
  // bullet to move.
  camera1().BulletModel = nullptr;
  LogCapture log;
  camera1().FireBullet({0, 5, -30}, {0, 5, 0}, identityRotation());
  EXPECT_TRUE(log.contains("no BulletModel"));
  double flight = runUntilUnfrozen();
  EXPECT_NEAR(flight, 7.4, kFrame + 1e-4);
  EXPECT_TRUE(log.contains("Finished"));
}

TEST_F(BulletCameras, ShotThroughThePlayScreenFreezesUntilTheBulletArrives) {
  // Without this wait the press would fall inside the fire-rate window, cast no ray and start no
  // camera.
  waitFireWindow();
  aimAt(zoneCentre(deer(), "Body"));
  press();
  ASSERT_EQ(cameraJustFired(), 1);
  EXPECT_EQ(engine.time().timeScale(), 0);
  const double scaledAtShot = engine.time().time();
  press();  // a press during the flight: the frozen fire-rate timer refuses the ray
  // The count stays at the first shot's 1, which shows that the second press hit nothing.
  EXPECT_EQ(gm().BodyShotsCount, 1);
  double flight = runUntilUnfrozen();
  EXPECT_NEAR(flight, 7.4, kFrame + 1e-4);
  // An exact comparison is possible because frames at scale 0 add nothing at all to scaled time.
  EXPECT_DOUBLE_EQ(engine.time().time(), scaledAtShot) << "no scaled time passed during the flight";
}

// Builds a bullet model carrying component T with three textures on a shared material, and
// instantiates it `count` times; returns the texture each instance set, by name.
template <class T>
std::vector<std::string> texturesOfInstances(Engine& engine, int count) {
  GameObject& model = engine.createTemplate("Cartridge");
  T& c = model.addComponent<T>();
  c.BulletMat = std::make_shared<Material>();
  for (int i = 0; i < 3; ++i) {
    auto t = std::make_shared<Texture>(4, 4);
    t->name = "tex" + std::to_string(i);
    c.BulletTexture.push_back(t);
  }
  // The component's copies share this material through the pointer, so whatever texture an
  // instance sets can be read here without finding the instance.
  std::shared_ptr<Material> mat = c.BulletMat;
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    engine.instantiate(model);
    // The step gives the new instance its first run, in which it picks its texture. Reading the
    // material earlier would show the previous instance's choice.
    engine.step();
    names.push_back(mat->mainTexture ? mat->mainTexture->name : "<none>");
  }
  return names;
}

// The key stores the index for the next instance. From 0, four instances take 0, 1, 2 and, after
// wrapping, 0 again, which leaves 1 stored. Each kind gets a new engine, so the first kind's saved
// index cannot leak into the second check.
TEST(BulletTextures, EachKindCyclesThroughThreeTexturesOnItsOwnKey) {
  const std::vector<std::string> cycle = {"tex0", "tex1", "tex2", "tex0"};
  {
    Engine engine;
    EXPECT_EQ(texturesOfInstances<bullettexture>(engine, 4), cycle);
    EXPECT_EQ(engine.store().getInt(keys::BulletTexture), 1);
    EXPECT_EQ(engine.store().getInt(keys::BulletTexture2), 0) << "the other kind's key is untouched";
  }
  {
    Engine engine;
    EXPECT_EQ(texturesOfInstances<BULLETCONTROLLER>(engine, 4), cycle);
    EXPECT_EQ(engine.store().getInt(keys::BulletTexture2), 1);
    EXPECT_EQ(engine.store().getInt(keys::BulletTexture), 0);
  }
}

// With three textures the saved 7 is brought down to index 2, so the first instance shows tex2.
// The next index wraps to 0, and the second instance shows tex0.
TEST(BulletTextures, SavedIndexOutsideTheTableUsesTheNearestTexture) {
  Engine engine;
  engine.store().setInt(keys::BulletTexture, 7);
  LogCapture log;
  EXPECT_EQ(texturesOfInstances<bullettexture>(engine, 2), (std::vector<std::string>{"tex2", "tex0"}));
  EXPECT_TRUE(log.contains("saved texture index 7"));
}

// The scale stays 0 throughout, so each stage that fires here must be timed on real time. The
// checks sit just before and after the due moments: at 3.9 and 4.1 s for the first stage, then at
// 8.1 s for the second and 10.1 s for the third.
TEST(BulletController, CartridgeShowRunsOnRealTimeOnceEach) {
  Engine engine;
  engine.time().setTimeScale(0);  // as during a bullet camera's flight
  GameObject& bullet = engine.createObject("Cartridge");
  AudioSource& source = bullet.addComponent<AudioSource>();
  // Keeps the source from playing by itself, so the log holds only what the component asked for.
  source.playOnAwake = false;
  Animator& animator = bullet.addComponent<Animator>();
  animator.addState("Idle");
  BULLETCONTROLLER& c = bullet.addComponent<BULLETCONTROLLER>();
  c.AudBullet = &source;
  c.BulletStarted = AudioClip::tone("BulletStarted", 500, 0.05f);
  c.deatached = AudioClip::tone("deatached", 600, 0.05f);
  c.DeatachAnimator = &animator;
  // The children start inactive, so finding one active later proves that its stage switched it on.
  auto inactive = [&](const char* name) {
    GameObject& o = engine.createObject(name, &bullet);
    o.setActive(false);
    return &o;
  };
  c.DeatachParticles1 = inactive("Particles1");
  c.DeatachParticles2 = inactive("Particles2");
  c.Swoosh = inactive("Swoosh");
  auto plays = [&](const std::string& clip) {
    int n = 0;
    for (const AudioPlayRecord& r : AudioSystem::current().nullBackend()->playedLog()) n += r.clip == clip;
    return n;
  };

  engine.runFor(3.9);
  EXPECT_FALSE(c.flag1);
  EXPECT_FALSE(c.DeatachParticles1->activeSelf());
  engine.runFor(0.2);
  EXPECT_TRUE(c.flag1);
  EXPECT_TRUE(c.DeatachParticles1->activeSelf());
  EXPECT_TRUE(animator.getTrigger("part1"));
  EXPECT_EQ(plays("BulletStarted"), 1);
  EXPECT_FALSE(c.flag2);
  engine.runFor(4.0);
  EXPECT_TRUE(c.flag2);
  EXPECT_TRUE(c.DeatachParticles2->activeSelf());
  EXPECT_TRUE(animator.getTrigger("part2"));
  EXPECT_EQ(plays("deatached"), 1);
  EXPECT_FALSE(c.Swoosh->activeSelf());
  engine.runFor(2.0);
  EXPECT_TRUE(c.flag3);
  EXPECT_TRUE(c.Swoosh->activeSelf());
  EXPECT_TRUE(animator.getTrigger("Bullet"));
  // Five more seconds after the last stage would reveal a stage that fires again.
  engine.runFor(5.0);
  EXPECT_EQ(plays("BulletStarted"), 1);
  EXPECT_EQ(plays("deatached"), 1);
}

// With all three delays at 0 the stages fall due together. Animator, particles and swoosh are left
// unset, so this also shows that the stages run without them.
TEST(BulletController, StagesDueTogetherFireInOrderInOneFrame) {
  Engine engine;
  GameObject& bullet = engine.createObject("Cartridge");
  AudioSource& source = bullet.addComponent<AudioSource>();
  source.playOnAwake = false;
  BULLETCONTROLLER& c = bullet.addComponent<BULLETCONTROLLER>();
  c.AudBullet = &source;
  c.BulletStarted = AudioClip::tone("BulletStarted", 500, 0.05f);
  c.deatached = AudioClip::tone("deatached", 600, 0.05f);
  c.DeatachTime1 = c.DeatachTime2 = c.DeatachTime3 = 0;
  engine.runFrames(2);
  EXPECT_TRUE(c.flag1 && c.flag2 && c.flag3);
  const auto& log = AudioSystem::current().nullBackend()->playedLog();
  // Three stages leave two records, because the third plays no clip. The assert also guards the
  // two indexed reads below.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].clip, "BulletStarted");
  EXPECT_EQ(log[1].clip, "deatached");
  EXPECT_EQ(log[0].frame, log[1].frame);
}

}  // namespace
}  // namespace hunter
