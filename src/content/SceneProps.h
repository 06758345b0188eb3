#pragma once
// Small behaviours the scenes' data puts on their objects.
#include "platform/behaviour.h"
#include "platform/engine.h"

namespace hunter {

// Opens or closes one panel: the buttons of overlays that have no controller operation of their own.
class PanelToggle : public BehaviourOf<PanelToggle> {
 public:
  ObjectRef panel;
  PanelToggle() {
    HUNTER_OPERATION(PanelToggle, Open);
    HUNTER_OPERATION(PanelToggle, Close);
  }
  void Open() {
    if (GameObject* p = panel.get()) p->setActive(true);
  }
  void Close() {
    if (GameObject* p = panel.get()) p->setActive(false);
  }
};

// Turns its object slowly about the vertical axis (scaled time): a camera drifting over the valley.
class SlowTurn : public BehaviourOf<SlowTurn> {
 public:
  float degreesPerSecond = 2;
  float pitch = 0;  // degrees, held while turning
  float yaw = 0;
  void update() override {
    yaw += degreesPerSecond * engine().time().deltaTime();
    transform().setEulerAngles({pitch, yaw, 0});
  }
};

}  // namespace hunter
