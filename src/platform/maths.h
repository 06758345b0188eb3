#pragma once
// Maths on GLM with the engine's conventions: x right, y up, z forward (a left-handed frame);
// Euler angles in degrees, applied z, then x, then y.
#include <cstdint>
#include <random>

#define GLM_FORCE_SILENT_WARNINGS
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace hunter {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

namespace axis {
inline constexpr Vec3 right{1, 0, 0};
inline constexpr Vec3 up{0, 1, 0};
inline constexpr Vec3 forward{0, 0, 1};
}  // namespace axis

inline Quat identityRotation() { return Quat(1, 0, 0, 0); }

// Rotation from Euler angles in degrees: z first, then x, then y (so y is the outermost turn).
Quat eulerToQuat(const Vec3& degrees);
// The inverse of eulerToQuat, each angle in [0, 360).
Vec3 quatToEuler(const Quat& q);
Quat angleAxis(float degrees, const Vec3& axis);
// A rotation whose forward (+z) looks along `forward` with `up` as close to up as possible.
// A zero forward gives the identity.
Quat lookRotation(const Vec3& forward, const Vec3& up = axis::up);
// Angle in degrees between two rotations.
float angleBetween(const Quat& a, const Quat& b);
Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees);
Quat slerpClamped(const Quat& a, const Quat& b, float t);

float clamp01(float t);
// a + b, held at the int32 limits instead of wrapping (saved counters and balances).
int saturatingAdd(int a, int b);
float lerpClamped(float a, float b, float t);
Vec3 lerpClamped(const Vec3& a, const Vec3& b, float t);
float inverseLerp(float a, float b, float value);
// Shortest signed difference between two angles in degrees, in (-180, 180].
float deltaAngle(float current, float target);
float lerpAngle(float a, float b, float t);
float moveTowards(float current, float target, float maxDelta);
Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta);
float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = 1e30f);
float repeat(float t, float length);
float pingPong(float t, float length);
float signedAngle(const Vec3& from, const Vec3& to, const Vec3& axis);
float angleBetween(const Vec3& a, const Vec3& b);
Vec3 normalizedOrZero(const Vec3& v);
// The distance from `p` to the nearest point of the triangle (a, b, c).
float distanceToTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c);

// Two-dimensional Perlin noise in 0..1 (GLM's gradient noise, remapped from -1..1).
float perlinNoise(float x, float y);

// The engine's one seeded random generator. Integer ranges exclude the upper end, float
// ranges include it, as the game's code expects.
class Random {
 public:
  explicit Random(uint64_t seed = 12345) : gen_(seed) {}
  void seed(uint64_t s) { gen_.seed(s); }
  // An integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
  int range(int minInclusive, int maxExclusive);
  // A float in [minInclusive, maxInclusive].
  float range(float minInclusive, float maxInclusive);
  float value() { return range(0.0f, 1.0f); }
  Vec3 insideUnitSphere();

 private:
  std::mt19937_64 gen_;
};

}  // namespace hunter
