#include "shooting/MouseSensitivitySlider.h"

#include <cmath>

#include "platform/engine.h"
#include "shooting/MouseLookSettings.h"

namespace hunter {

MouseSensitivitySlider::MouseSensitivitySlider() { HUNTER_OPERATION(MouseSensitivitySlider, Apply); }

Slider* MouseSensitivitySlider::slider() { return gameObject().getComponent<Slider>(); }

void MouseSensitivitySlider::onEnable() {
  if (Slider* s = slider()) {
    // Setting the range re-clamps the old value and reports it; that is not the player's choice.
    showing_ = true;
    s->setRange(static_cast<float>(mouseLook::kMinPercent), static_cast<float>(mouseLook::kMaxPercent));
    s->setValueWithoutNotify(static_cast<float>(mouseLook::percent(engine().store(), scoped)));
    showing_ = false;
  }
}

void MouseSensitivitySlider::Apply() {
  if (showing_) return;
  if (Slider* s = slider()) mouseLook::setPercent(engine().store(), scoped, static_cast<int>(std::lround(s->value())));
}

}  // namespace hunter
