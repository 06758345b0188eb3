#pragma once
// The look limits of one player position, in degrees: the view turns within -left..right and
// tilts within -up..down of where it started.
#include <cstdint>

#include "platform/behaviour.h"

namespace hunter {

class PlayerLookLimit : public BehaviourOf<PlayerLookLimit> {
 public:
  int32_t left = 0;
  int32_t right = 0;
  int32_t up = 0;
  int32_t down = 0;
};

}  // namespace hunter
