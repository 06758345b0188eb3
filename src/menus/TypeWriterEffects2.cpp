/*
 * Runs one typing sequence at a time with Writing as the gate: PlayDescription clears it before
 * starting, and typeDescription sets it again once no "TypeText" sequence is left running.
 */
#include "menus/TypeWriterEffects2.h"

#include "state/GameManager.h"

namespace hunter {

void TypeWriterEffects2::onEnable() {
  GameManager& gm = GameManager::Instance();
  if (const std::string* d = description(gm.CurrentLevelNumber)) Skip(LevelObjectiveText, *d);
  PlayDescription(gm.GetLevelUnlock() - 1);
}

// Hiding the panel ends its typing run before the run could mark itself finished.
void TypeWriterEffects2::onDisable() { Writing = true; }

void TypeWriterEffects2::PlayDescription(int no) {
  if (!Writing) return;
  const std::string* d = description(no);
  // An index with no description returns before Writing is cleared, so it cannot block the next
  // call.
  if (!d) return;
  Writing = false;
  startSequence(typeDescription(*d));
}

Sequence TypeWriterEffects2::typeDescription(std::string message) {
  startSequence("TypeText", TypeText(LevelObjectiveText, std::move(message)));
  co_await waitUntil([this] { return runningSequences("TypeText") == 0; });
  Writing = true;
}

}  // namespace hunter
