#pragma once
// The switch between the sniper's stand and the pickup truck. The game state's
// IsSniperControls is true while the truck is driven (despite its name) and false on the stand.
//  - Leaving the stand hides the player, wakes the truck (dynamic body, `car` on) and swaps the
//    sniper controls for the driving controls.
//  - Coming back puts the player at `PlayerPsition`, parks the truck (kinematic, `car` off) and
//    swaps the controls back.
#include <vector>

#include "platform/behaviour.h"

namespace hunter {

class PlayersControles : public BehaviourOf<PlayersControles> {
 public:
  std::vector<ObjectRef> PickUpControles;
  std::vector<ObjectRef> SniperControles;
  ObjectRef PickUp;
  ObjectRef Player;
  ObjectRef PlayerPsition;

  PlayersControles();
  void ShiftControles();
};

}  // namespace hunter
