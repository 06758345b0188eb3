/*
 * Each frame picks one pointer, the first touch or else the mouse, settles whether a drag begins,
 * goes on or ends, and then turns the object from the pointer's screen angle. The press test and
 * the angle use the same camera. Between frames only dragging_ is carried over.
 */
#include "props/DragRotate.h"

#include "platform/input.h"
#include "platform/physics.h"
#include "props/ScreenAngle.h"

namespace hunter {

Camera* DragRotate::viewCamera() const {
  if (Camera* c = cam.get()) return c;
  return Camera::main();
}

bool DragRotate::pressHitsMe(const Camera& view, Vec2 screenPoint) const {
  PhysicsWorld* physics = engine().findService<PhysicsWorld>();
  if (!physics) return false;
  const Ray ray = view.screenPointToRay(Vec3(screenPoint, 0));
  RaycastHit hit;
  if (!physics->raycast(ray.origin, ray.direction, hit, view.farClipPlane, layers::kAll)) return false;
  if (!hit.collider) return false;
  const Transform& struck = hit.collider->transform();
  // A child's collider counts as the object's own. Only the ray's one hit is examined, so another
  // object struck in front blocks the press.
  return &struck == &transform() || struck.isChildOf(transform());
}

void DragRotate::update() {
  Input* input = engine().findService<Input>();
  Camera* view = viewCamera();
  if (!input || !view) {
    dragging_ = false;
    return;
  }
  // The first finger drags on a touch screen, the left button with a mouse.
  bool held = false, pressed = false;
  Vec2 point{0};
  if (input->touchCount() > 0) {
    const Touch t = input->getTouch(0);
    point = t.position;
    pressed = t.phase == TouchPhase::Began;
    held = t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
  } else {
    point = input->mousePosition();
    pressed = input->getMouseButtonDown(0);
    held = input->getMouseButton(0);
  }
  // The ray is cast only on the press, so a running drag survives the pointer leaving the object.
  // The release test comes second and wins if both apply.
  if (pressed) dragging_ = pressHitsMe(*view, point);
  if (!held) dragging_ = false;
  if (!dragging_) return;
  const float a = screenAngleDegrees(*view, transform().position(), point);
  // The minus sign reverses the counter-clockwise screen angle: with baseAngle 90 and the pointer
  // at 30 degrees, the yaw is 60.
  transform().setRotation(angleAxis(-(a - baseAngle), axis::up));
}

}  // namespace hunter
