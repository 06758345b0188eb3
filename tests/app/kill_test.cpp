// Missions killed at random moments (SIGKILL: no clean-up, no flush) on a data folder, over and
// over (four folders side by side): no saved value may ever go back, and the file must never be
// left damaged. HUNTER_KILLS sets how many kills must land in all (100 by default);
// scripts/kill-test.sh runs more.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/TempDir.h"
#include "platform/log.h"
#include "platform/settings_store.h"

extern char** environ;

namespace hunter {
namespace {
namespace fs = std::filesystem;

struct Progress {
  int coins = 0;
  int levelUnlock = 0;
};

Progress readProgress(const fs::path& dir) {
  auto store = SettingsStore::openForReading(dir);
  EXPECT_FALSE(store->listAll().empty()) << store->cannotSaveReason();
  return {store->getInt("Coins"), store->getInt("LevelUnlock")};
}

// Starts `hunter play` on the newest unlocked level with the bot; its output goes nowhere.
pid_t startMission(const fs::path& dir, int level) {
  const std::string levelText = std::to_string(level);
  const std::string dirText = dir.string();
  std::vector<std::string> args = {HUNTER_BINARY, "play", "--level", levelText, "--bot", "--data-dir", dirText};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

using Clock = std::chrono::steady_clock;

// One data folder, killed over and over. Lanes run side by side, each on a folder of its own: a
// mission spends most of its wall time waiting (to start, for the disk, for a core on a busy
// machine), so four lanes land the kills in about a quarter of the time, on two cores as well.
struct Lane {
  testing::TempDir dir{"hunter-kill"};
  std::mt19937 random;
  Progress last;
  int landed = 0, finished = 0;
  std::string failure;  // the first promise broken in this lane; empty while all holds
};

// The wall time of one whole mission on level 1 (0 if it did not start and end cleanly).
Clock::duration wholeMission(Lane& lane) {
  const auto started = Clock::now();
  const pid_t pid = startMission(lane.dir.path(), 1);
  int status = 0;
  if (pid <= 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    lane.failure = "a whole mission did not end cleanly (status " + std::to_string(status) + ")";
    return {};
  }
  return Clock::now() - started;
}

// Starts missions on the lane's folder and kills each at a random moment of up to 1.1 `whole`,
// until `kills` have landed; after each one no saved value may have gone back.
void killMissions(Lane& lane, int kills, Clock::duration whole) {
  for (int attempt = 0; lane.landed < kills && attempt < kills * 4; ++attempt) {
    // The first levels are short; winning the newest of them moves the unlock on, and every win
    // adds coins.
    const int level = std::clamp(lane.last.levelUnlock, 1, 4);
    const pid_t pid = startMission(lane.dir.path(), level);
    if (pid <= 0) {
      lane.failure = "attempt " + std::to_string(attempt) + ": the mission did not start";
      return;
    }
    std::this_thread::sleep_for(std::uniform_real_distribution<double>(0.0, 1.1)(lane.random) * whole);
    const bool alive = ::kill(pid, SIGKILL) == 0;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) {
      lane.failure = "attempt " + std::to_string(attempt) + ": lost the mission's process";
      return;
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
      ++lane.landed;
    } else {
      ++lane.finished;
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        lane.failure = "attempt " + std::to_string(attempt) + ": a mission that was not killed ended with status " +
                       std::to_string(status) + (alive ? " after the kill was sent" : "");
        return;
      }
    }
    const Progress now = readProgress(lane.dir.path());
    if (now.coins < lane.last.coins) lane.failure = "attempt " + std::to_string(attempt) + ": coins went back";
    if (now.levelUnlock < lane.last.levelUnlock) lane.failure = "attempt " + std::to_string(attempt) + ": an unlock went back";
    if (!lane.failure.empty()) return;
    lane.last = now;
  }
}

// Runs `work` on every lane at once and waits for all of them.
void sideBySide(std::vector<Lane>& lanes, const std::function<void(Lane&)>& work) {
  std::vector<std::thread> threads;
  for (Lane& lane : lanes) threads.emplace_back([&work, &lane] { work(lane); });
  for (std::thread& t : threads) t.join();
}

TEST(KillTest, MissionsKilledAtRandomMomentsNeverLoseASavedValue) {
#if defined(__SANITIZE_ADDRESS__)
  // One sanitized mission takes about ten seconds, so a hundred kills would take many minutes;
  // what this checks is the save's durability, which the normal build covers in full.
  GTEST_SKIP() << "runs in the normal build (a sanitized mission is too slow for a hundred kills)";
#endif
  const char* wanted = std::getenv("HUNTER_KILLS");
  const int kills = wanted ? std::max(1, std::atoi(wanted)) : 100;
  constexpr int kLanes = 4;
  const int killsPerLane = (kills + kLanes - 1) / kLanes;
  std::vector<Lane> lanes(kLanes);
  for (int i = 0; i < kLanes; ++i) lanes[static_cast<size_t>(i)].random.seed(20261224u + static_cast<unsigned>(i));

  // How long one whole mission takes while the lanes run side by side, so the kills land across
  // all of it: each round's middle mission, the shortest of three rounds, since a first start on a
  // busy machine (cold caches) can take many times as long as a mission does.
  auto whole = Clock::duration::max();
  for (int round = 0; round < 3; ++round) {
    std::vector<Clock::duration> times(kLanes);
    sideBySide(lanes, [&](Lane& lane) { times[static_cast<size_t>(&lane - lanes.data())] = wholeMission(lane); });
    for (const Lane& lane : lanes) ASSERT_EQ(lane.failure, "");
    std::nth_element(times.begin(), times.begin() + kLanes / 2, times.end());
    whole = std::min(whole, times[kLanes / 2]);
  }
  for (Lane& lane : lanes) {
    lane.last = readProgress(lane.dir.path());
    ASSERT_GT(lane.last.coins, 0) << "the bot should win level 1";
  }

  sideBySide(lanes, [&](Lane& lane) { killMissions(lane, killsPerLane, whole); });

  int landed = 0;
  for (Lane& lane : lanes) {
    SCOPED_TRACE(lane.dir.path().string());
    EXPECT_EQ(lane.failure, "");
    EXPECT_GE(lane.landed, killsPerLane) << "only " << lane.landed << " kills landed (" << lane.finished
                                         << " missions ended first)";
    landed += lane.landed;
    // After all that the file opens cleanly: nothing damaged, nothing moved aside.
    LogCapture capture;
    auto store = SettingsStore::open(lane.dir.path());
    EXPECT_TRUE(store->canSave()) << store->cannotSaveReason();
    EXPECT_FALSE(capture.contains("damaged"));
    EXPECT_EQ(store->getInt("Coins"), lane.last.coins);
  }
  EXPECT_GE(landed, kills);
  RecordProperty("kills", landed);
  RecordProperty("coins", lanes.front().last.coins);
  RecordProperty("levelUnlock", lanes.front().last.levelUnlock);
}

}  // namespace
}  // namespace hunter
