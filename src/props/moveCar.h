#pragma once
// A scripted vehicle that rolls straight ahead along its own forward axis at `speed` metres per
// second, and stands still once the mission is decided (the animals stop then too).
#include "platform/behaviour.h"

namespace hunter {

class moveCar : public BehaviourOf<moveCar> {
 public:
  float speed = 5;

  void update() override;
};

}  // namespace hunter
