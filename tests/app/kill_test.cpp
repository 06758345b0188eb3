// Missions killed at random moments (SIGKILL: no clean-up, no flush) on one data folder, over and
// over: no saved value may ever go back, and the file must never be left damaged.
// HUNTER_KILLS sets how many kills must land (100 by default); scripts/kill-test.sh runs more.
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

TEST(KillTest, MissionsKilledAtRandomMomentsNeverLoseASavedValue) {
#if defined(__SANITIZE_ADDRESS__)
  // One sanitized mission takes about ten seconds, so a hundred kills would take many minutes;
  // what this checks is the save's durability, which the normal build covers in full.
  GTEST_SKIP() << "runs in the normal build (a sanitized mission is too slow for a hundred kills)";
#endif
  const char* wanted = std::getenv("HUNTER_KILLS");
  const int kills = wanted ? std::max(1, std::atoi(wanted)) : 100;
  testing::TempDir dir("hunter-kill");
  std::mt19937 random(20261224);

  // How long one whole mission takes here, so the kills land across all of it: the shortest of
  // three, since a first start on a busy machine (cold caches) can take many times as long as a
  // mission does, and every later wait would be stretched by it.
  pid_t pid = -1;
  int status = 0;
  auto whole = std::chrono::steady_clock::duration::max();
  for (int run = 0; run < 3; ++run) {
    const auto started = std::chrono::steady_clock::now();
    pid = startMission(dir.path(), 1);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    whole = std::min(whole, std::chrono::steady_clock::now() - started);
  }
  Progress last = readProgress(dir.path());
  ASSERT_GT(last.coins, 0) << "the bot should win level 1";

  int landed = 0, finished = 0;
  for (int attempt = 0; landed < kills && attempt < kills * 4; ++attempt) {
    // The first levels are short, so a hundred kills fit in seconds; winning the newest of them
    // moves the unlock on, and every win adds coins.
    const int level = std::clamp(last.levelUnlock, 1, 4);
    pid = startMission(dir.path(), level);
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::uniform_real_distribution<double>(0.0, 1.1)(random) * whole);
    const bool alive = ::kill(pid, SIGKILL) == 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
      ++landed;
    } else {
      ++finished;
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
          << "attempt " << attempt << ": a mission that was not killed ended with status " << status
          << (alive ? " after the kill was sent" : "");
    }

    const Progress now = readProgress(dir.path());
    ASSERT_GE(now.coins, last.coins) << "attempt " << attempt << ": coins went back";
    ASSERT_GE(now.levelUnlock, last.levelUnlock) << "attempt " << attempt << ": an unlock went back";
    last = now;
  }
  EXPECT_GE(landed, kills) << "only " << landed << " kills landed (" << finished << " missions ended first)";

  // After all that the file opens cleanly: nothing damaged, nothing moved aside.
  LogCapture capture;
  auto store = SettingsStore::open(dir.path());
  EXPECT_TRUE(store->canSave()) << store->cannotSaveReason();
  EXPECT_FALSE(capture.contains("damaged"));
  EXPECT_EQ(store->getInt("Coins"), last.coins);
  RecordProperty("kills", landed);
  RecordProperty("coins", last.coins);
  RecordProperty("levelUnlock", last.levelUnlock);
}

}  // namespace
}  // namespace hunter
