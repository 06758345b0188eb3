#pragma once
// Orbits its object around `roteAround` about the world up axis at `angle` degrees per second.
#include "platform/behaviour.h"

namespace hunter {

class cameraRotate : public BehaviourOf<cameraRotate> {
 public:
  ObjectRef roteAround;
  float angle = 90;

  void update() override;
};

}  // namespace hunter
