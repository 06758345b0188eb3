#pragma once
// Keeps its object at a fixed place in front of a camera (`offset` in the camera's own axes),
// whichever way the camera turns, and leaves the object's rotation alone: a model shown on a menu
// page while the menu's camera drifts over the valley, turned by the player's pointer.
#include "platform/behaviour.h"
#include "platform/camera.h"

namespace hunter {

class InFrontOfCamera : public BehaviourOf<InFrontOfCamera> {
 public:
  Ref<Camera> view;
  Vec3 offset{0, 0, 3};

  void onEnable() override { follow(); }
  void lateUpdate() override { follow(); }

 private:
  void follow();
};

}  // namespace hunter
