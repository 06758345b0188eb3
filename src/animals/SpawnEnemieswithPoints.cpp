/*
 * Walks the spawn points in one sequence, waiting before each, so with the default delay the first
 * instance appears at 3 s and the third at 9 s.
 */
#include "animals/SpawnEnemieswithPoints.h"

#include "platform/engine.h"
#include "platform/log.h"

namespace hunter {

SpawnEnemieswithPoints::SpawnEnemieswithPoints() { HUNTER_SEQUENCE(SpawnEnemieswithPoints, SpawnEnemies); }

void SpawnEnemieswithPoints::onFirstRun() { startSequence("SpawnEnemies"); }

Sequence SpawnEnemieswithPoints::SpawnEnemies() {
  for (size_t k = 0; k < SpawnPoints.size(); ++k) {
    co_await waitSeconds(timeSpawn);
    // Both references are resolved after the wait, since either object may go during it; a skipped
    // point still uses up its delay.
    const GameObject* templ = ObjectToSpawn.get();
    GameObject* point = SpawnPoints[k].get();
    if (!templ || !point) {
      logWarning("SpawnEnemieswithPoints on '" + name() + "': spawn point " + std::to_string(k) +
                 (templ ? " is gone" : " has no template") + "; skipped");
      continue;
    }
    engine().instantiate(*templ, point->transform().position(), Quat(1, 0, 0, 0));
  }
}

}  // namespace hunter
