#pragma once
// A noise-driven shake: every frame the target's local position, Euler angles and scale follow
// two-dimensional Perlin noise, on the axes whose switches are on (the others stay at 0 for
// position and rotation and at 1 for scale).
#include "platform/behaviour.h"

namespace hunter {

class AnimeDashShake : public BehaviourOf<AnimeDashShake> {
 public:
  float Speed = 1;
  float Magnitude = 1;
  bool pX = true, pY = true, pZ = false;
  bool rX = true, rY = true, rZ = false;
  bool sX = false, sY = false, sZ = false;
  float randomStart = 0;
  // Defaults to this component's own object.
  ObjectRef Target;

  void onEnable() override;
  void update() override;
};

}  // namespace hunter
