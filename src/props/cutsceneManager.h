#pragma once
// Switches on the cut-scene object of the level being played when it first runs: each level may
// open on a short scene of its own (an entry per campaign level, index = level number).
#include <vector>

#include "platform/behaviour.h"

namespace hunter {

class cutsceneManager : public BehaviourOf<cutsceneManager> {
 public:
  std::vector<ObjectRef> CutsceneObj;

  void onFirstRun() override;
};

}  // namespace hunter
