/*
 * The first run only schedules SpawnEnemy by name, which relies on the constructor having
 * registered it; the template is looked up when the delay ends, not before.
 */
#include "animals/SingleEnemySpawn.h"

#include "platform/engine.h"
#include "platform/log.h"

namespace hunter {

SingleEnemySpawn::SingleEnemySpawn() { HUNTER_OPERATION(SingleEnemySpawn, SpawnEnemy); }

void SingleEnemySpawn::onFirstRun() { invoke("SpawnEnemy", timeSpawn); }

void SingleEnemySpawn::SpawnEnemy() {
  const GameObject* templ = ObjectToSpawn.get();
  if (!templ) {
    logWarning("SingleEnemySpawn on '" + name() + "' has no template to spawn; nothing was made");
    return;
  }
  engine().instantiate(*templ, transform().position(), Quat(1, 0, 0, 0));
}

}  // namespace hunter
