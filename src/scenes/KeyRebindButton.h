#pragma once
// A settings button that gives an action (fire, scope, thermal, pause) another key: a press asks
// for the key, and the next usable key pressed becomes the action's (one used by another action
// swaps with it); Escape cancels. Its label shows the action's key. With `controller` set it does
// the same for the action's controller button (the next usable button; Escape or B cancels).
#include "platform/behaviour.h"
#include "platform/ui.h"
#include "scenes/PlayerOptions.h"

namespace hunter {

class KeyRebindButton : public BehaviourOf<KeyRebindButton> {
 public:
  options::Action action = options::Action::Fire;
  bool controller = false;
  Ref<Text> Label;

  KeyRebindButton();
  void onEnable() override;
  void update() override;
  // The button's press.
  void Listen();
  bool listening() const { return listening_; }

 private:
  void showKey();
  bool listening_ = false;
  int64_t listenFrame_ = -1;
};

}  // namespace hunter
