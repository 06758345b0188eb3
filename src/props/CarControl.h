#pragma once
// Feeds the input axes to the car physics controller kit on the same object every physics step:
// "Vertical" is both the accelerator and (its negative half) the footbrake, "Horizontal" steers,
// and the handbrake stays off.
#include "platform/behaviour.h"
#include "platform/car_controller.h"

namespace hunter {

class CarControl : public BehaviourOf<CarControl> {
 public:
  Ref<CarController> m_Car;

  void onCreate() override;
  void fixedUpdate() override;
};

}  // namespace hunter
