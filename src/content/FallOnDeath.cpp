/*
 * Eases the view from the pose stored on the first run to a rolled, lowered one while the animator
 * reports Dead.
 */
#include "content/FallOnDeath.h"

namespace hunter {

void FallOnDeath::onFirstRun() {
  if (GameObject* v = view.get()) {
    uprightPosition_ = v->transform().localPosition();
    uprightRotation_ = v->transform().localRotation();
  }
}

void FallOnDeath::update() {
  Animator* a = anim.get();
  GameObject* v = view.get();
  if (!a || !v || a->currentState() != "Dead" || fallen()) return;
  // The floor on seconds prevents division by zero; the cap lets fallen_ reach exactly 1, which
  // ends the updates.
  fallen_ = std::min(1.0f, fallen_ + engine().time().deltaTime() / std::max(seconds, 1e-3f));
  // Smoothstep gives a gentle start and end: fallen_ 0.25 becomes about 0.156.
  const float eased = fallen_ * fallen_ * (3 - 2 * fallen_);
  v->transform().setLocalPosition(uprightPosition_ - Vec3(0, kDrop * eased, 0));
  v->transform().setLocalRotation(angleAxis(kRollDegrees * eased, axis::forward) * uprightRotation_);
}

}  // namespace hunter
