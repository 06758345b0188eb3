// The result screens of a decided mission: the success screen pays and unlocks, the failure
// screen only shows the panel. Both send their level event.
#include "mission/MissionTables.h"
#include "mission/LevelEvents.h"
#include "mission/PlayScreenController.h"
#include "mission/PlayerPositionHandler.h"
#include "mission/gameHandler.h"
#include "platform/log.h"
#include "state/GameManager.h"

namespace hunter {
void gameHandler::ShowLevelComplete() {
  GameManager& g = GameManager::Instance();
  // A caller that did not decide the mission itself decides it here, through the latch.
  if (!isComleted) decide(Decision::Success);
  if (decision_ == Decision::Failure || resultShown_) {
    logWarning("gameHandler: success screen refused; the mission failed or its screen is already shown");
    return;
  }
  resultShown_ = true;
  levelEvents::sendMissionEvent("S_");
  setActive(AfterObj, false);
  setActive(PlayerCom1, false);
  setActive(PlayerCom2, false);
  setActive(PlayerPos, false);
  setActive(LevelComplete, true);
  setActive(LevelFail, false);
  const int levelCoins = tableEntry(GameWinCoins, g.CurrentLevelNumber, "GameWinCoins");
  setText(LevelCompletCoinText, std::to_string(levelCoins));
  setText(LevelCompletHeadShot, std::to_string(g.HeadShotsCount) + " * " + std::to_string(HeadSHOTREWARD) + " = " +
                                    std::to_string(g.HeadShotsCount * HeadSHOTREWARD));
  setText(LevelCompletBodyShot, std::to_string(g.BodyShotsCount) + " * " + std::to_string(bodySHOTREWARD) + " = " +
                                    std::to_string(g.BodyShotsCount * bodySHOTREWARD));
  const int reward = HeadSHOTREWARD * g.HeadShotsCount + bodySHOTREWARD * g.BodyShotsCount + levelCoins;
  setText(LevelCompletTotalGold, "Total : " + std::to_string(reward));
  g.SetCoins(reward);
  setText(Gold, std::to_string(g.GetCoins()));
  setText(LevelCompletDeerText, " Kills: " + std::to_string(g.DeerDied + g.TotalDeerToKillByHeadShot));
  if (!PlayerPositionHandler::Wanted) {
    if (g.CurrentLevelNumber >= g.GetLevelUnlock()) g.SetLevelUnlock();
  } else {
    if (g.CurrentWantedLevelNumber >= g.GetWantedLevelUnlock()) g.SetWantedLevelUnlock();
  }
}

void gameHandler::SHowLevelFail() {
  // A caller that did not decide the mission itself decides it here, through the latch.
  if (!isComleted) decideFailure();
  if (decision_ == Decision::Success || resultShown_) return;
  resultShown_ = true;
  levelEvents::sendMissionEvent("F_");
  if (PlayScreenController* psc = PSC.get())
    if (Slider* zoom = psc->ZoomSlider.get()) zoom->setValue(0);
  setActive(AfterObj, false);
  setActive(PlayerCom1, false);
  setActive(PlayerCom2, false);
  setActive(PlayerPos, false);
  setActive(LevelFail, true);
  // Extra bullets hid the title when they brought the mission back; a later failure has one again.
  setActive(LevelFailedGO, true);
  setActive(LevelComplete, false);
  // The extra-bullets offer is for a mission lost by running out of bullets, not for a hunter
  // an animal has caught since.
  setActive(GetMoreBullets, bulletsFailed && !PlayerDied);
}

}  // namespace hunter
