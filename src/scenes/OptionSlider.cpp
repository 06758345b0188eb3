/*
 * Moves one number option between the settings store and the slider. onEnable loads it and raises
 * showing_ so that Apply ignores changes the slider reports meanwhile; after that, Apply saves and
 * labels the player's changes.
 */
#include "scenes/OptionSlider.h"

#include <cmath>

#include "platform/engine.h"

namespace hunter {

OptionSlider::OptionSlider() { HUNTER_OPERATION(OptionSlider, Apply); }

void OptionSlider::showValue(int value) {
  Text* t = valueLabel.get();
  if (!t) return;
  // With a minimum of 0 and three names, value 2 shows the third name and value 3 shows "3 %".
  const int i = value - option.min;
  t->text = i >= 0 && i < static_cast<int>(valueNames.size()) ? valueNames[static_cast<size_t>(i)]
                                                               : std::to_string(value) + " %";
}

void OptionSlider::onEnable() {
  Slider* s = getComponent<Slider>();
  if (!s || option.key.empty()) return;
  // Setting the range re-clamps the old value and reports it; that is not the player's choice.
  showing_ = true;
  s->setWholeNumbers(true);
  s->setRange(static_cast<float>(option.min), static_cast<float>(option.max));
  const int value = options::get(engine().store(), option);
  s->setValueWithoutNotify(static_cast<float>(value));
  showValue(value);
  showing_ = false;
}

void OptionSlider::Apply() {
  Slider* s = getComponent<Slider>();
  if (showing_ || !s || option.key.empty()) return;
  // Rounds to the nearest integer, since a plain cast would turn 79.99 into 79.
  const int value = static_cast<int>(std::lround(s->value()));
  options::set(engine().store(), option, value);
  showValue(value);
}

}  // namespace hunter
