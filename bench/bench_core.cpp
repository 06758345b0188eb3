// Engine core costs: one frame with many behaviours, and a frame with many pending waits.
#include <benchmark/benchmark.h>

#include "platform/engine.h"

namespace hunter {
namespace {

struct Spinner : BehaviourOf<Spinner> {
  float angle = 0;
  void update() override { angle += 1.0f; }
};

void BM_FrameWith1000Behaviours(benchmark::State& state) {
  Engine engine;
  // Each object carries its own Spinner, so a frame makes 1000 separate update calls on trivial
  // work.
  for (int i = 0; i < 1000; ++i) engine.createObject("o" + std::to_string(i)).addComponent<Spinner>();
  // One untimed step first, so the objects' first-run work stays out of the measured frames.
  engine.step();
  for (auto _ : state) engine.step();
}
BENCHMARK(BM_FrameWith1000Behaviours);

struct Sleeper : BehaviourOf<Sleeper> {
  // The delay is taken by value, so the suspended coroutine keeps its own copy after the call
  // returns.
  Sequence Sleep(double s) { co_await waitSeconds(s); }
};

void BM_FrameWith10000PendingWaits(benchmark::State& state) {
  Engine engine;
  Sleeper& s = engine.createObject("sleeper").addComponent<Sleeper>();
  engine.step();
  // Waits far in the future: every frame checks them, none resumes.
  for (int i = 0; i < 10000; ++i) s.startSequence(s.Sleep(1e6 + i));
  for (auto _ : state) engine.step();
  // Read after the last frame: 10000 here confirms that no wait ended, the shortest being
  // 1,000,000 s.
  state.counters["sequences"] = static_cast<double>(engine.scheduler().runningSequenceCount());
}
BENCHMARK(BM_FrameWith10000PendingWaits);

struct Poller : BehaviourOf<Poller> {
  bool never = false;
  Sequence Poll() {
    // The predicate reads the flag through this on every check, so the Poller must outlive its
    // sequences. Nothing sets the flag, so the wait stays pending.
    co_await waitUntil([this] { return never; });
  }
};

void BM_FrameWith10000ConditionWaits(benchmark::State& state) {
  Engine engine;
  Poller& p = engine.createObject("poller").addComponent<Poller>();
  engine.step();
  for (int i = 0; i < 10000; ++i) p.startSequence(p.Poll());
  for (auto _ : state) engine.step();
}
BENCHMARK(BM_FrameWith10000ConditionWaits);

}  // namespace
}  // namespace hunter

BENCHMARK_MAIN();
