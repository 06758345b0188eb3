#pragma once
// Switches a set of effects on `Time` seconds (scaled time) after its first run.
#include <vector>

#include "platform/behaviour.h"

namespace hunter {

class startAfterTime : public BehaviourOf<startAfterTime> {
 public:
  std::vector<ObjectRef> effects;
  float Time = 2;

  startAfterTime();
  void onFirstRun() override;
  void OnObjects();
};

}  // namespace hunter
