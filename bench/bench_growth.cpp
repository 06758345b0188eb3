// Work that grows with the input: a scene object with many children torn down, the valley's
// terrain shaped by many stands, and frames fed by a long input script. Each is run at several
// sizes; time per element should stay flat as the size grows.
#include <benchmark/benchmark.h>

#include "content/Valley.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"

namespace hunter {
namespace {

void BM_DestroyParentWithChildren(benchmark::State& state) {
  const int children = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    Engine engine;
    GameObject& route = engine.createObject("route");
    for (int i = 0; i < children; ++i) engine.createObject("Route point", &route);
    state.ResumeTiming();
    engine.destroy(route);
    engine.step();
    benchmark::DoNotOptimize(engine.objectCount());
  }
  state.SetItemsProcessed(state.iterations() * children);
}
BENCHMARK(BM_DestroyParentWithChildren)->Arg(50'000)->Arg(200'000)->Unit(benchmark::kMillisecond);

void BM_TerrainWithStands(benchmark::State& state) {
  std::vector<StandData> stands;
  for (int i = 0; i < state.range(0); ++i)
    stands.push_back({"stand", -100.0f + 200.0f * (i % 8) / 7.0f, -100.0f + 200.0f * (i / 8 % 8) / 7.0f,
                      static_cast<float>(i * 37 % 360)});
  for (auto _ : state) benchmark::DoNotOptimize(makeValley(stands));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TerrainWithStands)->Arg(6)->Arg(64)->Unit(benchmark::kMillisecond);

void BM_FramesFedByALongScript(benchmark::State& state) {
  setLogPrintLevel(LogLevel::Error);
  std::string text;
  for (int i = 0; i < state.range(0); ++i) text += "frame " + std::to_string(100000 + i) + " mouse move 1 1\n";
  const auto parsed = InputScript::parse(text);
  Engine engine;
  parsed.script.attach(engine.service<Input>());
  for (auto _ : state) engine.step();
}
BENCHMARK(BM_FramesFedByALongScript)->Arg(1'000)->Arg(100'000);

}  // namespace
}  // namespace hunter

BENCHMARK_MAIN();
