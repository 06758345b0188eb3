#pragma once
// Turns its object 2 degrees about its own forward axis every frame, whatever the frame time or
// the time scale: a loading spinner keeps turning while the world is frozen.
#include "platform/behaviour.h"

namespace hunter {

class RotationScript : public BehaviourOf<RotationScript> {
 public:
  static constexpr float kDegreesPerFrame = 2;

  void update() override;
};

}  // namespace hunter
