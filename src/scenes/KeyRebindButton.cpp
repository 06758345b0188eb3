/*
 * Shows the key or pad button bound to one action and captures a new one on request. Listen opens
 * the capture, update scans for a press from a later frame on, and the options functions store the
 * result. The label is redrawn from listening_ and the stored binding, so it needs no state of its
 * own.
 */
#include "scenes/KeyRebindButton.h"

#include <cctype>
#include <string>

#include "platform/engine.h"
#include "platform/input.h"

namespace hunter {
namespace {

// Short enough for the panel's button.
std::string padLabel(PadButton b) {
  // An empty caption gives "PAD: NONE".
  const std::string name = options::padButtonCaption(b);
  return "PAD: " + (name.empty() ? std::string("NONE") : name);
}

}  // namespace

KeyRebindButton::KeyRebindButton() { HUNTER_OPERATION(KeyRebindButton, Listen); }

void KeyRebindButton::showKey() {
  Text* t = Label.get();
  if (!t) return;
  if (listening_) {
    t->text = controller ? "press a button..." : "press a key...";
    return;
  }
  if (controller) {
    t->text = padLabel(options::padButtonFor(engine().store(), action));
    return;
  }
  std::string name(keyName(options::keyFor(engine().store(), action)));
  // The unsigned char cast is required, since toupper is undefined for negative char values other
  // than EOF.
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  t->text = name;
}

void KeyRebindButton::onEnable() {
  // Drops a capture that was open when the object was disabled, so it comes back showing its
  // binding instead of the prompt.
  listening_ = false;
  showKey();
}

void KeyRebindButton::Listen() {
  listening_ = true;
  listenFrame_ = engine().time().frameCount();
  showKey();
}

void KeyRebindButton::update() {
  if (!listening_) {
    showKey();  // another button's swap may have moved this action's key
    return;
  }
  // The key or click that pressed the button is not the answer.
  if (engine().time().frameCount() == listenFrame_) return;
  const Input& input = engine().service<Input>();
  // Tested before the scans, so Escape, or B in controller mode, cancels without being bound.
  if (input.getKeyDown(Key::Escape) || (controller && input.getPadButtonDown(PadButton::B))) {
    listening_ = false;
  } else if (controller) {
    // The scan skips Unknown and stops before Count. If several buttons go down in one frame, the
    // first usable one in enum order wins; an unusable one leaves the capture open.
    for (int b = static_cast<int>(PadButton::Unknown) + 1; b < static_cast<int>(PadButton::Count); ++b) {
      const PadButton button = static_cast<PadButton>(b);
      if (options::usableForAction(button) && input.getPadButtonDown(button)) {
        options::setPadButton(engine().store(), action, button);
        listening_ = false;
        break;
      }
    }
  } else {
    // Keys follow the same rule as pad buttons: one binding per capture, lowest enum value first.
    for (int k = static_cast<int>(Key::Unknown) + 1; k < static_cast<int>(Key::Count); ++k) {
      const Key key = static_cast<Key>(k);
      if (options::usableForAction(key) && input.getKeyDown(key)) {
        options::setKey(engine().store(), action, key);
        listening_ = false;
        break;
      }
    }
  }
  // Redraws at once, so the new binding or the cancelled prompt shows in this frame.
  showKey();
}

}  // namespace hunter
