// End to end in the real play scene: the hunter buys the pickup with coins, leaves the stand
// through the drive control, drives 100 m along the valley and back to where the truck was
// parked, returns to the stand, and shoots and scopes with the sniper controls again.
#include <gtest/gtest.h>

#include "fixtures/ScenePaths.h"
#include "content/MissionLaunch.h"
#include "mission/PlayScreenController.h"
#include "mission/gameHandler.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/ui.h"
#include "props/Car.h"
#include "props/car.h"
#include "services/CustomAnalytics.h"
#include "state/GameManager.h"
#include "fixtures/GameDataFixture.h"

namespace hunter {
namespace {

std::shared_ptr<const GameData> gameData() {
  return testing::sourceGameData();
}

class DriveE2E : public ::testing::Test {
 protected:
  GameObject& object(const std::string& path) {
    GameObject* o = testing::objectAt(engine, path);
    if (!o) ADD_FAILURE() << "no object " << path;
    return *o;
  }
  void tap(const std::string& path) {
    GameObject& o = object(path);
    ASSERT_TRUE(o.activeInHierarchy()) << path << " is not shown";
    testing::tapWidget(engine, o);
  }

  void SetUp() override {
    GameManager::resetForNewProcess();
    CustomAnalytics::clearRecordedEvents();
    input = &engine.service<Input>();
  }


  // Steers towards `target` at an easy pace until the truck is within `near` metres of it, as a
  // driver would: slower in sharp turns and on arrival, and backing off an animal or a rock it
  // has run into. Returns the frames it took, or -1 when it did not get there in `maxFrames`.
  int driveTo(const car& truck, Vec3 target, float near, int maxFrames) {
    int stuckFrames = 0, backingOff = 0;
    for (int f = 0; f < maxFrames; ++f) {
      const Transform& t = truck.transform();
      Vec3 to = target - t.position();
      to.y = 0;
      const float distance = glm::length(to);
      furthest = std::max(furthest, glm::distance(Vec2(t.position().x, t.position().z), Vec2(start.x, start.z)));
      if (distance < near) return f;
      Vec3 ahead = t.forward();
      ahead.y = 0;
      const float turn = signedAngle(ahead, to, axis::up);
      const float steer = std::clamp(turn / 25.0f, -1.0f, 1.0f);
      if (backingOff > 0) {
        --backingOff;
        input->setAxisOverride("Horizontal", -steer);
        input->setAxisOverride("Vertical", -1);
      } else {
        const float wanted = std::fabs(turn) > 60 ? 10.0f : std::min(35.0f, 6.0f + distance);
        input->setAxisOverride("Horizontal", steer);
        input->setAxisOverride("Vertical", truck.speed < wanted ? 1.0f : 0.0f);
        stuckFrames = truck.speed < 2 ? stuckFrames + 1 : 0;
        if (stuckFrames > 60) {
          stuckFrames = 0;
          backingOff = 90;
          ++bumps;
        }
      }
      engine.step();
    }
    return -1;
  }

