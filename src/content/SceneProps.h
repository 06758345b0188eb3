#pragma once
// Small behaviours the play scene's data puts on its objects.
#include "platform/behaviour.h"

namespace hunter {

// Hides its object `seconds` (scaled time) after each activation: damage flashes, the alert.
class AutoHide : public BehaviourOf<AutoHide> {
 public:
  float seconds = 1.5f;
  AutoHide() { HUNTER_SEQUENCE(AutoHide, HideLater); }
  void onEnable() override { startSequence("HideLater"); }
  Sequence HideLater() {
    co_await waitSeconds(seconds);
    gameObject().setActive(false);
  }
};

}  // namespace hunter
