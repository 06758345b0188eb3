#pragma once
// Points its object at the pointer on the screen, seen from `target`'s place through the main
// camera: a moving first touch turns it about z, and then the mouse position turns it about y.
// The mouse rule runs every frame after the touch rule, so on a desktop the mouse decides.
#include "platform/behaviour.h"

namespace hunter {

class ObjectRotator : public BehaviourOf<ObjectRotator> {
 public:
  ObjectRef target;  // its own object from the first run on
  float angle = 0;

  void onFirstRun() override;
  void update() override;
};

}  // namespace hunter
