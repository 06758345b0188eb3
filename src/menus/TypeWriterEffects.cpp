#include "menus/TypeWriterEffects.h"

#include "state/GameManager.h"

namespace hunter {

void TypeWriterEffects::onEnable() {
  if (const std::string* d = description(GameManager::Instance().CurrentLevelNumber)) Skip(LevelObjectiveText, *d);
}

void TypeWriterEffects::onFirstRun() { startSequence(typeObjectiveThenReward(GameManager::Instance().CurrentLevelNumber)); }

Sequence TypeWriterEffects::typeObjectiveThenReward(int level) {
  if (const std::string* d = description(level)) startSequence(TypeText(LevelObjectiveText, *d));
  co_await waitSeconds(2);
  // The reward line types alongside the objective if that is still being typed.
  if (level >= 0 && level < static_cast<int>(Levelsreward.size()))
    startSequence(TypeText(LevelRewardText, Levelsreward[static_cast<size_t>(level)]));
}

}  // namespace hunter
