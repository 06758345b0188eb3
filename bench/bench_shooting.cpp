// Cost of the rifle in a full valley (200 animals, each with five zone colliders on
// "PossibleTarget" and a proximity trigger, over a 256 m height-mapped terrain, as in
// bench_physics): the per-frame work
// of PlayerShooting (the aim ray and its crosshair rules) and one ray-casting Shoot (the all-hits
// shot ray through four animals and the handling of the hit it takes).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "mission/PlayScreenController.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/layers.h"
#include "platform/physics.h"
#include "platform/terrain.h"
#include "bench_valley.h"
#include "platform/ui.h"
#include "scenes/SoundManager.h"
#include "shooting/OutlinesHADER.h"
#include "shooting/PlayerShooting.h"

namespace {
using namespace hunter;

struct Range {
  Engine engine;
  TerrainData terrain;
  std::vector<GameObject*> animals;
  std::vector<Quat> aims;  // barrel rotations from the stand towards animals' bodies
  Vec3 stand{0};
  Vec3 shotOrigin{0};
  Quat shotRotation{1, 0, 0, 0};
  PlayerShooting* rifle = nullptr;
  GameObject* barrel = nullptr;

  Range() {
    engine.beginBatch();
    bench::AnimalValley scene(engine);
    terrain = scene.terrain;
    animals = scene.animals;
    shotOrigin = scene.shotFrom;
    shotRotation = lookRotation(scene.shotTo - scene.shotFrom);
    stand = scene.stand;
    for (const Vec3& target : scene.aimAt) aims.push_back(lookRotation(target - stand));
    for (GameObject* a : animals) a->addComponent<OutlinesHADER>();

    GameObject& canvas = engine.createObject("Canvas");
    canvas.addComponent<Canvas>();
    auto ui = [&](const char* name, bool active) -> GameObject& {
      GameObject& o = engine.createObject(name, &canvas);
      o.setActive(active);
      return o;
    };
    GameObject& sounds = engine.createObject("Sounds");
    AudioSource& source = sounds.addComponent<AudioSource>();
    source.playOnAwake = false;
    SoundManager& sm = sounds.addComponent<SoundManager>();
    sm.audioSource = &source;
    sm.DetectSound = AudioClip::tone("DetectSound", 880, 0.1f);
    GameObject& screen = engine.createObject("PlayScreen");
    PlayScreenController& psc = screen.addComponent<PlayScreenController>();

    barrel = &engine.createObject("Barrel");
    barrel->setTag("WeaponBarrel");
    barrel->transform().setPositionAndRotation(stand, aims[0]);
    rifle = &barrel->addComponent<PlayerShooting>();
    rifle->PlayScreenCtrl = &psc;
    GameObject& aim = ui("Aim", true);
    aim.addComponent<UiImage>();
    rifle->Aim = &aim;
    rifle->CrossHairNormal = &ui("CrossHairNormal", true);
    rifle->CrossHairDetected = &ui("CrossHairDetected", false);
    rifle->MuzleFlash = &ui("MuzleFlash", false);
    rifle->DamageImg = &ui("DamageImg", false);
    GameObject& holder = ui("BulletHolder", true);
    holder.addComponent<Button>();
    rifle->BulletHolder = &holder;
    engine.endBatch();
    engine.runFrames(3);
    // Keep the aims that see a zone from the stand (others are hidden behind hills).
    std::vector<Quat> visible;
    for (const Quat& q : aims) {
      aimSteady(q);
      rifle->update();
      if (rifle->Detected) visible.push_back(q);
      aimSteady(lookRotation(Vec3(0.3f, -1.0f, 0.2f)));
      rifle->update();
    }
    if (!visible.empty()) aims = visible;
  }

  void aimSteady(const Quat& rotation) {
    barrel->transform().setPositionAndRotation(stand, rotation);
    engine.service<PhysicsWorld>().syncTransforms();
  }
};

Range& range() {
  static Range r;
  return r;
}

// The rifle's per-frame work while the aim rests on an animal's body: one nearest-hit ray, the
// crosshair rules (detected, outline and sound already done) and the fire-rate timer.
void BM_PlayerShootingFrameOnTarget(benchmark::State& state) {
  Range& r = range();
  r.aimSteady(r.aims[0]);
  r.rifle->update();
  for (auto _ : state) r.rifle->update();
  state.counters["detected"] = r.rifle->Detected;
}
BENCHMARK(BM_PlayerShootingFrameOnTarget)->Unit(benchmark::kMicrosecond);

// The same while the aim lies on open terrain (crosshair reset rules run every frame).
void BM_PlayerShootingFrameOnTerrain(benchmark::State& state) {
  Range& r = range();
  r.aimSteady(lookRotation(Vec3(0.3f, -1.0f, 0.2f)));
  r.rifle->update();
  for (auto _ : state) r.rifle->update();
  state.counters["detected"] = r.rifle->Detected;
}
BENCHMARK(BM_PlayerShootingFrameOnTerrain)->Unit(benchmark::kMicrosecond);

// The aim sweeping from animal to animal: every frame the barrel turned, so the ray first pays
// for pushing the moved poses into the physics world (once per frame in the game, whoever casts
// first), and acquisitions switch outlines and play the detect sound.
void BM_PlayerShootingFrameSweeping(benchmark::State& state) {
  Range& r = range();
  size_t i = 0;
  for (auto _ : state) {
    r.barrel->transform().setRotation(i % 2 ? r.aims[(i / 2) % r.aims.size()] : lookRotation(Vec3(0.3f, -1.0f, 0.2f)));
    ++i;
    r.rifle->update();
  }
}
BENCHMARK(BM_PlayerShootingFrameSweeping)->Unit(benchmark::kMicrosecond);

// One ray-casting press along the line through four animals: the all-hits ray, the taken body
// hit with its counters and look-ups, and the starts of the shot's timed sequences. The scene has
// no bullet cameras, so no flight starts. The sequences a press leaves waiting are stopped
// between batches of presses, outside the timing.
void BM_ShootRayCasting(benchmark::State& state) {
  Range& r = range();
  r.barrel->transform().setPositionAndRotation(r.shotOrigin, r.shotRotation);
  r.engine.service<PhysicsWorld>().syncTransforms();
  int n = 0;
  for (auto _ : state) {
    r.rifle->timer = 1;  // past the fire-rate window
    r.rifle->Shoot();
    if (++n % 64 == 0) {
      state.PauseTiming();
      r.rifle->stopAllSequences();
      state.ResumeTiming();
    }
  }
  state.counters["hits"] = static_cast<double>(r.rifle->shootHits.size());
  r.rifle->stopAllSequences();
  r.aimSteady(r.aims[0]);
}
BENCHMARK(BM_ShootRayCasting)->Unit(benchmark::kMicrosecond);

// A press refused by the fire-rate window: clips, flash and reload only, no ray.
void BM_ShootInsideFireWindow(benchmark::State& state) {
  Range& r = range();
  int n = 0;
  for (auto _ : state) {
    r.rifle->timer = 0;
    r.rifle->Shoot();
    if (++n % 64 == 0) {
      state.PauseTiming();
      r.rifle->stopAllSequences();
      state.ResumeTiming();
    }
  }
  r.rifle->stopAllSequences();
}
BENCHMARK(BM_ShootInsideFireWindow)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
