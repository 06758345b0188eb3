// The player rig of the play scene: the view with its main, scope and thermal animal cameras,
// the guns and the barrel, the player's position object with the look limits, the spawn points
// of every mission, and the two bullet cameras with their bullet models.
#include "content/BulletMesh.h"
#include "content/ParticlePresets.h"
#include "content/GunModel.h"
#include "content/PlaySceneParts.h"
#include "content/UiBuild.h"
#include "mission/InfraredController.h"
#include "mission/PlayScreenController.h"
#include "mission/PlayerPositionHandler.h"
#include "mission/gameHandler.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/layers.h"
#include "platform/render.h"
#include "props/destroyAfter.h"
#include "scenes/PlayerOptions.h"
#include "state/keys.h"
#include "state/GameLayers.h"
#include "shooting/CreateBullet.h"
#include "shooting/CreateBullet2.h"
#include "shooting/GunMotion.h"
#include "shooting/ImpactDust.h"
#include "shooting/PlayerLook.h"
#include "shooting/PlayerLookLimit.h"
#include "shooting/PlayerShooting.h"
#include "state/GameManager.h"

namespace hunter::play_scene {
namespace {

GameObject& makeBulletModel(Build& s, int children) {
  GameObject& t = s.e.createTemplate("BulletModel");
  GameObject& model = s.e.createObject("Model", &t);
  auto& r = model.addComponent<Renderer>("mesh", std::make_shared<Material>());
  r.mesh = bulletMesh();
  r.localBounds = r.mesh->bounds();
  // The trail streams back from the bullet's base (the bullet points along +z, 0.12 m long); on
  // the model, so it goes when the model is hidden and the numbered children keep their places.
  GameObject& trail = s.e.createObject("Trail", &model);
  trail.transform().setLocalPosition({0, 0, -0.06f});
  trail.transform().setLocalEulerAngles({0, 180, 0});
  trail.addComponent<ParticleBurst>(particlePresets::bulletTrail());
  for (int i = 1; i < children; ++i) {
    GameObject& point = s.e.createObject("Point " + std::to_string(i), &t);
    point.transform().setLocalPosition({0, 0.05f * i, -0.3f * i});
  }
  return t;
}

// Where every weapon object sits in the gun holder, and how it is turned.
constexpr Vec3 kWeaponPosition{0.19f, -0.2f, 0.5f};
constexpr float kWeaponYaw = -4;  // the muzzle leans in towards the crosshair

// The rifle's sprays: the flash and smoke at the muzzle of the gun in hand (the saved gun: guns are only
// changed in the shop, another scene) and the blood placed where a bullet strikes an animal.
// Blood follows the player's saved choice (on unless switched off on the pause panel); a missed
// shot throws dust where it strikes the ground. Each spray removes itself once it has fallen.
void buildShotEffects(Build& s, GameObject& holder) {
  Engine& e = s.e;
  const int held = std::clamp(e.store().getInt(keys::Weapons), 0, kGuns - 1);
  const GunLook& look = s.data.guns.guns[static_cast<size_t>(held)].look;
  const float muzzle = muzzleDistance(look);
  GameObject& flash = e.createObject("MuzleFlash", &holder);
  flash.setLayer(gameLayers::kPlayer);
  flash.transform().setLocalPosition(kWeaponPosition + eulerToQuat({0, kWeaponYaw, 0}) * Vec3(0, kBoreHeight, muzzle));
  flash.transform().setLocalEulerAngles({0, kWeaponYaw, 0});
  flash.addComponent<ParticleBurst>(particlePresets::muzzleFlash());
  flash.addComponent<ParticleBurst>(particlePresets::muzzleSmoke());
  flash.setActive(false);
  s.rifle->MuzleFlash = &flash;

  GameObject& blood = e.createTemplate("Blood");
  blood.addComponent<ParticleBurst>(particlePresets::blood());
  blood.addComponent<ParticleBurst>(particlePresets::bloodMist());
  ParticleBurst& mark = blood.addComponent<ParticleBurst>(particlePresets::woundMark());
  blood.addComponent<destroyAfter>().destroyTime = mark.lifetime + 0.1f;
  s.rifle->Blood = &blood;
  s.rifle->BloodOn = options::on(e.store(), options::kBlood);

  GameObject& dust = e.createTemplate("Ground dust");
  ParticleBurst& puff = dust.addComponent<ParticleBurst>(particlePresets::groundDust());
  dust.addComponent<destroyAfter>().destroyTime = puff.lifetime + 0.1f;
  auto& miss = s.rifle->gameObject().addComponent<ImpactDust>();
  miss.Rifle = s.rifle;
  miss.Dust = &dust;
  miss.groundMask = layers::kDefaultRaycastMask & ~layers::bit(gameLayers::kPossibleTarget) & ~layers::bit(gameLayers::kPlayer);
}

// The view half (cameras) and the gun half (weapons and the barrel) of the player.
void buildPlayer(Build& s) {
  Engine& e = s.e;
  gameHandler& gh = *s.gh;
  GameObject& player = e.createObject("Player");
  player.setTag("Player");
  s.player = &player;
  GameObject& view = e.createObject("PlayerCom2", &player);  // the view half of the rig
  view.setActive(false);
  GameObject& mainCam = e.createObject("Main Camera", &view);
  mainCam.setTag("MainCamera");
  mainCam.transform().setLocalPosition({0, kEyeHeight, 0});
  addCamera(mainCam, 0, true);
  mainCam.addComponent<AudioListener>();
  ColorFilter& thermal = mainCam.addComponent<ColorFilter>();
  thermal.setEnabled(false);
  s.mainCamera = &mainCam;
  GameObject& zoomCam = e.createObject("ZoomCam", &mainCam);
  zoomCam.setTag("ZoomCam");
  // The scope sees the valley, not the hunter's own rifle or the stand's rail around him.
  addCamera(zoomCam, 1, false).cullingMask = layers::kAll & ~layers::bit(gameLayers::kPlayer);
  ColorFilter& zoomThermal = zoomCam.addComponent<ColorFilter>();
  zoomThermal.setEnabled(false);
  zoomCam.addComponent<checkinfra>().CFP = &zoomThermal;
  s.zoomCamera = &zoomCam;
  GameObject& animalCam = e.createObject("AnimalCamera", &mainCam);
  Camera& ac = addCamera(animalCam, 3, false);
  ac.clearFlags = CameraClear::DepthOnly;
  // Only the animals (their bodies sit on the ray-ignoring layer, their zones on "PossibleTarget").
  ac.cullingMask = layers::bit(layers::kIgnoreRaycast) | layers::bit(gameLayers::kPossibleTarget);
  animalCam.addComponent<ThermalCamView>().NormalCam = zoomCam.getComponent<Camera>();
  // The animals this camera draws over the thermal picture glow too: its own filter maps them
  // by their heat (the picture under them, already mapped and cold, maps to itself).
  ColorFilter& animalThermal = animalCam.addComponent<ColorFilter>();
  animalThermal.setEnabled(false);
  animalCam.addComponent<checkinfra>().CFP = &animalThermal;

  GameObject& guns = e.createObject("PlayerCom1", &mainCam);  // the gun half, turned with the view
  guns.setActive(false);
  e.createObject("Hands", &guns);
  GameObject& holder = e.createObject("Guns", &guns);  // child 1: the guns and the barrel
  for (int i = 0; i < kGuns; ++i) {
    const GunEntry& gun = s.data.guns.guns[static_cast<size_t>(i)];
    GameObject& w = e.createObject("Weapon" + std::to_string(i), &holder);
    w.setLayer(gameLayers::kPlayer);
    w.transform().setLocalPosition(kWeaponPosition);
    w.transform().setLocalEulerAngles({0, kWeaponYaw, 0});
    auto& anim = w.addComponent<LegacyAnimation>();
    anim.addClip({PlayerShooting::fireClip(i), gun.fireSeconds, WrapMode::Once});
    anim.addClip({PlayerShooting::reloadClip(i), gun.reloadSeconds, WrapMode::Once});
    auto& motion = w.addComponent<GunMotion>();
    motion.Model = &buildGunModel(e, w, gun.look, gameLayers::kPlayer);
    motion.Anim = &anim;
    motion.fireClip = PlayerShooting::fireClip(i);
    motion.reloadClip = PlayerShooting::reloadClip(i);
    motion.recoil = gun.recoil;
    motion.zoomMin = gun.zoomMin;
    motion.zoomMax = gun.zoomMax;
    s.guns.push_back(&motion);
    gh.PlayerWihWeapon.push_back(&w);
  }
  GameObject& barrel = e.createObject("WeaponBarrel", &holder);
  barrel.setTag("WeaponBarrel");
  barrel.transform().setLocalPosition({0, 0, 0.3f});
  s.rifle = &barrel.addComponent<PlayerShooting>();
  buildShotEffects(s, holder);

  gh.PlayerCom1 = &guns;
  gh.PlayerCom2 = &view;
}

// The player's position object: where the opening sequence puts the player, and the look limits.
// Returns the stand the mission is played from.
int buildPlayerPosition(Build& s) {
  Engine& e = s.e;
  GameManager& gm = GameManager::Instance();
  GameObject& pos = e.createObject("PlayerPos");
  pos.setTag("PlayerPos");
  pos.setActive(false);
  const MissionData mission =
      s.data.nearestMission(gm.Wanted ? missions::kWantedMode : std::max(gm.CurrentLevelNumber, 1), gm.CurrentWantedLevelNumber);
  const LookLimits limits = mission.limits;
  const int stand = mission.stand;
  auto& lookLimit = pos.addComponent<PlayerLookLimit>();
  lookLimit.left = limits.left;
  lookLimit.right = limits.right;
  lookLimit.up = limits.up;
  lookLimit.down = limits.down;
  pos.transform().setPosition(s.standPoint(stand));
  pos.transform().setEulerAngles({0, s.data.content.stands[static_cast<size_t>(stand)].facing, 0});
  s.gh->PlayerPos = &pos;
  return stand;
}

// Where the player stands in each mission.
void buildSpawnPoints(Build& s) {
  Engine& e = s.e;
  GameObject& spawns = e.createObject("Spawn points");
  auto& placement = e.createObject("PlayerPositionHandler").addComponent<PlayerPositionHandler>();
  placement.PLayer = s.player;
  auto spawnAt = [&](const std::string& name, int standIndex) {
    GameObject& p = e.createObject(name, &spawns);
    p.transform().setLocalPosition(s.standPoint(standIndex));
    p.transform().setLocalEulerAngles({0, s.data.content.stands[static_cast<size_t>(standIndex)].facing, 0});
    return ObjectRef(&p);
  };
  placement.PlayerSpawnPoint.push_back(spawnAt("Spawn 0", 0));
  for (const LevelContent& l : s.data.content.levels)
    placement.PlayerSpawnPoint.push_back(spawnAt("Spawn " + std::to_string(l.index), l.stand));
  for (const WantedTarget& w : s.data.content.wanted)
    placement.SpawnPointsWanted.push_back(spawnAt("Wanted spawn " + std::to_string(w.index), w.stand));
}

void buildBulletCameras(Build& s) {
  Engine& e = s.e;
  GameObject& mainCam = *s.mainCamera;
  GameObject& bulletCam = e.createObject("BulletCam");
  bulletCam.setTag("BulletCam");
  Camera& bulletView = addCamera(bulletCam, 5, false);
  bulletView.fieldOfView = 50;
  // The camera rides some 0.4 m behind a bullet 0.12 m long: the usual near plane would cut it.
  bulletView.nearClipPlane = 0.05f;
  GameObject& overlay = e.createObject("BulletCamOverlay", &bulletCam);
  overlay.addComponent<Canvas>().sortOrder = 5;
  ui::image(e, "Letterbox top", overlay, ui::kTop, {0, 0}, {1280, 70}, Color{0, 0, 0, 0.85f});
  ui::image(e, "Letterbox bottom", overlay, ui::kBottom, {0, 0}, {1280, 70}, Color{0, 0, 0, 0.85f});
  overlay.setActive(false);
  // The bullet cameras aim at the model's children; both models carry enough of them.
  GameObject& first = makeBulletModel(s, 7);
  GameObject& second = makeBulletModel(s, 7);
  auto& cb1 = e.createObject("BulletScript").addComponent<CreateBullet>();
  cb1.gameObject().setTag("BulletScript");
  auto& cb2 = e.createObject("BulletScript2").addComponent<CreateBullet2>();
  cb2.gameObject().setTag("BulletScript2");
  for (BulletCameraFlight* cb : {static_cast<BulletCameraFlight*>(&cb1), static_cast<BulletCameraFlight*>(&cb2)}) {
    cb->BulletModel = cb == &cb1 ? &first : &second;
    cb->MainCameraa = &mainCam;
    cb->PlayScreenCtrl = s.psc;
  }
  s.bulletCameras[0] = &cb1;
  s.bulletCameras[1] = &cb2;
  s.psc->MainCameraa = &mainCam;
}

}  // namespace

Camera& addCamera(GameObject& o, int depth, bool enabled) {
  Camera& c = o.addComponent<Camera>();
  c.depth = static_cast<float>(depth);
  c.setEnabled(enabled);
  return c;
}

void buildRig(Build& s) {
  buildPlayer(s);
  const int stand = buildPlayerPosition(s);
  auto& look = s.mainCamera->addComponent<PlayerLook>();
  look.PlayScreenCtrl = s.psc;
  buildSpawnPoints(s);
  buildBulletCameras(s);

  // The briefings' wide view of the stand lives on their panels, so it is gone once the hunt starts.
  s.overviewAt = s.standPoint(stand);
  s.overviewFacing = s.data.content.stands[static_cast<size_t>(stand)].facing;
}

void overviewCamera(Build& s, GameObject& briefing) {
  GameObject& overview = s.e.createObject("Overview Camera", &briefing);
  overview.transform().setPosition(s.overviewAt + eulerToQuat({0, s.overviewFacing, 0}) * Vec3(0, 9, -12));
  overview.transform().setEulerAngles({12, s.overviewFacing, 0});
  addCamera(overview, -1, true);
}

}  // namespace hunter::play_scene
