/*
 * Converts pointer positions to screen angles around target and writes each as a whole rotation,
 * not as an increment.
 */
#include "props/ObjectRotator.h"

#include "platform/input.h"
#include "props/ScreenAngle.h"

namespace hunter {

// Replaces any target set earlier.
void ObjectRotator::onFirstRun() { target = &gameObject(); }

void ObjectRotator::update() {
  Camera* view = Camera::main();
  Input* input = engine().findService<Input>();
  GameObject* t = target.get();
  if (!view || !input || !t) return;
  const Vec3 from = t->transform().position();
  if (input->touchCount() > 0 && input->getTouch(0).phase == TouchPhase::Moved) {
    angle = screenAngleDegrees(*view, from, input->getTouch(0).position);
    transform().setRotation(angleAxis(angle, axis::forward));
  }
  angle = screenAngleDegrees(*view, from, input->mousePosition());
  // This replaces the z turn made above in the same frame, and angle keeps the mouse value.
  transform().setRotation(angleAxis(angle, axis::up));
}

}  // namespace hunter
