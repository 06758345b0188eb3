#pragma once
// Hides its own object `offtime` seconds (scaled time) after every activation: flashes, short
// notices and warnings that show for a moment each time they are switched on.
#include "platform/behaviour.h"

namespace hunter {

class ffSelf : public BehaviourOf<ffSelf> {
 public:
  float offtime = 1;

  ffSelf();
  void onEnable() override;
  Sequence HideSelf();
};

}  // namespace hunter
