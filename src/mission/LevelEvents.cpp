/*
 * Builds mission event names and sends them with a level or unlock number, reading mode and number
 * from GameManager at the moment of the call.
 */
#include "mission/LevelEvents.h"

#include "services/CustomAnalytics.h"
#include "state/GameManager.h"

namespace hunter::levelEvents {

// The action "P_" in wanted mode gives "P_M_2_L_".
std::string missionEventName(std::string_view actionPrefix, bool wantedMode) {
  return std::string(actionPrefix) + (wantedMode ? "M_2_" : "M_1_") + "L_";
}

void sendMissionEvent(std::string_view actionPrefix) {
  GameManager& gm = GameManager::Instance();
  int value = gm.Wanted ? gm.GetWantedLevelUnlock() : gm.CurrentLevelNumber;
  CustomAnalytics::logLevelStarted(missionEventName(actionPrefix, gm.Wanted), std::to_string(value));
}

}  // namespace hunter::levelEvents
