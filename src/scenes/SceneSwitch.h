#pragma once
// Goes on to build index 1 `time` seconds (scaled) after it first runs.
#include <cstdint>

#include "platform/behaviour.h"

namespace hunter {

class SceneSwitch : public BehaviourOf<SceneSwitch> {
 public:
  int32_t time = 0;

  SceneSwitch();
  void onFirstRun() override;
  void Switch();
};

}  // namespace hunter
