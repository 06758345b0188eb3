#pragma once
// Makes one instance of its template at each of its spawn points in order, one every
// `timeSpawn` seconds from its first run.
#include <vector>

#include "platform/behaviour.h"

namespace hunter {

class SpawnEnemieswithPoints : public BehaviourOf<SpawnEnemieswithPoints> {
 public:
  ObjectRef ObjectToSpawn;
  std::vector<ObjectRef> SpawnPoints;
  float timeSpawn = 3;

  SpawnEnemieswithPoints();
  void onFirstRun() override;

  Sequence SpawnEnemies();
};

}  // namespace hunter
