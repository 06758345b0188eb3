#pragma once
// Turns its object about its own right axis at `Speed` degrees per second (scaled time): wheels
// seen from the side, rollers, a tumbling prop.
#include "platform/behaviour.h"

namespace hunter {

class RotateMe : public BehaviourOf<RotateMe> {
 public:
  float Speed = 0;

  void update() override;
};

}  // namespace hunter
