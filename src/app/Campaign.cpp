#include "app/Campaign.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "app/AppSetup.h"
#include "app/PlayRunner.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "state/GameManager.h"

namespace hunter {
namespace {

constexpr int kBarWidth = 30;  // characters of the progress bar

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

  struct Row {
    std::string name;
    MissionResult r;
  };
  std::vector<Row> rows;
  const int levels = missions::kCampaignLevels;
  const int total = levels + missions::kWantedTargets;
  auto started = std::chrono::steady_clock::now();
  for (int i = 0; i < total; ++i) {
    int level = i < levels ? i + 1 : missions::kWantedMode;
    int wanted = i < levels ? 0 : i - levels;
    int filled = (i * kBarWidth) / total;
    std::fprintf(stderr, "\r[%-*s] %2d/%d %-10s", kBarWidth, std::string(static_cast<size_t>(filled), '#').c_str(), i + 1, total,
                 missionName(level, wanted).c_str());
    std::fflush(stderr);
    auto engine = makeAppEngine(dir, assetsDirOf(o), 1000 + static_cast<uint64_t>(i));
    RunRequest req;
    req.level = level;
    req.wanted = wanted;
    req.bot = true;
    rows.push_back({missionName(level, wanted), runMission(*engine, data, req)});
  }
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::fprintf(stderr, "\r[%s] %d/%d done        \n", std::string(kBarWidth, '#').c_str(), total, total);

  std::printf("%-11s %-9s %-26s %-11s %-12s %6s %9s\n", "mission", "outcome", "failure", "kills/quota", "shots/budget",
              "coins", "game time");
  int wins = 0, campaignWins = 0, wantedWins = 0;
  for (const Row& row : rows) {
    const MissionResult& r = row.r;
    std::printf("%-11s %-9s %-26s %5d / %-3d %5d / %-4d %6d %8.1fs\n", row.name.c_str(), outcomeText(r).c_str(),
                r.failText.empty() ? "-" : r.failText.c_str(), r.kills, r.quota, r.shots, r.budget, r.coinsPaid,
                r.gameSeconds);
    if (r.success) {
      ++wins;
      (row.name.rfind("level", 0) == 0 ? campaignWins : wantedWins) += 1;
    }
  }
  auto store = SettingsStore::open(dir);
  std::printf("\nwon %d of %d missions (campaign %d, wanted %d); balance %d coins; LevelUnlock %d, WantedLevelUnlock %d\n",
              wins, total, campaignWins, wantedWins, store->getInt("Coins"), store->getInt("LevelUnlock"),
              store->getInt("WantedLevelUnlock"));
  std::printf("wall time %.1f s\n", wall);
  store.reset();
  std::filesystem::remove_all(dir);
  return 0;
}

}  // namespace hunter
