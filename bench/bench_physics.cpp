// Cost of the game's physics queries in a full valley: 200 animals, each a kinematic body with
// six zone colliders (capsule body, sphere head, boxes for heart, lungs and brain, a trigger) on
// "PossibleTarget", over a 256 m height-mapped terrain. The aim ray (nearest hit, terrain
// included) and the shot ray (all hits on "PossibleTarget" along a line crossing four animals)
// are what the game casts every frame and at every shot.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "platform/engine.h"
#include "platform/layers.h"
#include "platform/physics.h"
#include "platform/terrain.h"

namespace {
using namespace hunter;

constexpr int kAnimals = 200;

struct Valley {
  Engine engine;
  TerrainData terrain = makeHillTerrain(257, 256, 20);
  std::vector<GameObject*> animals;
  std::vector<std::pair<Vec3, Vec3>> aimRays;  // origin, direction
  Vec3 shotOrigin{0}, shotDirection{0};

  Valley() {
    GameObject& ground = engine.createObject("Terrain");
    ground.setLayer(layers::kTerrain);
    ground.addComponent<TerrainCollider>().setTerrainData(terrain);

    std::mt19937 rng(7);
    std::uniform_real_distribution<float> place(16.0f, 240.0f), turn(0.0f, 360.0f);
    for (int i = 0; i < kAnimals; ++i) {
      const float x = place(rng), z = place(rng);
      animals.push_back(&makeAnimal(Vec3(x, terrain.heightAt(x, z), z), turn(rng)));
    }
    // Four animals stand across one line of sight, side on, so the shot ray crosses them all.
    const Vec3 from(40, terrain.heightAt(40, 128) + 1.0f, 128);
    const Vec3 to(200, terrain.heightAt(200, 128) + 1.0f, 128);
    for (int k = 0; k < 4; ++k) {
      const Vec3 bodyCenter = from + (to - from) * (0.2f + 0.2f * k);
      animals[static_cast<size_t>(k)]->transform().setPositionAndRotation(bodyCenter - Vec3(0, 1.0f, 0),
                                                                          eulerToQuat(Vec3(0, 90, 0)));
    }
    shotOrigin = from;
    shotDirection = glm::normalize(to - from);

    // The hunter on a stand in the middle, aiming at animals' bodies.
    const Vec3 stand(128, terrain.heightAt(128, 128) + 6.0f, 128);
    for (size_t i = 10; i < 74; ++i) {
      const Vec3 target = animals[i]->transform().transformPoint(Vec3(0, 1.0f, 0));
      aimRays.emplace_back(stand, glm::normalize(target - stand));
    }
    engine.runFrames(3);
  }

  GameObject& makeAnimal(const Vec3& at, float yaw) {
    GameObject& root = engine.createObject("deer");
    root.transform().setPositionAndRotation(at, eulerToQuat(Vec3(0, yaw, 0)));
    root.setLayer(layers::kPossibleTarget);
    root.addComponent<Rigidbody>().setIsKinematic(true);
    auto& trigger = root.addComponent<SphereCollider>();
    trigger.setRadius(1.4f);
    trigger.setCenter(Vec3(0, 1.0f, 0));
    trigger.setIsTrigger(true);
    auto zone = [&](const char* tag, const Vec3& local) -> GameObject& {
      GameObject& o = engine.createObject(tag, &root);
      o.setTag(tag);
      o.setLayer(layers::kPossibleTarget);
      o.transform().setLocalPosition(local);
      return o;
    };
    auto& body = zone("Target", Vec3(0, 1.0f, 0)).addComponent<CapsuleCollider>();
    body.setRadius(0.4f);
    body.setHeight(1.8f);
    body.setDirection(2);
    zone("Head", Vec3(0, 1.5f, 1.0f)).addComponent<SphereCollider>().setRadius(0.25f);
    zone("Heart", Vec3(0, 0.95f, 0.5f)).addComponent<BoxCollider>().setSize(Vec3(0.2f));
    zone("Lungs", Vec3(0, 1.1f, 0.3f)).addComponent<BoxCollider>().setSize(Vec3(0.4f, 0.3f, 0.3f));
    zone("Brain", Vec3(0, 1.55f, 1.05f)).addComponent<BoxCollider>().setSize(Vec3(0.1f));
    return root;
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

void BM_RaycastAllLineOfSight(benchmark::State& state) {
  Valley& v = valley();
  PhysicsWorld& physics = v.engine.service<PhysicsWorld>();
  physics.syncTransforms();
  const uint64_t before = physics.stats().poseSyncs;
  RaycastHit hits[64];
  int count = 0;
  for (auto _ : state) {
    count = physics.raycastAllNonAlloc(v.shotOrigin, v.shotDirection, hits, 100000,
                                       layers::bit(layers::kPossibleTarget));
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
    auto hits = physics.raycastAll(v.shotOrigin, v.shotDirection, 100000, layers::bit(layers::kPossibleTarget));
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
    count = physics.overlapSphereNonAlloc(Vec3(128, 10, 128), 30, found, layers::bit(layers::kPossibleTarget));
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
