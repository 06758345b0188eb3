/*
 * Only bounds and view planes count, so an object hidden behind another still passes.
 */
#include "shooting/CameraEx.h"

namespace hunter {

bool CameraEx::IsObjectVisible(const Camera& camera, const Renderer& renderer) {
  return testPlanesAABB(calculateFrustumPlanes(camera), renderer.bounds());
}

}  // namespace hunter
