#pragma once
// Switches on the chosen wanted target.
#include <vector>

#include "platform/behaviour.h"

namespace hunter {

class WantedLevelController : public BehaviourOf<WantedLevelController> {
 public:
  std::vector<ObjectRef> TargetObject;  // by CurrentWantedLevelNumber
  void onFirstRun() override;
};

}  // namespace hunter
