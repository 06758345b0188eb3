#include "content/MissionLaunch.h"

#include "content/GameScenes.h"
#include "mission/PlayerPositionHandler.h"
#include "platform/scenes.h"
#include "platform/ui.h"
#include "services/CustomAnalytics.h"
#include "state/GameManager.h"
#include "state/keys.h"

namespace hunter {

void launchMission(Engine& engine, std::shared_ptr<const GameData> data, const MissionRequest& req) {
  GameManager& gm = GameManager::Instance();
  gm.Wanted = req.level == 0;
  PlayerPositionHandler::Wanted = gm.Wanted;
  gm.CurrentLevelNumber = req.level;
  gm.CurrentWantedLevelNumber = req.wanted;
  CustomAnalytics::logLevelStarted("Mode_Selected_", gm.Wanted ? "2" : "1");
  SettingsStore& store = engine.store();
  // A fresh install reads "LevelUnlock" 0; the campaign page raises it to 1 before any campaign
  // mission can start, so that winning level 1 unlocks level 2.
  if (!gm.Wanted && gm.GetLevelUnlock() <= 0) store.setInt(keys::LevelUnlock, 1);
  if (req.gun) {
    store.setInt(keys::Weapons, *req.gun);
    store.setInt(keys::indexed(keys::Weapons, *req.gun), 1);
  }
  store.setInt(keys::indexed(keys::Weapons, 0), 1);  // gun 0 is always owned, as the shop says
  engine.service<UiSystem>();
  registerGameScenes(engine, std::move(data));
  engine.service<SceneManager>().loadScene("DemoScene");
}

}  // namespace hunter
