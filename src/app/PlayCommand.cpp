#include "app/PlayCommand.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/AppSetup.h"
#include "app/Bot.h"
#include "app/PlayRunner.h"
#include "app/window_main.h"
#include "content/MissionAnimalMeshes.h"
#include "content/MissionLaunch.h"
#include "content/GameScenes.h"
#include "platform/input.h"
#include "platform/scenes.h"
#include "platform/window_sdl.h"
#include "state/keys.h"

namespace hunter {
namespace {

void printResult(const MissionResult& r, int level, int wanted) {
  std::printf("%s: %s", missionName(level, wanted).c_str(), outcomeText(r).c_str());
  if (!r.failText.empty()) std::printf(" (%s)", r.failText.c_str());
  std::printf("\n  kills %d / %d, shots %d / %d, coins paid %d, game time %.1f s, %ld frames\n", r.kills, r.quota,
              r.shots, r.budget, r.coinsPaid, r.gameSeconds, r.frames);
}

int runHeadless(const AppOptions& o) {
  auto data = loadGameDataOrExplain(o);
  if (!data) return 2;
  if (!data->mission(o.level, o.wanted)) {
    std::fprintf(stderr, "hunter play: there is no %s (levels 1-%d; wanted targets 0-%d with --level 0)\n",
                 missionName(o.level, o.wanted).c_str(), missions::kCampaignLevels, missions::kWantedTargets - 1);
    return 2;
  }
  RunRequest req;
  req.level = o.level;
  req.wanted = o.wanted;
  req.gun = o.gun;
  req.bot = o.bot;
  req.maxFrames = o.frames.value_or(0);
  if (!readScriptFile(o, "play", req.scriptText)) return 2;
  std::vector<double> updates;
  if (o.frameStats) req.updateSeconds = &updates;
  std::filesystem::path dir = dataDirOf(o);
  auto engine = makeAppEngine(dir, assetsDirOf(o), req.seed);
  drawNothing(*engine);
  // Two copies on one save would each write back their own balance; the second one does not play.
  if (engine->store().lockedByAnotherCopy()) {
    std::fprintf(stderr, "hunter play: %s\n", engine->store().cannotSaveReason().c_str());
    return 1;
  }
  MissionResult r = runMission(*engine, data, req);
  if (!r.error.empty()) {
    std::fprintf(stderr, "hunter play: %s\n", r.error.c_str());
    return 2;
  }
  printResult(r, o.level, o.wanted);
  if (o.frameStats) {
    const UpdateTimes t = summariseUpdates(updates);
    std::printf("hunter: %zu frames headless: update time median %.1f us, 99th percentile %.1f us, slowest %.1f us "
                "(frame %zu)\n",
                t.frames, t.medianUs, t.p99Us, t.maxUs, t.slowestFrame);
  }
  // A won mission whose coins never reached the disk is not a success for the caller.
  if (!engine->store().retryNow()) {
    std::fprintf(stderr, "hunter play: the progress of this mission was not saved: %s\n",
                 engine->store().cannotSaveReason().empty() ? "the disk refused the write"
                                                            : engine->store().cannotSaveReason().c_str());
    return 1;
  }
  return 0;
}

// The game in a window: from the first scene of the build, or straight into the mission given.
int playInWindow(const AppOptions& o, bool levelGiven) {
  auto data = loadGameDataOrExplain(o);
  if (!data) return 2;
  std::string scriptText;
  if (!readScriptFile(o, "play", scriptText)) return 2;
  auto engine = makeAppEngine(dataDirOf(o), assetsDirOf(o), 12345, true);
  // As the settings panel does: the saved level is what the scenes apply.
  if (o.quality) engine->store().setInt(keys::Settings, *o.quality);
  MissionRequest req;
  req.level = o.level;
  req.wanted = o.wanted;
  req.gun = o.gun;
  WindowedOptions w;
  w.printFrameStats = o.frameStats;
  w.frameLog = o.frameLog;
  if (o.noDynamicResolution) w.dynamicResolution = false;
  if (o.noVsync) {
    w.window.vsync = false;
    w.window.maxFps = 0;
  }
  if (o.frames) w.maxFrames = *o.frames;
  std::unique_ptr<Bot> bot;
  w.start = [&, data, req](Engine& e) {
    if (levelGiven) {
      launchMission(e, data, req);
      // No loading panel comes before a mission started here: its animals' meshes are made
      // before the first frame instead of in the frames that first show each animal.
      const SceneManager::PreparationStep meshes = missionAnimalMeshesStep(data);
      while (!meshes(e)) {
      }
    } else {
      registerGameScenes(e, data);
      if (o.startScene.empty())
        e.service<SceneManager>().loadScene(0);
      else
        e.service<SceneManager>().loadScene(o.startScene);
    }
    if (o.bot) bot = std::make_unique<Bot>(e);
    if (!scriptText.empty()) InputScript::parse(scriptText).script.attach(e.service<Input>());
  };
  return runWindowed(*engine, w);
}

}  // namespace

int runPlayCommand(const AppOptions& o) {
  if (o.window && !GameWindow::displayAvailable()) {
    std::fprintf(stderr,
                 "hunter play: --window needs a display, and neither DISPLAY nor WAYLAND_DISPLAY is set "
                 "(run it under xvfb-run -a, or leave out --window to play headless)\n");
    return 1;
  }
  const bool driven = o.bot || !o.scriptFile.empty();
  if (o.headless || !GameWindow::displayAvailable() || (driven && !o.window)) return runHeadless(o);
  return playInWindow(o, true);
}

int runGameCommand(const AppOptions& o) {
  if (!o.headless && GameWindow::displayAvailable()) return playInWindow(o, false);
  std::printf("hunter: %s; the built-in hunter plays level 1 headless\n", o.headless ? "headless" : "no display");
  AppOptions headless = o;
  headless.level = 1;
  headless.bot = true;
  return runHeadless(headless);
}

}  // namespace hunter
