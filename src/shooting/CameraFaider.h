#pragma once
// A timed fade picture: FadeImg shows FaiderImg and hides it again DisactiveTime seconds later.
#include "platform/behaviour.h"

namespace hunter {

class CameraFaider : public BehaviourOf<CameraFaider> {
 public:
  ObjectRef FaiderImg;
  float DisactiveTime = 1;

  CameraFaider();
  void FadeImg();
  void DisableFaider();
};

}  // namespace hunter
