#pragma once
// The driving display's speed: the car's speed in whole km/h on a label, every frame.
#include "platform/behaviour.h"
#include "platform/ui.h"
#include "props/car.h"

namespace hunter {

class SpeedReadout : public BehaviourOf<SpeedReadout> {
 public:
  Ref<car> vehicle;
  Ref<Text> label;

  void update() override;
};

}  // namespace hunter
