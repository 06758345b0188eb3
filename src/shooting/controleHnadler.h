#pragma once
// On a trigger volume: shows a control button while a collider tagged "...Player..." stands in
// the volume.
#include "platform/behaviour.h"

namespace hunter {

class controleHnadler : public BehaviourOf<controleHnadler> {
 public:
  ObjectRef ControleButton;

  void onTriggerEnter(Collider& other) override;
  void onTriggerExit(Collider& other) override;
};

}  // namespace hunter
