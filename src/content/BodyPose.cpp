#include "content/BodyPose.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace hunter {
namespace {

constexpr float kTwoPi = 6.2831853f;

Vec3& turn(BodyPose& p, Bone b) { return p.turn[static_cast<size_t>(b)]; }

struct Leg {
  Bone upper, lower;
  bool front;
};
constexpr Leg kLegs[4] = {{Bone::UpperFrontLeft, Bone::LowerFrontLeft, true},
                          {Bone::UpperFrontRight, Bone::LowerFrontRight, true},
                          {Bone::UpperBackLeft, Bone::LowerBackLeft, false},
                          {Bone::UpperBackRight, Bone::LowerBackRight, false}};

// Swings each leg about its hip by `swing` degrees with the given phase offsets (in cycles), and
// folds the lower leg while the foot travels forward, off the ground.
void stride(BodyPose& p, float cycle, float swing, const std::array<float, 4>& offsets, float fold) {
  for (size_t i = 0; i < 4; ++i) {
    const float a = kTwoPi * (cycle + offsets[i]);
    turn(p, kLegs[i].upper).x += swing * std::sin(a);
    const float lift = std::max(0.0f, -std::cos(a));
    turn(p, kLegs[i].lower).x += (kLegs[i].front ? fold : -fold * 0.8f) * lift;
  }
}

float smooth01(float x) {
  const float t = std::clamp(x, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// How far the neck must bend down to bring the mouth to the grass.
float grazeBend(const BodyPlan& plan) {
  const Vec3 base = plan.bone(Bone::Neck).joint, head = plan.bone(Bone::Head).joint;
  const float len = std::max(glm::length(head - base), 1e-3f);
  const float rest = std::asin(std::clamp((head.y - base.y) / len, -1.0f, 1.0f));
  const float target = plan.head.size.y * 0.9f;
  const float low = std::asin(std::clamp((target - base.y) / len, -1.0f, 1.0f));
  return std::min(glm::degrees(rest - low), 105.0f);
}

}  // namespace

Gait gaitOfState(std::string_view s) {
  if (s == "Walk") return Gait::Walk;
  if (s == "Run" || s == "run") return Gait::Run;
  if (s == "Fear") return Gait::Fear;
  if (s == "Attack") return Gait::Attack;
  if (s == "Dead" || s == "death") return Gait::Dead;
  if (s == "eat") return Gait::Graze;
  return Gait::Idle;  // "Idle", "idle", "Reached"
}

BodyPose gaitPose(const BodyPlan& plan, Gait gait, float t) {
  BodyPose p;
  const float H = plan.size.y;
  const float f = plan.stepRate;
  switch (gait) {
    case Gait::Idle:
      turn(p, Bone::Chest).x = 0.8f * std::sin(t * 2.1f);
      turn(p, Bone::Neck).x = -3 + 4 * std::sin(t * 0.45f);
      turn(p, Bone::Head).y = 18 * std::sin(t * 0.37f);
      turn(p, Bone::Head).x = 3 * std::sin(t * 0.9f);
      turn(p, Bone::Tail).y = 12 * std::sin(t * 1.3f);
      break;
    case Gait::Walk: {
      const float cycle = t * f;
      stride(p, cycle, 22, {0, 0.5f, 0.75f, 0.25f}, 35);
      p.offset.y = -0.012f * H * (0.5f - 0.5f * std::cos(kTwoPi * 2 * cycle));
      turn(p, Bone::Neck).x = 4 * std::sin(kTwoPi * 2 * cycle);
      turn(p, Bone::Head).x = -2 * std::sin(kTwoPi * 2 * cycle);
      turn(p, Bone::Tail).y = 10 * std::sin(kTwoPi * cycle);
      break;
    }
    case Gait::Run:
    case Gait::Charge: {
      const bool charge = gait == Gait::Charge;
      const float cycle = t * f * (charge ? 1.6f : 1.5f);
      const float a = kTwoPi * cycle;
      stride(p, cycle, charge ? 42 : 38, charge ? std::array<float, 4>{0, 0.06f, 0.5f, 0.56f}
                                                : std::array<float, 4>{0, 0.12f, 0.55f, 0.67f},
             55);
      p.pitch = 5 * std::sin(a);
      p.offset.y = 0.035f * H * std::sin(a);
      turn(p, Bone::Chest).x = 3 * std::sin(a + 1.0f);
      turn(p, Bone::Neck).x = (charge ? 22 : 12) + 6 * std::sin(a);
      turn(p, Bone::Head).x = charge ? -12 : -4;
      turn(p, Bone::Tail).x = -25;
      break;
    }
    case Gait::Graze: {
      const float bend = grazeBend(plan);
      turn(p, Bone::Neck).x = bend;
      turn(p, Bone::Head).x = 18 + 3 * std::sin(t * 7.0f);
      turn(p, Bone::Head).y = 6 * std::sin(t * 0.8f);
      turn(p, Bone::UpperFrontLeft).x = -6;
      turn(p, Bone::UpperFrontRight).x = 4;
      turn(p, Bone::Tail).y = 10 * std::sin(t * 1.1f);
      break;
    }
    case Gait::Fear:
      // Crouched, head high and turning, trembling, the tail up.
      p.offset.y = -0.035f * H;
      turn(p, Bone::Chest).x = 0.7f * std::sin(t * 38.0f);
      turn(p, Bone::Neck).x = -14;
      turn(p, Bone::Head).y = 28 * std::sin(t * 1.7f);
      turn(p, Bone::Head).x = -6;
      turn(p, Bone::Tail).x = -30;
      for (const Leg& l : kLegs) turn(p, l.upper).x += l.front ? -6 : 8;
      break;
    case Gait::Attack:
      if (plan.rearsToAttack) {
        // Up on the hind legs, swiping with the front paws.
        p.pitch = -(42 + 5 * std::sin(t * 3.0f));
        turn(p, Bone::UpperBackLeft).x = 40;
        turn(p, Bone::UpperBackRight).x = 40;
        turn(p, Bone::UpperFrontLeft).x = -50 + 35 * std::sin(t * 5.0f);
        turn(p, Bone::UpperFrontRight).x = -50 + 35 * std::sin(t * 5.0f + 3.1f);
        turn(p, Bone::LowerFrontLeft).x = -30;
        turn(p, Bone::LowerFrontRight).x = -30;
        turn(p, Bone::Neck).x = 18;
        turn(p, Bone::Head).x = 14;
      } else {
        // Lunges, head down.
        p.pitch = 6 * std::sin(t * 6.0f) + 4;
        turn(p, Bone::Neck).x = 18 + 10 * std::sin(t * 6.0f);
        turn(p, Bone::Head).x = -8;
        for (const Leg& l : kLegs) turn(p, l.upper).x += l.front ? -14 : 14;
      }
      break;
    case Gait::Dead: {
      // Falls onto its side over 0.9 s, then lies with its legs out and its head down.
      const float fall = smooth01(t / 0.9f);
      p.roll = 90 * fall;
      p.sink = fall;
      for (const Leg& l : kLegs) {
        turn(p, l.upper).x = (l.front ? -14 : 14) * fall;
        turn(p, l.lower).x = (l.front ? 10 : -10) * fall;
      }
      turn(p, Bone::Neck).x = 20 * fall;
      turn(p, Bone::Neck).z = -10 * fall;
      turn(p, Bone::Head).x = 10 * fall;
      break;
    }
  }
  return p;
}

BodyPose blendPoses(const BodyPose& a, const BodyPose& b, float w) {
  w = std::clamp(w, 0.0f, 1.0f);
  BodyPose p;
  p.offset = glm::mix(a.offset, b.offset, w);
  p.pitch = glm::mix(a.pitch, b.pitch, w);
  p.roll = glm::mix(a.roll, b.roll, w);
  p.sink = glm::mix(a.sink, b.sink, w);
  for (size_t i = 0; i < p.turn.size(); ++i) p.turn[i] = glm::mix(a.turn[i], b.turn[i], w);
  return p;
}

std::array<Mat4, kBoneCount> boneMatrices(const BodyPlan& plan, const BodyPose& pose) {
  return boneMatrices(plan, pose, kAllBones);
}

std::array<Mat4, kBoneCount> boneMatrices(const BodyPlan& plan, const BodyPose& pose, BoneSet wanted) {
  // A bone's matrix is built on its parent's: the wanted bones bring their ancestors along.
  // Children come after their parents, so one walk from the last bone back collects them.
  BoneSet needed = wanted & kAllBones;
  for (int i = kBoneCount - 1; i >= 0; --i) {
    const int parent = plan.bones[static_cast<size_t>(i)].parent;
    if ((needed >> i & 1u) && parent >= 0) needed |= 1u << parent;
  }
  const Vec3 pivot = plan.bone(Bone::Pelvis).joint;
  // Lying on its side, the body's middle rests half its width above the ground.
  const float drop = pose.sink * std::max(plan.body.centre.y - plan.size.x * 0.45f, 0.0f);
  // Products with a translation or a rotation are taken with glm::translate and glm::rotate on
  // the matrix itself, which work out only what the product changes.
  Mat4 root = glm::translate(Mat4(1), pose.offset - Vec3(0, drop, 0));
  root = glm::translate(root, pivot);
  root = glm::rotate(root, glm::radians(pose.roll), Vec3(0, 0, 1));
  root = glm::rotate(root, glm::radians(pose.pitch), Vec3(1, 0, 0));
  root = glm::translate(root, -pivot);
  std::array<Mat4, kBoneCount> world{};
  std::array<Mat4, kBoneCount> skin;
  skin.fill(Mat4(1));
  // Parents come before their children in the bone list.
  for (int i = 0; i < kBoneCount; ++i) {
    if (!(needed >> i & 1u)) continue;
    const BoneRest& b = plan.bones[static_cast<size_t>(i)];
    const Vec3& e = pose.turn[static_cast<size_t>(i)];
    Mat4 r = glm::rotate(Mat4(1), glm::radians(e.y), Vec3(0, 1, 0));
    r = glm::rotate(r, glm::radians(e.x), Vec3(1, 0, 0));
    r = glm::rotate(r, glm::radians(e.z), Vec3(0, 0, 1));
    const Mat4& parent = b.parent < 0 ? root : world[static_cast<size_t>(b.parent)];
    const Vec3 from = b.parent < 0 ? Vec3(0) : plan.bones[static_cast<size_t>(b.parent)].joint;
    world[static_cast<size_t>(i)] = glm::translate(parent, b.joint - from) * r;
    if (wanted >> i & 1u) skin[static_cast<size_t>(i)] = glm::translate(world[static_cast<size_t>(i)], -b.joint);
  }
  return skin;
}

}  // namespace hunter
