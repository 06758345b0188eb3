#include "scenes/KeyRebindButton.h"

#include <cctype>
#include <string>

#include "platform/engine.h"
#include "platform/input.h"

namespace hunter {

KeyRebindButton::KeyRebindButton() { HUNTER_OPERATION(KeyRebindButton, Listen); }

void KeyRebindButton::showKey() {
  Text* t = Label.get();
  if (!t) return;
  if (listening_) {
    t->text = "press a key...";
    return;
  }
  std::string name(keyName(options::keyFor(engine().store(), action)));
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  t->text = name;
}

void KeyRebindButton::onEnable() {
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
  if (input.getKeyDown(Key::Escape)) {
    listening_ = false;
  } else {
    for (int k = static_cast<int>(Key::Unknown) + 1; k < static_cast<int>(Key::Count); ++k) {
      const Key key = static_cast<Key>(k);
      if (options::usableForAction(key) && input.getKeyDown(key)) {
        options::setKey(engine().store(), action, key);
        listening_ = false;
        break;
      }
    }
  }
  showKey();
}

}  // namespace hunter
