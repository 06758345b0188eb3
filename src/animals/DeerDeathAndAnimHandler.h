#pragma once
// A scenery animal: loops an idle and an eating clip, can run straight ahead, can be placed
// dying, and is removed when any animal of its kind escapes. It reports nothing to the mission.
#include <string>

#include "platform/animation.h"
#include "platform/behaviour.h"

namespace hunter {

class DeerDeathAndAnimHandler : public BehaviourOf<DeerDeathAndAnimHandler> {
 public:
  // An animal of this kind has escaped. Never cleared, so it also clears later scenes.
  static inline bool Escape = false;

  Ref<LegacyAnimation> Anim;  // taken from the own object at the first run when not set
  // Clip names on Anim.
  std::string DeathAnim;
  std::string Idle;
  std::string Eat;
  std::string Run;
  bool IsUsingRandomAnims = false;
  bool IsDeath = false;
  float RunSpeed = 5;
  bool RunOnDeath = false;
  bool isRunOnStart = false;

  DeerDeathAndAnimHandler();

  void onFirstRun() override;
  void update() override;
  void onTriggerEnter(Collider& other) override;

  Sequence Animation();
  Sequence StartAgain();
  Sequence Removal();

 private:
  bool removalStarted_ = false;
};

}  // namespace hunter
