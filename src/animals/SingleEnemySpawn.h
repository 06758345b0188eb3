#pragma once
// Makes one instance of its template at its own position, `timeSpawn` seconds after its first run.
#include "platform/behaviour.h"

namespace hunter {

class SingleEnemySpawn : public BehaviourOf<SingleEnemySpawn> {
 public:
  ObjectRef ObjectToSpawn;
  float timeSpawn = 3;

  SingleEnemySpawn();
  void onFirstRun() override;
  void SpawnEnemy();
};

}  // namespace hunter
