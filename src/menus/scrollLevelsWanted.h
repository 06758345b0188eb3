#pragma once
// The wanted list's counterpart of scrollLevels: bands "6-15", "15-22" and "25" by the wanted
// unlock index; the clip's end calls OFFaNIMATOR.
#include "platform/animation.h"
#include "platform/behaviour.h"

namespace hunter {

class scrollLevelsWanted : public BehaviourOf<scrollLevelsWanted> {
 public:
  Ref<Animator> ScrollRectAnim;
  bool dONE1 = false;
  bool dONE = false;

  scrollLevelsWanted();
  void onEnable() override;
  void OFFaNIMATOR();
};

}  // namespace hunter
