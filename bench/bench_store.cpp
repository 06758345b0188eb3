// Cost of the settings store on a real file in a temp folder: a durable write (WAL, synced on
// every commit) and the per-frame cached read.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/settings_store.h"

namespace {
namespace fs = std::filesystem;

// A temp data folder for one benchmark run, removed afterwards.
struct BenchDir {
  fs::path path = fs::temp_directory_path() / ("hunter-bench-store-" + std::to_string(::getpid()));
  BenchDir() { fs::create_directories(path); }
  ~BenchDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

void BM_SetInt(benchmark::State& state) {
  BenchDir dir;
  auto store = hunter::SettingsStore::open(dir.path);
  if (!store->isPersistent()) {
    state.SkipWithError("store is not persistent");
    return;
  }
  int value = 0;
  for (auto _ : state) {
    // A changing value, so every call really writes (unchanged values are skipped).
    store->setInt("Coins", ++value);
  }
}
BENCHMARK(BM_SetInt)->Unit(benchmark::kMicrosecond);

void BM_SetIntManyKeys(benchmark::State& state) {
  BenchDir dir;
  auto store = hunter::SettingsStore::open(dir.path);
  for (int i = 0; i < 200; ++i) store->setInt("level" + std::to_string(i), i);
  int value = 0;
  for (auto _ : state) store->setInt("level117", ++value);
}
BENCHMARK(BM_SetIntManyKeys)->Unit(benchmark::kMicrosecond);

// Per-frame saves of a value that did not change never reach the disk.
void BM_SetIntUnchanged(benchmark::State& state) {
  BenchDir dir;
  auto store = hunter::SettingsStore::open(dir.path);
  store->setInt("Coins", 250);
  for (auto _ : state) store->setInt("Coins", 250);
}
BENCHMARK(BM_SetIntUnchanged);

void BM_GetInt(benchmark::State& state) {
  BenchDir dir;
  auto store = hunter::SettingsStore::open(dir.path);
  for (int i = 0; i < 200; ++i) store->setInt("level" + std::to_string(i), i);
  for (auto _ : state) benchmark::DoNotOptimize(store->getInt("level117"));
}
BENCHMARK(BM_GetInt);

void BM_GetString(benchmark::State& state) {
  BenchDir dir;
  auto store = hunter::SettingsStore::open(dir.path);
  store->setString("PlayerName", "Hunter");
  for (auto _ : state) benchmark::DoNotOptimize(store->getString("PlayerName"));
}
BENCHMARK(BM_GetString);

}  // namespace

BENCHMARK_MAIN();
