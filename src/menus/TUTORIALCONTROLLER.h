#pragma once
// Walks a first-time player through the play screen's three gestures: each press anywhere moves
// one step, from the tap-to-aim hint to the zoom hint and control, to the fire hint and control,
// and then out of the way. The current step's settings are applied again every frame. A key or
// controller button counts as a press, so a player without a mouse reaches the fire button too.
#include <cstdint>

#include "platform/behaviour.h"

namespace hunter {

class TUTORIALCONTROLLER : public BehaviourOf<TUTORIALCONTROLLER> {
 public:
  ObjectRef TapToAim;
  ObjectRef Zoom;
  ObjectRef Fire;
  ObjectRef ZoomBtn;
  ObjectRef FireBtn;
  int32_t Flag = 0;  // presses counted so far: the step

  void onFirstRun() override;
  void update() override;

 private:
  Sequence showFirstHint();
};

}  // namespace hunter
