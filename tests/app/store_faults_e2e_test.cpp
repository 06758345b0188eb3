// The `hunter` commands on a save the disk will not take, on a damaged one, and with two copies
// of the game on one data folder.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "fixtures/SmallDisk.h"
#include "fixtures/TempDir.h"
#include "platform/settings_store.h"

namespace hunter {
namespace {
namespace fs = std::filesystem;
using testing::ReadOnlyFolder;

// Runs the built `hunter` binary through a shell on a data folder prepared in a chosen state, then
// checks its exit code, its two output streams and what the folder holds afterwards. The command
// is a separate process, so the test prepares its input on disk and passes the folder's path as an
// argument. Where a test writes settings itself, it lets go of the store before the command
// starts, except with two copies, where a forked child holds it open on purpose.
struct CommandRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// popen pipes only stdout, so stderr goes to a file in a temporary folder that must outlive the
// read at the end. An exit code still at -1 means the command could not be started.
CommandRun hunter(const std::string& args) {
  testing::TempDir logs("hunter-cli-logs");
  const fs::path errFile = logs.path() / "stderr";
  const std::string cmd = std::string(HUNTER_BINARY) + " " + args + " 2>" + errFile.string();
  CommandRun run;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return run;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) run.out += buf;
  const int status = ::pclose(p);
  // Death by a signal carries no exit code, so it is mapped above 128: signal 11 gives 139.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.err = testing::readFile(errFile);
  return run;
}

// The leading space lets callers append this straight to a command, and the quotes keep a path
// with spaces as one shell argument.
std::string dataDirArg(const fs::path& dir) { return " --data-dir '" + dir.string() + "'"; }

int savedCoins(const fs::path& dir) { return SettingsStore::openForReading(dir)->getInt("Coins"); }

TEST(HunterOnAReadOnlySave, ShowsTheRealProgressRefusesResetAndReportsUnsavedCoins) {
  ReadOnlyFolder folder;
  if (!folder.whyNot().empty()) GTEST_SKIP() << folder.whyNot();
  {
    // Scoped so that the store is closed before the folder turns read-only.
    auto store = SettingsStore::open(folder.path());
    store->setInt("Coins", 700);
    store->setInt("LevelUnlock", 1);
  }
  ASSERT_TRUE(folder.setReadOnly(true));

  const CommandRun show = hunter("store show" + dataDirArg(folder.path()));
  EXPECT_EQ(show.exitCode, 0) << show.err;
  EXPECT_NE(show.out.find("Coins"), std::string::npos) << show.out;
  EXPECT_NE(show.out.find("700"), std::string::npos) << show.out;
  EXPECT_EQ(show.out.find("fresh install"), std::string::npos) << show.out;

  const CommandRun reset = hunter("store reset" + dataDirArg(folder.path()));
  EXPECT_NE(reset.exitCode, 0) << reset.out;
  EXPECT_NE(reset.err.find("nothing was erased"), std::string::npos) << reset.err;
  // The refusal itself contains "erased", so it has to appear on stderr alone.
  EXPECT_EQ(reset.out.find("erased"), std::string::npos) << reset.out;

  const CommandRun play = hunter("play --level 1 --bot" + dataDirArg(folder.path()));
  EXPECT_NE(play.out.find("success"), std::string::npos) << play.out << play.err;
  EXPECT_NE(play.exitCode, 0) << "a won mission whose coins were not saved is not reported as done";
  EXPECT_NE(play.err.find("Progress cannot be saved"), std::string::npos) << play.err;
  EXPECT_NE(play.err.find("was not saved"), std::string::npos) << play.err;

  ASSERT_TRUE(folder.setReadOnly(false));
  // Still 700: neither the reset nor the won mission's reward reached the disk.
  EXPECT_EQ(savedCoins(folder.path()), 700);
}

TEST(HunterTwoCopies, TheSecondPlayIsRefusedWithTheReasonAndTheFirstKeepsItsCoins) {
  testing::TempDir dir("hunter-cli-two");
  // `ready` carries a byte from child to parent, `release` one from parent to child.
  int ready[2], release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t first = ::fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    // The first copy: wins a mission's coins, then keeps playing until told to quit.
    auto store = SettingsStore::open(dir.path());
    store->setInt("Coins", store->getInt("Coins") + 150);
    char c = 1;
    // Sent only once the store is open and holds the first reward, so the second copy cannot start
    // too early. The distinct exit codes tell which step failed.
    if (::write(ready[1], &c, 1) != 1) ::_exit(3);
    if (::read(release[0], &c, 1) != 1) ::_exit(4);
    store->setInt("Coins", store->getInt("Coins") + 150);
    ::_exit(store->hasUnsavedChanges() ? 5 : 0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  const CommandRun second = hunter("play --level 1 --bot" + dataDirArg(dir.path()));
  // Written only after the second copy has finished, so the first was running throughout.
  ASSERT_EQ(::write(release[1], &c, 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(first, &status, 0), first);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  EXPECT_NE(second.exitCode, 0);
  EXPECT_NE(second.err.find("another copy of the game"), std::string::npos) << second.err;
  // 0 + 150 + 150.
  EXPECT_EQ(savedCoins(dir.path()), 300) << "both of the first copy's rewards arrive";

  // Once the first copy has quit, the next play saves normally.
  const CommandRun later = hunter("play --level 1 --bot" + dataDirArg(dir.path()));
  EXPECT_EQ(later.exitCode, 0) << later.err;
  EXPECT_GT(savedCoins(dir.path()), 300);
}

TEST(HunterLooksWithoutTouching, StoreShowLeavesADamagedFileAndEventsReportsReadErrors) {
  testing::TempDir dir("hunter-cli-damaged");
  const std::string garbage(5000, 'z');
  testing::writeFile(dir.path() / "settings.db", garbage);
  testing::writeFile(dir.path() / "analytics.db", garbage);

  const CommandRun show = hunter("store show" + dataDirArg(dir.path()));
  EXPECT_EQ(show.exitCode, 0) << show.err;
  EXPECT_NE(show.out.find("cannot be read"), std::string::npos) << show.out;
  EXPECT_EQ(testing::readFile(dir.path() / "settings.db"), garbage) << "looking must not move or change the file";

  const CommandRun events = hunter("events" + dataDirArg(dir.path()));
  EXPECT_NE(events.exitCode, 0);
  EXPECT_NE(events.err.find("analytics.db"), std::string::npos) << events.err;
  EXPECT_EQ(events.out, "");

  size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++files;
  // Neither command left a backup, lock or other extra file beside the two.
  EXPECT_EQ(files, 2u);

  const fs::path never = dir.path() / "not-yet";
  const CommandRun fresh = hunter("events" + dataDirArg(never));
  EXPECT_EQ(fresh.exitCode, 0) << fresh.err;
  EXPECT_NE(fresh.out.find("none yet"), std::string::npos) << fresh.out;
  // Asking for events must not create the folder.
  EXPECT_FALSE(fs::exists(never));
}

TEST(HunterCoinsAtTheLimit, AWinNearTheTopHoldsAtTheTopInsteadOfWrapping) {
  testing::TempDir dir("hunter-cli-coins");
  {
    auto store = SettingsStore::open(dir.path());
    // Leaves room for exactly 10 coins below the largest 32-bit signed value.
    store->setInt("Coins", 2147483647 - 10);
  }
  const CommandRun play = hunter("play --level 1 --bot" + dataDirArg(dir.path()));
  EXPECT_EQ(play.exitCode, 0) << play.err;
  EXPECT_NE(play.out.find("success"), std::string::npos) << play.out;
  // The comma keeps a payout such as 100 from matching.
  EXPECT_NE(play.out.find("coins paid 10,"), std::string::npos) << play.out;
  EXPECT_EQ(savedCoins(dir.path()), 2147483647);
}

}  // namespace
}  // namespace hunter
