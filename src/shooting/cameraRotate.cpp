/*
 * Looks its centre up afresh each frame and leaves the object still without one.
 */
#include "shooting/cameraRotate.h"

#include "platform/engine.h"

namespace hunter {

void cameraRotate::update() {
  GameObject* centre = roteAround.get();
  if (!centre) return;
  transform().rotateAround(centre->transform().position(), axis::up, angle * engine().time().deltaTime());
}

}  // namespace hunter
