#pragma once
// Thermal marker parts on an animal: shown while the thermal view is on, switched off shortly
// after it ends.
#include <vector>

#include "platform/behaviour.h"
#include "platform/camera.h"
#include "platform/render_data.h"

namespace hunter {

class InfraredController : public BehaviourOf<InfraredController> {
 public:
  std::vector<ObjectRef> InfraradParts;
  bool isInfrared = false;
  bool IsStandred = false;

  InfraredController();
  void update() override;
  void StandredMaterialController();
  Sequence SwitchOff();
};

// Keeps its camera's colour filter on exactly while the thermal view is on.
class checkinfra : public BehaviourOf<checkinfra> {
 public:
  Ref<ColorFilter> CFP;
  void update() override;
};

// The thermal camera follows the normal camera's field of view (and so the scope's zoom).
class ThermalCamView : public BehaviourOf<ThermalCamView> {
 public:
  Ref<Camera> NormalCam;
  void update() override;
};

}  // namespace hunter
