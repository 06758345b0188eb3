#pragma once
// Places the player at the level's spawn point. The mode flag below is written by level
// selection when it launches a mission and read by the result screen's unlock rule.
#include "platform/behaviour.h"

namespace hunter {

class PlayerPositionHandler : public BehaviourOf<PlayerPositionHandler> {
 public:
  // The mode of the launched mission: true for wanted mode. Never reset.
  static inline bool Wanted = false;
};

}  // namespace hunter
