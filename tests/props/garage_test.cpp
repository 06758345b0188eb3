// The main menu's garage: the pickup's shop entry sells the truck for coins and then offers the
// drive on to the level selection; the truck model follows the pointer and the weapon page's gun
// turns under a drag.
#include <gtest/gtest.h>

#include "fixtures/ScenePaths.h"
#include "content/GameData.h"
#include "content/MainMenuScene.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/ui.h"
#include "props/Car.h"
#include "props/DragRotate.h"
#include "props/ObjectRotator.h"
#include "services/ToastHelper.h"
#include "state/GameManager.h"

namespace hunter {
namespace {

// Each test builds the whole main menu in an engine of its own and works it as a player would:
// tap() presses a widget found by its path, and shown() reads which pages are up afterwards. Pages
// are told apart only by their hierarchy paths, so renaming an object in the menu scene breaks
// these tests.
class Garage : public ::testing::Test {
 protected:
  GameObject& object(const std::string& path) {
    GameObject* o = testing::objectAt(engine, path);
    if (!o) ADD_FAILURE() << "no object " << path;
    return *o;
  }
  void tap(const std::string& path) {
    GameObject& o = object(path);
    // A fatal assertion leaves only this helper, so the calling test carries on after a failed tap
    // and may report follow-on failures.
    ASSERT_TRUE(o.activeInHierarchy()) << path << " is not shown";
    testing::tapWidget(engine, o);
  }

  void SetUp() override {
    GameManager::resetForNewProcess();
    // The game data is read once per process and shared by the tests of this fixture; only the
    // scene built from it is new each time.
    static auto data = loadGameData(HUNTER_SOURCE_ASSETS);
    engine.store().setString("USERNAME", "Tester");  // no first-start name prompt in the way
    engine.beginBatch();
    buildMainMenuScene(engine, *data);
    engine.endBatch();
    engine.runFrames(3);
    input = &engine.service<Input>();
  }
  // Looks at the whole hierarchy, so a widget that is itself switched on still counts as hidden
  // while its page is off.
  bool shown(const std::string& path) { return object(path).activeInHierarchy(); }

  Engine engine;
  Input* input = nullptr;
};

TEST_F(Garage, SellsThePickupForCoinsThenOffersTheDrive) {
  tap("MainMenu/MainMenuPanle/Garage");
  EXPECT_TRUE(shown("MainMenu/GaragePanel"));
  EXPECT_FALSE(shown("MainMenu/MainMenuPanle"));
  EXPECT_TRUE(shown("Garage truck"));
  EXPECT_TRUE(shown("MainMenu/GaragePanel/Card/PurchaseBox"));
  EXPECT_FALSE(shown("MainMenu/GaragePanel/Card/play"));

  // Short of coins: nothing is spent, and the player is told the price.
  GameManager::Instance().SetCoins(Car::kPickupPrice - 1);
  tap("MainMenu/GaragePanel/Card/PurchaseBox/Buy");
  EXPECT_FALSE(Car::owned(0));
  EXPECT_EQ(GameManager::Instance().GetCoins(), Car::kPickupPrice - 1);
  ASSERT_NE(engine.findService<ToastService>(), nullptr);
  const auto& toasts = engine.findService<ToastService>()->shownToasts();
  ASSERT_FALSE(toasts.empty());
  EXPECT_NE(toasts.back().find(std::to_string(Car::kPickupPrice)), std::string::npos) << toasts.back();

  // SetCoins adds to the balance: price - 1 plus 1 is exactly the price, so this purchase goes
  // through and leaves 0.
  GameManager::Instance().SetCoins(1);
  tap("MainMenu/GaragePanel/Card/PurchaseBox/Buy");
  EXPECT_TRUE(Car::owned(0));
  EXPECT_EQ(GameManager::Instance().GetCoins(), 0);
  EXPECT_FALSE(shown("MainMenu/GaragePanel/Card/PurchaseBox"));
  tap("MainMenu/GaragePanel/Card/play/Drive");
  EXPECT_FALSE(shown("MainMenu/GaragePanel"));
  EXPECT_FALSE(shown("Garage truck"));
  EXPECT_TRUE(shown("MainMenu/LevelSelectionPanel"));
}

TEST_F(Garage, BackReturnsToTheMainPageAndTheModelsFollowThePointer) {
  tap("MainMenu/MainMenuPanle/Garage");
  GameObject& truck = object("Garage truck");
  ASSERT_NE(truck.getComponent<ObjectRotator>(), nullptr);
  // The pointer is placed before the first reading, so the comparison is between two known screen
  // positions and not with the pose the truck was built in.
  input->injectMouseMove({200, 600});
  engine.runFrames(2);
  const Quat first = truck.transform().rotation();
  input->injectMouseMove({1200, 100});
  engine.runFrames(2);
  EXPECT_GT(angleBetween(first, truck.transform().rotation()), 20.0f) << "the truck does not follow the pointer";
  tap("MainMenu/GaragePanel/Card/Back");
  EXPECT_TRUE(shown("MainMenu/MainMenuPanle"));
  EXPECT_FALSE(shown("MainMenu/GaragePanel"));
  EXPECT_FALSE(shown("Garage truck"));

  // The weapon page's gun: a drag that starts on it turns it.
  tap("MainMenu/MainMenuPanle/Weapons");
  GameObject& gun = object("MainMenu/GunSelectionPanel/Showcase gun");
  ASSERT_TRUE(gun.activeInHierarchy());
  DragRotate* drag = gun.getComponent<DragRotate>();
  ASSERT_NE(drag, nullptr);
  const Camera& view = *drag->cam;
  // Projected with the camera that DragRotate itself holds, so the press lands on the gun wherever
  // the page places it.
  const Vec3 onScreen = view.worldToScreenPoint(gun.transform().position());
  const Quat rest = gun.transform().rotation();
  input->injectMouseMove({onScreen.x, onScreen.y});
  engine.step();
  input->injectMouseButton(0, true);
  engine.step();
  ASSERT_TRUE(drag->dragging()) << "a press on the gun does not take it";
  // Sixty right and sixty up puts the pointer at 45 degrees around the gun's screen point. The
  // check below asks only for a clear turn of more than 10 degrees, not for an exact angle.
  input->injectMouseMove({onScreen.x + 60, onScreen.y + 60});
  engine.runFrames(2);
  input->injectMouseButton(0, false);
  engine.step();
  EXPECT_GT(angleBetween(rest, gun.transform().rotation()), 10.0f);
}

}  // namespace
}  // namespace hunter
