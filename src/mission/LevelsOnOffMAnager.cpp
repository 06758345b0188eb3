/*
 * Reports the mission start, switches on one entry of Levels or LevelsWanted and writes its number
 * on the label. GameManager's Wanted flag picks the table. OffAi and OnAi, registered as
 * operations in the constructor, later toggle the navigation agents of the current campaign level.
 */
#include "mission/LevelsOnOffMAnager.h"

#include "mission/MissionTables.h"
#include "platform/navigation.h"
#include "services/CustomAnalytics.h"
#include "state/GameManager.h"

namespace hunter {

LevelsOnOffMAnager::LevelsOnOffMAnager() {
  HUNTER_OPERATION(LevelsOnOffMAnager, OffAi);
  HUNTER_OPERATION(LevelsOnOffMAnager, OnAi);
}

void LevelsOnOffMAnager::onFirstRun() {
  GameManager& gm = GameManager::Instance();
  if (gm.Wanted) {
    // Wanted numbers start at 0, so target 0 is reported and shown as 1, while the table lookup
    // keeps the raw index.
    int shown = gm.CurrentWantedLevelNumber + 1;
    CustomAnalytics::logLevelStarted("Start_M_2_L_", std::to_string(shown));
    if (GameObject* o = objectAt(LevelsWanted, gm.CurrentWantedLevelNumber, "LevelsOnOffMAnager", "LevelsWanted"))
      o->setActive(true);
    if (Text* t = LevelNo.get()) t->text = std::to_string(shown);
  } else {
    CustomAnalytics::logLevelStarted("Start_M_1_L_", std::to_string(gm.CurrentLevelNumber));
    if (GameObject* o = objectAt(Levels, gm.CurrentLevelNumber, "LevelsOnOffMAnager", "Levels")) o->setActive(true);
    if (Text* t = LevelNo.get()) t->text = std::to_string(gm.CurrentLevelNumber);
  }
}

// Looks at direct children only, and in Levels whatever the mode; if there is no level entry, no
// agent changes.
void LevelsOnOffMAnager::setAgentsEnabled(bool enabled) {
  GameObject* level = objectAt(Levels, GameManager::Instance().CurrentLevelNumber, "LevelsOnOffMAnager", "Levels");
  if (!level) return;
  for (int i = 0; i < level->transform().childCount(); ++i)
    if (auto* agent = level->transform().getChild(i)->gameObject().getComponent<NavMeshAgent>()) agent->setEnabled(enabled);
}

void LevelsOnOffMAnager::OffAi() { setAgentsEnabled(false); }
void LevelsOnOffMAnager::OnAi() { setAgentsEnabled(true); }

}  // namespace hunter
