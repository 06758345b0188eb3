// The sound device's work: mixing one device buffer (1024 stereo frames, 23 ms at 44.1 kHz) of
// many voices, mono or stereo, panned and pitched as the game plays them. It runs on SDL's audio
// thread and must stay a small share of the buffer's own length.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "platform/audio.h"

namespace hunter {
namespace {

void BM_MixOneDeviceBuffer(benchmark::State& state) {
  const int voices = static_cast<int>(state.range(0));
  const int channels = static_cast<int>(state.range(1));
  setenv("SDL_AUDIODRIVER", "dummy", 0);  // no sound card needed; the device stays paused
  SdlAudioBackend backend(44100);
  backend.setPaused(true);
  // Two seconds of a 22.05 kHz clip, as the game's are made, so the voices resample.
  std::vector<float> samples(static_cast<size_t>(2 * 22050 * channels));
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(i % 200) / 400.0f - 0.25f;
  auto clip = std::make_shared<AudioClip>("bench", 22050, samples, channels);
  for (int v = 0; v < voices; ++v)
    backend.startVoice({static_cast<uint64_t>(v + 1), clip, 0.5f, 0.9f + 0.02f * static_cast<float>(v % 10), true, 0,
                        -1.0f + 2.0f * static_cast<float>(v) / static_cast<float>(voices), 0.7f},
                       nullptr);
  std::vector<float> out(2 * 1024);
  for (auto _ : state) {
    backend.mix(out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["voices"] = static_cast<double>(backend.activeVoiceCount());
}
BENCHMARK(BM_MixOneDeviceBuffer)->ArgNames({"voices", "channels"})->Args({8, 1})->Args({8, 2})->Args({32, 1})->Args({32, 2});

}  // namespace
}  // namespace hunter

BENCHMARK_MAIN();
