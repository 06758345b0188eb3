#pragma once
// A scenery animal that plays a list of idle clips in turn, forever.
#include <string>
#include <vector>

#include "platform/animation.h"
#include "platform/behaviour.h"

namespace hunter {

class IdleDeerDamage : public BehaviourOf<IdleDeerDamage> {
 public:
  Ref<LegacyAnimation> Anim;  // taken from the own object when not set
  // Clips are addressed by name on Anim.
  std::vector<std::string> randomAnims;
  bool IsUsingRandomAnims = false;
  int32_t i = 0;  // index of the next clip

  IdleDeerDamage();
  void onFirstRun() override;

  Sequence Animation();

 private:
  bool reportedIndex_ = false;
};

}  // namespace hunter
