/*
 * Switches on one TargetObject entry at the first run; a wanted number without an entry is logged
 * and changes nothing.
 */
#include "mission/WantedLevelController.h"

#include "mission/MissionTables.h"
#include "state/GameManager.h"

namespace hunter {

void WantedLevelController::onFirstRun() {
  if (GameObject* o = objectAt(TargetObject, GameManager::Instance().CurrentWantedLevelNumber, "WantedLevelController",
                               "TargetObject"))
    o->setActive(true);
}

}  // namespace hunter
