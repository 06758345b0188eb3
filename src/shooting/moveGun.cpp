/*
 * Each frame turns stick, key or finger input into a direction, steps the mark along it, then
 * pulls the result back inside the camera's margins. Without a mark nothing runs. Without a camera
 * the step is not clamped, and that is logged once.
 */
#include "shooting/moveGun.h"

#include <algorithm>

#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/touch_controls.h"

namespace hunter {
namespace {
constexpr float kMinX = 0.04f, kMaxX = 0.96f;
constexpr float kMinY = 0.07f, kMaxY = 0.93f;
}  // namespace

void moveGun::update() {
  GameObject* mark = rb.get();
  if (!mark) return;
  float h = TouchControls::getAxis("Horizontal");
  float v = TouchControls::getAxis("Vertical");
  const Input& input = engine().service<Input>();
  if (input.touchCount() > 0 && input.touches().front().phase == TouchPhase::Moved) {
    h = input.touches().front().deltaPosition.x;
    v = input.touches().front().deltaPosition.y;
  }

  Transform& t = mark->transform();
  Vec3 p = t.position();
  // Normalising keeps the direction alone: at speed 100 and a 0.02 s frame, deltas of 3 and 30
  // both move 2 units. A zero vector would normalise to NaN.
  if (h != 0 || v != 0) p += glm::normalize(Vec3(h, v, 0)) * (speed * engine().time().deltaTime());

  const Camera* cam = Camera::main();
  if (!cam) {
    if (!reportedNoCamera_) {
      reportedNoCamera_ = true;
      logWarning("moveGun: no main camera to keep the aim mark on screen; moving it unbounded");
    }
  } else {
    Vec3 vp = cam->worldToViewportPoint(p);
    vp.x = std::clamp(vp.x, kMinX, kMaxX);
    vp.y = std::clamp(vp.y, kMinY, kMaxY);
    const Vec3 back = cam->viewportToWorldPoint(vp);
    p.x = back.x;
    p.y = back.y;
  }
  t.setPosition({p.x, p.y, t.position().z});
}

}  // namespace hunter
