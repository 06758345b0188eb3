#include "content/CameraMount.h"

#include "platform/camera.h"

namespace hunter {

void CameraMount::lateUpdate() {
  if (Camera* main = Camera::main()) main->transform().setPositionAndRotation(transform().position(), transform().rotation());
}

}  // namespace hunter
