#pragma once
// A scripted vehicle that rolls straight ahead along its own forward axis at `speed` metres per
// second, whatever the mission does.
#include "platform/behaviour.h"

namespace hunter {

class move : public BehaviourOf<move> {
 public:
  float speed = 5;

  void update() override;
};

}  // namespace hunter
