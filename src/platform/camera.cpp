/*
 * Turns a camera's settings and transform into matrices, point conversions, picking rays and
 * view-volume planes. Conversions between world and screen go through viewport space, with z
 * carried along as the distance in front of the camera. They work out the projection by hand, so a
 * change to projectionMatrix must be matched in worldToViewportPoint and viewportToWorldPoint.
 * Nothing is cached: each call reads the current transform, rect and screen size.
 */
#include "platform/camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine.h"

namespace hunter {
namespace {

// Keeps the perspective divide finite for a point exactly in the camera's plane.
float safeDepth(float z) {
  constexpr float kEpsilon = 1e-6f;
  if (std::abs(z) >= kEpsilon) return z;
  // Keeps the sign, so a point just behind the camera stays behind it; exactly 0 counts as in
  // front.
  return z < 0 ? -kEpsilon : kEpsilon;
}

// Dividing the distance by the same length leaves the plane where it was and makes signedDistance
// a true distance. A zero normal is returned undivided, to avoid dividing by zero.
Plane normalisedPlane(const Vec4& p) {
  const float length = glm::length(Vec3(p));
  if (length <= 0) return {Vec3(0), p.w};
  return {Vec3(p) / length, p.w / length};
}

}  // namespace

Camera* Camera::main() {
  Engine* engine = Engine::currentOrNull();
  if (!engine) return nullptr;
  // A tagged object whose cameras are all disabled is passed over and the search goes on.
  for (GameObject* o : engine->findAllWithTag("MainCamera"))
    for (Camera* c : o->getComponents<Camera>())
      if (c->enabled()) return c;
  return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  Engine* engine = Engine::currentOrNull();
  if (!engine) return out;
  for (Camera* c : engine->findObjectsOfType<Camera>())
    if (c->enabled()) out.push_back(c);
  std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  return out;
}

Vec2 Camera::screenSize() const { return engine().service<RenderSettings>().screenSize(); }

ViewportRect Camera::pixelRect() const {
  const Vec2 screen = screenSize();
  // For example, a rect of {0.5, 0, 0.5, 1} on a 1920 x 1080 screen gives {960, 0, 960, 1080}.
  return {rect.x * screen.x, rect.y * screen.y, rect.width * screen.x, rect.height * screen.y};
}

float Camera::aspect() const {
  const ViewportRect px = pixelRect();
  // An empty viewport has no ratio; 1 keeps the divisions by aspect() finite.
  if (px.width <= 0 || px.height <= 0) return 1.0f;
  return px.width / px.height;
}

Mat4 Camera::viewMatrix() const {
  const Transform& t = transform();
  // Scale is left out on purpose of the view: only position and rotation enter, just as in the
  // point conversions below.
  const Mat4 cameraToWorld = glm::translate(Mat4(1), t.position()) * glm::mat4_cast(t.rotation());
  return glm::inverse(cameraToWorld);
}

Mat4 Camera::projectionMatrix() const {
  if (orthographic) {
    const float halfHeight = orthographicSize, halfWidth = orthographicSize * aspect();
    return glm::orthoLH_NO(-halfWidth, halfWidth, -halfHeight, halfHeight, nearClipPlane, farClipPlane);
  }
  return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect(), nearClipPlane, farClipPlane);
}

Vec3 Camera::worldToViewportPoint(const Vec3& world) const {
  const Transform& t = transform();
  const Vec3 local = glm::inverse(t.rotation()) * (world - t.position());
  Vec2 ndc;
  if (orthographic) {
    ndc = {local.x / (orthographicSize * aspect()), local.y / orthographicSize};
  } else {
    // Half the view height at distance 1. With a 90 degree field of view it is 1, so a point 10
    // ahead and 5 up gets ndc.y 0.5 and viewport y 0.75.
    const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    const float z = safeDepth(local.z);
    ndc = {local.x / (z * tanHalf * aspect()), local.y / (z * tanHalf)};
  }
  // z is the raw depth, not the adjusted one. Behind a perspective camera the divide mirrors x and
  // y, so check that z is positive before using the point as a marker.
  return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, local.z};
}

