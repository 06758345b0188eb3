#pragma once
// Scrolls the campaign list to the player's newest level when the list is shown: the list's
// animator fires the trigger of the band the unlock count falls in ("8-14", "15-17", "18-20");
// a count outside every band leaves the list at its start. The scroll clip calls OFFaNIMATOR1
// when it ends, which hands the list back to the player's own scrolling.
#include "platform/animation.h"
#include "platform/behaviour.h"

namespace hunter {

class scrollLevels : public BehaviourOf<scrollLevels> {
 public:
  Ref<Animator> ScrollRectAnimcAMPAIGN;
  bool dONE1 = false;
  bool dONE = false;

  scrollLevels();
  void onEnable() override;
  void OFFaNIMATOR1();
};

}  // namespace hunter
