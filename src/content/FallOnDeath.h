#pragma once
// The hunter's fall when a predator's bite kills him: once his animator is in its "Dead" state,
// the view tips over sideways and sinks to the deck over `seconds` (scaled time), so the player
// sees the death before the mission's failure screen.
#include "platform/animation.h"
#include "platform/behaviour.h"

namespace hunter {

class FallOnDeath : public BehaviourOf<FallOnDeath> {
 public:
  static constexpr float kRollDegrees = 75;
  static constexpr float kDrop = 1.4f;  // metres down towards the deck

  Ref<Animator> anim;
  ObjectRef view;  // the object that carries the view; its pose at the first run is the upright one
  float seconds = 0.8f;

  void onFirstRun() override;
  void update() override;
  bool fallen() const { return fallen_ >= 1; }

 private:
  Vec3 uprightPosition_{0};
  Quat uprightRotation_{1, 0, 0, 0};
  float fallen_ = 0;  // 0 upright .. 1 lying
};

}  // namespace hunter