Vec3 Camera::viewportToWorldPoint(const Vec3& viewport) const {
  const Vec2 ndc{viewport.x * 2.0f - 1.0f, viewport.y * 2.0f - 1.0f};
  const float depth = viewport.z;
  Vec3 local;
  if (orthographic) {
    local = {ndc.x * orthographicSize * aspect(), ndc.y * orthographicSize, depth};
  } else {
    const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    // Undoes the divide: viewport y 0.75 at depth 10 and 90 degrees gives 0.5 * 10 * 1 = 5 up. At
    // depth 0 every perspective point falls on the camera itself.
    local = {ndc.x * depth * tanHalf * aspect(), ndc.y * depth * tanHalf, depth};
  }
  const Transform& t = transform();
  return t.position() + t.rotation() * local;
}

Vec3 Camera::viewportToScreenPoint(const Vec3& viewport) const {
  const ViewportRect px = pixelRect();
  return {px.x + viewport.x * px.width, px.y + viewport.y * px.height, viewport.z};
}

Vec3 Camera::screenToViewportPoint(const Vec3& screen) const {
  const ViewportRect px = pixelRect();
  // A viewport without size divides by 1 instead of 0.
  const float w = px.width > 0 ? px.width : 1.0f, h = px.height > 0 ? px.height : 1.0f;
  return {(screen.x - px.x) / w, (screen.y - px.y) / h, screen.z};
}

Vec3 Camera::worldToScreenPoint(const Vec3& world) const { return viewportToScreenPoint(worldToViewportPoint(world)); }

Vec3 Camera::screenToWorldPoint(const Vec3& screen) const { return viewportToWorldPoint(screenToViewportPoint(screen)); }

Ray Camera::viewportPointToRay(const Vec3& viewport) const {
  const Vec3 onNear = viewportToWorldPoint({viewport.x, viewport.y, nearClipPlane});
  // Perspective rays fan out from the camera position, while orthographic rays all run parallel to
  // forward.
  Vec3 direction = orthographic ? transform().forward() : onNear - transform().position();
  direction = normalizedOrZero(direction);
  // With a near plane of 0 the near point is the camera position and leaves no direction, so
  // forward stands in.
  if (direction == Vec3(0)) direction = transform().forward();
  return {onNear, direction};
}

Ray Camera::screenPointToRay(const Vec3& screen) const { return viewportPointToRay(screenToViewportPoint(screen)); }

std::array<Plane, 6> calculateFrustumPlanes(const Camera& camera) {
  return calculateFrustumPlanes(camera.projectionMatrix() * camera.viewMatrix());
}

// glm indexes by column first, so each row is gathered across the four columns. The test -w <= x
// becomes (r3 + r0) . p >= 0, and x <= w becomes (r3 - r0) . p >= 0; y and z follow the same
// pattern. The planes lie in the space the matrix maps from, which is world space for projection *
// view.
std::array<Plane, 6> calculateFrustumPlanes(const Mat4& m) {
  // Rows of the clip matrix: a point is inside when -w <= x, y, z <= w in clip space.
  auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
  const Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  return {normalisedPlane(r3 + r0), normalisedPlane(r3 - r0), normalisedPlane(r3 + r1),
          normalisedPlane(r3 - r1), normalisedPlane(r3 + r2), normalisedPlane(r3 - r2)};
}

bool testPlanesAABB(const std::array<Plane, 6>& planes, const Bounds& bounds) {
  for (const Plane& plane : planes) {
    // The box corner furthest along the plane's normal; if even it is outside, the box is.
    const Vec3 n = plane.normal;
    const Vec3 corner = bounds.center + Vec3(n.x >= 0 ? bounds.extents.x : -bounds.extents.x,
                                             n.y >= 0 ? bounds.extents.y : -bounds.extents.y,
                                             n.z >= 0 ? bounds.extents.z : -bounds.extents.z);
    // With normal (1, 0, 0) and distance 0, a box centred at x = -3 with extent 2 has its furthest
    // corner at -1, so it is outside. A corner exactly on the plane still counts as inside.
    if (plane.signedDistance(corner) < 0) return false;
  }
  return true;
}

}  // namespace hunter
