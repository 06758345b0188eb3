/*
 * Builds the whole play scene in one pass and supplies the list of steps that does slow work
 * before it. One Build record is handed from builder to builder: each reads pointers that earlier
 * ones left in it, such as the rifle and the main camera, so the order of the calls is part of the
 * contract. The hunt handler and screen controller come first, then the rig, display and props,
 * and last the level content under an inactive manager. The preparation steps return true when
 * done and false while work is still running.
 */
#include "content/PlayScene.h"

#include "content/GameSounds.h"
#include "content/HudNotices.h"
#include "content/MissionAnimalMeshes.h"
#include "content/PlaySceneParts.h"
#include "content/ValleyLook.h"
#include "shooting/GunMotion.h"
#include "mission/AmbientBed.h"
#include "mission/LevelsOnOffMAnager.h"
#include "mission/PlayScreenController.h"
#include "mission/WantedLevelController.h"
#include "mission/gameHandler.h"
#include "platform/audio.h"
#include "platform/render.h"
#include "platform/render_data.h"
#include "state/GameManager.h"
#include "scenes/SoundManager.h"
#include "shooting/PlayerLook.h"
#include "shooting/PlayerShooting.h"

namespace hunter {

namespace {

std::shared_ptr<AudioClip> gunShot(const GameData& data, size_t gun) {
  // The index must be a valid gun number, as nothing here checks it. The preparation steps call
  // this with the same numbers as buildSounds, so both ask for identical reports.
  const GunEntry& g = data.guns.guns[gun];
  return rifleReport({static_cast<int>(gun), g.recoil, g.look.barrelLength});
}

void buildSounds(Engine& e, const GameData& data) {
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
  // Entry i belongs to gun i, so the list must keep the order of the gun table.
  for (size_t i = 0; i < data.guns.guns.size(); ++i) m.GunShots.push_back(gunShot(data, i));
  m.DeerrDeathSound = snd.deerDeath;
  m.HeadShot = snd.headShot;
  m.BodyShot = snd.bodyShot;
  m.AttackSound = snd.roar;
  m.playerdieSound = snd.playerDie;
  m.ReloadSound = snd.reload;
  m.GirlDie = snd.doeDeath;
  m.DetectSound = snd.detect;
  m.DinoAttack = source("DinoAttack");
  // The roar comes from the animal's side; it only sounds close by, so it keeps its full level there.
  m.DinoAttack->spatial = true;
  m.DinoAttack->minDistance = 15;
  m.PlayerDiee = source("PlayerDiee");
  m.ReloadSource = source("ReloadSource");
  SoundManager::_instance = &m;
}

// The hour the level is played at sets the light, sky and haze.
void applyLevelLook(Engine& engine, const GameData& data) {
  const GameManager& gm = GameManager::Instance();
  const int level = gm.Wanted ? missions::kWantedMode : gm.CurrentLevelNumber;
  const auto& levels = data.levels.levels;
  // A level outside the table leaves the render settings as they are: with ten entries, 9 is the
  // last level that changes them.
  if (level < 0 || static_cast<size_t>(level) >= levels.size()) return;
  // The cast to the base part assigns only the SceneLook fields; whatever else RenderSettings
  // holds is kept.
  static_cast<SceneLook&>(engine.service<RenderSettings>()) = valleyLook(levels[static_cast<size_t>(level)].timeOfDay);
}

}  // namespace

void buildPlayScene(Engine& engine, const GameData& data) {
  play_scene::Build s{engine, data};
  buildValleyObjects(engine, data.valley, data.content.stands);
  applyLevelLook(engine, data);
  buildSounds(engine, data);

  GameObject& scripts = engine.createObject("Scripts");
  gameHandler& gh = scripts.addComponent<gameHandler>();
  s.gh = &gh;
  // The three lists grow together, so one index reads the bullets, time and coins of the same
  // level.
  for (const LevelEntry& l : data.levels.levels) {
    gh.Bullets.push_back(l.bullets);
    gh.Totaltime.push_back(l.timeLimit);
    gh.GameWinCoins.push_back(l.coinReward);
  }
  GameObject& screen = engine.createObject("PlayScreen");
  s.psc = &screen.addComponent<PlayScreenController>();
  gh.PSC = s.psc;
  GameObject& bed = engine.createObject("Ambient bed");
  auto& bedSource = bed.addComponent<AudioSource>();
  bedSource.playOnAwake = false;
  bedSource.clip = gameSounds().ambient;
  auto& ambient = bed.addComponent<AmbientBed>();
  ambient.Source = &bedSource;
  ambient.Screen = s.psc;

  // The rig must come after s.gh and s.psc are set, since it writes through both. It fills
  // s.rifle, s.mainCamera and s.guns, which the options and the slider wiring below dereference.
  play_scene::buildRig(s);
  play_scene::buildHud(s);
  play_scene::buildPlayerOptions(s);
  play_scene::buildVehicles(s);
  play_scene::buildSceneProps(s);
  buildHudNotices(engine);
  // The slider can only be handed out here: the rifle, look and guns are made by the rig, before
  // the display exists.
  s.rifle->PlayScreenCtrl = s.psc;
  s.rifle->ZoomSlider = s.zoomSlider;
  if (auto* look = s.mainCamera->getComponent<PlayerLook>()) look->ZoomSlider = s.zoomSlider;
  for (GunMotion* gun : s.guns) gun->ZoomSlider = s.zoomSlider;

  // The level content: switched on by the dressing when the player starts the mission.
  GameObject& levelManager = engine.createObject("LevelManager");
  levelManager.setActive(false);
  auto& dressing = levelManager.addComponent<LevelsOnOffMAnager>();
  auto& wanted = levelManager.addComponent<WantedLevelController>();
  // Levels go before previews, because buildPreviews indexes dressing.Levels at 1 and, for some
  // missions, at 5 to 9 without checking its size.
  play_scene::buildLevels(s, levelManager, dressing, wanted);
  play_scene::buildPreviews(s, levelManager, dressing);
  play_scene::buildPlayerBody(s);
  play_scene::buildLevelScenes(s, levelManager, dressing);
  gh.LevelManager = &levelManager;
}

std::vector<SceneManager::PreparationStep> playScenePreparation(std::shared_ptr<const GameData> data) {
  std::vector<SceneManager::PreparationStep> steps;
  steps.push_back([](Engine&) {
    gameSounds();
    return true;
  });
  // One step for each gun keeps a single step short. Each lambda holds its own share of the data,
  // so the tables outlive the caller's pointer.
  for (size_t i = 0; i < data->guns.guns.size(); ++i)
    steps.push_back([data, i](Engine&) {
      gunShot(*data, i);
      return true;
    });
  // In a window on a worker thread, so that the panel keeps moving while it is built (a first
  // start only; later starts find it cached). Without one, at once: a headless run takes the
  // same frames every time.
  auto navigation = std::make_shared<std::unique_ptr<NavCacheJob>>();
  // The job sits behind a shared pointer so the lambda stays copyable and its copies share one
  // job. The first call starts it, calls that find it unfinished return false, and the one that
  // finds it finished frees it.
  steps.push_back([data, navigation](Engine& e) {
    if (std::string_view(e.service<RenderSystem>().backend().name()) == "null") {
      buildValleyNavigation(e, data->valley);
      return true;
    }
    if (!*navigation) *navigation = valleyNavigationAhead(e, data->valley);
    if (!(*navigation)->poll()) return false;
    navigation->reset();
    return true;
  });
  steps.push_back([](Engine& e) { return e.service<RenderSystem>().backend().warmUp(); });
  steps.push_back(missionAnimalMeshesStep(data));
  return steps;
}

}  // namespace hunter
