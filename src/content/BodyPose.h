#pragma once
// Poses of a body plan's skeleton: one per gait at a time into it, blends between two, and the
// bone matrices a renderer's pose and the zone colliders take from a pose.
#include <array>
#include <cstdint>
#include <string_view>

#include "content/BodyPlan.h"

namespace hunter {

enum class Gait { Idle, Walk, Run, Graze, Fear, Charge, Attack, Dead };

// The gait of an animator state or clip of the animal templates: "Idle", "Walk", "Run", "Fear",
// "Attack", "Reached" and "Dead" states, and the "idle", "eat", "run" and "death" clips of the
// scenery animals. Names the templates never use stand idle.
Gait gaitOfState(std::string_view stateOrClip);

struct BodyPose {
  Vec3 offset{0};     // the whole body moved, metres
  float pitch = 0;    // the whole body turned nose-up (negative) or nose-down about the pelvis, degrees
  float roll = 0;     // the whole body turned onto its side about the pelvis, degrees
  float sink = 0;     // lowers the rolled body to the ground: 0 standing, 1 lying
  std::array<Vec3, kBoneCount> turn{};  // per bone: degrees about x (pitch), y (yaw), z (roll)
};

// The pose of `gait` `time` seconds into it. A dead animal falls over for a little under a second,
// then lies still.
BodyPose gaitPose(const BodyPlan& plan, Gait gait, float time);
// `from` at w = 0, `to` at w = 1.
BodyPose blendPoses(const BodyPose& from, const BodyPose& to, float w);

// Per bone, from the body as built to the body posed (what Renderer::pose holds).
std::array<Mat4, kBoneCount> boneMatrices(const BodyPlan& plan, const BodyPose& pose);

// A set of bones, one bit per boneIndex.
using BoneSet = uint32_t;
inline constexpr BoneSet kAllBones = (1u << kBoneCount) - 1;
constexpr BoneSet boneBit(Bone b) { return 1u << boneIndex(b); }
// The same matrices for the bones in `wanted` only (the others stay identity), with the same
// arithmetic, so each one equals its entry in the full set exactly.
std::array<Mat4, kBoneCount> boneMatrices(const BodyPlan& plan, const BodyPose& pose, BoneSet wanted);

}  // namespace hunter
