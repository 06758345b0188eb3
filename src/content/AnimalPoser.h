#pragma once
// Poses an animal's body from its animation state, every frame after the rules have run: the
// gait comes from its Animator's state (or its clip player's clip), changes of gait blend over a
// quarter of a second, and the pose goes to the renderers that draw the body and to the zone
// colliders, which follow their bones. A running attacker charges once the player has fired.
// Without a renderer that draws (headless), only the bones the zones hang on are posed.
#include <memory>
#include <vector>

#include "content/BodyPlan.h"
#include "content/BodyPose.h"
#include "platform/behaviour.h"
#include "platform/ref.h"
#include "platform/render_data.h"

namespace hunter {

class AnimalPoser : public BehaviourOf<AnimalPoser> {
 public:
  struct ZoneFollow {
    ObjectRef zone;  // a child of the poser's object
    Bone bone = Bone::Pelvis;
    Vec3 rest{0};    // its local position with the body as built
  };

  std::shared_ptr<const BodyPlan> plan;
  std::vector<Ref<Renderer>> bodies;  // on the poser's object or children placed at its origin
  std::vector<ZoneFollow> zones;
  // A corpse placed in the scene: lies still from the first frame, without falling.
  bool lyingDead = false;
  float blendSeconds = 0.25f;

  void onFirstRun() override;
  void lateUpdate() override;

  Gait gait() const { return gait_; }
  const BodyPose& pose() const { return pose_; }
  // The bone matrices of the body as drawn now (what a drawing renderer's pose holds).
  std::array<Mat4, kBoneCount> drawnBones() const { return boneMatrices(*plan, pose_); }

 private:
  // The gait the animation state asks for, and seconds into it.
  std::pair<Gait, float> wanted() const;
  void apply();

  // Whether anything will draw the bodies this frame (a window, a screenshot), not the null renderer.
  bool drawing() const;

  Gait gait_ = Gait::Idle;
  BodyPose pose_;
  BodyPose blendFrom_;
  float blendLeft_ = 0;
  float ownTime_ = 0;
};

}  // namespace hunter
