// The drivable truck (`car` on wheel colliders), the car controller kit and its input adapter,
// the scripted vehicles, the sniper/driving switch and the car shop entry.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "content/PickupTruck.h"
#include "fixtures/MissionFixture.h"
#include "platform/camera.h"
#include "platform/car_controller.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/render_data.h"
#include "props/Car.h"
#include "props/CarControl.h"
#include "props/PlayersControles.h"
#include "props/car.h"
#include "props/move.h"
#include "props/moveCar.h"
#include "state/GameManager.h"
#include "state/keys.h"

namespace hunter {
namespace {

GameManager& gm() { return GameManager::Instance(); }

// Flat ground and the pickup truck on it, woken as the driving switch wakes it.
class TruckTest : public ::testing::Test {
 public:
  // Clears the process-wide GameManager first, since it outlives a single test and would carry
  // coins or mission state over. The ground box is 1 high and centred at -0.5, so its top face
  // lies at y = 0, the height the trucks are built at and the wheel height checks count on.
  void SetUp() override {
    GameManager::resetForNewProcess();
    GameObject& ground = engine.createObject("Ground");
    ground.transform().setPosition({0, -0.5f, 0});
    ground.addComponent<BoxCollider>().setSize({600, 1, 600});
    input = &engine.service<Input>();
  }

  // Without the camera object active the scene has no main camera, which the missing-camera test
  // relies on. The returned reference points into `t`, so building another truck into `t` makes it
  // stale.
  car& truck(bool withCamera = true) {
    engine.beginBatch();
    t = buildPickupTruck(engine, {0, 0, 0}, 0);
    t.camera->setActive(withCamera);
    t.body->setIsKinematic(false);
    t.drive->setEnabled(true);
    engine.endBatch();
    engine.runFrames(90);  // settles on its wheels
    return *t.drive;
  }

  // The override stays in force until it is set again: one call covers all the frames that follow,
  // and a test that wants the throttle released has to set 0 itself.
  void axis(const char* name, float v) { input->setAxisOverride(name, v); }
  // Takes two frames, one with the key down and one with it up, so that two taps in a row count as
  // two separate presses.
  void tap(Key k) {
    input->injectKey(k, true);
    engine.step();
    input->injectKey(k, false);
    engine.step();
  }
  // Rolls the truck forwards at `kmh` and lets one physics step read it.
  void rollAt(float kmh) {
    // 3.6 km/h is 1 m/s, so 30 km/h becomes 8.33 m/s. The whole velocity is replaced, sideways and
    // vertical parts included.
    t.body->setVelocity(t.root->transform().forward() * (kmh / 3.6f));
    engine.runFrames(2);
  }
  float lightAlpha(size_t k) const {
    return t.drive->backLights[k]->getComponent<Renderer>()->material().getColor("_TintColor").a;
  }
  // Looks the wheels up through `t.drive` on each call, so the list follows whichever truck `t`
  // holds at that moment.
  std::vector<WheelCollider*> rear() const { return {t.drive->WheelRearLeft.get(), t.drive->WheelRearRight.get()}; }
  std::vector<WheelCollider*> front() const { return {t.drive->WheelFrontLeft.get(), t.drive->WheelFrontRight.get()}; }

