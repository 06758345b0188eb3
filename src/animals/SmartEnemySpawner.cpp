/*
 * Runs a check that restarts itself until the lifetime total is reached. Each pass counts the
 * objects carrying the template's tag, makes at most one more if they are too few, then waits
 * before the next pass. The count covers the whole scene, so objects with that tag from elsewhere
 * also hold back spawning.
 */
#include "animals/SmartEnemySpawner.h"

#include <string>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/render_data.h"

namespace hunter {

SmartEnemySpawner::SmartEnemySpawner() { HUNTER_SEQUENCE(SmartEnemySpawner, CheckCycle); }

void SmartEnemySpawner::onFirstRun() {
  if (Renderer* r = getComponent<Renderer>()) r->setEnabled(false);
  startSequence("CheckCycle");
}

Sequence SmartEnemySpawner::CheckCycle() {
  const GameObject* templ = ObjectToSpawn.get();
  const std::string tag = templ ? templ->tag() : std::string();
  // Dead targets are retagged "Dead", so they drop out of this count.
  const int live = templ ? static_cast<int>(engine().findAllWithTag(tag).size()) : 0;
  logInfo("SmartEnemySpawner: " + std::to_string(live) + " alive tagged \"" + tag + "\"");
  // With the defaults and nothing alive, instances appear at 3 s and 8 s: a pass that spawns lasts
  // 3 + 2 seconds, a full one only 2.
  if (live < enemyInWave) {
    co_await waitSeconds(timeSpawn);
    SpawnOne();
    ++enemiesCounter;
    logInfo("SmartEnemySpawner: " + std::to_string(enemiesCounter) + " made so far");
  }
  co_await waitSeconds(KeepEyeTime);
  if (enemiesCounter < MaxenemiesToSpawn) startSequence("CheckCycle");
}

GameObject* SmartEnemySpawner::SpawnOne() {
  const GameObject* templ = ObjectToSpawn.get();
  if (!templ) {
    logWarning("SmartEnemySpawner on '" + name() + "' has no template to spawn; nothing was made");
    return nullptr;
  }
  Random& random = engine().random();
  // Upper bound excluded, so radiun 1 gives the offsets -1 and 0 only.
  const int dx = radiun > 0 ? random.range(-radiun, radiun) : 0;
  const int dz = radiun > 0 ? random.range(-radiun, radiun) : 0;
  const Vec3 self = transform().position();
  // The spawner's own height is added once more, as the placement always did.
  const Vec3 candidate = self + Vec3(static_cast<float>(dx), self.y, static_cast<float>(dz));
  // Height used when there is no terrain or the ray misses. With the spawner at height 10 the
  // candidate is at 20, so this gives 121; a ray from 120 that hits ground at 12 gives 13 instead.
  Vec3 at(candidate.x, candidate.y + 101, candidate.z);
  if (engine().findObjectOfType<TerrainCollider>()) {
    RaycastHit hit;
    if (engine().service<PhysicsWorld>().raycast(candidate + Vec3(0, 100, 0), -axis::up, hit))
      at = Vec3(candidate.x, hit.point.y + 1, candidate.z);
  }
  return &engine().instantiate(*templ, at, Quat(1, 0, 0, 0));
}

}  // namespace hunter
