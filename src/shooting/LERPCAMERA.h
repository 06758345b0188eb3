#pragma once
// A one-step camera move at scene start: in the first frame the camera moves a small share of
// the way towards a point 10 units in front of EndPosition (on -z), and the saved "Moved" flag
// keeps it from moving again.
#include "platform/behaviour.h"
#include "platform/maths.h"

namespace hunter {

class LERPCAMERA : public BehaviourOf<LERPCAMERA> {
 public:
  ObjectRef EndPosition;
  Vec3 lastPosition{0};

  void onFirstRun() override;
  void update() override;
};

}  // namespace hunter
