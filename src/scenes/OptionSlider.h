#pragma once
// A settings slider for one of the player's number options (a volume, the text size): it shows
// the saved value whenever it is shown and saves each value the player sets, so the change
// applies at once. Sits on the slider's object; the scene binds the slider's change to `Apply`.
// `valueLabel`, when set, shows the value as the player reads it.
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/ui.h"
#include "scenes/PlayerOptions.h"

namespace hunter {

class OptionSlider : public BehaviourOf<OptionSlider> {
 public:
  options::IntOption option{};
  Ref<Text> valueLabel;
  std::vector<std::string> valueNames;  // one per value from the option's minimum; else "N %"

  OptionSlider();
  void onEnable() override;
  void Apply();

 private:
  void showValue(int value);
  bool showing_ = false;
};

}  // namespace hunter
