#include "app/Campaign.h"

#include <unistd.h>

#include <chrono>
#include <memory>
#include <cstdio>
#include <filesystem>

#include "app/AppSetup.h"
#include "app/MenuPilot.h"
#include "app/PlayRunner.h"
#include "content/GameScenes.h"
#include "state/MissionNumbers.h"
#include "platform/scenes.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "state/GameManager.h"

namespace hunter {
namespace {

constexpr int kBarWidth = 30;  // characters of the progress bar
constexpr uint64_t kCampaignSeed = 1000;
// Ten minutes of play at 60 frames a second: longer than any mission's clock and its result.
constexpr int kStuckFrames = 60 * 60 * 10;

// "[####    ] 12/55 level 12" (with " try 2" on a repeat), padded to overwrite a longer line.
std::string progressLine(const MenuPilot& pilot, int levels, int total) {
  const int at = pilot.targetLevel() == missions::kWantedMode ? levels + pilot.targetWanted() : pilot.targetLevel() - 1;
  std::string name = missionName(pilot.targetLevel(), pilot.targetWanted());
  if (pilot.targetAttempt() > 1) name += " try " + std::to_string(pilot.targetAttempt());
  char line[128];
  std::snprintf(line, sizeof line, "[%-*s] %2d/%d %-16s", kBarWidth, std::string(static_cast<size_t>(at * kBarWidth / total), '#').c_str(),
                at + 1, total, name.c_str());
  return line;
}

}  // namespace

int runCampaignCommand(const AppOptions& o) {
  if (!o.bot) {
    std::fprintf(stderr, "hunter campaign: only the bot plays the campaign headless; add --bot\n");
    return 2;
  }
  auto data = loadGameDataOrExplain(o);
  if (!data) return 2;
  // A fresh store in a temporary folder: the player's own progress is never touched.
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("hunter-campaign-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  GameManager::resetForNewProcess();
  setLogPrintLevel(LogLevel::Error);

  const int levels = missions::kCampaignLevels;
  const int total = levels + missions::kWantedTargets;
  auto started = std::chrono::steady_clock::now();
  // One game from the first scene: the pilot goes through the menus to every mission in turn.
  // The store is deleted at the end, so its commits are not synced to disk one by one.
  auto engine = makeAppEngine(dir, assetsDirOf(o), kCampaignSeed, false, SettingsStore::Commits::Unsynced);
  drawNothing(*engine);
  // Held by pointer so it goes before the engine it unhooks itself from.
  auto pilot = std::make_unique<MenuPilot>(*engine, missions::kWantedTargets, kCampaignSeed);
  registerGameScenes(*engine, data);
  engine->service<SceneManager>().loadScene(0);
  int64_t lastProgress = 0;
  size_t decided = SIZE_MAX;
  std::string shown;  // the progress line last printed
  while (!pilot->finished() || engine->service<SceneManager>().switchPending()) {
    engine->step();
    if (pilot->attempts().size() != decided) {
      decided = pilot->attempts().size();
      lastProgress = engine->time().frameCount();
    }
    // One line per mission (and per try), printed when the pilot heads for it; the last decided
    // mission is not printed again once the pilot has finished.
    if (!pilot->finished()) {
      const std::string line = progressLine(*pilot, levels, total);
      if (line != shown) {
        shown = line;
        std::fprintf(stderr, "\r%s", line.c_str());
        std::fflush(stderr);
      }
    }
    // Every mission ends within its clock; a pilot that gets nowhere for this long is stuck.
    if (engine->time().frameCount() - lastProgress > kStuckFrames) {
      std::fprintf(stderr, "\nhunter campaign: no progress towards %s for %d frames; stopping\n",
                   missionName(pilot->targetLevel(), pilot->targetWanted()).c_str(), kStuckFrames);
      break;
    }
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (pilot->finished()) std::fprintf(stderr, "\r[%s] %d/%d done        \n", std::string(kBarWidth, '#').c_str(), total, total);

  std::printf("%-11s %-9s %-26s %-11s %-12s %6s %9s %5s\n", "mission", "outcome", "failure", "kills/quota", "shots/budget",
              "coins", "game time", "tries");
  int wins = 0, campaignWins = 0, wantedWins = 0;
  for (int i = 0; i < total; ++i) {
    const int level = i < levels ? i + 1 : missions::kWantedMode;
    const int wanted = i < levels ? 0 : i - levels;
    // The last attempt at each mission; one never reached is still locked.
    const MenuPilot::Attempt* last = nullptr;
    for (const MenuPilot::Attempt& a : pilot->attempts())
      if (a.level == level && a.wanted == wanted) last = &a;
    if (!last) {
      std::printf("%-11s %-9s\n", missionName(level, wanted).c_str(), "locked");
      continue;
    }
    const MissionResult& r = last->result;
    std::printf("%-11s %-9s %-26s %5d / %-3d %5d / %-4d %6d %8.1fs %5d\n", missionName(level, wanted).c_str(),
                outcomeText(r).c_str(), r.failText.empty() ? "-" : r.failText.c_str(), r.kills, r.quota, r.shots,
                r.budget, r.coinsPaid, r.gameSeconds, last->attempt);
    if (r.success) {
      ++wins;
      (level == missions::kWantedMode ? wantedWins : campaignWins) += 1;
    }
  }
  SettingsStore& store = engine->store();
  std::printf("\nwon %d of %d missions (campaign %d, wanted %d) through the menus; balance %d coins; LevelUnlock %d, "
              "WantedLevelUnlock %d\n",
              wins, total, campaignWins, wantedWins, store.getInt("Coins"), store.getInt("LevelUnlock"),
              store.getInt("WantedLevelUnlock"));
  std::printf("wall time %.1f s\n", wall);
  pilot.reset();
  engine.reset();
  std::filesystem::remove_all(dir);
  // A run that lost a mission, or got stuck, is a failed run for whoever checks the exit code.
  return wins == total ? 0 : 1;
}

}  // namespace hunter