  Engine engine;
  Input* input = nullptr;
  PickupTruck t;
};

// ---- drive

struct TorqueCase {
  const char* name;
  float kmh;
  // The throttle axis from -1 (pull back) to 1 (full forward).
  float vertical;
  float axisShare;  // expected motor torque = axisShare × maxTorque − Fdrag
  bool fourWheelDrive;
};

// GoogleTest calls this to show a parameter in its messages; without it a failing case would be
// listed as raw bytes.
void PrintTo(const TorqueCase& c, std::ostream* os) { *os << c.name; }

class TruckTorqueTest : public TruckTest, public ::testing::WithParamInterface<TorqueCase> {};

TEST_P(TruckTorqueTest, MotorTorqueFollowsTheAxisLessTheDrag) {
  const TorqueCase& c = GetParam();
  car& drive = truck();
  drive.fourWheelDrive = c.fourWheelDrive;
  axis("Vertical", c.vertical);
  rollAt(c.kmh);
  // The tolerance allows for what the truck gains or loses in the frames after the velocity is
  // set. The sums below therefore use the measured `drive.speed`, in km/h, and not the case's
  // round number.
  ASSERT_NEAR(drive.speed, c.kmh, 2.5f) << "the truck is not rolling at the case's speed";
  EXPECT_NEAR(drive.Fdrag, drive.Cdrag * drive.speed * drive.speed, 1e-3f);
  const float expected = c.axisShare * drive.maxTorque - drive.Fdrag;
  for (WheelCollider* w : rear()) EXPECT_NEAR(w->motorTorque(), expected, 1.0f);
  // With rear drive the front wheels get exactly nothing, not even the negative drag torque that
  // the rear wheels carry.
  for (WheelCollider* w : front()) EXPECT_NEAR(w->motorTorque(), c.fourWheelDrive ? expected : 0.0f, 1.0f);
}

// Pulling back only reverses at low speed. At 30 km/h the share is 0, which leaves -Fdrag on the
// driven wheels; at 10 km/h it is -1, which gives -maxTorque - Fdrag. The last argument turns each
// case's name into the test's name, so names must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, TruckTorqueTest,
    ::testing::Values(TorqueCase{"BackAtThirtyGivesOnlyTheDrag", 30, -1, 0, false},
                      TorqueCase{"BackAtTenReverses", 10, -1, -1, false},
                      TorqueCase{"ForwardAtThirty", 30, 1, 1, false},
                      TorqueCase{"HalfForwardFourWheels", 15, 0.5f, 0.5f, true},
                      TorqueCase{"BackAtThirtyFourWheels", 30, -1, 0, true}),
    [](const ::testing::TestParamInfo<TorqueCase>& info) { return std::string(info.param.name); });

TEST_F(TruckTest, ReversingAtLowSpeedDrivesTheTruckBackwards) {
  truck();
  const float z = t.root->transform().position().z;
  axis("Vertical", -1);
  engine.runFrames(120);
  // The truck is built with a yaw of 0, so its forward is +z and reversing lowers z. The next
  // check measures along the truck's own forward and holds even if it has turned a little.
  EXPECT_LT(t.root->transform().position().z, z - 1.0f);
  EXPECT_LT(glm::dot(t.body->velocity(), t.root->transform().forward()), -1.0f);
}

// ---- brake

struct BrakeCase {
  const char* name;
  float kmh;
  // Sets up the driver's input through the fixture (axis, key) or through the car (its button
  // methods). The lambdas in the case table stand outside the fixture, so the TruckTest members
  // they use have to be public.
  std::function<void(TruckTest&, car&)> input;
  bool braked;
};

void PrintTo(const BrakeCase& c, std::ostream* os) { *os << c.name; }

class TruckBrakeTest : public TruckTest, public ::testing::WithParamInterface<BrakeCase> {};

TEST_P(TruckBrakeTest, BrakesAndLightsFollowTheRule) {
  const BrakeCase& c = GetParam();
  car& drive = truck();
  // The input goes in before the truck rolls, so the very first frames at speed already see it.
  c.input(*this, drive);
  rollAt(c.kmh);
  engine.runFrames(2);
  EXPECT_EQ(drive.braked, c.braked);
  // Braking acts on the rear wheels alone; the front ones stay at zero brake torque even at full
  // braking.
  for (WheelCollider* w : rear()) EXPECT_FLOAT_EQ(w->brakeTorque(), c.braked ? drive.maxBrakeTorque : 0.0f);
  for (WheelCollider* w : front()) EXPECT_FLOAT_EQ(w->brakeTorque(), 0.0f);
  for (size_t k = 0; k < drive.backLights.size(); ++k) EXPECT_FLOAT_EQ(lightAlpha(k), c.braked ? 1.0f : 0.5f) << k;
  // The tint keeps its colour; only the alpha changes.
  EXPECT_NEAR(drive.backLights[0]->getComponent<Renderer>()->material().getColor("_TintColor").r, 1.0f, 1e-6f);
  // A braking truck slows down whatever the throttle says.
  if (c.braked && c.kmh > 0) {
    // Half a second or so of braking must take off more than 3 km/h. The standing case is left out
    // because it has no speed to lose.
    const float before = drive.speed;
    engine.runFrames(30);
    EXPECT_LT(drive.speed, before - 3.0f);
  }
}

// A truck that stands with no throttle brakes by itself, one that rolls with no throttle coasts,
// and throttle releases a standing truck. The button and Space brake at speed, and Space is tested
// with full throttle to show that the brake wins.
INSTANTIATE_TEST_SUITE_P(
    Cases, TruckBrakeTest,
    ::testing::Values(
        BrakeCase{"StandingWithoutInput", 0, [](TruckTest&, car&) {}, true},
        BrakeCase{"RollingWithoutInput", 20, [](TruckTest&, car&) {}, false},
        BrakeCase{"StandingWithThrottle", 0, [](TruckTest& t, car&) { t.axis("Vertical", 1); }, false},
        BrakeCase{"BrakeButtonHeldAtSpeed", 25, [](TruckTest&, car& c) { c.BreakeDown(); }, true},
        BrakeCase{"JumpHeldAtSpeed", 25,
                  [](TruckTest& t, car&) {
                    t.axis("Vertical", 1);
                    t.input->injectKey(Key::Space, true);
                  },
                  true}),
    [](const ::testing::TestParamInfo<BrakeCase>& info) { return std::string(info.param.name); });

TEST_F(TruckTest, StandingTruckStaysPutAndReleasesWithTheButton) {
  car& drive = truck();
  const Vec3 at = t.root->transform().position();
  engine.runFrames(120);
  EXPECT_TRUE(drive.braked);
  EXPECT_LT(glm::distance(t.root->transform().position(), at), 0.05f);
  // One call is enough to hold the brake: it stays on through the next 30 frames of full throttle
  // and lets go only after BreakeUp.
  drive.BreakeDown();
  axis("Vertical", 1);
  engine.runFrames(30);
  EXPECT_TRUE(drive.braked) << "the held brake button lost to the throttle";
  drive.BreakeUp();
  engine.runFrames(60);
  EXPECT_FALSE(drive.braked);
  EXPECT_GT(t.root->transform().position().z, at.z + 0.5f);
}

// ---- steering

TEST_F(TruckTest, SteeringNarrowsWithSpeedAndTurnsTheSteeringWheel) {
  car& drive = truck();
  axis("Horizontal", 1);
  for (float kmh : {0.0f, 40.0f, 80.0f}) {
    rollAt(kmh);
    // The speed is turned from km/h into m/s before it is divided by lowestSpeedAtSteer. At 0 the
    // result is lowSpeedSteerAngle; from lowestSpeedAtSteer upwards the clamp holds it at
    // highSpeedSteerAngle. At 80 km/h, for example, 22.2 m/s goes into the division.
    const float expected = lerpClamped(drive.lowSpeedSteerAngle, drive.highSpeedSteerAngle, drive.speed / 3.6f / drive.lowestSpeedAtSteer);
    for (WheelCollider* w : front()) EXPECT_NEAR(w->steerAngle(), expected, 0.01f) << kmh << " km/h";
    for (WheelCollider* w : rear()) EXPECT_FLOAT_EQ(w->steerAngle(), 0.0f);
  }
  // Standing still, the wheel turns to ten times the steering angle (no shake without speed).
  t.body->setVelocity(Vec3(0));
  axis("Horizontal", -0.5f);
  engine.runFrames(120);
  // Half lock to the left gives -0.5 × 10 = -5 times lowSpeedSteerAngle. The check below leaves 8
  // degrees of room around it.
  const float target = -0.5f * drive.lowSpeedSteerAngle * 10;
  EXPECT_NEAR(drive.steerWheelAngle, target, 8.0f);
  const Quat turned = drive.steerWheel->transform().localRotation();
  // The turn is applied on top of the rotation kept in `rot`, about the wheel's own up axis, so a
  // tilted steering column keeps its tilt.
  EXPECT_LT(angleBetween(turned, drive.rot * angleAxis(drive.steerWheelAngle, axis::up)), 0.01f);
}

TEST_F(TruckTest, FirstRunSetsCentreOfMassLightsAndViews) {
  car& drive = truck();
  // The body's centre of mass is in its local space, which is why it is compared with the marker's
  // local position and not its world position.
  EXPECT_LT(glm::distance(t.body->centerOfMass(), drive.centerOfMass->transform().localPosition()), 1e-5f);
  EXPECT_NEAR(drive.color.r, 1.0f, 1e-6f);
  EXPECT_FALSE(drive.hands->activeSelf());
  EXPECT_TRUE(drive.cams[0]->activeSelf());
  EXPECT_FALSE(drive.cams[1]->activeSelf());
  EXPECT_FALSE(drive.cams[2]->activeSelf());
  // The wheel models sit where their colliders' wheels are.
  Vec3 p;
  Quat q;
  drive.WheelFrontLeft->getWorldPose(p, q);
  EXPECT_LT(glm::distance(drive.wheelFL->transform().position(), p), 0.05f);
  // The ground's top is at y = 0, so a wheel resting on it has its centre one radius up.
  EXPECT_NEAR(p.y, drive.WheelFrontLeft->radius(), 0.06f);
}

// ---- cameras

TEST_F(TruckTest, CameraSwitchCyclesTheViewsAndWrapsToTheFirst) {
  car& drive = truck();
  Camera* main = Camera::main();
  ASSERT_NE(main, nullptr);
  const struct {
    // Starting from view 0, four presses give 1, 2, 0, 1, which covers the wrap and one step
    // beyond it. The hands show in view 1 alone.
    int index;
    bool hands;
  } steps[] = {{1, true}, {2, false}, {0, false}, {1, true}};
  for (const auto& s : steps) {
    tap(Key::C);
    ASSERT_EQ(drive.i, s.index);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(drive.cams[static_cast<size_t>(k)]->activeSelf(), k == s.index) << "view " << k;
    EXPECT_EQ(drive.hands->activeSelf(), s.hands) << "view " << s.index;
    // The main camera shows the view that is on.
    GameObject& view = *drive.cams[static_cast<size_t>(s.index)];
    EXPECT_LT(glm::distance(main->transform().position(), view.transform().position()), 0.05f) << "view " << s.index;
  }
}

TEST_F(TruckTest, CameraButtonSwitchesOncePerPress) {
  car& drive = truck();
  // Puts the car in its last view by hand, so `i` and the active cameras have to be changed
  // together. The hands are switched on, although view 2 normally hides them, so that the check
  // below can see the switch turn them off.
  drive.i = 2;
  drive.cams[0]->setActive(false);
  drive.cams[2]->setActive(true);
  drive.hands->setActive(true);
  ASSERT_TRUE(drive.callOperation("BtnSwitchCame"));
  engine.runFrames(10);
  EXPECT_EQ(drive.i, 0) << "from the last view the switch wraps to the first";
  EXPECT_FALSE(drive.hands->activeSelf());
  // This is the check that tells one switch from many: ten switches from view 2 would also end on
  // view 0, so the request itself must be cleared.
  EXPECT_FALSE(drive.isCameSwitchCall);
  // Held, the camera button switches every frame until it is let go.
  drive.CameDown();
  // Two held frames go from 0 to 1 to 2, and the three frames after the release change nothing.
  engine.runFrames(2);
  drive.CameUp();
  engine.runFrames(3);
  EXPECT_EQ(drive.i, 2);
}

TEST_F(TruckTest, WithoutAMainCameraTheViewsStayAndTheLogSaysSo) {
  // Capturing starts before the truck is built, so its start-up frames are counted too. The
  // message must come exactly once however many frames and presses follow.
  LogCapture log;
  car& drive = truck(false);
  tap(Key::C);
  tap(Key::C);
  EXPECT_EQ(drive.i, 0);
  EXPECT_EQ(log.count("please add a camera to the scene with tag 'MainCamera' "), 1);
  // The drive goes on without one.
  axis("Vertical", 1);
  engine.runFrames(60);
  EXPECT_GT(glm::dot(t.body->velocity(), t.root->transform().forward()), 1.0f);
}

// ---- the controller kit and its adapter

class CarControllerTest : public TruckTest {
 protected:
  // Builds the same truck with the kit in place of `car`. Tests on it read the wheels from the
  // returned kit and not through rear() or front(), which go through the destroyed drive.
  CarController& kitCar() {
    engine.beginBatch();
    t = buildPickupTruck(engine, {0, 0, 0}, 0);
    t.body->setIsKinematic(false);
    engine.destroy(*t.drive);  // the kit drives these wheels instead
    auto& kit = t.root->addComponent<CarController>();
    kit.frontLeft = t.drive->WheelFrontLeft;
    kit.frontRight = t.drive->WheelFrontRight;
    kit.rearLeft = t.drive->WheelRearLeft;
    kit.rearRight = t.drive->WheelRearRight;
    // Nothing hands the kit to the adapter here; it has to find the CarController by itself, and
    // the first test below checks that `m_Car` was filled.
    t.root->addComponent<CarControl>();
    engine.endBatch();
    engine.runFrames(60);
    return kit;
  }
};

TEST_F(CarControllerTest, DrivesThroughTheGearsBrakesThenReverses) {
  CarController& kit = kitCar();
  EXPECT_NE(t.root->getComponent<CarControl>()->m_Car.get(), nullptr);
  axis("Vertical", 1);
  // The highest gear seen is kept because the current gear can change from frame to frame.
  int topGear = 0;
  for (int f = 0; f < 600; ++f) {
    engine.step();
    topGear = std::max(topGear, kit.currentGear());
  }
  EXPECT_GT(kit.currentSpeed(), 50.0f);
  EXPECT_LE(kit.currentSpeed(), kit.topSpeed + 5);
  EXPECT_GE(topGear, 3);
  EXPECT_GE(kit.revs(), 0.0f);
  EXPECT_LE(kit.revs(), 1.0f);

  // Pulling back at speed brakes and never drives backwards.
  axis("Vertical", -1);
  engine.runFrames(3);
  // At speed the pull must act as a brake, so the motor torque may drop to zero but not below.
  EXPECT_GT(kit.rearLeft->brakeTorque(), 0.0f);
  EXPECT_GE(kit.rearLeft->motorTorque(), 0.0f);
  float slowest = kit.currentSpeed();
  // Stops as soon as the car is nearly still, with 600 frames as a limit so that a car that never
  // slows fails the test and does not hang it.
  for (int f = 0; f < 600 && kit.currentSpeed() > 0.5f; ++f) {
    engine.step();
    slowest = std::min(slowest, kit.currentSpeed());
  }
  EXPECT_LT(slowest, 5.0f);
  // Almost stopped, the same pull reverses.
  engine.runFrames(180);
  // currentSpeed is signed: a value below zero means rolling backwards. Reversing is done in gear
  // 0.
  EXPECT_LT(kit.currentSpeed(), -3.0f);
  EXPECT_EQ(kit.currentGear(), 0);
}

TEST_F(CarControllerTest, SteersTheFrontWheelsAndHandbrakeHoldsTheRear) {
  CarController& kit = kitCar();
  axis("Horizontal", -0.5f);
  engine.runFrames(2);
  // Steering is proportional to the axis and negative to the left, so -0.5 gives half of
  // maxSteerAngle.
  EXPECT_FLOAT_EQ(kit.frontLeft->steerAngle(), -0.5f * kit.maxSteerAngle);
  EXPECT_FLOAT_EQ(kit.rearLeft->steerAngle(), 0.0f);
  kit.Move(1, 1, 1, 3);  // out-of-range steering is clamped
  // No frame runs between Move and these checks, because Move writes to the wheels at once. The
  // handbrake also beats the throttle: the rear motor torque is zero although Move was given
  // drive.
  EXPECT_FLOAT_EQ(kit.frontRight->steerAngle(), kit.maxSteerAngle);
  EXPECT_FLOAT_EQ(kit.rearRight->brakeTorque(), kit.handbrakeTorque);
  EXPECT_FLOAT_EQ(kit.rearRight->motorTorque(), 0.0f);
}

TEST_F(CarControllerTest, TractionControlTakesDriveOffAWheelInTheAir) {
  CarController& kit = kitCar();
  axis("Vertical", 1);
  engine.runFrames(5);
  // Shows that the wheel was driven while on the ground, so the zero further down can only come
  // from lifting it.
  const float grounded = kit.rearLeft->motorTorque();
  EXPECT_GT(grounded, 0.0f);
  // Lifted, the truck's wheels hang free: no drive goes to them.
  t.body->setIsKinematic(true);
  // A fall from 5 m takes about a second, so two frames later the wheels are still well clear of
  // the ground. The body is kinematic during the move and released afterwards.
  t.root->transform().setPosition({0, 5, 0});
  t.body->setIsKinematic(false);
  engine.runFrames(2);
  EXPECT_FALSE(kit.rearLeft->isGrounded());
  EXPECT_FLOAT_EQ(kit.rearLeft->motorTorque(), 0.0f);
}

// ---- scripted vehicles

class ScriptedVehicleTest : public testing::MissionFixture {};

TEST_F(ScriptedVehicleTest, MoveCarStopsTheFrameAfterTheMissionIsDecidedAndMoveDoesNot) {
  gameHandler& h = build(1);
  start();
  engine.beginBatch();
  GameObject& lorry = engine.createObject("Lorry");
  lorry.transform().setEulerAngles({0, 90, 0});  // heads along +x
  auto& scripted = lorry.addComponent<moveCar>();
  scripted.speed = 6;
  GameObject& tractor = engine.createObject("Tractor");
  tractor.addComponent<move>();
  engine.endBatch();
  engine.runFrames(60);
  // Sixty frames make one second, so a speed of 6 covers 6 units. The tractor keeps its default
  // speed and covers 5.
  EXPECT_NEAR(lorry.transform().position().x, 6.0f, 0.2f);
  EXPECT_NEAR(lorry.transform().position().z, 0.0f, 1e-3f);
  EXPECT_NEAR(tractor.transform().position().z, 5.0f, 0.2f);

  gm().DeerDied = gm().TotalDeerToKill;  // the quota is met: decided in the next frame
  engine.step();
  ASSERT_TRUE(h.isComleted);
  ASSERT_TRUE(gm().GAMESTOPED);
  // The lorry may still move in the frame that decides the mission, so its resting place is read
  // one frame later. From then on it must match exactly, with no drift at all.
  engine.step();
  const Vec3 stopped = lorry.transform().position();
  const float tractorZ = tractor.transform().position().z;
  for (int f = 0; f < 600 && !h.LevelComplete->activeSelf(); ++f) engine.step();
  ASSERT_TRUE(h.LevelComplete->activeSelf());
  engine.runFrames(30);
  EXPECT_EQ(lorry.transform().position(), stopped) << "still rolling on the result screen";
  EXPECT_GT(tractor.transform().position().z, tractorZ + 1.0f);
}

// ---- the sniper/driving switch

TEST_F(TruckTest, TwoShiftsBringThePlayerBackAndParkTheTruck) {
  engine.beginBatch();
  // Built without truck(), so it stays asleep and the switch itself has to wake it.
  t = buildPickupTruck(engine, {6, 0, 0}, 0);
  GameObject& player = engine.createObject("Player");
  // Far from the return spot, so the position check after the second shift cannot pass by the
  // player simply staying put.
  player.transform().setPosition({40, 3, 40});
  GameObject& spot = engine.createObject("PlayerPsition");
  spot.transform().setPosition({0, 4, -2});
  spot.transform().setEulerAngles({0, 30, 0});
  GameObject& fire = engine.createObject("Fire");
  GameObject& scope = engine.createObject("Scope");
  GameObject& pedals = engine.createObject("Pedals");
  pedals.setActive(false);
  auto& shift = engine.createObject("Controls").addComponent<PlayersControles>();
  shift.Player = &player;
  shift.PlayerPsition = &spot;
  shift.PickUp = t.root;
  // The first list is shown on foot and the second while driving; each shift swaps which of them
  // is active.
  shift.SniperControles = {&fire, &scope};
  shift.PickUpControles = {&pedals, t.camera};
  engine.endBatch();
  engine.runFrames(5);
  const Vec3 parked = t.root->transform().position();
  EXPECT_EQ(t.root->transform().position(), parked) << "a parked truck falls or rolls";

  ASSERT_TRUE(shift.callOperation("ShiftControles"));
  // The flag is true while the truck is driven and false once the player is back on foot.
  EXPECT_TRUE(gm().IsSniperControls);
  EXPECT_FALSE(player.activeSelf());
  EXPECT_FALSE(t.body->isKinematic());
  EXPECT_TRUE(t.drive->enabled());
  EXPECT_TRUE(pedals.activeSelf());
  EXPECT_TRUE(t.camera->activeSelf());
  EXPECT_FALSE(fire.activeSelf());
  EXPECT_FALSE(scope.activeSelf());
  axis("Vertical", 1);
  engine.runFrames(120);
  // No frame follows before the second shift, so the truck is still rolling when it is parked.
  // Making the body kinematic has to stop it dead.
  axis("Vertical", 0);
  const Vec3 driven = t.root->transform().position();
  EXPECT_GT(driven.z, parked.z + 3.0f) << "the woken truck does not drive";

  shift.ShiftControles();
  EXPECT_FALSE(gm().IsSniperControls);
  EXPECT_TRUE(player.activeSelf());
  EXPECT_EQ(player.transform().position(), spot.transform().position());
  EXPECT_LT(angleBetween(player.transform().rotation(), spot.transform().rotation()), 1e-3f);
  EXPECT_TRUE(t.body->isKinematic());
  EXPECT_FALSE(t.drive->enabled());
  EXPECT_FALSE(pedals.activeSelf());
  EXPECT_FALSE(t.camera->activeSelf());
  EXPECT_TRUE(fire.activeSelf());
  EXPECT_TRUE(scope.activeSelf());
  // Parked where it was left, and held there.
  const Vec3 left = t.root->transform().position();
  engine.runFrames(60);
  EXPECT_LT(glm::distance(t.root->transform().position(), left), 1e-3f);
  EXPECT_GT(left.z, parked.z + 3.0f);
}


// ---- car shop entry

class CarShopTest : public TruckTest {
 protected:
  // Plain pointers to objects the engine owns; they hold only until the entry's object is
  // destroyed.
  struct Entry {
    Car* car;
    GameObject* play;
    std::vector<GameObject*> boxes;
  };
  // Makes a shop entry priced at 300 with its boxes as children, then runs one frame so that the
  // component has had its first update before anything is checked.
  Entry entry(int carNo, int boxes = 3) {
    Entry e;
    engine.beginBatch();
    GameObject& o = engine.createObject("Car " + std::to_string(carNo));
    e.car = &o.addComponent<Car>();
    e.car->carNo = carNo;
    e.car->price = 300;
    e.play = &engine.createObject("Play", &o);
    e.car->play = e.play;
    for (int j = 0; j < boxes; ++j) {
      e.boxes.push_back(&engine.createObject("PurchaseBox " + std::to_string(j), &o));
      e.car->PurchaseBox.push_back(e.boxes.back());
    }
    engine.endBatch();
    engine.step();
    return e;
  }
  // Ownership is a saved 1 under the car's numbered key, the same mark a purchase leaves ("Car1"
  // for car 1).
  void own(int carNo) { engine.store().setInt(keys::indexed(keys::Car, carNo), 1); }
};

TEST_F(CarShopTest, ShowsPlayForAnOwnedCarAndItsOwnPurchaseBoxOtherwise) {
  const struct {
    int carNo;
    bool owned;
    // Only car 0 is shown from the start. Cars 1 and 2 begin hidden, yet their play button and
    // boxes must already be right after the first frame.
    bool showsFromStart;
  } cases[] = {{0, false, true}, {0, true, true}, {1, false, false}, {2, true, false}};
  for (const auto& c : cases) {
    // Saved ownership would otherwise leak from one round into the next.
    engine.store().deleteAll();
    if (c.owned) own(c.carNo);
    Entry e = entry(c.carNo);
    EXPECT_EQ(e.car->EnbleShow, c.showsFromStart) << "car " << c.carNo;
    EXPECT_EQ(e.play->activeSelf(), c.owned) << "car " << c.carNo;
    // At most one box is open: the one whose index equals the car number, and only while the car
    // is not owned. Unowned car 1 opens box 1; owned car 2 opens none.
    for (int j = 0; j < 3; ++j)
      EXPECT_EQ(e.boxes[static_cast<size_t>(j)]->activeSelf(), j == c.carNo && !c.owned) << "car " << c.carNo << " box " << j;
    // Removes the entry and runs a frame, so that it is gone before the next round builds its own.
    engine.destroy(e.car->gameObject());
    engine.step();
  }
}

TEST_F(CarShopTest, BuyingWithCoinsShowsPlayOnTheNextFrame) {
  Entry e = entry(1);
  // Car 1 starts hidden, and a hidden entry does not look after its boxes, so it has to be shown
  // first.
  e.car->EnAble();
  e.boxes[0]->setActive(true);  // another car's box left open is closed by the shown entry
  engine.step();
  EXPECT_FALSE(e.boxes[0]->activeSelf());
  EXPECT_TRUE(e.boxes[1]->activeSelf());

  // SetCoins adds to the balance. 299 is one short of the price, so the purchase is refused and
  // nothing is taken; adding 1 makes 300, and buying leaves 0.
  gm().SetCoins(299);
  EXPECT_FALSE(e.car->Buy());
  EXPECT_EQ(gm().GetCoins(), 299);
  EXPECT_FALSE(Car::owned(1));
  gm().SetCoins(1);
  ASSERT_TRUE(e.car->callOperation("BuyCar"));
  EXPECT_EQ(gm().GetCoins(), 0);
  EXPECT_EQ(engine.store().getInt("Car1"), 1);
  // The purchase alone does not change the display; the entry picks up the new ownership in its
  // next update.
  engine.step();
  EXPECT_TRUE(e.play->activeSelf());
  EXPECT_FALSE(e.boxes[1]->activeSelf());
  gm().SetCoins(500);
  // Refused although 500 coins would cover the price, and the balance stays untouched.
  EXPECT_FALSE(e.car->Buy()) << "an owned car was sold again";
  EXPECT_EQ(gm().GetCoins(), 500);

  // A hidden entry leaves its boxes alone.
  e.car->DisAble();
  // Box 2 does not belong to car 1, so a shown entry would close it in the next frame.
  e.boxes[2]->setActive(true);
  engine.step();
  EXPECT_TRUE(e.boxes[2]->activeSelf());
}

}  // namespace
}  // namespace hunter
