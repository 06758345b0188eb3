/*
 * Yaw turns in world space and pitch in the object's own, so mixing them adds no roll; the minus
 * makes positive "Mouse Y" look up.
 */
#include "shooting/camerarotation.h"

#include "platform/engine.h"
#include "platform/input.h"

namespace hunter {
namespace {
constexpr float kDegreesPerUnit = 200;
}

void camerarotation::update() {
  const Input& input = engine().service<Input>();
  const float dt = engine().time().deltaTime();
  transform().rotate(axis::up, kDegreesPerUnit * dt * input.getAxis("Mouse X"), Space::World);
  transform().rotate(axis::right, -kDegreesPerUnit * dt * input.getAxis("Mouse Y"), Space::Self);
}

}  // namespace hunter
