#pragma once
// Keeps an object that lives outside a panel (a 3D model in front of the camera) shown exactly
// while the panel is: on the panel's object, it switches `companion` on and off with it.
#include "platform/behaviour.h"

namespace hunter {

class ShowWithPanel : public BehaviourOf<ShowWithPanel> {
 public:
  ObjectRef companion;

  void onEnable() override;
  void onDisable() override;
};

}  // namespace hunter
