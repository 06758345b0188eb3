#include "content/PlayScene.h"

#include <cmath>

#include "animals/MoveBetweenPoints.h"
#include "animals/Patrol.h"
#include "animals/Patrol1.h"
#include "content/AnimalTemplates.h"
#include "content/GameSounds.h"
#include "content/HudNotices.h"
#include "content/SceneProps.h"
#include "content/UiBuild.h"
#include "content/WantedPosters.h"
#include "mission/InfraredController.h"
#include "mission/LevelPreVIew.h"
#include "mission/LevelPreviewM2.h"
#include "mission/LevelsOnOffMAnager.h"
#include "mission/PlayScreenController.h"
#include "mission/PlayerPositionHandler.h"
#include "mission/WantedLevelController.h"
#include "mission/gameHandler.h"
#include "mission/navemeshmanager.h"
#include "platform/ads.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/layers.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "scenes/LoadingManager.h"
#include "scenes/SoundManager.h"
#include "services/ToastHelper.h"
#include "shooting/CreateBullet.h"
#include "shooting/CreateBullet2.h"
#include "shooting/PlayerLook.h"
#include "shooting/PlayerLookLimit.h"
#include "shooting/PlayerShooting.h"
#include "state/GameManager.h"

namespace hunter {

std::shared_ptr<const GameData> loadGameData(const std::filesystem::path& assetsDir) {
  auto data = std::make_shared<GameData>();
  data->levels = loadLevelTable(assetsDir / "levels.json");
  data->content = loadGameContent(assetsDir / "content.json");
  data->valley = makeValley(data->content.stands);
  return data;
}

namespace {

constexpr float kEyeHeight = 5.5f;  // the stand's platform (4 m) plus the hunter's eyes
constexpr int kGuns = 10;

struct Scene {
  Engine& e;
  const GameData& data;
  gameHandler* gh = nullptr;
  PlayScreenController* psc = nullptr;
  PlayerShooting* rifle = nullptr;
  GameObject* hud = nullptr;
  GameObject* player = nullptr;
  GameObject* mainCamera = nullptr;
  GameObject* zoomCamera = nullptr;
  GameObject* aim = nullptr;
  Slider* zoomSlider = nullptr;
  Vec3 overviewAt{0};
  float overviewFacing = 0;

  float ground(float x, float z) const { return data.valley.terrain.heightAt(x, z); }
  Vec3 onGround(Vec2 xz) const { return {xz.x, ground(xz.x, xz.y), xz.y}; }
  Vec3 standPoint(int stand) const {
    const StandData& s = data.content.stands.at(static_cast<size_t>(stand));
    return onGround({s.x, s.z});
  }
};

Camera& addCamera(GameObject& o, int depth, bool enabled) {
  Camera& c = o.addComponent<Camera>();
  c.depth = static_cast<float>(depth);
  c.setEnabled(enabled);
  return c;
}

// The aim mark: a thin ring the rifle tints red over a zone.
std::shared_ptr<Sprite> crosshairSprite() {
  const int n = 64;
  Image img;
  img.width = img.height = n;
  img.pixels.assign(static_cast<size_t>(n) * n * 4, 0);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      float r = std::hypot(x - n / 2.0f + 0.5f, y - n / 2.0f + 0.5f);
      uint8_t* p = &img.pixels[(static_cast<size_t>(y) * n + x) * 4];
      if (std::fabs(r - n * 0.42f) < 1.5f) p[0] = p[1] = p[2] = p[3] = 255;
    }
  return Sprite::create(std::make_shared<Texture>(std::move(img)));
}

// A scope picture: black outside a circle, a fine reticle inside; each variant moves the mil dots.
std::shared_ptr<Sprite> scopeSprite(int variant) {
  const int n = 256;
  Image img;
  img.width = img.height = n;
  img.pixels.assign(static_cast<size_t>(n) * n * 4, 0);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      float dx = x - n / 2.0f, dy = y - n / 2.0f, r = std::sqrt(dx * dx + dy * dy);
      uint8_t* p = &img.pixels[(static_cast<size_t>(y) * n + x) * 4];
      bool outside = r > n * 0.46f;
      bool reticle = (std::fabs(dx) < 0.8f || std::fabs(dy) < 0.8f) && r < n * 0.44f && r > 6;
      bool dot = false;
      for (int k = 1; k <= 4; ++k) {
        float m = k * (12.0f + 4.0f * variant);
        dot |= (std::fabs(dx) < 1.5f && std::fabs(std::fabs(dy) - m) < 1.5f) ||
               (std::fabs(dy) < 1.5f && std::fabs(std::fabs(dx) - m) < 1.5f);
      }
      if (outside) {
        p[3] = 255;
      } else if (reticle || dot) {
        p[0] = variant == 3 ? 160 : 10;
        p[3] = 230;
      } else if (r > n * 0.43f) {
        p[3] = static_cast<uint8_t>(255 * (r - n * 0.43f) / (n * 0.03f));
      }
    }
  return Sprite::create(std::make_shared<Texture>(std::move(img)));
}

