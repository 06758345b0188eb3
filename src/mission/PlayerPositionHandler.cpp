/*
 * Copies one spawn point's position and rotation to the player. GameManager's Wanted flag picks
 * the table; without an entry or a player nothing moves.
 */
#include "mission/PlayerPositionHandler.h"

#include "mission/MissionTables.h"
#include "state/GameManager.h"

namespace hunter {

void PlayerPositionHandler::onCreate() {
  GameManager& gm = GameManager::Instance();
  GameObject* spawn = gm.Wanted ? objectAt(SpawnPointsWanted, gm.CurrentWantedLevelNumber, "PlayerPositionHandler",
                                           "SpawnPointsWanted")
                                : objectAt(PlayerSpawnPoint, gm.CurrentLevelNumber, "PlayerPositionHandler",
                                           "PlayerSpawnPoint");
  GameObject* player = PLayer.get();
  if (!spawn || !player) return;
  // Local values are copied, so both objects need parents with the same transform to coincide in
  // the world.
  player->transform().setLocalPosition(spawn->transform().localPosition());
  player->transform().setLocalRotation(spawn->transform().localRotation());
}

}  // namespace hunter
