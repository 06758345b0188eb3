#pragma once
// A mouse look: turns about the world vertical axis with "Mouse X" and about its own x axis with
// "Mouse Y", 200 degrees per axis unit per second.
#include "platform/behaviour.h"

namespace hunter {

class camerarotation : public BehaviourOf<camerarotation> {
 public:
  void update() override;
};

}  // namespace hunter
