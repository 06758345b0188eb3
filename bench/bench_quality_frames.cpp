// Frame time of level 29 drawn at 1280 x 720 at each graphics quality level: the whole frame
// (every rule, physics, navigation) plus the OpenGL draw and the read-back of the picture, through
// the same offscreen renderer as `hunter screenshot`. Run under Xvfb; on Mesa's llvmpipe set
// LP_NUM_THREADS=2 to hold it to two cores. Reports the median and the 95th percentile.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "content/MissionLaunch.h"
#include "mission/gameHandler.h"
#include "platform/log.h"
#include "platform/render_data.h"
#include "platform/screenshot.h"
#include "platform/window_sdl.h"
#include "scenes/Quality.h"
#include "state/GameManager.h"
#include "state/keys.h"

namespace hunter {
namespace {

std::shared_ptr<const GameData> data() {
  static auto d = loadGameData(HUNTER_SOURCE_ASSETS);
  return d;
}

void BM_Level29FrameAtQuality(benchmark::State& state) {
  setLogPrintLevel(LogLevel::Error);
  Engine engine;
  std::string error;
  auto renderer = OffscreenRenderer::open(engine, 1280, 720, &error);
  if (!renderer) {
    state.SkipWithError(("no OpenGL context: " + error).c_str());
    return;
  }
  const int level = static_cast<int>(state.range(0));
  // The saved level, as the settings panel leaves it; the play scene's Quality applies it.
  engine.store().setInt(keys::Settings, level);
  GameManager::resetForNewProcess();
  launchMission(engine, data(), MissionRequest{29, 0, std::nullopt});
  engine.runFrames(2);
  gameHandler::_instancee->PlayGame();
  renderer->capture(240);  // the opening sequence, and the animals out and walking
  std::vector<double> ms;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(renderer->capture(1));
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["p95_ms"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
  state.counters["quality"] = engine.service<QualitySettings>().qualityLevel();
  state.SetLabel(engine.service<QualitySettings>().current().name + " on " + renderer->deviceName());
}
BENCHMARK(BM_Level29FrameAtQuality)->Arg(0)->Arg(1)->Arg(2)->Iterations(120)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hunter

BENCHMARK_MAIN();
