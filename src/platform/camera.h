#pragma once
// Cameras: the view a renderer draws and the conversions between world, viewport and screen
// points that game code uses for aiming and on-screen markers, plus the view-volume planes and
// box test.
//
// Conventions: a camera looks along +z of its transform, x right, y up (left-handed, as the
// rest of the engine). Screen points are pixels with the origin at the bottom-left of the
// screen; viewport points are 0..1 over the camera's viewport rect. In both, z is the distance
// in front of the camera along its forward axis (negative behind it). The projection matrix maps
// to OpenGL clip space (depth -1..1), so projectionMatrix() * viewMatrix() is what a renderer
// uploads.
#include <array>
#include <vector>

#include "platform/maths.h"
#include "platform/object.h"
#include "platform/render_data.h"

namespace hunter {

struct Ray {
  Vec3 origin{0};
  Vec3 direction{0, 0, 1};  // unit length
  Vec3 pointAt(float distance) const { return origin + direction * distance; }
};

// The points p with dot(normal, p) + distance >= 0 are on the inner side.
struct Plane {
  Vec3 normal{0, 1, 0};
  float distance = 0;
  float signedDistance(const Vec3& p) const { return glm::dot(normal, p) + distance; }
};

// A rectangle in normalised (0..1) screen units, origin bottom-left.
struct ViewportRect {
  float x = 0, y = 0, width = 1, height = 1;
};

enum class CameraClear { Skybox, SolidColor, DepthOnly, Nothing };

class Camera : public Clonable<Camera> {
 public:
  // Vertical field of view in degrees.
  float fieldOfView = 60;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  bool orthographic = false;
  float orthographicSize = 5;  // half the view height in world units
  // Cameras draw in increasing depth order; a later one draws over an earlier one.
  float depth = 0;
  ViewportRect rect;
  CameraClear clearFlags = CameraClear::Skybox;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
  // Layers drawn (bit i = layer i).
  uint32_t cullingMask = 0xFFFFFFFFu;

  // The first enabled camera on an active object tagged "MainCamera" (null when none).
  static Camera* main();
  // Every enabled camera on an active object, by depth (ties in creation order).
  static std::vector<Camera*> allCameras();

  // Width over height of the camera's part of the screen (screen size from RenderSettings).
  float aspect() const;
  // The camera's viewport in pixels: x, y, width, height.
  ViewportRect pixelRect() const;

  Mat4 viewMatrix() const;
  Mat4 projectionMatrix() const;

  Vec3 worldToViewportPoint(const Vec3& world) const;
  Vec3 worldToScreenPoint(const Vec3& world) const;
  Vec3 viewportToWorldPoint(const Vec3& viewport) const;
  Vec3 screenToWorldPoint(const Vec3& screen) const;
  Vec3 screenToViewportPoint(const Vec3& screen) const;
  Vec3 viewportToScreenPoint(const Vec3& viewport) const;
  // A ray from the near plane through the point (z of the point is ignored).
  Ray viewportPointToRay(const Vec3& viewport) const;
  Ray screenPointToRay(const Vec3& screen) const;

 private:
  Vec2 screenSize() const;
};

// The six planes of the camera's view volume, facing inwards: left, right, bottom, top, near, far.
std::array<Plane, 6> calculateFrustumPlanes(const Camera& camera);
// The same from a projection * view matrix.
std::array<Plane, 6> calculateFrustumPlanes(const Mat4& viewProjection);
// True when the box is inside or crosses the volume (conservative: a box near a corner outside
// every plane pair may count as inside, never the other way round).
bool testPlanesAABB(const std::array<Plane, 6>& planes, const Bounds& bounds);

}  // namespace hunter
