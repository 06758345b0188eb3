/*
 * Converts between Euler angles in degrees and quaternions, eases scalars, points and angles
 * towards targets, measures angles and distances, and draws random values. Callers work in
 * degrees; kDeg turns them into radians just before GLM or trigonometry needs them. The angle
 * helpers rest on repeat, and the blends clamp their fraction through clamp01. The free functions
 * keep no state: smoothDamp leaves its velocity with the caller, and Random advances its own
 * generator.
 */
#include "platform/maths.h"

#include <algorithm>
#include <limits>
#include <cmath>
#include <glm/gtc/noise.hpp>

namespace hunter {
namespace {
constexpr float kDeg = 3.14159265358979323846f / 180.0f;

float wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  // A tiny negative such as -1e-6 rounds to exactly 360 when 360 is added, so this second step
  // keeps the result below 360.
  if (r >= 360.0f) r -= 360.0f;
  return r;
}
}  // namespace

Quat eulerToQuat(const Vec3& d) {
  Quat qx = glm::angleAxis(d.x * kDeg, axis::right);
  Quat qy = glm::angleAxis(d.y * kDeg, axis::up);
  Quat qz = glm::angleAxis(d.z * kDeg, axis::forward);
  return qy * qx * qz;
}

Vec3 quatToEuler(const Quat& qIn) {
  // Decompose R = Ry * Rx * Rz. With m = rotation matrix (column major in GLM: m[col][row]),
  // the row 1 / column 2 element is -sin(x).
  Quat q = glm::normalize(qIn);
  glm::mat3 m = glm::mat3_cast(q);
  float sx = -m[2][1];
  // Rounding can push the element just past 1, where asin would return NaN.
  sx = std::clamp(sx, -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  // Beyond about 89.2 degrees of pitch, cos(x) nears zero and both atan2 calls would work on
  // noise.
  if (std::fabs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: fold the whole turn into y.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return {wrap360(x / kDeg), wrap360(y / kDeg), wrap360(z / kDeg)};
}

Quat angleAxis(float degrees, const Vec3& ax) {
  float len = glm::length(ax);
  if (len < 1e-8f) return identityRotation();
  return glm::angleAxis(degrees * kDeg, ax / len);
}

Quat lookRotation(const Vec3& forwardIn, const Vec3& upIn) {
  float len = glm::length(forwardIn);
  if (len < 1e-8f) return identityRotation();
  Vec3 f = forwardIn / len;
  Vec3 u = upIn;
  // An up parallel to forward leaves no right vector to normalise, so a world axis that isn't
  // parallel stands in: looking straight up uses +z.
  if (glm::length(glm::cross(u, f)) < 1e-6f) u = std::fabs(f.y) < 0.9f ? axis::up : axis::forward;
  // Left-handed basis: right = up x forward.
  Vec3 r = glm::normalize(glm::cross(u, f));
  u = glm::cross(f, r);
  glm::mat3 m(r, u, f);
  return glm::normalize(glm::quat_cast(m));
}

float angleBetween(const Quat& a, const Quat& b) {
  // q and -q are the same rotation; without the absolute value, the long way round could be
  // reported.
  float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
  d = std::min(d, 1.0f);
  // The dot product is the cosine of half the angle: 0.7071 gives 45 degrees, doubled to 90.
  return 2.0f * std::acos(d) / kDeg;
}

Quat slerpClamped(const Quat& a, const Quat& b, float t) { return glm::normalize(glm::slerp(a, b, clamp01(t))); }

Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  float angle = angleBetween(from, to);
  if (angle <= 1e-5f) return to;
  // With 90 degrees to go and a limit of 30, t is 1/3.
  return slerpClamped(from, to, std::min(1.0f, maxDegrees / angle));
}

float clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }
int saturatingAdd(int a, int b) {
  int sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  // Only operands of the same sign can overflow, so the sign of b tells which limit was crossed.
  return b > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}
float lerpClamped(float a, float b, float t) { return a + (b - a) * clamp01(t); }
Vec3 lerpClamped(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * clamp01(t); }
float inverseLerp(float a, float b, float v) { return a == b ? 0.0f : clamp01((v - a) / (b - a)); }

