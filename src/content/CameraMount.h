#pragma once
// A place a camera sits while this object is active: each frame, after the cars and walkers have
// moved, `view` takes this object's position and rotation. A vehicle's camera views are mounts
// switched on one at a time, so one camera draws whichever view is on.
#include "platform/behaviour.h"
#include "platform/camera.h"

namespace hunter {

class CameraMount : public BehaviourOf<CameraMount> {
 public:
  Ref<Camera> view;

  void lateUpdate() override;
};

}  // namespace hunter
