#pragma once
// The rifle on the weapon barrel (tagged "WeaponBarrel"). The mission controller reloads it when
// extra bullets are granted; aiming, firing and the hit zones join this class with the shooting
// code.
#include <string>

#include "platform/behaviour.h"

namespace hunter {

class PlayerShooting : public BehaviourOf<PlayerShooting> {
 public:
  // The bullet-holder button: non-interactable while a reload runs.
  ObjectRef BulletHolder;

  PlayerShooting();
  // Starts the reload sequence alone.
  void RELOADGUN();

  // The fire and reload clips of gun `weapon` ("Weapons"); gun 0 for an index outside 0..9.
  static std::string fireClip(int weapon);
  static std::string reloadClip(int weapon);

  Sequence Reload();
};

}  // namespace hunter
