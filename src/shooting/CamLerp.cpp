/*
 * Each late update advances t and hands it to glide, which blends from the camera's present pose,
 * so t is a share of the gap still left. OnNext and OnPrevious restart t and keep num in range;
 * GetCount sets num alone, so a finished glide jumps to the new viewpoint.
 */
#include "shooting/CamLerp.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"

namespace hunter {

// From (2,0,0) to (0,4,0) at t = 0.5 the direction turns 45 degrees and the length becomes 3,
// giving about (2.12, 2.12, 0).
Vec3 slerpVectors(const Vec3& from, const Vec3& to, float t) {
  t = clamp01(t);
  const float lenFrom = glm::length(from);
  const float lenTo = glm::length(to);
  // A near-zero vector has no direction and dividing by its length would blow up, so the blend is
  // linear.
  if (lenFrom < 1e-6f || lenTo < 1e-6f) return glm::mix(from, to, t);
  const Vec3 a = from / lenFrom;
  const Vec3 b = to / lenTo;
  // Rounding can push the dot product just past 1, where acos returns NaN.
  const float cosAngle = std::clamp(glm::dot(a, b), -1.0f, 1.0f);
  const float angle = std::acos(cosAngle);
  const float length = lenFrom + (lenTo - lenFrom) * t;
  // Nearly parallel directions give a cross product too short to serve as an axis.
  if (angle < 1e-5f) return glm::normalize(glm::mix(a, b, t)) * length;
  Vec3 rotationAxis = glm::cross(a, b);
  if (glm::length(rotationAxis) < 1e-6f) {
    // Opposite directions: any perpendicular axis turns one into the other.
    rotationAxis = glm::cross(a, std::abs(a.x) < 0.9f ? axis::right : axis::up);
  }
  const Quat turn = glm::angleAxis(angle * t, glm::normalize(rotationAxis));
  return (turn * a) * length;
}

CamLerp::CamLerp() {
  HUNTER_OPERATION(CamLerp, OnNext);
  HUNTER_OPERATION(CamLerp, OnPrevious);
}

void CamLerp::glide(Transform& moved, const ObjectRef& parent, int index, float t) {
  GameObject* p = parent.get();
  if (!p || p->transform().childCount() == 0) return;
  const int last = p->transform().childCount() - 1;
  // Out-of-range indices land on the nearest end: 7 with three children picks child 2.
  const Transform* view = p->transform().getChild(std::clamp(index, 0, last));
  if (!view) return;
  moved.setPosition(slerpVectors(moved.position(), view->position(), t));
  moved.setRotation(slerpClamped(moved.rotation(), view->rotation(), t));
}

void CamLerp::lateUpdate() {
  // With time2reach at 5, a 0.02 s frame adds 0.004.
  t += engine().time().deltaTime() / time2reach;
  glide(transform(), parent, num, t);
}

namespace {
int viewpointCount(const ObjectRef& parent) {
  GameObject* p = parent.get();
  return p ? p->transform().childCount() : 0;
}
}  // namespace

void CamLerp::OnNext() {
  t = 0;
  num += 1;
  const int count = viewpointCount(parent);
  // With no viewpoints at all the index stays at 0 rather than going negative.
  if (num >= count - 1) num = std::max(count - 1, 0);
}

void CamLerp::OnPrevious() {
  t = 0;
  num -= 1;
  if (num <= 0) num = 0;
}

void CamLerp::GetCount(int NUM) { num = NUM; }

}  // namespace hunter
