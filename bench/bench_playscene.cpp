// The play scene headless: one frame of the busiest campaign level while its animals patrol and
// after the first shot (every rule, navigation, physics and the mission controller), and the
// scene's build time.
#include <benchmark/benchmark.h>

#include "content/MissionLaunch.h"
#include "mission/gameHandler.h"
#include "platform/log.h"
#include "animals/Patrol.h"
#include "services/CustomAnalytics.h"
#include "state/GameManager.h"

namespace hunter {
namespace {

std::shared_ptr<const GameData> data() {
  static auto d = loadGameData(HUNTER_SOURCE_ASSETS);
  return d;
}

int busiestLevel() {
  int best = 1;
  size_t most = 0;
  for (const LevelContent& l : data()->content.levels)
    if (l.animals.size() > most) {
      most = l.animals.size();
      best = l.index;
    }
  return best;
}

void startMission(Engine& engine, int level) {
  GameManager::resetForNewProcess();
  MissionRequest req;
  req.level = level;
  launchMission(engine, data(), req);
  engine.step();
  engine.step();
  gameHandler::_instancee->PlayGame();
  engine.runFrames(5);
}

void BM_BusiestLevelFrame(benchmark::State& state) {
  setLogPrintLevel(LogLevel::Error);
  Engine engine;
  int level = busiestLevel();
  startMission(engine, level);
  if (state.range(0)) {
    GameManager::Instance().IsFired = true;  // the herd reacts: flight, cowering, charges
    engine.runFrames(2);
  }
  // Long runs would see the mission decided; rebuild the mission whenever that happens.
  for (auto _ : state) {
    engine.step();
    if (gameHandler* gh = gameHandler::_instancee.get(); gh && gh->isComleted) {
      state.PauseTiming();
      Engine* e = &engine;
      e->clearScene();
      startMission(*e, level);
      if (state.range(0)) GameManager::Instance().IsFired = true;
      state.ResumeTiming();
    }
  }
  state.counters["level"] = level;
  state.counters["animals"] = static_cast<double>(engine.findObjectsOfType<Patrol>().size());
}
BENCHMARK(BM_BusiestLevelFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_BuildPlayScene(benchmark::State& state) {
  setLogPrintLevel(LogLevel::Error);
  for (auto _ : state) {
    Engine engine;
    MissionRequest req;
    req.level = 5;
    launchMission(engine, data(), req);
    engine.step();
    benchmark::DoNotOptimize(engine.objectCount());
  }
}
BENCHMARK(BM_BuildPlayScene)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace hunter

BENCHMARK_MAIN();