AnimalLook lookFor(const std::string& appearance) {
  if (appearance == "doe") return animalLooks::doe();
  if (appearance == "boar") return animalLooks::boar();
  if (appearance == "bear") return animalLooks::bear();
  if (appearance == "wolf") return animalLooks::wolf();
  if (appearance == "cow") return animalLooks::cow();
  return animalLooks::deer();
}

GameObject& marker(Scene& s, const std::string& name, GameObject& parent, Vec2 xz) {
  GameObject& m = s.e.createObject(name, &parent);
  m.transform().setPosition(s.onGround(xz));
  return m;
}

// Waypoints on a loop around the animal's start.
std::vector<ObjectRef> patrolLoop(Scene& s, GameObject& parent, Vec2 centre, float radius, int seed) {
  std::vector<ObjectRef> points;
  if (radius <= 0) return points;
  for (int i = 0; i < 4; ++i) {
    float a = glm::radians(90.0f * i + 25.0f * (seed % 4));
    points.push_back(&marker(s, "Waypoint " + std::to_string(i), parent, centre + Vec2(std::cos(a), std::sin(a)) * radius));
  }
  return points;
}

// The escape point and, three quarters of the way there, the "GameOver" volume that counts as
// the escape.
ObjectRef escapeFor(Scene& s, GameObject& parent, Vec2 from, Vec2 to) {
  GameObject& escape = marker(s, "Escape point", parent, to);
  Vec2 gate = from + (to - from) * 0.75f;
  GameObject& volume = marker(s, "GameOver", parent, gate);
  volume.setTag("GameOver");
  volume.setLayer(layers::kIgnoreRaycast);
  volume.transform().setPosition(volume.transform().position() + Vec3(0, 2, 0));
  auto& box = volume.addComponent<BoxCollider>();
  box.setSize({16, 8, 16});
  box.setIsTrigger(true);
  return &escape;
}

void placeAnimal(Scene& s, GameObject& parent, int stand, const AnimalData& a, int seed) {
  Engine& e = s.e;
  const GameContent& c = s.data.content;
  Vec2 at = c.worldXZ(stand, a.at);
  AnimalLook look = lookFor(a.appearance);
  look.male = a.male;
  GameObject* tmpl = nullptr;
  switch (a.kind) {
    case AnimalKind::Target:
      tmpl = a.role == AnimalRole::Attacker ? &makeAttackerTemplate(e, look) : &makeDeerTemplate(e, look);
      break;
    case AnimalKind::Protected: tmpl = &makeProtectedTemplate(e, look); break;
    case AnimalKind::Grazer: tmpl = &makeGrazerTemplate(e, look); break;
    case AnimalKind::Dead: tmpl = &makePlacedDeadTemplate(e, look); break;
  }
  // Face across the stand's view so the hunter sees a flank.
  const StandData& st = c.stands[static_cast<size_t>(stand)];
  Quat facing = eulerToQuat({0, st.facing + 90.0f + 40.0f * (seed % 3), 0});
  GameObject& animal = e.instantiate(*tmpl, s.onGround(at), facing, &parent);
  e.destroy(*tmpl);
  auto points = patrolLoop(s, parent, at, a.patrol, seed);
  ObjectRef escape;
  if (a.hasEscape) escape = escapeFor(s, parent, at, c.worldXZ(stand, a.escape));
  if (auto* p = animal.getComponent<Patrol>()) {
    p->points = points;
    p->EscapePoint = escape;
    p->Runner = a.role == AnimalRole::Runner;
    p->Coward = a.role == AnimalRole::Coward;
    p->Attacker = a.role == AnimalRole::Attacker;
    p->idle = a.role == AnimalRole::Idle || (points.empty() && a.role != AnimalRole::Attacker);
    p->Male = a.male;
  }
  if (auto* p = animal.getComponent<Patrol1>()) {
    p->points = points;
    p->EscapePoint = escape.get() ? escape : ObjectRef(&marker(s, "Escape point", parent, at + Vec2(40, 40)));
    p->Runner = a.role == AnimalRole::Runner;
    p->Coward = a.role == AnimalRole::Coward;
    p->idle = points.empty();
    p->Male = a.male;
  }
}

// The surroundings a preview shows before a level's own animals appear: a few grazers further out.
GameObject& previewSurroundings(Scene& s, GameObject& parent, int stand, int seed) {
  GameObject& env = s.e.createObject("Preview surroundings", &parent);
  env.setActive(false);
  for (int i = 0; i < 3; ++i) {
    AnimalData grazer;
    grazer.kind = AnimalKind::Grazer;
    grazer.role = AnimalRole::Scenery;
    grazer.at = {-30.0f + 30.0f * i, 70.0f + 8.0f * ((seed + i) % 3)};
    grazer.appearance = i == 1 ? "deer" : "doe";
    placeAnimal(s, env, stand, grazer, seed + i);
  }
  return env;
}

