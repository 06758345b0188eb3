#pragma once
// The held gun's motion and its scope, on each weapon object of the rig: while the gun's fire
// clip plays the model kicks back and its muzzle climbs, then settles; while the reload clip plays
// the gun dips and rolls to cycle the action and comes back up. While the gun is the one shown it
// also gives the zoom slider its scope's range, so a stronger scope zooms further.
#include <string>

#include "platform/animation.h"
#include "platform/behaviour.h"
#include "platform/ui.h"

namespace hunter {

class GunMotion : public BehaviourOf<GunMotion> {
 public:
  ObjectRef Model;  // the part that moves; its rest pose is where the scene put it
  Ref<LegacyAnimation> Anim;
  std::string fireClip, reloadClip;
  float recoil = 1;
  Ref<Slider> ZoomSlider;
  float zoomMin = 1, zoomMax = 5;

  void onFirstRun() override;
  void onEnable() override;
  void lateUpdate() override;

  // The model's offset from its rest pose at a point of either clip (0..1), for the renderer and
  // the tests alike.
  struct Pose {
    Vec3 offset{0};
    Vec3 euler{0};
  };
  static Pose firePose(float t, float recoil);
  static Pose reloadPose(float t);

 private:
  void applyZoomRange();
  Vec3 restPosition_{0};
  Quat restRotation_{1, 0, 0, 0};
  bool restKnown_ = false;
};

}  // namespace hunter
