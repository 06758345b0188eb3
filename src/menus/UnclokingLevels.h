#pragma once
// A row of lock overlays driven by its own saved counter "UnLockedMPlayer": entries below the
// counter are open, the others locked. The counter starts at 1 and nothing raises it further.
#include <cstdint>
#include <vector>

#include "platform/behaviour.h"

namespace hunter {

class UnclokingLevels : public BehaviourOf<UnclokingLevels> {
 public:
  int32_t UnLockedLev = 0;
  std::vector<ObjectRef> LockedObjects;
  ObjectRef LockedDialouge;

  UnclokingLevels();
  void onFirstRun() override;
  void LevelUnlocking();
  void LockedDialogueHiding();
};

}  // namespace hunter
