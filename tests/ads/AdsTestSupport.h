#pragma once
// What the ads suites share: an engine on a temporary data folder with a persistent store, small
// pictures as PNG bytes, and frame loops that give other threads (downloads, decoders) time.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "fixtures/TempDir.h"
#include "platform/app_services.h"
#include "platform/engine.h"
#include "platform/image.h"
#include "platform/settings_store.h"

namespace hunter::testing {

// An engine as one start of the game: the store in `data` survives it, so a second engine on
// the same folder is the next start.
inline std::unique_ptr<Engine> startGame(const std::filesystem::path& data, const std::filesystem::path& assets,
                                         bool online = true) {
  EngineConfig config;
  config.dataDir = data;
  config.assetsDir = assets;
  config.store = SettingsStore::open(data);
  auto engine = std::make_unique<Engine>(std::move(config));
  engine->app().setReachabilityOverride(online);
  return engine;
}

// A w x h picture of one colour, as PNG bytes.
inline std::string pngBytes(int w, int h, uint8_t red = 200) {
  Image image{w, h, 4, {}};
  for (int i = 0; i < w * h; ++i) image.pixels.insert(image.pixels.end(), {red, 120, 40, 255});
  TempDir dir("hunter-png");
  const auto file = dir.path() / "p.png";
  writePng(file, image);
  return readFile(file);
}

// Steps frames until `done` holds or `wallSeconds` of wall time pass, pausing a little between
// frames so work on other threads moves on. Returns whether `done` held.
inline bool stepUntil(Engine& engine, const std::function<bool()>& done, double wallSeconds = 5) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    engine.step();
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
  return true;
}

// Steps `seconds` of the engine's (fixed-step) time, with the same short pauses. With `settled`,
// each frame first waits, in frames that take no time, until `settled` holds (at most five seconds
// of wall time), so work on other threads finishes at the same game time however busy the machine.
inline void stepSeconds(Engine& engine, double seconds, const std::function<void()>& eachFrame = {},
                        const std::function<bool()>& settled = {}) {
  const double until = engine.time().realTime() + seconds - 1e-6;
  while (engine.time().realTime() < until) {
    if (settled) {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (!settled() && std::chrono::steady_clock::now() < deadline) {
        engine.step(0.0);
        std::this_thread::sleep_for(std::chrono::microseconds(300));
      }
    }
    engine.step();
    if (eachFrame) eachFrame();
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
}

}  // namespace hunter::testing
