// Frame cost of the promotion icon while it works: icons of 512 x 512 pixels downloaded from a
// local server and decoded, next icons every couple of seconds, and a server sending 100 MB.
// Each iteration is one frame; the counters give the slowest frame seen (max_frame_ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "../tests/fixtures/LocalHttpServer.h"
#include "../tests/fixtures/TempDir.h"
#include "ads/MiniADdIcon_script.h"
#include "content/PromoIcon.h"
#include "platform/app_services.h"
#include "platform/image.h"
#include "platform/ui.h"
#include "services/WendamoAds.h"

namespace hunter {
namespace {

std::string bigIcon(uint8_t shade) {
  Image image{512, 512, 4, {}};
  image.pixels.reserve(512 * 512 * 4);
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x)
      image.pixels.insert(image.pixels.end(), {static_cast<uint8_t>(x ^ y), shade, static_cast<uint8_t>(y), 255});
  testing::TempDir dir("hunter-bench-icon");
  writePng(dir.path() / "i.png", image);
  return testing::readFile(dir.path() / "i.png");
}

void runIconFrames(benchmark::State& state, testing::LocalHttpServer& server, std::vector<std::string> catalogue) {
  testing::TempDir data("hunter-bench-promo");
  WendamoAds::resetCatalogue();
  WendamoAds::arlist = catalogue;
  WendamoAds::arrpackages = catalogue;
  EngineConfig config;
  config.dataDir = data.path();
  Engine engine(std::move(config));
  engine.app().setReachabilityOverride(true);
  engine.beginBatch();
  GameObject& canvas = engine.createObject("Menu");
  canvas.addComponent<Canvas>();
  buildPromoIcon(engine, canvas);
  engine.endBatch();
  double slowest = 0;
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    engine.step();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    slowest = std::max(slowest, ms);
    state.PauseTiming();
    std::this_thread::sleep_for(std::chrono::microseconds(200));  // let the other threads move
    state.ResumeTiming();
  }
  state.counters["max_frame_ms"] = slowest;
  WendamoAds::resetCatalogue();
}

// Names with a "-" are not cached, so every icon is downloaded and decoded again.
void BM_PromoIconSwitchingUncachedIcons(benchmark::State& state) {
  testing::LocalHttpServer server;
  server.serve("/i/icon-a.png", bigIcon(10));
  server.serve("/i/icon-b.png", bigIcon(200));
  runIconFrames(state, server, {server.url("/i/icon-a.png"), server.url("/i/icon-b.png")});
}
BENCHMARK(BM_PromoIconSwitchingUncachedIcons)->Iterations(1200);

void BM_PromoIconAgainstAHundredMegabyteReply(benchmark::State& state) {
  testing::LocalHttpServer server;
  server.route("/i/com.maker.big.png", [](const testing::LocalHttpServer::Reply& r) {
    const std::string chunk(64 * 1024, 'x');
    if (!r.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")) return;
    char header[16];
    std::snprintf(header, sizeof header, "%zx\r\n", chunk.size());
    for (size_t sent = 0; sent < 100u * 1024u * 1024u && r.send(header + chunk + "\r\n"); sent += chunk.size()) {
    }
  });
  runIconFrames(state, server, {server.url("/i/com.maker.big.png")});
}
BENCHMARK(BM_PromoIconAgainstAHundredMegabyteReply)->Iterations(600);

}  // namespace
}  // namespace hunter

BENCHMARK_MAIN();
