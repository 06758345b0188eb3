#pragma once
// An animal placed dead in the scene; it shows its view (the third child) once the mission's
// quota is complete.
#include "platform/animation.h"
#include "platform/behaviour.h"

namespace hunter {

class DieIDle : public BehaviourOf<DieIDle> {
 public:
  bool Dead = false;
  Ref<Animator> Anim;

  DieIDle();
  void update() override;
  void Cameraa();

 private:
  bool viewScheduled_ = false;
};

}  // namespace hunter