// Level 1 opens on its surroundings for a few seconds; levels 5 to 9 on a ten-second preview
// with a countdown of their own. Both live on the level manager, so they start with the hunt.
void buildPreviews(Scene& s, GameObject& levelManager, LevelsOnOffMAnager& dressing) {
  const GameContent& c = s.data.content;
  auto& first = levelManager.addComponent<LevelPreVIew>();
  first.Totalime = 4;
  first.levelPreviewEnv.push_back(&previewSurroundings(s, levelManager, c.levels[0].stand, 1));
  if (GameObject* level1 = dressing.Levels[1].get())
    for (GameObject* child : level1->children())
      if (child->getComponent<Patrol>() || child->getComponent<Patrol1>()) first.OtherObjects.push_back(child);

  const int mission = GameManager::Instance().CurrentLevelNumber;
  if (GameManager::Instance().Wanted || mission < 5 || mission > 9) return;
  auto& preview = levelManager.addComponent<LevelPreviewM2>();
  preview.Totalime = s.data.levels.levels[static_cast<size_t>(mission)].timeLimit;
  for (int level = 5; level <= 9; ++level) {
    preview.LevelGame.push_back(dressing.Levels[static_cast<size_t>(level)]);
    preview.levelPreviewEnv.push_back(
        &previewSurroundings(s, levelManager, c.levels[static_cast<size_t>(level - 1)].stand, level * 3));
  }
}

void buildLevels(Scene& s, GameObject& levelManager, LevelsOnOffMAnager& dressing, WantedLevelController& wanted) {
  Engine& e = s.e;
  // Entry 0 stands for wanted mode in the campaign table; it holds nothing.
  GameObject& none = e.createObject("Level 0", &levelManager);
  none.setActive(false);
  dressing.Levels.push_back(&none);
  for (const LevelContent& l : s.data.content.levels) {
    GameObject& level = e.createObject("Level " + std::to_string(l.index), &levelManager);
    level.setActive(false);
    int seed = l.index * 7;
    for (const AnimalData& a : l.animals) placeAnimal(s, level, l.stand, a, seed++);
    dressing.Levels.push_back(&level);
  }
  for (const WantedTarget& w : s.data.content.wanted) {
    GameObject& level = e.createObject("Wanted " + std::to_string(w.index), &levelManager);
    level.setActive(false);
    dressing.LevelsWanted.push_back(&level);
    AnimalLook look = lookFor(w.appearance);
    look.name = w.name;
    GameObject& tmpl = makeDeerTemplate(e, look);
    Vec2 start = s.data.content.worldXZ(w.stand, w.start);
    GameObject& target = e.instantiate(tmpl, s.onGround(start), identityRotation(), &level);
    e.destroy(tmpl);
    target.setName(w.name);
    target.setActive(false);  // switched on by the wanted controller
    auto& walker = target.addComponent<navemeshmanager>();
    for (size_t k = 0; k < w.route.size(); ++k)
      walker.WayPonints.push_back(&marker(s, "Route " + std::to_string(k), level, s.data.content.worldXZ(w.stand, w.route[k])));
    if (auto* p = target.getComponent<Patrol>()) {
      p->Runner = true;
      p->EscapePoint = escapeFor(s, level, start, s.data.content.worldXZ(w.stand, w.escape));
    }
    wanted.TargetObject.push_back(&target);
  }
}

GameObject& makeBulletModel(Scene& s, int children) {
  GameObject& t = s.e.createTemplate("BulletModel");
  GameObject& model = s.e.createObject("Model", &t);
  auto& r = model.addComponent<Renderer>("capsule");
  r.localBounds = Bounds{{0, 0, 0}, {0.02f, 0.02f, 0.06f}};
  r.tint = Color{0.8f, 0.6f, 0.2f, 1};
  for (int i = 1; i < children; ++i) {
    GameObject& point = s.e.createObject("Point " + std::to_string(i), &t);
    point.transform().setLocalPosition({0, 0.05f * i, -0.3f * i});
  }
  return t;
}

