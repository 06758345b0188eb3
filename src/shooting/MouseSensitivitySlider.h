#pragma once
// A settings slider for the mouse look's sensitivity (open view or scope): it shows the stored
// percentage whenever it is shown, and stores each value the player sets. Sits on the slider's
// object; the scene binds the slider's change to `Apply`.
#include "platform/behaviour.h"
#include "platform/ui.h"

namespace hunter {

class MouseSensitivitySlider : public BehaviourOf<MouseSensitivitySlider> {
 public:
  bool scoped = false;

  MouseSensitivitySlider();
  void onEnable() override;
  // Stores the slider's value.
  void Apply();

 private:
  Slider* slider();
  bool showing_ = false;
};

}  // namespace hunter
