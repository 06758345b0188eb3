/*
 * Copies a saved on/off option into the toggle without notifying, so that showing it does not run
 * Apply; Apply writes 1 or 0.
 */
#include "scenes/OptionToggle.h"

#include "platform/engine.h"

namespace hunter {

OptionToggle::OptionToggle() { HUNTER_OPERATION(OptionToggle, Apply); }

void OptionToggle::onEnable() {
  if (Toggle* t = getComponent<Toggle>(); t && !option.key.empty())
    t->setIsOnWithoutNotify(options::on(engine().store(), option));
}

void OptionToggle::Apply() {
  if (Toggle* t = getComponent<Toggle>(); t && !option.key.empty()) options::set(engine().store(), option, t->isOn() ? 1 : 0);
}

}  // namespace hunter
