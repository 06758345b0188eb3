#pragma once
// Moves a 2D aim mark with the on-screen stick and keys, or with the first finger's drag, and
// keeps it within 4 %..96 % of the screen width and 7 %..93 % of its height as the main camera
// sees it. The physics world has no 2D bodies, so the mark's transform is moved directly (in x
// and y, at once rather than at the next physics step).
#include "platform/behaviour.h"

namespace hunter {

class moveGun : public BehaviourOf<moveGun> {
 public:
  float speed = 100;
  // The moved aim mark.
  ObjectRef rb;

  void update() override;

 private:
  bool reportedNoCamera_ = false;
};

}  // namespace hunter