void buildRig(Scene& s) {
  Engine& e = s.e;
  GameManager& gm = GameManager::Instance();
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
  addCamera(zoomCam, 1, false);
  ColorFilter& zoomThermal = zoomCam.addComponent<ColorFilter>();
  zoomThermal.setEnabled(false);
  zoomCam.addComponent<checkinfra>().CFP = &zoomThermal;
  s.zoomCamera = &zoomCam;
  GameObject& animalCam = e.createObject("AnimalCamera", &mainCam);
  Camera& ac = addCamera(animalCam, 3, false);
  ac.clearFlags = CameraClear::DepthOnly;
  // Only the animals (their bodies sit on the ray-ignoring layer, their zones on "PossibleTarget").
  ac.cullingMask = layers::bit(layers::kIgnoreRaycast) | layers::bit(layers::kPossibleTarget);
  animalCam.addComponent<ThermalCamView>().NormalCam = zoomCam.getComponent<Camera>();

  GameObject& guns = e.createObject("PlayerCom1", &mainCam);  // the gun half, turned with the view
  guns.setActive(false);
  e.createObject("Hands", &guns);
  GameObject& holder = e.createObject("Guns", &guns);  // child 1: the guns and the barrel
  for (int i = 0; i < kGuns; ++i) {
    GameObject& w = e.createObject("Weapon" + std::to_string(i), &holder);
    w.transform().setLocalPosition({0.24f, -0.26f, 0.75f});
    auto& r = w.addComponent<Renderer>("box");
    r.localBounds = Bounds{{0, 0, 0}, {0.025f, 0.035f, 0.45f}};
    r.tint = Color{0.15f + 0.05f * (i % 3), 0.12f, 0.1f, 1};
    auto& anim = w.addComponent<LegacyAnimation>();
    anim.addClip({PlayerShooting::fireClip(i), 0.25f, WrapMode::Once});
    anim.addClip({PlayerShooting::reloadClip(i), 1.2f, WrapMode::Once});
    gh.PlayerWihWeapon.push_back(&w);
  }
  GameObject& barrel = e.createObject("WeaponBarrel", &holder);
  barrel.setTag("WeaponBarrel");
  barrel.transform().setLocalPosition({0, 0, 0.3f});
  s.rifle = &barrel.addComponent<PlayerShooting>();

  gh.PlayerCom1 = &guns;
  gh.PlayerCom2 = &view;

  // The player's position object: where the opening sequence puts the player, and the look limits.
  GameObject& pos = e.createObject("PlayerPos");
  pos.setTag("PlayerPos");
  pos.setActive(false);
  LookLimits limits;
  int stand = 0;
  if (gm.Wanted) {
    int w = std::clamp(gm.CurrentWantedLevelNumber, 0, static_cast<int>(s.data.content.wanted.size()) - 1);
    limits = s.data.content.wanted[static_cast<size_t>(w)].limits;
    stand = s.data.content.wanted[static_cast<size_t>(w)].stand;
  } else {
    int l = std::clamp(gm.CurrentLevelNumber, 1, 30);
    limits = s.data.content.levels[static_cast<size_t>(l - 1)].limits;
    stand = s.data.content.levels[static_cast<size_t>(l - 1)].stand;
  }
  auto& lookLimit = pos.addComponent<PlayerLookLimit>();
  lookLimit.left = limits.left;
  lookLimit.right = limits.right;
  lookLimit.up = limits.up;
  lookLimit.down = limits.down;
  pos.transform().setPosition(s.standPoint(stand));
  pos.transform().setEulerAngles({0, s.data.content.stands[static_cast<size_t>(stand)].facing, 0});
  gh.PlayerPos = &pos;

  auto& look = mainCam.addComponent<PlayerLook>();
  look.PlayScreenCtrl = s.psc;

  // Where the player stands in each mission.
  GameObject& spawns = e.createObject("Spawn points");
  auto& placement = e.createObject("PlayerPositionHandler").addComponent<PlayerPositionHandler>();
  placement.PLayer = &player;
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

  // Bullet cameras.
  GameObject& bulletCam = e.createObject("BulletCam");
  bulletCam.setTag("BulletCam");
  addCamera(bulletCam, 5, false).fieldOfView = 50;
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
  s.psc->MainCameraa = &mainCam;

  // The briefings' wide view of the stand lives on their panels, so it is gone once the hunt starts.
  s.overviewAt = s.standPoint(stand);
  s.overviewFacing = s.data.content.stands[static_cast<size_t>(stand)].facing;
}

void overviewCamera(Scene& s, GameObject& briefing) {
  GameObject& overview = s.e.createObject("Overview Camera", &briefing);
  overview.transform().setPosition(s.overviewAt + eulerToQuat({0, s.overviewFacing, 0}) * Vec3(0, 9, -12));
  overview.transform().setEulerAngles({12, s.overviewFacing, 0});
  addCamera(overview, -1, true);
}

void bindBothPauses(Button& b, gameHandler& gh, PlayScreenController& psc, bool pause) {
  b.onClick.addOperationListener(&gh, pause ? "Pause" : "Resume");
  b.onClick.addOperationListener(&psc, pause ? "PauseMenu" : "Resume");
}

