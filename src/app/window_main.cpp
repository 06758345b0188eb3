#include "app/window_main.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <string>
#include <vector>

#include "platform/app_services.h"
#include "platform/audio.h"
#include "platform/dynamic_resolution.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/render.h"
#include "platform/render_data.h"
#include "platform/scenes.h"
#include "platform/screenshot.h"
#include "scenes/LoadingManager.h"
#include "services/ToastHelper.h"
#include "platform/settings_store.h"

namespace hunter {
namespace {

double peakMemoryMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;  // the value is in kB
  return 0;
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t i = std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5));
  return values[i];
}

// A player in the window reads no terminal: once the menu or a hunt is on screen, a notice says
// that progress is not being kept and why (the log line alone would go unseen).
void tellOnceWhenProgressCannotBeSaved(Engine& engine, bool& told) {
  if (told || engine.store().canSave()) return;
  const std::string& scene = engine.service<SceneManager>().activeSceneName();
  if (scene != "mainMenu" && scene != "DemoScene") return;
  const std::string& why = engine.store().cannotSaveReason();
  ToastHelper::ShowToast("Progress cannot be saved: " + (why.empty() ? std::string("the disk refused the write") : why),
                         ToastService::kLong);
  told = true;
}

// The GL driver allocates and frees several megabytes every frame; with glibc's defaults each free
// hands the top of the heap back to the system and the next frame faults it in again page by page
// (a tenth of a two-core frame). Keep freed memory for reuse instead.
void keepFreedMemory() {
#if defined(__GLIBC__)
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
  mallopt(M_TOP_PAD, 16 << 20);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
}

// One frame as the frame log records it.
struct FrameRecord {
  double periodMs = 0;  // to the next frame's start (its work time for the last frame)
  double workMs = 0;
  std::string scene;
  bool loading = false;
  DeviceUploads made;  // what the frame made on the device
  float renderScale = 1;  // the 3D view's, as the frame drew it
};

bool loadingPanelShown() {
  const LoadingManager* panel = LoadingManager::instance.get();
  return panel && panel->gameObject().activeInHierarchy();
}

void writeFrameLog(const std::filesystem::path& path, const std::vector<FrameRecord>& records) {
  std::ofstream out(path);
  out << "# frame period_ms work_ms scene loading programs_linked textures_uploaded buffers_uploaded render_scale\n";
  char line[160];
  for (size_t i = 0; i < records.size(); ++i) {
    const FrameRecord& r = records[i];
    std::snprintf(line, sizeof line, "%zu %.3f %.3f %s %d %lld %lld %lld %.3f\n", i + 1, r.periodMs, r.workMs,
                  r.scene.empty() ? "-" : r.scene.c_str(), r.loading ? 1 : 0,
                  static_cast<long long>(r.made.programsLinked), static_cast<long long>(r.made.texturesUploaded),
                  static_cast<long long>(r.made.buffersUploaded), static_cast<double>(r.renderScale));
    out << line;
  }
  if (!out) std::fprintf(stderr, "hunter: the frame log %s could not be written\n", path.string().c_str());
}

// What each frame handed the driver on average, the busiest groups (by vertices) first.
void printDrawCounts(const FrameDrawCounts& counts, int64_t frames) {
  if (frames <= 0 || counts.empty()) return;
  std::vector<std::pair<std::string, DrawCounts>> rows(counts.begin(), counts.end());
  DrawCounts total;
  for (const auto& [group, c] : rows) total += c;
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second.vertices > b.second.vertices; });
  rows.insert(rows.begin(), {"all", total});
  const auto per = [frames](double v) { return v / static_cast<double>(frames); };
  std::printf("hunter: per frame %-12s %8s %10s %10s %10s\n", "(group)", "draws", "triangles", "vertices", "HUD pixels");
  for (const auto& [group, c] : rows)
    std::printf("hunter: per frame %-12s %8.1f %10.0f %10.0f %10.0f\n", group.c_str(), per(static_cast<double>(c.draws)),
                per(static_cast<double>(c.triangles)), per(static_cast<double>(c.vertices)), per(c.pixels));
}

}  // namespace

