#pragma once
// Turns its object by the Euler angles `RotaeAxis` × `Speed` per second (scaled time) about its
// own axes: a fan, a weather vane, a spinning sign.
#include "platform/behaviour.h"

namespace hunter {

class rotaTion : public BehaviourOf<rotaTion> {
 public:
  float Speed = 20;
  Vec3 RotaeAxis{0};

  void update() override;
};

}  // namespace hunter