void buildHud(Scene& s) {
  Engine& e = s.e;
  gameHandler& gh = *s.gh;
  PlayScreenController& psc = *s.psc;
  GameManager& gm = GameManager::Instance();
  const Color panelBg{0.05f, 0.07f, 0.05f, 0.82f};

  GameObject& hud = e.createObject("HUD");
  hud.addComponent<Canvas>().sortOrder = 1;
  hud.addComponent<UiRect>().stretch();
  s.hud = &hud;

  // The running mission's display.
  GameObject& after = ui::panel(e, "AfterObj", hud, Color{0, 0, 0, 0}, false);
  gh.AfterObj = &after;
  ui::label(e, "Clock caption", after, ui::kTop, {-90, -14}, {120, 30}, "TIME", 18);
  gh.TimeText = &ui::label(e, "TimeText", after, ui::kTop, {-90, -40}, {120, 36}, "", 30);
  ui::label(e, "Kills caption", after, ui::kTop, {90, -14}, {120, 30}, "KILLS", 18);
  gh.LevelInfo1Text = &ui::label(e, "LevelInfo1Text", after, ui::kTop, {90, -40}, {120, 36}, "", 30);
  ui::label(e, "Shots caption", after, ui::kTopLeft, {20, -14}, {160, 30}, "SHOTS / BUDGET", 18);
  gh.RemainingBullets = &ui::label(e, "RemainingBullets", after, ui::kTopLeft, {20, -40}, {70, 36}, "", 30);
  gh.TotalBullets = &ui::label(e, "TotalBullets", after, ui::kTopLeft, {100, -40}, {70, 36}, "", 30);
  ui::label(e, "Coins caption", after, ui::kTopRight, {-20, -14}, {140, 30}, "COINS", 18);
  gh.Gold = &ui::label(e, "Gold", after, ui::kTopRight, {-20, -40}, {140, 36}, "", 30, Color{1, 0.85f, 0.3f, 1});

  GameObject& controls = ui::panel(e, "BulletBaseContainer", after, Color{0, 0, 0, 0}, true);
  psc.BulletBaseContainer = &controls;
  Button& fire = ui::button(e, "Fire", controls, ui::kBottomRight, {-40, 40}, {170, 170}, "FIRE", Color{0.55f, 0.12f, 0.08f, 0.85f});
  fire.onClick.addOperationListener(&psc, "AttemptShoot");
  s.rifle->BulletHolder = &fire.gameObject();
  Button& scope = ui::button(e, "Scope", controls, ui::kBottomRight, {-230, 40}, {120, 80}, "SCOPE");
  Button& unscope = ui::button(e, "Unscope", controls, ui::kBottomRight, {-230, 130}, {120, 60}, "EXIT SCOPE");
  unscope.onClick.addOperationListener(&psc, "zoomOff");
  psc.Fire2 = &unscope.gameObject();  // shown with the scope, hidden when it is left
  unscope.gameObject().setActive(false);
  Button& thermal = ui::button(e, "Thermal", controls, ui::kBottomLeft, {170, 40}, {130, 80}, "THERMAL");
  Ref<Button> thermalRef = &thermal;
  Ref<gameHandler> ghRef = &gh;
  thermal.onClick.addListener([ghRef, thermalRef] {
    if (gameHandler* h = ghRef.get())
      if (Button* b = thermalRef.get()) h->Infra_Active(*b);
  });
  gh.infraimg = &ui::image(e, "Thermal gauge", controls, ui::kBottomLeft, {170, 125}, {130, 14}, Color{1, 0.5f, 0.1f, 1});
  gh.infraimg->fillMethod = FillMethod::Horizontal;
  gh.infraimg->setFillAmount(0);

  // The zoom slider sits at the left edge, where the look control leaves a finger to it.
  GameObject& zoomNode = ui::node(e, "ZoomSlider", controls, ui::kLeft, {30, -40}, {60, 300});
  zoomNode.addComponent<UiImage>().color = Color{0.1f, 0.1f, 0.1f, 0.6f};
  Slider& zoom = zoomNode.addComponent<Slider>();
  zoom.direction = SliderDirection::BottomToTop;
  zoom.setRange(1, 5);
  zoom.setValueWithoutNotify(1);
  s.zoomSlider = &zoom;
  psc.ZoomSlider = &zoom;
  psc.ZoomSlider1 = &zoomNode;
  zoomNode.setActive(false);  // the zoom control comes with the scope
  Ref<PlayScreenController> pscRef = &psc;
  // A value at the bottom of the range leaves the scope; any other re-applies the zoom.
  zoom.onValueChanged.addListener([pscRef](float v) {
    if (PlayScreenController* p = pscRef.get()) {
      if (v <= 1.0f)
        p->zoomOff();
      else
        p->UpdateZoom();
    }
  });
  scope.onClick.addListener([pscRef] {
    if (PlayScreenController* p = pscRef.get()) {
      if (Slider* z = p->ZoomSlider.get())
        if (z->value() <= 1.0f) z->setValueWithoutNotify(2.0f);
      p->ZoomOn();
      for (GameObject* o : {p->Fire1.get(), p->Fire2.get(), p->ZoomSlider1.get()})
        if (o) o->setActive(true);
    }
  });
  Button& fire1 = ui::button(e, "Fire1", controls, ui::kBottomLeft, {20, 40}, {130, 130}, "FIRE", Color{0.55f, 0.12f, 0.08f, 0.85f});
  fire1.onClick.addOperationListener(&psc, "AttemptShoot");
  psc.Fire1 = &fire1.gameObject();
  fire1.gameObject().setActive(false);

  Button& pause = ui::button(e, "Pause", after, ui::kTopRight, {-20, -90}, {100, 50}, "PAUSE");
  bindBothPauses(pause, gh, psc, true);

  // Crosshair, scope overlay, flashes and warnings.
  GameObject& aimNode = ui::node(e, "Aim", after, ui::kCentre, {0, 0}, {44, 44});
  UiImage& aimImage = aimNode.addComponent<UiImage>();
  aimImage.sprite = crosshairSprite();
  aimImage.raycastTarget = false;
  psc.Aim = &aimNode;
  s.rifle->Aim = &aimNode;
  s.aim = &aimNode;
  GameObject& normal = ui::node(e, "CrossHairNormal", aimNode, ui::kCentre, {0, 0}, {40, 40});
  normal.addComponent<Text>("+").fontSize = 40;
  GameObject& detected = ui::node(e, "CrossHairDetected", aimNode, ui::kCentre, {0, 0}, {40, 40});
  Text& det = detected.addComponent<Text>("(+)");
  det.fontSize = 40;
  det.color = Color{1, 0.2f, 0.2f, 1};
  detected.setActive(false);
  s.rifle->CrossHairNormal = &normal;
  s.rifle->CrossHairDetected = &detected;
  GameObject& zoomImage = ui::panel(e, "ZoomImage", hud, Color{0, 0, 0, 0}, false);
  zoomImage.addComponent<UiImage>().raycastTarget = false;
  psc.ZoomImage = &zoomImage;
  for (int i = 0; i < 4; ++i) psc.ZoomImages.push_back(scopeSprite(i));
  GameObject& flash = ui::node(e, "MuzleFlash", hud, ui::kBottomRight, {-330, 140}, {120, 120});
  flash.addComponent<UiImage>().color = Color{1, 0.8f, 0.3f, 0.9f};
  flash.setActive(false);
  s.rifle->MuzleFlash = &flash;
  GameObject& damage = ui::panel(e, "DamageImg", hud, Color{0.6f, 0.0f, 0.0f, 0.25f}, false);
  damage.addComponent<AutoHide>().seconds = 1.5f;
  s.rifle->DamageImg = &damage;
  GameObject& hit = ui::panel(e, "hitImage", hud, Color{0.8f, 0.0f, 0.0f, 0.35f}, false);
  hit.addComponent<AutoHide>().seconds = 1.0f;
  gh.hitImage = &hit;
  GameObject& out = ui::node(e, "OutOfBullets", hud, ui::kCentre, {0, 120}, {520, 60});
  ui::label(e, "Text", out, ui::kCentre, {0, 0}, {520, 60}, "Out of bullets!", 34, Color{1, 0.4f, 0.3f, 1});
  out.setActive(false);
  psc.OutOfBullets = &out;
  GameObject& alerted = ui::node(e, "Alerted", hud, ui::kTop, {0, -100}, {600, 50});
  ui::label(e, "Text", alerted, ui::kCentre, {0, 0}, {600, 50}, "The shot echoes: the animals are on the alert!", 24,
            Color{1, 0.9f, 0.5f, 1});
  alerted.addComponent<AutoHide>().seconds = 3.0f;
  alerted.setActive(false);
  gh.Alerted = &alerted;
  auto& alertSource = alerted.addComponent<AudioSource>();
  alertSource.playOnAwake = false;
  gh.AlertedSound = &alertSource;
  gh.AlertedClip = gameSounds().alert;

  // The campaign objective, or the wanted briefing.
  int level = std::clamp(gm.CurrentLevelNumber, 0, LevelTable::kEntries - 1);
  const LevelEntry& entry = s.data.levels.levels[static_cast<size_t>(level)];
  GameObject& objective = ui::panel(e, "Objective", hud, panelBg, true);
  gh.Objective = &objective;
  overviewCamera(s, objective);
  ui::label(e, "Title", objective, ui::kTop, {0, -80}, {900, 60}, "LEVEL " + std::to_string(gm.CurrentLevelNumber), 44);
  ui::label(e, "Objective text", objective, ui::kCentre, {0, 60}, {1000, 140}, entry.objective, 28);
  ui::label(e, "Reward text", objective, ui::kCentre, {0, -40}, {1000, 50}, entry.reward, 24, Color{1, 0.85f, 0.3f, 1});
  GameObject& obj = ui::node(e, "Obj", objective, ui::kCentre, {0, 150}, {700, 40});
  ui::label(e, "Place", obj, ui::kCentre, {0, 0}, {700, 40},
            s.data.content.stands[static_cast<size_t>(std::clamp(level > 0 ? s.data.content.levels[static_cast<size_t>(level - 1)].stand : 0, 0,
                                                                 static_cast<int>(s.data.content.stands.size()) - 1))].name,
            26, Color{0.7f, 0.9f, 0.7f, 1});
  gh.Obj = &obj;
  Button& play = ui::button(e, "Play", objective, ui::kBottom, {0, 90}, {260, 80}, "START HUNT", Color{0.2f, 0.45f, 0.15f, 0.95f});
  play.onClick.addOperationListener(&gh, "PlayGame");
  play.onClick.addOperationListener(&psc, "Skip");

  GameObject& wantedMenu = ui::panel(e, "WantedMenu", hud, panelBg, false);
  gh.WantedMenu = &wantedMenu;
  overviewCamera(s, wantedMenu);
  ui::label(e, "Title", wantedMenu, ui::kTop, {0, -50}, {900, 60}, "WANTED", 48, Color{0.9f, 0.3f, 0.2f, 1});
  gh.WantedImageSprite = &ui::image(e, "WantedImage", wantedMenu, ui::kCentre, {-220, 20}, {240, 320});
  int w = std::clamp(gm.CurrentWantedLevelNumber, 0, static_cast<int>(s.data.content.wanted.size()) - 1);
  ui::label(e, "Name", wantedMenu, ui::kCentre, {180, 80}, {520, 60}, s.data.content.wanted[static_cast<size_t>(w)].name, 36);
  ui::label(e, "Objective text", wantedMenu, ui::kCentre, {180, 0}, {520, 100}, s.data.levels.levels[0].objective, 24);
  ui::label(e, "Reward text", wantedMenu, ui::kCentre, {180, -70}, {520, 40}, s.data.levels.levels[0].reward, 22,
            Color{1, 0.85f, 0.3f, 1});
  Button& hunt = ui::button(e, "Play", wantedMenu, ui::kBottom, {0, 70}, {260, 80}, "START HUNT", Color{0.2f, 0.45f, 0.15f, 0.95f});
  hunt.onClick.addOperationListener(&gh, "PlayGameWanted");
  hunt.onClick.addOperationListener(&psc, "Skip");
  for (const WantedTarget& t : s.data.content.wanted) gh.WantedImagesMenu.push_back(wantedPosterSprite(t.name, t.appearance));
  GameObject& indicator = ui::node(e, "TargetIndicator", hud, ui::kTopLeft, {20, -90}, {90, 120});
  indicator.addComponent<UiImage>();
  indicator.setActive(false);
  gh.TargetIndicator = &indicator;

  // Result panels.
  GameObject& complete = ui::panel(e, "LevelComplete", hud, panelBg, false);
  gh.LevelComplete = &complete;
  ui::label(e, "Title", complete, ui::kTop, {0, -60}, {900, 70}, "MISSION COMPLETE", 48, Color{0.5f, 1, 0.5f, 1});
  gh.LevelCompletDeerText = &ui::label(e, "Kills", complete, ui::kCentre, {0, 150}, {600, 40}, "", 28);
  ui::label(e, "Level coins caption", complete, ui::kCentre, {-150, 100}, {300, 40}, "Level reward", 26);
  gh.LevelCompletCoinText = &ui::label(e, "LevelCompletCoinText", complete, ui::kCentre, {150, 100}, {300, 40}, "", 26);
  ui::label(e, "Head caption", complete, ui::kCentre, {-150, 55}, {300, 40}, "Head shots", 26);
  gh.LevelCompletHeadShot = &ui::label(e, "LevelCompletHeadShot", complete, ui::kCentre, {150, 55}, {300, 40}, "", 26);
  ui::label(e, "Body caption", complete, ui::kCentre, {-150, 10}, {300, 40}, "Body shots", 26);
  gh.LevelCompletBodyShot = &ui::label(e, "LevelCompletBodyShot", complete, ui::kCentre, {150, 10}, {300, 40}, "", 26);
  gh.LevelCompletTotalGold = &ui::label(e, "LevelCompletTotalGold", complete, ui::kCentre, {0, -45}, {600, 50}, "", 34,
                                        Color{1, 0.85f, 0.3f, 1});
  gh.Gold1 = &ui::label(e, "Gold1", complete, ui::kCentre, {0, -95}, {600, 40}, "", 24);
  ui::button(e, "Replay", complete, ui::kBottom, {-300, 70}, {220, 70}, "REPLAY").onClick.addOperationListener(&gh, "Replay");
  ui::button(e, "Home", complete, ui::kBottom, {0, 70}, {220, 70}, "HOME").onClick.addOperationListener(&gh, "Home");
  ui::button(e, "Next", complete, ui::kBottom, {300, 70}, {220, 70}, "NEXT", Color{0.2f, 0.45f, 0.15f, 0.95f})
      .onClick.addOperationListener(&gh, "Next");

  GameObject& fail = ui::panel(e, "LevelFail", hud, panelBg, false);
  gh.LevelFail = &fail;
  GameObject& failedGO = ui::node(e, "LevelFailedGO", fail, ui::kTop, {0, -60}, {900, 70});
  ui::label(e, "Title", failedGO, ui::kCentre, {0, 0}, {900, 70}, "MISSION FAILED", 48, Color{1, 0.4f, 0.3f, 1});
  gh.LevelFailedGO = &failedGO;
  gh.FailText = &ui::label(e, "FailText", fail, ui::kCentre, {0, 80}, {900, 60}, "", 34);
  gh.Gold2 = &ui::label(e, "Gold2", fail, ui::kCentre, {0, 20}, {600, 40}, "", 24);
  ui::button(e, "Replay", fail, ui::kBottom, {-160, 70}, {220, 70}, "REPLAY").onClick.addOperationListener(&gh, "Replay");
  ui::button(e, "Home", fail, ui::kBottom, {160, 70}, {220, 70}, "HOME").onClick.addOperationListener(&gh, "Home");
  GameObject& more = ui::node(e, "GetMoreBullets", fail, ui::kCentre, {0, -60}, {460, 70});
  Button& moreButton = more.addComponent<Button>();
  more.addComponent<UiImage>().color = Color{0.2f, 0.35f, 0.55f, 0.95f};
  ui::label(e, "Caption", more, ui::kCentre, {0, 0}, {460, 70}, "+5 BULLETS (WATCH A VIDEO)", 24);
  moreButton.onClick.addOperationListener(&gh, "GetBullets");
  // The request is recorded by the controller; a completed rewarded video grants the bullets.
  moreButton.onClick.addListener([&e] {
    auto& ads = e.service<AdMediation>();
    if (!ads.isReady(0)) {
      if (!ads.isLoading(0)) ads.load(0);
      ToastHelper::ShowToast("The video is still loading - try again in a moment", 0);
      return;
    }
    ads.show(0, [](bool completed) {
      if (completed) gameHandler::Added = true;
    });
  });
  e.service<AdMediation>().load(0);  // ready by the time a mission can fail
  gh.GetMoreBullets = &more;

  GameObject& pausePanel = ui::panel(e, "PausePanel", hud, panelBg, false);
  gh.PausePanel = &pausePanel;
  ui::label(e, "Title", pausePanel, ui::kTop, {0, -120}, {600, 70}, "PAUSED", 48);
  Button& resume = ui::button(e, "Resume", pausePanel, ui::kCentre, {0, 40}, {260, 70}, "RESUME");
  bindBothPauses(resume, gh, psc, false);
  ui::button(e, "Home", pausePanel, ui::kCentre, {0, -60}, {260, 70}, "HOME").onClick.addOperationListener(&gh, "Home");

  GameObject& dialogue = ui::panel(e, "DialougePanel", hud, panelBg, false);
  gh.DialougePanel = &dialogue;
  gh.DialogueText = &ui::label(e, "DialogueText", dialogue, ui::kCentre, {0, 0}, {900, 200}, "", 28);

  // The loading panel registers itself when first shown.
  GameObject& loading = ui::panel(e, "LoadingScreen", hud, Color{0.02f, 0.03f, 0.02f, 1}, false);
  gh.LoadingScreen = &loading;
  auto& lm = loading.addComponent<LoadingManager>();
  ui::label(e, "Title", loading, ui::kCentre, {0, 80}, {600, 60}, "LOADING", 40);
  GameObject& bar = ui::node(e, "Bar", loading, ui::kCentre, {0, 0}, {600, 30});
  bar.addComponent<UiImage>().color = Color{0.3f, 0.6f, 0.3f, 1};
  lm.loadingBar = &bar.addComponent<Slider>();
  lm.loadingText = &ui::label(e, "Percent", loading, ui::kCentre, {0, -50}, {300, 40}, "0 %", 28);
  for (int i = 0; i < 4; ++i) {
    GameObject& dot = ui::node(e, "Dot " + std::to_string(i), loading, ui::kCentre, {-90.0f + 60.0f * i, -110}, {30, 30});
    dot.addComponent<UiImage>().color = Color{0.9f, 0.8f, 0.3f, 1};
    dot.setActive(false);
    lm.loadingImages.push_back(&dot);
  }

  // Touch sensitivity lives in the pause panel.
  GameObject& sens = ui::node(e, "Sensitivity", pausePanel, ui::kCentre, {0, -150}, {400, 30});
  sens.addComponent<UiImage>().color = Color{0.3f, 0.3f, 0.3f, 0.8f};
  gh.SensitivitySlider = &sens.addComponent<Slider>();
  ui::label(e, "Caption", pausePanel, ui::kCentre, {0, -115}, {400, 30}, "Aim smoothing", 20);
}

