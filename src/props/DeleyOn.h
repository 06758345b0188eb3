#pragma once
// Shows an object ten seconds (scaled time) after the scene starts: hints and extras that should
// not crowd the first moments.
#include "platform/behaviour.h"

namespace hunter {

class DeleyOn : public BehaviourOf<DeleyOn> {
 public:
  static constexpr double kDelaySeconds = 10;

  ObjectRef OnObj;

  DeleyOn();
  void onFirstRun() override;
  Sequence ShowLater();
};

}  // namespace hunter
