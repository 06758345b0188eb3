#pragma once
// A camera that glides between numbered viewpoints (the children of `parent`, in child order),
// after all updates of each frame. Each frame starts from the current pose, so the camera eases
// in and settles on the viewpoint once `t` reaches 1, time2reach seconds after the last change.
#include <cstdint>

#include "platform/behaviour.h"

namespace hunter {

class CamLerp : public BehaviourOf<CamLerp> {
 public:
  ObjectRef parent;
  float t = 0;
  float time2reach = 5;
  int32_t num = 0;

  CamLerp();
  void lateUpdate() override;

  void OnNext();
  void OnPrevious();
  void GetCount(int NUM);

  // One frame of the glide of `moved` towards viewpoint `index` of `parent`: spherical
  // interpolation of the position (as a vector about the world origin) and of the rotation, by
  // `t`. Shared with CamLerp1; a missing parent or viewpoint is skipped.
  static void glide(Transform& moved, const ObjectRef& parent, int index, float t);
};

// Spherical interpolation of two vectors as directions, with their lengths interpolated
// linearly; t is clamped to 0..1.
Vec3 slerpVectors(const Vec3& from, const Vec3& to, float t);

}  // namespace hunter
