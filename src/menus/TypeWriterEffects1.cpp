/*
 * Looks up the objective on each enable, and does nothing if the level has none.
 */
#include "menus/TypeWriterEffects1.h"

#include "state/GameManager.h"

namespace hunter {

void TypeWriterEffects1::onEnable() {
  const std::string* d = description(GameManager::Instance().CurrentLevelNumber);
  if (!d) return;
  Skip(LevelObjectiveText, *d);
  startSequence(TypeText(LevelObjectiveText, *d));
}

}  // namespace hunter
