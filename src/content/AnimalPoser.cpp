/*
 * Turns an animal's current animation state into bone matrices once a frame and hands them to the
 * renderers and the hit zones. The first run takes the wanted pose outright; after that each late
 * update asks for the gait and its time, blends if the gait changed, and applies the result. Both
 * paths do nothing without a plan.
 */
#include "content/AnimalPoser.h"

#include <glm/gtc/quaternion.hpp>

#include "animals/Patrol.h"
#include "platform/animation.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "state/GameManager.h"

namespace hunter {

std::pair<Gait, float> AnimalPoser::wanted() const {
  if (lyingDead) return {Gait::Dead, 10.0f};
  if (const Animator* a = getComponent<Animator>(); a && a->enabled() && !a->currentState().empty()) {
    Gait g = gaitOfState(a->currentState());
    // A charge is an attacker's run once the alarm is up.
    if (g == Gait::Run)
      if (const Patrol* p = getComponent<Patrol>(); p && p->Attacker && GameManager::Instance().IsFired) g = Gait::Charge;
    return {g, a->stateTime()};
  }
  if (const LegacyAnimation* l = getComponent<LegacyAnimation>(); l && l->enabled()) {
    const std::string clip = l->currentClip();
    if (!clip.empty()) return {gaitOfState(clip), l->poseTime(clip)};
  }
  // With no usable animator or clip, the idle runs on the poser's own clock, which counts through
  // every gait and is not reset.
  return {Gait::Idle, ownTime_};
}

// Setting the gait here keeps the first late update from blending out of a default pose.
void AnimalPoser::onFirstRun() {
  if (!plan) return;
  const auto [g, t] = wanted();
  gait_ = g;
  pose_ = gaitPose(*plan, g, t);
  apply();
}

void AnimalPoser::lateUpdate() {
  if (!plan) return;
  const float dt = engine().time().deltaTime();
  ownTime_ += dt;
  const auto [g, t] = wanted();
  if (g != gait_) {
    // Start the blend from wherever the body is now, even halfway through another blend.
    blendFrom_ = pose_;
    blendLeft_ = g == Gait::Dead ? 0.1f : blendSeconds;
    gait_ = g;
  }
  const BodyPose target = gaitPose(*plan, g, t);
  if (blendLeft_ > 0) {
    blendLeft_ = std::max(0.0f, blendLeft_ - dt);
    const float span = gait_ == Gait::Dead ? 0.1f : blendSeconds;
    // The weight rises from 0 to 1: with a 0.25 s blend and 0.05 s frames, the first frame gives 1
    // - 0.20 / 0.25 = 0.2. The floor avoids dividing by zero if blendSeconds is set to 0
    // mid-blend.
    pose_ = blendPoses(blendFrom_, target, 1.0f - blendLeft_ / std::max(span, 1e-4f));
  } else {
    pose_ = target;
  }
  apply();
}

bool AnimalPoser::drawing() const {
  RenderSystem* render = engine().findService<RenderSystem>();
  return render && !render->nullBackend();
}

void AnimalPoser::apply() {
  const bool drawn = !bodies.empty() && drawing();
  BoneSet wanted = kAllBones;
  // Undrawn, only the zones' bones are requested, so nothing below may read another bone's matrix.
  if (!drawn) {
    wanted = 0;
    for (const ZoneFollow& z : zones) wanted |= boneBit(z.bone);
  }
  const std::array<Mat4, kBoneCount> bones = boneMatrices(*plan, pose_, wanted);
  if (drawn)
    for (const Ref<Renderer>& r : bodies)
      if (Renderer* body = r.get()) body->pose.assign(bones.begin(), bones.end());
  for (const ZoneFollow& z : zones) {
    GameObject* zone = z.zone.get();
    if (!zone) continue;
    const Mat4& m = bones[static_cast<size_t>(boneIndex(z.bone))];
    // A zone that stays put is not written: an unchanged transform spares the physics sync.
    Transform& t = zone->transform();
    // The bone matrix carries the zone's rest position, in the root's space, to its posed place.
    const Vec3 p(m * Vec4(z.rest, 1));
    const Quat q = glm::quat_cast(glm::mat3(m));
    if (t.localPosition() != p) t.setLocalPosition(p);
    if (t.localRotation() != glm::normalize(q)) t.setLocalRotation(q);  // it keeps the normalised value
  }
}

}  // namespace hunter
