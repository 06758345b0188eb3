/*
 * Puts the camera where its mount is, if view resolves.
 */
#include "content/CameraMount.h"

namespace hunter {

void CameraMount::lateUpdate() {
  if (Camera* c = view.get()) c->transform().setPositionAndRotation(transform().position(), transform().rotation());
}

}  // namespace hunter
