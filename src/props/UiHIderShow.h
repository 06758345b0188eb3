#pragma once
// A button's toggle that clears the screen of the heads-up controls and back: the first press
// hides every `Ui` object and shows `Slider` (the one control left to bring them back), the
// next press undoes it.
#include <vector>

#include "platform/behaviour.h"

namespace hunter {

class UiHIderShow : public BehaviourOf<UiHIderShow> {
 public:
  std::vector<ObjectRef> Ui;
  ObjectRef Slider;
  bool IsCalle = false;

  UiHIderShow();
  void HIdeShowUI();
};

}  // namespace hunter
