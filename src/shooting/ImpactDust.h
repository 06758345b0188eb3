#pragma once
// Dust where a missed shot strikes the ground. After each shot of the rifle that cast its ray and
// took no animal, one ray along that shot looks for the ground (or a rock) and a dust spray is
// placed there, blown out of the surface.
#include "platform/behaviour.h"

namespace hunter {

class PlayerShooting;

class ImpactDust : public BehaviourOf<ImpactDust> {
 public:
  Ref<PlayerShooting> Rifle;
  ObjectRef Dust;           // template of the spray, placed facing along the surface's normal
  uint32_t groundMask = 0;  // what a missed bullet can strike
  float range = 2000;

  void onFirstRun() override;
  void update() override;

 private:
  int32_t seenRays_ = 0;
};

}  // namespace hunter
