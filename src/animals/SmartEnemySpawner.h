#pragma once
// Keeps up to `enemyInWave` live instances of its template around itself, placed on the terrain,
// replacing lost ones at its checks until it has made `MaxenemiesToSpawn` in all.
#include "platform/behaviour.h"

namespace hunter {

class SmartEnemySpawner : public BehaviourOf<SmartEnemySpawner> {
 public:
  // The template; its tag is the tag the live count looks for.
  ObjectRef ObjectToSpawn;
  float timeSpawn = 3;
  int32_t enemyInWave = 2;
  int32_t MaxenemiesToSpawn = 5;
  int32_t enemiesCounter = 0;
  float KeepEyeTime = 2;
  // Half-width of the square around the spawner in which instances land.
  int32_t radiun = 10;

  SmartEnemySpawner();
  void onFirstRun() override;

  // One pass of the check cycle; it starts the next pass until the lifetime total is made.
  Sequence CheckCycle();
  // Makes one instance on the terrain near the spawner and returns it (null without a template).
  GameObject* SpawnOne();
};

}  // namespace hunter
