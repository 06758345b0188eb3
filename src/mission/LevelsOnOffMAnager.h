#pragma once
// Switches on the content of the chosen level (or wanted target) and reports the mission start.
#include <vector>

#include "platform/behaviour.h"
#include "platform/ui.h"

namespace hunter {

class LevelsOnOffMAnager : public BehaviourOf<LevelsOnOffMAnager> {
 public:
  std::vector<ObjectRef> Levels;        // by CurrentLevelNumber
  std::vector<ObjectRef> LevelsWanted;  // by CurrentWantedLevelNumber
  Ref<Text> LevelNo;

  LevelsOnOffMAnager();
  void onFirstRun() override;
  // Disable / enable the navigation agent of every child of the current level, in child order.
  void OffAi();
  void OnAi();

 private:
  void setAgentsEnabled(bool enabled);
};

}  // namespace hunter