// floor makes negatives wrap upwards: repeat(-30, 360) is 330. The length must be positive, and
// rounding may return the length itself.
float repeat(float t, float length) { return std::clamp(t - std::floor(t / length) * length, 0.0f, length); }
float pingPong(float t, float length) {
  t = repeat(t, length * 2.0f);
  return length - std::fabs(t - length);
}

float deltaAngle(float current, float target) {
  float d = repeat(target - current, 360.0f);
  // From 10 to 350, repeat gives 340, which becomes -20.
  if (d > 180.0f) d -= 360.0f;
  return d;
}

// The result isn't wrapped: halfway from 350 to 10 is 360.
float lerpAngle(float a, float b, float t) { return a + deltaAngle(a, b) * clamp01(t); }

float moveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
  Vec3 d = target - current;
  float dist = glm::length(d);
  if (dist <= maxDelta || dist < 1e-9f) return target;
  return current + d / dist * maxDelta;
}

// A damped spring step; pass the same velocity variable back on each call, as it carries the
// motion between frames.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt, float maxSpeed) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * dt;
  // Approximates exp(-x) and stays stable for long frames.
  float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float maxChange = maxSpeed * smoothTime;
  change = std::clamp(change, -maxChange, maxChange);
  float tgt = current - change;
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * e;
  float out = tgt + (change + temp) * e;
  // Passing the real target snaps to it and zeroes the velocity, so the value doesn't oscillate.
  if ((target - current > 0.0f) == (out > target)) {
    out = target;
    velocity = dt > 0 ? (out - target) / dt : 0.0f;
  }
  return out;
}

float angleBetween(const Vec3& a, const Vec3& b) {
  float la = glm::length(a), lb = glm::length(b);
  if (la < 1e-8f || lb < 1e-8f) return 0.0f;
  float c = std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f);
  return std::acos(c) / kDeg;
}

float signedAngle(const Vec3& from, const Vec3& to, const Vec3& ax) {
  float a = angleBetween(from, to);
  // Forward to right about up is +90; the reverse is -90.
  float s = glm::dot(ax, glm::cross(from, to));
  return s < 0 ? -a : a;
}

Vec3 normalizedOrZero(const Vec3& v) {
  float l = glm::length(v);
  return l < 1e-8f ? Vec3(0) : v / l;
}

float perlinNoise(float x, float y) { return clamp01(glm::perlin(Vec2(x, y)) * 0.5f + 0.5f); }

int Random::range(int lo, int hi) {
  if (hi <= lo) return lo;
  // The distribution includes both ends, hence hi - 1.
  std::uniform_int_distribution<int> d(lo, hi - 1);
  return d(gen_);
}

float Random::range(float lo, float hi) {
  if (hi <= lo) return lo;
  // Uniform on the closed interval: draw on [0, 1] inclusive by dividing by the maximum.
  uint64_t r = gen_() >> 40;  // 24 bits
  // 24 bits fit a float exactly, so the largest draw gives exactly 1.
  float t = static_cast<float>(r) / static_cast<float>((1u << 24) - 1);
  return lo + (hi - lo) * t;
}

Vec3 Random::insideUnitSphere() {
  // Points in the cube's corners are rejected to keep the density even, so the number of draws
  // used varies.
  for (;;) {
    Vec3 p(range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f));
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

float distanceToTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c) {
  // The closest point by the triangle's regions: a corner, an edge or the face.
  const Vec3 ab = b - a, ac = c - a, ap = p - a;
  const float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
  if (d1 <= 0 && d2 <= 0) return glm::length(ap);
  const Vec3 bp = p - b;
  const float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return glm::length(bp);
  const float vc = d1 * d4 - d3 * d2;
  // d1 - d3 is the squared length of ab. For a = (0,0,0), b = (4,0,0), c = (0,4,0) and p =
  // (1,-2,0), the fraction is 4 / 16, the nearest point (1,0,0) and the distance 2.
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return glm::length(p - (a + ab * (d1 / (d1 - d3))));
  const Vec3 cp = p - c;
  const float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return glm::length(cp);
  const float vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return glm::length(p - (a + ac * (d2 / (d2 - d6))));
  const float va = d3 * d6 - d5 * d4;
  if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0) return glm::length(p - (b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)))));
  // Only the face is left here; dividing by the sum turns va, vb and vc into weights for a, b and
  // c.
  const float denom = 1 / (va + vb + vc);
  return glm::length(p - (a + ab * (vb * denom) + ac * (vc * denom)));
}

}  // namespace hunter