void buildSounds(Scene& s) {
  Engine& e = s.e;
  const GameSounds& snd = gameSounds();
  GameObject& o = e.createObject("SoundManager");
  auto& own = o.addComponent<AudioSource>();
  own.playOnAwake = false;
  auto source = [&](const char* name) {
    auto& src = e.createObject(name, &o).addComponent<AudioSource>();
    src.playOnAwake = false;
    return Ref<AudioSource>(&src);
  };
  auto& m = o.addComponent<SoundManager>();
  m.PressButtonClip = snd.button;
  m.ShootSound = snd.shot;
  m.DeerrDeathSound = snd.deerDeath;
  m.HeadShot = snd.headShot;
  m.BodyShot = snd.bodyShot;
  m.AttackSound = snd.roar;
  m.playerdieSound = snd.playerDie;
  m.ReloadSound = snd.reload;
  m.GirlDie = snd.doeDeath;
  m.DetectSound = snd.detect;
  m.DinoAttack = source("DinoAttack");
  m.PlayerDiee = source("PlayerDiee");
  m.ReloadSource = source("ReloadSource");
  SoundManager::_instance = &m;
}

}  // namespace

void buildPlayScene(Engine& engine, const GameData& data) {
  Scene s{engine, data};
  GameManager& gm = GameManager::Instance();
  buildValleyObjects(engine, data.valley, data.content.stands);
  buildSounds(s);

  GameObject& scripts = engine.createObject("Scripts");
  gameHandler& gh = scripts.addComponent<gameHandler>();
  s.gh = &gh;
  for (const LevelEntry& l : data.levels.levels) {
    gh.Bullets.push_back(l.bullets);
    gh.Totaltime.push_back(l.timeLimit);
    gh.GameWinCoins.push_back(l.coinReward);
  }
  GameObject& screen = engine.createObject("PlayScreen");
  s.psc = &screen.addComponent<PlayScreenController>();
  gh.PSC = s.psc;

  buildRig(s);
  buildHud(s);
  buildHudNotices(engine);
  s.rifle->PlayScreenCtrl = s.psc;
  s.rifle->ZoomSlider = s.zoomSlider;
  if (auto* look = s.mainCamera->getComponent<PlayerLook>()) look->ZoomSlider = s.zoomSlider;

  // The level content: switched on by the dressing when the player starts the mission.
  GameObject& levelManager = engine.createObject("LevelManager");
  levelManager.setActive(false);
  auto& dressing = levelManager.addComponent<LevelsOnOffMAnager>();
  auto& wanted = levelManager.addComponent<WantedLevelController>();
  buildLevels(s, levelManager, dressing, wanted);
  buildPreviews(s, levelManager, dressing);
  gh.LevelManager = &levelManager;
  (void)gm;
}

}  // namespace hunter
