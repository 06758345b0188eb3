#pragma once
// Places the player at the level's spawn point (campaign) or the wanted target's (wanted mode)
// when the play scene is created.
#include <vector>

#include "platform/behaviour.h"

namespace hunter {

class PlayerPositionHandler : public BehaviourOf<PlayerPositionHandler> {
 public:
  // The mode of the launched mission: true for wanted mode. Set by level selection, never reset.
  static inline bool Wanted = false;

  ObjectRef PLayer;
  std::vector<ObjectRef> PlayerSpawnPoint;   // by CurrentLevelNumber
  std::vector<ObjectRef> SpawnPointsWanted;  // by CurrentWantedLevelNumber

  void onCreate() override;
};

}  // namespace hunter
