/*
 * Passes two input axes to a CarController in every physics step and does nothing while no
 * controller is found.
 */
#include "props/CarControl.h"

#include "platform/touch_controls.h"

namespace hunter {

void CarControl::onCreate() {
  // A reference that is already set is kept; the lookup only fills a gap.
  if (!m_Car) m_Car = getComponent<CarController>();
}

void CarControl::fixedUpdate() {
  CarController* c = m_Car.get();
  if (!c) return;
  const float v = TouchControls::getAxis("Vertical");
  const float h = TouchControls::getAxis("Horizontal");
  c->Move(v, v, 0, h);
}

}  // namespace hunter
