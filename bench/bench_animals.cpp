// One frame of 100 animals of mixed kinds on the 256 m valley: targets patrolling their
// waypoints, runners, attackers, protected animals, waypoint walkers and grazers, built from the
// stock templates (agents, animators, kinematic bodies with their zones). Measured before the
// first shot (everyone on the patrol cycle) and after it (runners flee, attackers compute a path
// to the player every frame). A frame is the whole engine step: rules, navigation, animation and
// physics.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "animals/DeerDeathAndAnimHandler.h"
#include "animals/MoveBetweenPoints.h"
#include "animals/Patrol.h"
#include "animals/Patrol1.h"
#include "content/AnimalTemplates.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "state/GameManager.h"

namespace hunter {
namespace {

const TerrainData& valley() {
  static const TerrainData terrain = makeHillTerrain(257, 256, 20);
  return terrain;
}

struct Herd {
  Engine engine;
  int animals = 0;

  Vec3 ground(float x, float z) const { return Vec3(x, valley().heightAt(x, z), z); }
  GameObject& point(float x, float z) {
    GameObject& o = engine.createObject("Point");
    o.transform().setPosition(ground(x, z));
    return o;
  }
  Vec3 randomSpot() {
    Random& r = engine.random();
    return ground(r.range(24.0f, 232.0f), r.range(24.0f, 232.0f));
  }
  GameObject& place(GameObject& tmpl) {
    ++animals;
    return engine.instantiate(tmpl, randomSpot(), Quat(1, 0, 0, 0));
  }

  Herd() {
    GameManager::resetForNewProcess();
    Patrol::Escape = false;
    DeerDeathAndAnimHandler::Escape = false;
    GameObject& terrain = engine.createObject("Terrain");
    terrain.addComponent<TerrainCollider>().setTerrainData(valley());
    engine.service<NavigationWorld>().build(valley(), {});
    GameObject& player = engine.createObject("Player");
    player.setTag("Player");
    // In a corner, so chargers run for the whole measurement instead of catching the player.
    player.transform().setPosition(ground(8, 8) + Vec3(0, 3, 0));
    GameObject& escape = point(250, 250);

    GameObject& deer = makeDeerTemplate(engine);
    GameObject& bear = makeAttackerTemplate(engine);
    GameObject& cow = makeProtectedTemplate(engine);
    GameObject& walker = makeWalkerTemplate(engine, animalLooks::cow(), 4);
    GameObject& grazer = makeGrazerTemplate(engine);
    for (int i = 0; i < 30; ++i) {
      Patrol& p = *place(deer).getComponent<Patrol>();
      for (int k = 0; k < 3; ++k) p.points.push_back(&point(randomSpot().x, randomSpot().z));
      p.Coward = i % 3 == 0;
    }
    for (int i = 0; i < 15; ++i) {
      Patrol& p = *place(deer).getComponent<Patrol>();
      p.Runner = true;
      p.EscapePoint = escape;
      p.points.push_back(&point(randomSpot().x, randomSpot().z));
    }
    for (int i = 0; i < 10; ++i) {
      Patrol& p = *place(bear).getComponent<Patrol>();
      p.EscapePoint = escape;
      p.transform().setPosition(ground(engine.random().range(150.0f, 240.0f), engine.random().range(150.0f, 240.0f)));
    }
    for (int i = 0; i < 15; ++i) {
      Patrol1& p = *place(cow).getComponent<Patrol1>();
      p.Runner = i % 2 == 0;
      p.Coward = !p.Runner;
      p.EscapePoint = escape;
      p.points.push_back(&point(randomSpot().x, randomSpot().z));
    }
    for (int i = 0; i < 15; ++i) {
      MoveBetweenPoints& m = *place(walker).getComponent<MoveBetweenPoints>();
      for (auto& slot : m.points) slot = &point(randomSpot().x, randomSpot().z);
      m.EscapePoint = escape;
    }
    for (int i = 0; i < 15; ++i) place(grazer);
    engine.runFrames(5);  // first runs, agent placement and first plans out of the way
  }
};

void BM_AnimalsFrame(benchmark::State& state) {
  const bool alarmed = state.range(0) != 0;
  LogCapture quiet;  // the per-frame cost, not the console's
  Herd herd;
  if (alarmed) {
    GameManager::Instance().IsFired = true;
    herd.engine.runFrames(5);
  }
  // Frame times are also kept one by one, for the median frame (the benchmark's own figure is
  // the mean of the repetition).
  std::vector<double> frameMicros;
  frameMicros.reserve(static_cast<size_t>(state.max_iterations));
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    herd.engine.step();
    frameMicros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(frameMicros.begin(), frameMicros.end());
  if (!frameMicros.empty()) state.counters["median_frame_us"] = frameMicros[frameMicros.size() / 2];
  int moving = 0;
  for (NavMeshAgent* a : herd.engine.findObjectsOfType<NavMeshAgent>()) moving += glm::length(a->velocity()) > 0.1f;
  state.counters["animals"] = herd.animals;
  state.counters["agents_moving"] = moving;
  int warnings = 0;
  for (const LogLine& line : quiet.lines()) warnings += line.level >= LogLevel::Warning;
  state.counters["warnings"] = warnings;
  state.SetLabel(alarmed ? "after the first shot" : "patrolling");
}
// 600 frames (10 s of game time) per repetition, each repetition on a fresh scene, so every
// repetition sees the same mix of walking, standing and running.
BENCHMARK(BM_AnimalsFrame)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(600)
    ->Repetitions(5)
    ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); })
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace hunter

BENCHMARK_MAIN();
