#pragma once
// A predator's bite: when the player's collider enters its trigger volume, the predator plays its
// attack, the player its death, and the player-death sound sounds.
#include <string_view>

#include "platform/behaviour.h"

namespace hunter {

class collRex : public BehaviourOf<collRex> {
 public:
  static constexpr std::string_view kPlayerTag = "Player";

  void onTriggerEnter(Collider& other) override;
};

}  // namespace hunter
