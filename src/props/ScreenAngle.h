#pragma once
// The angle under which a screen point is seen from where a world point lands on the screen:
// what the pointer-driven rotators turn their objects by.
#include <cmath>

#include "platform/camera.h"
#include "platform/maths.h"

namespace hunter {

// Degrees, counter-clockwise from the screen's +x, in (-180, 180].
inline float screenAngleDegrees(const Camera& cam, const Vec3& world, Vec2 screenPoint) {
  const Vec3 at = cam.worldToScreenPoint(world);
  return glm::degrees(std::atan2(screenPoint.y - at.y, screenPoint.x - at.x));
}

}  // namespace hunter