  Engine engine;
  Input* input = nullptr;
  Vec3 start{0};
  float furthest = 0;
  int bumps = 0;
};

TEST_F(DriveE2E, DrivesAHundredMetresAndBackThenTheRifleWorksAgain) {
  engine.store().setInt("Coins", Car::kPickupPrice + 50);
  launchMission(engine, gameData(), MissionRequest{.level = 2, .wanted = 0, .gun = std::nullopt});
  engine.runFrames(3);
  GameManager& g = GameManager::Instance();
  tap("HUD/Objective/Play");
  ASSERT_TRUE(gameHandler::ObjDone);

  // A fresh hunter sees the pickup's price, buys it, and the drive control takes its place.
  EXPECT_FALSE(object("HUD/RunningHud/AfterObj/Truck control/Drive slot").activeSelf());
  tap("HUD/RunningHud/AfterObj/Truck control/Buy truck/Buy");
  EXPECT_EQ(engine.store().getInt("Car0"), 1);
  EXPECT_EQ(g.GetCoins(), 50);
  EXPECT_FALSE(object("HUD/RunningHud/AfterObj/Truck control/Buy truck").activeSelf());

  GameObject& player = object("Player");
  const Vec3 stand = player.transform().position();
  tap("HUD/RunningHud/AfterObj/Truck control/Drive slot/Drive");
  ASSERT_TRUE(g.IsSniperControls) << "the drive control did not switch to the truck";
  EXPECT_FALSE(player.activeSelf());
  EXPECT_FALSE(object("HUD/RunningHud/AfterObj/BulletBaseContainer").activeSelf());
  EXPECT_TRUE(object("HUD/Driving controls").activeSelf());
  car* truck = engine.findObjectOfType<car>();
  ASSERT_NE(truck, nullptr);
  ASSERT_EQ(Camera::main(), engine.find("Truck camera")->getComponent<Camera>());
  const int clock = gameHandler::_instancee->GetLeftMinutes() * 60 + gameHandler::_instancee->GetLeftSeconds();

  // Out along the valley, a little left of the stand's view, and back to the parking place.
  start = truck->transform().position();
  const Quat facing = eulerToQuat({0, truck->transform().eulerAngles().y - 30, 0});
  const Vec3 far = start + facing * Vec3(0, 0, 104);
  ASSERT_GE(driveTo(*truck, far, 4, 60 * 60), 0) << "stuck at " << truck->transform().position().x << ","
                                                 << truck->transform().position().z;
  EXPECT_GE(furthest, 100.0f);
  ASSERT_GE(driveTo(*truck, start, 3, 60 * 60), 0) << "did not get back, stuck at " << truck->transform().position().x << ","
                                                  << truck->transform().position().z << " after " << bumps << " bumps";
  // Stopped with the brake (space, the kit's "Jump"), then left alone: the standing truck holds.
  input->clearAxisOverrides();
  input->injectKey(Key::Space, true);
  for (int f = 0; f < 600 && truck->speed >= 1.0f; ++f) engine.step();
  input->injectKey(Key::Space, false);
  engine.runFrames(180);
  EXPECT_LT(glm::distance(truck->transform().position(), start), 8.0f) << "stopped far from the parking place";
  EXPECT_TRUE(truck->braked) << "a truck left without input rolls on";
  EXPECT_LT(truck->speed, 1.0f);
  EXPECT_LT(gameHandler::_instancee->GetLeftMinutes() * 60 + gameHandler::_instancee->GetLeftSeconds(), clock - 30) << "the clock stood still while driving";
  EXPECT_FALSE(gameHandler::_instancee->isComleted);

  // Back on the stand with the sniper controls; the truck stays parked where it was left.
  tap("HUD/Driving controls/Stand");
  EXPECT_FALSE(g.IsSniperControls);
  EXPECT_TRUE(player.activeSelf());
  EXPECT_LT(glm::distance(player.transform().position(), stand), 1e-3f);
  EXPECT_TRUE(truck->getComponent<Rigidbody>()->isKinematic());
  EXPECT_FALSE(object("HUD/Driving controls").activeSelf());
  EXPECT_NE(Camera::main(), nullptr);
  EXPECT_EQ(Camera::main()->gameObject().name(), "Main Camera");

  const int shots = g.BulletsCounter;
  tap("HUD/RunningHud/AfterObj/BulletBaseContainer/Fire");
  engine.runFrames(60);
  EXPECT_EQ(g.BulletsCounter, shots + 1) << "the fire control does not shoot after the drive";
  tap("HUD/RunningHud/AfterObj/BulletBaseContainer/Scope");
  EXPECT_TRUE(engine.findWithTag("ZoomCam")->getComponent<Camera>()->enabled()) << "the scope does not open";
}

}  // namespace
}  // namespace hunter
