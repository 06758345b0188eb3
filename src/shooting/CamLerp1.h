#pragma once
// The every-frame twin of CamLerp: the same glide between the viewpoints under `parent`, with a
// GetCount that cycles through the first three viewpoints.
#include <cstdint>

#include "platform/behaviour.h"

namespace hunter {

class CamLerp1 : public BehaviourOf<CamLerp1> {
 public:
  ObjectRef parent;
  float t = 0;
  float time2reach = 5;
  int32_t num = 0;

  CamLerp1();
  void update() override;

  void OnNext();
  void OnPrevious();
  void GetCount();
};

}  // namespace hunter
