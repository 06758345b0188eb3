#pragma once
// Visibility test of a renderer against a camera's view volume.
#include "platform/camera.h"
#include "platform/render_data.h"

namespace hunter {

class CameraEx {
 public:
  // True when the renderer's world bounding box is inside or crosses the camera's six view planes.
  static bool IsObjectVisible(const Camera& camera, const Renderer& renderer);
};

}  // namespace hunter
