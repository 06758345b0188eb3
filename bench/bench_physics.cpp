// Cost of the game's physics queries in the benchmark valley (bench_valley.h): 200 animals with
// six colliders each over a 256 m height-mapped terrain. The aim ray (nearest hit, terrain
// included) and the shot ray (all hits on "PossibleTarget" along a line crossing four animals)
// are what the game casts every frame and at every shot.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "platform/engine.h"
#include "platform/layers.h"
#include "state/GameLayers.h"
#include "platform/physics.h"
#include "platform/terrain.h"
#include "bench_valley.h"

namespace {
using namespace hunter;

struct Valley {
  Engine engine;
  bench::AnimalValley scene{engine};
  TerrainData& terrain = scene.terrain;
  std::vector<GameObject*>& animals = scene.animals;
  std::vector<std::pair<Vec3, Vec3>> aimRays;  // origin, direction
  Vec3 shotOrigin{0}, shotDirection{0};

  Valley() {
    shotOrigin = scene.shotFrom;
    shotDirection = glm::normalize(scene.shotTo - scene.shotFrom);
    // The hunter on a stand in the middle, aiming at animals' bodies.
    for (const Vec3& target : scene.aimAt) aimRays.emplace_back(scene.stand, glm::normalize(target - scene.stand));
    engine.runFrames(3);
  }
};

Valley& valley() {
  static Valley v;
  return v;
}

// Reports the pose syncs a benchmark caused; casts with nothing moved must cause none.
void reportSyncs(benchmark::State& state, uint64_t before, bool mustBeZero) {
  const uint64_t syncs = valley().engine.service<PhysicsWorld>().stats().poseSyncs - before;
  state.counters["syncs"] = static_cast<double>(syncs);
  if (mustBeZero && syncs != 0) state.SkipWithError("a cast re-synced poses although nothing moved");
}

void BM_RaycastNearest(benchmark::State& state) {
  Valley& v = valley();
  PhysicsWorld& physics = v.engine.service<PhysicsWorld>();
  physics.syncTransforms();
  const uint64_t before = physics.stats().poseSyncs;
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    const auto& [origin, dir] = v.aimRays[i++ % v.aimRays.size()];
    RaycastHit hit;
    hits += physics.raycast(origin, dir, hit, 10000, layers::kDefaultRaycastMask);
    benchmark::DoNotOptimize(hit);
  }
  state.counters["hit%"] = 100.0 * static_cast<double>(hits) / static_cast<double>(state.iterations());
  reportSyncs(state, before, true);
}
BENCHMARK(BM_RaycastNearest)->Unit(benchmark::kMicrosecond);

// The aim check's ray from the stand down into the valley floor, the ray a hunter casts every frame
// while looking at open ground: the height field walk to the first crossing and past it.
void BM_RaycastIntoTerrain(benchmark::State& state) {
  Valley& v = valley();
  PhysicsWorld& physics = v.engine.service<PhysicsWorld>();
  physics.syncTransforms();
  std::vector<Vec3> dirs;
  for (int yaw = 0; yaw < 360; yaw += 30)
    for (float pitch : {-4.0f, -10.0f, -25.0f}) {
      const float y = glm::radians(static_cast<float>(yaw)), p = glm::radians(pitch);
      dirs.push_back({std::cos(p) * std::sin(y), std::sin(p), std::cos(p) * std::cos(y)});
    }
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    RaycastHit hit;
    hits += physics.raycast(v.scene.stand, dirs[i++ % dirs.size()], hit, 10000, layers::kDefaultRaycastMask);
    benchmark::DoNotOptimize(hit);
  }
  state.counters["hit%"] = 100.0 * static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RaycastIntoTerrain)->Unit(benchmark::kMicrosecond);

void BM_RaycastAllLineOfSight(benchmark::State& state) {
  Valley& v = valley();
  PhysicsWorld& physics = v.engine.service<PhysicsWorld>();
  physics.syncTransforms();
  const uint64_t before = physics.stats().poseSyncs;
  RaycastHit hits[64];
  int count = 0;
  for (auto _ : state) {
    count = physics.raycastAllNonAlloc(v.shotOrigin, v.shotDirection, hits, 100000,
                                       layers::bit(gameLayers::kPossibleTarget));
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = count;
  reportSyncs(state, before, true);
}
BENCHMARK(BM_RaycastAllLineOfSight)->Unit(benchmark::kMicrosecond);

// The same shot through the allocating interface the game's shooting code uses.
void BM_RaycastAllVector(benchmark::State& state) {
  Valley& v = valley();
  PhysicsWorld& physics = v.engine.service<PhysicsWorld>();
  size_t count = 0;
  for (auto _ : state) {
    auto hits = physics.raycastAll(v.shotOrigin, v.shotDirection, 100000, layers::bit(gameLayers::kPossibleTarget));
    count = hits.size();
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = static_cast<double>(count);
}
BENCHMARK(BM_RaycastAllVector)->Unit(benchmark::kMicrosecond);

// An aim ray after one animal moved: the cast pays for pushing every pose into Bullet.
void BM_RaycastNearestAfterMove(benchmark::State& state) {
  Valley& v = valley();
  PhysicsWorld& physics = v.engine.service<PhysicsWorld>();
  Transform& walker = v.animals[100]->transform();
  const Vec3 home = walker.position();
  size_t i = 0;
  for (auto _ : state) {
    walker.setPosition(home + Vec3(0.01f * static_cast<float>(i % 100), 0, 0));
    const auto& [origin, dir] = v.aimRays[i++ % v.aimRays.size()];
    RaycastHit hit;
    benchmark::DoNotOptimize(physics.raycast(origin, dir, hit, 10000));
  }
  walker.setPosition(home);
}
BENCHMARK(BM_RaycastNearestAfterMove)->Unit(benchmark::kMicrosecond);

void BM_OverlapSphere(benchmark::State& state) {
  Valley& v = valley();
  PhysicsWorld& physics = v.engine.service<PhysicsWorld>();
  Collider* found[16];
  int count = 0;
  for (auto _ : state) {
    count = physics.overlapSphereNonAlloc(Vec3(128, 10, 128), 30, found, layers::bit(gameLayers::kPossibleTarget));
    benchmark::DoNotOptimize(found);
  }
  state.counters["found"] = count;
}
BENCHMARK(BM_OverlapSphere)->Unit(benchmark::kMicrosecond);

// One fixed step of the whole valley (200 kinematic bodies whose triggers touch the terrain).
void BM_FixedStep(benchmark::State& state) {
  Valley& v = valley();
  for (auto _ : state) v.engine.step(0.02);
}
BENCHMARK(BM_FixedStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
