/*
 * Moves the object to the camera's offset point; without a camera it stays put.
 */
#include "content/InFrontOfCamera.h"

namespace hunter {

void InFrontOfCamera::follow() {
  if (Camera* c = view.get()) transform().setPosition(c->transform().transformPoint(offset));
}

}  // namespace hunter
