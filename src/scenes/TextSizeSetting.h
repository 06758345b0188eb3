#pragma once
// Applies the player's text size to every label of the scene it sits in, every frame, so a
// change in the settings shows at once.
#include "platform/behaviour.h"

namespace hunter {

class TextSizeSetting : public BehaviourOf<TextSizeSetting> {
 public:
  void onFirstRun() override { update(); }
  void update() override;
};

}  // namespace hunter
