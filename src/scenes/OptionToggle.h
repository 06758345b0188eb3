#pragma once
// A settings check box for one of the player's on/off options: shows the saved choice whenever it
// is shown and saves each press at once. Sits on the toggle's object; the scene binds the toggle's
// change to `Apply`.
#include "platform/behaviour.h"
#include "platform/ui.h"
#include "scenes/PlayerOptions.h"

namespace hunter {

class OptionToggle : public BehaviourOf<OptionToggle> {
 public:
  options::IntOption option{};

  OptionToggle();
  void onEnable() override;
  void Apply();
};

}  // namespace hunter
