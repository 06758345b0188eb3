// From the shop to the hunt: a gun bought and equipped in the main menu is the gun the next
// mission puts in the hunter's hands, with its model, its scope's range and its clips, and it
// kicks on a shot and dips to reload.
#include <gtest/gtest.h>

#include "content/GameScenes.h"
#include "content/GunModel.h"
#include "content/MissionLaunch.h"
#include "fixtures/GameDataFixture.h"
#include "menus/GameMainMenu.h"
#include "menus/vehicleSelection.h"
#include "mission/PlayScreenController.h"
#include "mission/gameHandler.h"
#include "platform/engine.h"
#include "platform/render_data.h"
#include "platform/scenes.h"
#include "platform/ui.h"
#include "shooting/GunMotion.h"
#include "shooting/PlayerShooting.h"
#include "state/GameManager.h"
#include "state/keys.h"

namespace hunter {
namespace {

std::shared_ptr<const GameData> data() { return testing::sourceGameData(); }

void click(Engine& e, std::string_view path) {
  GameObject* o = e.find(path);
  ASSERT_NE(o, nullptr) << path;
  Button* b = o->getComponent<Button>();
  ASSERT_NE(b, nullptr) << path;
  ASSERT_TRUE(b->isUsable()) << path;
  b->click();
}

TEST(WeaponShopFlow, TheGunBoughtAndEquippedIsTheNextMissionsGun) {
  GameManager::resetForNewProcess();
  Engine engine;
  registerGameScenes(engine, data());
  engine.store().setInt(keys::Coins, 5000);
  engine.store().setInt(keys::GoingToGun, 1);  // as after a won mission's Next
  engine.service<SceneManager>().loadScene("mainMenu");
  engine.runFrames(3);
  const std::string panel = "MainMenu/GunSelectionPanel";
  GameObject* shopPanel = engine.find(panel);
  ASSERT_NE(shopPanel, nullptr);
  ASSERT_TRUE(shopPanel->activeInHierarchy());
  click(engine, panel + "/Guns/Gun 3");
  click(engine, panel + "/Shop side/PurchaseBox 3/Buy");
  const GunEntry& gun = data()->guns.guns[3];
  EXPECT_EQ(engine.store().getInt(keys::Coins), 5000 - gun.price);
  EXPECT_EQ(engine.store().getInt("Weapons3"), 1);
  click(engine, panel + "/play");
  engine.step();
  EXPECT_EQ(engine.store().getInt(keys::Weapons), 3);
  EXPECT_FALSE(shopPanel->activeSelf());
  GameObject* levels = engine.find("MainMenu/LevelSelectionPanel");
  ASSERT_NE(levels, nullptr);
  EXPECT_TRUE(levels->activeInHierarchy());

  launchMission(engine, data(), MissionRequest{2, 0, std::nullopt});
  engine.runFrames(2);
  gameHandler* gh = gameHandler::_instancee.get();
  ASSERT_NE(gh, nullptr);
  gh->PlayGame();
  engine.runFor(4);  // the opening sequence
  GunMotion* held = nullptr;
  for (size_t i = 0; i < gh->PlayerWihWeapon.size(); ++i) {
    GameObject* w = gh->PlayerWihWeapon[i].get();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->activeSelf(), i == 3) << "weapon " << i;
    if (i == 3) held = w->getComponent<GunMotion>();
  }
  ASSERT_NE(held, nullptr);
  GameObject* model = held->Model.get();
  ASSERT_NE(model, nullptr);
  EXPECT_TRUE(model->activeInHierarchy());
  // It draws this gun's own mesh (with its magazine, sling ...), not another's.
  const Renderer* drawn = model->getComponent<Renderer>();
  ASSERT_NE(drawn, nullptr);
  EXPECT_EQ(drawn->mesh, gunMeshFor(gun.look));
  // The scope's range is this gun's.
  PlayScreenController* psc = gh->PSC.get();
  ASSERT_NE(psc, nullptr);
  Slider* zoom = psc->ZoomSlider.get();
  ASSERT_NE(zoom, nullptr);
  EXPECT_FLOAT_EQ(zoom->minValue(), gun.zoomMin);
  EXPECT_FLOAT_EQ(zoom->maxValue(), gun.zoomMax);
  // Its clips last what the data says; a shot kicks the model back and it settles again.
  LegacyAnimation* anim = held->Anim.get();
  ASSERT_NE(anim, nullptr);
  EXPECT_FLOAT_EQ(anim->state(PlayerShooting::fireClip(3))->length, gun.fireSeconds);
  EXPECT_FLOAT_EQ(anim->state(PlayerShooting::reloadClip(3))->length, gun.reloadSeconds);
  const Vec3 rest = model->transform().localPosition();
  psc->AttemptShoot();
  engine.runFor(gun.fireSeconds * 0.15);
  EXPECT_LT(model->transform().localPosition().z, rest.z - 0.02f);  // kicked back towards the shoulder
}

TEST(GunMotionPoses, AShotKicksAndSettlesAReloadDipsAndComesBack) {
  for (float recoil : {0.8f, 2.0f}) {
    SCOPED_TRACE(recoil);
    const GunMotion::Pose start = GunMotion::firePose(0, recoil);
    const GunMotion::Pose kick = GunMotion::firePose(0.16f, recoil);
    const GunMotion::Pose end = GunMotion::firePose(1, recoil);
    EXPECT_FLOAT_EQ(glm::length(start.offset), 0);
    EXPECT_LT(kick.offset.z, -0.05f * recoil);
    EXPECT_LT(kick.euler.x, 0);  // the muzzle climbs
    EXPECT_NEAR(glm::length(end.offset), 0, 1e-6f);
  }
  EXPECT_GT(-GunMotion::firePose(0.16f, 2).offset.z, -GunMotion::firePose(0.16f, 0.8f).offset.z);
  EXPECT_LT(GunMotion::reloadPose(0.5f).offset.y, -0.1f);
  EXPECT_GT(GunMotion::reloadPose(0.5f).euler.z, 20);
  EXPECT_NEAR(glm::length(GunMotion::reloadPose(1).offset), 0, 1e-5f);
}

}  // namespace
}  // namespace hunter
