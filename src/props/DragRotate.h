#pragma once
// Turns its object about the world's up axis while the pointer drags it: the object faces the
// way the pointer lies from it on the screen, less `baseAngle`. A drag starts with a press on one
// of the object's colliders (seen through `cam`, or the main camera when `cam` is not set) and
// lasts until the pointer is let go: a gun on a shop stand that the player turns by hand.
#include "platform/behaviour.h"
#include "platform/camera.h"

namespace hunter {

class DragRotate : public BehaviourOf<DragRotate> {
 public:
  float baseAngle = 0;
  Ref<Camera> cam;
  // Kept with the scene data; the turn follows the pointer directly.
  float speed = 5;

  void update() override;
  bool dragging() const { return dragging_; }

 private:
  Camera* viewCamera() const;
  bool pressHitsMe(const Camera& view, Vec2 screenPoint) const;
  bool dragging_ = false;
};

}  // namespace hunter
