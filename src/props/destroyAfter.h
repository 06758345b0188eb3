#pragma once
// Destroys its object once it has lived `destroyTime` seconds of scaled time: spent effects,
// dropped cases, one-off props.
#include "platform/behaviour.h"

namespace hunter {

class destroyAfter : public BehaviourOf<destroyAfter> {
 public:
  float destroyTime = 5;
  float timer = 0;

  void update() override;

 private:
  bool destroying_ = false;
};

}  // namespace hunter