int runWindowed(Engine& engine, const WindowedOptions& options) {
  keepFreedMemory();
  std::string error;
  std::unique_ptr<GameWindow> window = GameWindow::open(options.window, &error);
  if (!window) {
    std::fprintf(stderr, "hunter: %s\n", error.c_str());
    return 1;
  }
  window->hooks = options.hooks;
  std::unique_ptr<OpenGlRenderBackend> backend = OpenGlRenderBackend::create(window->sdlWindow(), &error);
  if (!backend) {
    std::fprintf(stderr, "hunter: the renderer could not start: %s\n", error.c_str());
    return 1;
  }
  const std::string device = backend->deviceName();
  OpenGlRenderBackend* gpu = backend.get();
  FrameDrawCounts drawCounts;
  if (options.printFrameStats) gpu->countDraws(&drawCounts);
  RenderSystem& render = engine.service<RenderSystem>();
  render.setBackend(std::move(backend));
  engine.service<RenderSettings>().setScreenSize(window->drawableWidth(), window->drawableHeight());
  Input& input = engine.service<Input>();
  input.setMouseEmulatesTouch(true);
  SdlAudioBackend* sound = nullptr;
  if (options.sound) {
    auto speakers = std::make_unique<SdlAudioBackend>();
    sound = speakers.get();
    engine.service<AudioSystem>().setBackend(std::move(speakers));
  }
  engine.setClock(std::make_unique<WallClock>());
  if (options.start) {
    engine.beginBatch();
    options.start(engine);
    engine.endBatch();
  }

  using Clock = std::chrono::steady_clock;
  std::vector<double> frameMs;
  frameMs.reserve(4096);
  std::vector<double> renderScales;
  renderScales.reserve(4096);
  // Dynamic resolution holds the display's period (60 Hz when the rate is not known or not
  // limited) from each frame's work: stepping, drawing and the swap, not the limiter's sleep.
  QualitySettings& quality = engine.service<QualitySettings>();
  DynamicResolution::Config dynamicConfig;
  dynamicConfig.swapWaits = window->vsync();
  dynamicConfig.minScale = QualitySettings::kMinDynamicScale;  // the lowest the settings take
  DynamicResolution dynamic(dynamicConfig);
  dynamic.setBudgetMs(1000.0 / (window->limiterRate() > 0 ? window->limiterRate() : FrameLimiter::kFallbackHz));
  Clock::time_point previousStart{};
  std::vector<FrameRecord> frameLog;
  const bool logFrames = !options.frameLog.empty();
  int frames = 0;
  bool paused = false;
  bool toldCannotSave = false;
  while (window->pumpEvents(engine) && !engine.app().quitRequested()) {
    if (window->minimized()) {
      // Nothing is drawn or simulated while minimised; the sound holds its place.
      if (!paused && sound) sound->setPaused(true);
      paused = true;
      render.setSuspended(true);
      window->waitForEvents(100);
      previousStart = {};
      dynamic.reset();
      continue;
    }
    if (paused) {
      if (sound) sound->setPaused(false);
      render.setSuspended(false);
      paused = false;
    }
    const Clock::time_point start = Clock::now();
    if (previousStart != Clock::time_point{}) {
      frameMs.push_back(std::chrono::duration<double, std::milli>(start - previousStart).count());
      if (logFrames && !frameLog.empty()) frameLog.back().periodMs = frameMs.back();
    }
    previousStart = start;
    // A frame under the loading panel draws no 3D view: its time says nothing about the scale.
    const bool loading = loadingPanelShown();
    if (logFrames) {
      frameLog.push_back({0, 0, engine.service<SceneManager>().activeSceneName(), loading, {}, quality.renderScale()});
    }
    window->pollControllers(engine, engine.time().realDeltaTime());
    const DeviceUploads madeBefore = gpu->uploads();
    engine.step();
    tellOnceWhenProgressCannotBeSaved(engine, toldCannotSave);
    gpu->present(window->drawableWidth(), window->drawableHeight());
    window->swapBuffers();
    renderScales.push_back(quality.renderScale());
    if (logFrames) {
      frameLog.back().workMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      frameLog.back().periodMs = frameLog.back().workMs;
      frameLog.back().made = gpu->uploads() - madeBefore;
    }
    if (options.dynamicResolution.value_or(dynamicResolutionEnabled(engine.store()))) {
      if (!loading)
        quality.setDynamicScale(dynamic.addFrame(std::chrono::duration<double, std::milli>(Clock::now() - start).count()));
    } else if (quality.dynamicScale() < 1) {
      dynamic.reset();
      quality.setDynamicScale(1);
    }
    window->limitFrameRate();
    ++frames;
    if (options.maxFrames && frames >= *options.maxFrames) break;
  }

  FrameStats stats;
  stats.frames = frames;
  stats.medianMs = percentile(frameMs, 0.5);
  stats.p95Ms = percentile(frameMs, 0.95);
  stats.p99Ms = percentile(frameMs, 0.99);
  stats.peakMemoryMiB = peakMemoryMiB();
  stats.device = device;
  // Where dynamic resolution settled: the median over the second half of the run.
  stats.renderScale = percentile(std::vector<double>(renderScales.begin() + static_cast<long>(renderScales.size() / 2),
                                                     renderScales.end()),
                                 0.5);
  if (options.printFrameStats)
    std::printf("hunter: %d frames at %dx%d on %s, quality %d: frame time median %.2f ms, 95th percentile %.2f ms, "
                "99th percentile %.2f ms; render scale %.2f; peak memory %.1f MiB\n",
                stats.frames, window->drawableWidth(), window->drawableHeight(), device.c_str(),
                quality.qualityLevel(), stats.medianMs, stats.p95Ms, stats.p99Ms, stats.renderScale,
                stats.peakMemoryMiB);
  if (options.printFrameStats) {
    printDrawCounts(drawCounts, render.framesRendered());
    const DeviceUploads made = gpu->uploads();
    std::printf("hunter: made on the device: %lld programs linked, %lld textures and %lld buffers uploaded\n",
                static_cast<long long>(made.programsLinked), static_cast<long long>(made.texturesUploaded),
                static_cast<long long>(made.buffersUploaded));
  }
  if (options.stats) *options.stats = stats;
  if (logFrames) writeFrameLog(options.frameLog, frameLog);

  // GPU objects go while the context still exists; the engine may live on headless.
  render.setBackend(std::make_unique<NullRenderBackend>());
  render.setSuspended(false);
  if (sound) engine.service<AudioSystem>().setBackend(std::make_unique<NullAudioBackend>());
  input.setMouseEmulatesTouch(false);
  input.releaseAll();
  // The last try for changes the disk refused during play; the player hears why they are lost.
  if (!engine.store().retryNow()) {
    std::fprintf(stderr, "hunter: the progress of this session was not saved: %s\n",
                 engine.store().cannotSaveReason().empty() ? "the disk refused the write"
                                                           : engine.store().cannotSaveReason().c_str());
    return 1;
  }
  return 0;
}

int runScreenshot(Engine& engine, const SceneBuilder& build, int frames, const std::filesystem::path& outPath,
                  int width, int height) {
  std::string error;
  std::unique_ptr<OffscreenRenderer> shot = OffscreenRenderer::open(engine, width, height, &error);
  if (!shot) {
    std::fprintf(stderr,
                 "hunter screenshot: no picture can be drawn here: %s\n"
                 "  (without a display run it as: xvfb-run -a hunter screenshot ...; Mesa's software renderer "
                 "comes with libgl1-mesa-dri)\n",
                 error.c_str());
    return 1;
  }
  if (build) {
    engine.beginBatch();
    build(engine);
    engine.endBatch();
  }
  const Image image = shot->capture(frames);
  if (!saveScreenshot(image, outPath)) {
    std::fprintf(stderr, "hunter screenshot: %s could not be written\n", outPath.string().c_str());
    return 1;
  }
  std::printf("hunter: wrote %s (%dx%d after %d frames, %s)\n", outPath.string().c_str(), image.width, image.height,
              std::max(frames, 1), shot->deviceName().c_str());
  return 0;
}

}  // namespace hunter
