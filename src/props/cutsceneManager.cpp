/*
 * Uses the current level number as an index into the cut-scene list and switches that entry on.
 */
#include "props/cutsceneManager.h"

#include "platform/log.h"
#include "state/GameManager.h"

namespace hunter {

void cutsceneManager::onFirstRun() {
  const int level = GameManager::Instance().CurrentLevelNumber;
  // With three entries, levels 0 to 2 pass; others are logged and change nothing.
  if (level < 0 || level >= static_cast<int>(CutsceneObj.size())) {
    logError("cutsceneManager on '" + gameObject().name() + "': no cut-scene entry for level " + std::to_string(level) +
             " (the list has " + std::to_string(CutsceneObj.size()) + ")");
    return;
  }
  // An empty entry is skipped silently.
  if (GameObject* o = CutsceneObj[static_cast<size_t>(level)].get()) o->setActive(true);
}

}  // namespace hunter
