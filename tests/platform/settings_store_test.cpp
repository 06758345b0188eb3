/*
 * Checks the settings store against real SQLite files in temporary folders: what was written must
 * read back the same after the file is closed and opened again. The fixture's reopen() plays the
 * part of a restart, so a value checked after it came from disk and not from memory. Tables of
 * cases supply damaged files, unusable folders and crash loads, and a LogCapture counts warnings,
 * so one too many fails as surely as none. The kill and full-disk tests run the store in a forked
 * child that reports through a pipe or its exit code; the parent then opens the folder the child
 * left behind.
 */
#include "platform/settings_store.h"

#include <gtest/gtest.h>

#include "fixtures/TempDir.h"
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>

#include "platform/log.h"

namespace hunter {
namespace {
namespace fs = std::filesystem;
using namespace std::string_literals;

// A fresh directory under the system temp folder, removed with everything in it afterwards.
// A temporary folder named for this suite.
class TempDir : public testing::TempDir {
 public:
  TempDir() : testing::TempDir("hunter-settings") {}
};
using testing::readFile;
using testing::writeFile;

// Adds each comparison as 0 or 1, so lines at other levels do not change the count.
int warningCount(const LogCapture& capture) {
  int n = 0;
  for (const LogLine& line : capture.lines()) n += line.level == LogLevel::Warning;
  return n;
}

// Joins the captured lines of all levels, not just warnings, so a failed count shows what else was
// logged.
std::string warningsText(const LogCapture& capture) {
  std::string all;
  for (const LogLine& line : capture.lines()) all += std::string(logLevelName(line.level)) + ": " + line.text + "\n";
  return all;
}

// The files named "settings.db.damaged-..." in `dir`, without SQLite's side files.
std::vector<fs::path> damagedCopies(const fs::path& dir) {
  // Side files are left out so that one database set aside counts as one. The iterator gives no
  // fixed order, so callers must not rely on which copy comes first.
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    const bool sideFile = name.ends_with("-wal") || name.ends_with("-shm") || name.ends_with("-journal");
    if (name.starts_with("settings.db.damaged-") && !sideFile) found.push_back(entry.path());
  }
  return found;
}

// Gives each test its own folder and an open store. Tests write through `store`, call reopen(),
// and check again.
class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { reopen(); }
  void reopen() {
    store.reset();  // closes the file before the next open, as a restart would
    store = SettingsStore::open(dir.path());
    // A failed ASSERT leaves only reopen(), not the test that called it. When the call comes from
    // SetUp, GoogleTest then skips the test body.
    ASSERT_TRUE(store->isPersistent()) << "a store in a fresh temp folder should be saved to disk";
  }

  // Declared before `store` so that it is destroyed after it: the database file is closed before
  // its folder is removed.
  TempDir dir;
  std::unique_ptr<SettingsStore> store;
};

TEST(SettingsStoreAbsent, UnknownKeysReadDefaultsInBothKinds) {
  TempDir dir;
  const std::unique_ptr<SettingsStore> stores[] = {SettingsStore::open(dir.path()), SettingsStore::inMemory()};
  for (const auto& store : stores) {
    // The first key is a default string_view, whose data() is null; the other two are ordinary
    // names that were never written.
    for (std::string_view key : {std::string_view{}, std::string_view("Coins"), std::string_view("level1")}) {
      EXPECT_EQ(store->getInt(key), 0) << key;
      EXPECT_EQ(store->getString(key), "") << key;
      EXPECT_FALSE(store->hasKey(key)) << key;
    }
    EXPECT_TRUE(store->listAll().empty());
  }
  EXPECT_TRUE(stores[0]->isPersistent());
  EXPECT_EQ(stores[0]->filePath(), dir.path() / "settings.db");
  // Opening alone creates the file; nothing has been written to this store.
  EXPECT_TRUE(fs::exists(dir.path() / "settings.db"));
  EXPECT_FALSE(stores[1]->isPersistent());
  EXPECT_TRUE(stores[1]->filePath().empty());
}

// One row of the round-trip table. `number` counts only when isString is false and `text` only
// when it is true; the unused one stays at 0 or "".
struct StoredValue {
  std::string key;
  bool isString;
  int number;
  std::string text;
};

// Keys that differ only in case, extreme ints, a stored zero, empty and binary strings, and a key
// that would break string-built SQL.
const StoredValue kValues[] = {
    {"Coins", false, 250, ""},
    {"coins", false, -7, ""},
    {"COINS", true, 0, "upper"},
    {"Max", false, INT_MAX, ""},
    {"Min", false, INT_MIN, ""},
    {"Zero", false, 0, ""},
    {"EmptyText", true, 0, ""},
    {"", false, 42, ""},
    {"Nul", true, 0, "a\0b"s},
    {"Utf8", true, 0, "J\xc3\xa4ger \xe2\x9c\x93"},
    {"x'); DROP TABLE kv; --", true, 0, "'; DELETE FROM kv; --"},
};

// Empty strings go in as default string_views, whose data() is null.
std::string_view view(const std::string& s) { return s.empty() ? std::string_view{} : std::string_view(s); }

TEST_F(SettingsStoreTest, ValuesRoundTripBeforeAndAfterReopen) {
  LogCapture capture;
  for (const StoredValue& v : kValues) {
    if (v.isString) {
      store->setString(view(v.key), view(v.text));
    } else {
      store->setInt(view(v.key), v.number);
    }
  }
  // None of these odd keys and values may cause a warning, which would mean that a write was
  // refused.
  EXPECT_EQ(warningCount(capture), 0) << warningsText(capture);
  // Pass 0 reads from the store that took the writes, pass 1 from one that loaded them from the
  // file. The reopen() at the end of pass 0 makes the difference.
  for (int pass = 0; pass < 2; ++pass) {
    for (const StoredValue& v : kValues) {
      SCOPED_TRACE("pass " + std::to_string(pass) + ", key \"" + v.key + "\"");
      EXPECT_TRUE(store->hasKey(v.key));
      // Reading with the getter of the other kind gives that getter's default and converts
      // nothing: "COINS" holds "upper", so getInt gives 0.
      EXPECT_EQ(store->getInt(v.key), v.isString ? 0 : v.number);
      EXPECT_EQ(store->getString(v.key), v.isString ? v.text : "");
    }
    // All 11 rows must be there, which shows that "Coins", "coins" and "COINS" are three keys and
    // that the DROP TABLE key was stored as plain text.
    EXPECT_EQ(store->listAll().size(), std::size(kValues));
    reopen();
  }
}

// A key holds one value of one kind. Writing the other kind must remove the old value on disk too,
// or the reopened store would list "Gun" twice or bring back "Rifle".
TEST_F(SettingsStoreTest, WritingTheOtherKindReplacesTheValue) {
  store->setInt("Gun", 5);
  store->setString("Gun", "Rifle");
  EXPECT_EQ(store->getInt("Gun"), 0);
  EXPECT_EQ(store->getString("Gun"), "Rifle");
  store->setInt("Gun", 6);
  EXPECT_EQ(store->getString("Gun"), "");
  reopen();
  EXPECT_EQ(store->getInt("Gun"), 6);
  EXPECT_EQ(store->getString("Gun"), "");
  EXPECT_EQ(store->listAll().size(), 1u);
}

TEST_F(SettingsStoreTest, EveryChangedWriteIsSaved) {
  // The store skips a write of the value already saved; none of these is one.
  store->setInt("Level", 1);
  store->setInt("Level", 2);
  // Back to the first value: the comparison must be with the latest write (2). Comparing with an
  // older 1 would skip this write and leave 2 in the file.
  store->setInt("Level", 1);
  store->setString("Name", "a");
  store->setString("Name", "b");
  store->setInt("Kind", 0);
  // 0 and "" are what the getters return for an absent value, so a skip based on getString alone
  // would take this for no change. The kind has to be compared as well; "Text" below tests the
  // opposite direction.
  store->setString("Kind", "");
  store->setString("Text", "");
  store->setInt("Text", 0);
  reopen();
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Kind", "\"\""}, {"Level", "1"}, {"Name", "\"b\""}, {"Text", "0"}};
  EXPECT_EQ(store->listAll(), expected);
}

TEST_F(SettingsStoreTest, DeleteKeyAndDeleteAllAreSaved) {
  store->setInt("a", 1);
  store->setString("b", "two");
  store->setInt("c", 3);
  store->deleteKey("b");
  // Deleting a key that does not exist must leave the others as they are.
  store->deleteKey("missing");
  EXPECT_FALSE(store->hasKey("b"));
  EXPECT_EQ(store->getString("b"), "");
  reopen();
  EXPECT_TRUE(store->hasKey("a"));
  EXPECT_FALSE(store->hasKey("b"));
  EXPECT_EQ(store->getInt("c"), 3);

  store->deleteAll();
  EXPECT_TRUE(store->listAll().empty());
  EXPECT_FALSE(store->hasKey("a"));
  reopen();
  EXPECT_TRUE(store->listAll().empty());
  // The emptied store must still accept a key it held before the wipe, and save it.
  store->setInt("a", 9);
  reopen();
  EXPECT_EQ(store->getInt("a"), 9);
}

// Keys are added out of order to show the sorting. Strings come back in quotes with quote,
// backslash, newline, tab and the byte 1 escaped, while ints stay bare, so "-3" the text and -3
// the number would look different.
TEST(SettingsStoreList, ListAllIsSortedWithPrintableValues) {
  const auto store = SettingsStore::inMemory();
  store->setString("name", "say \"hi\"\\\n\t\x01");
  store->setInt("Coins", -3);
  store->setString("empty", "");
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Coins", "-3"}, {"empty", "\"\""}, {"name", R"("say \"hi\"\\\n\t\x01")"}};
  EXPECT_EQ(store->listAll(), expected);
}

// `make` leaves a damaged file at the path it is given, and `name` becomes the last part of the
// test name, so it may hold only letters, digits and underscores.
struct DamageCase {
  const char* name;
  std::function<void(const fs::path& file)> make;
};

// Writes 100 values of 2000 characters, about 200 kB, so the file has many pages to damage. The
// store opens the parent folder, so `file` must be the settings.db in it. The store closes on
// return, before the caller touches the bytes.
void makeRealDatabase(const fs::path& file) {
  auto store = SettingsStore::open(file.parent_path());
  for (int i = 0; i < 100; ++i) store->setString("key" + std::to_string(i), std::string(2000, 'v'));
}

const DamageCase kDamageCases[] = {
    {"RandomBytes",
     [](const fs::path& file) {
       // A fixed seed gives the same bytes in each run, so a failure can be repeated.
       std::mt19937 random(1234);
       std::string bytes(8192, '\0');
       for (char& c : bytes) c = static_cast<char>(random());
       writeFile(file, bytes);
     }},
    {"TextFile", [](const fs::path& file) { writeFile(file, "coins=250\nlevel=3\n"); }},
    {"TruncatedDatabase",
     [](const fs::path& file) {
       makeRealDatabase(file);
       fs::resize_file(file, fs::file_size(file) / 2);
     }},
    {"OverwrittenPages",
     [](const fs::path& file) {
       makeRealDatabase(file);
       std::string bytes = readFile(file);
       // Overwrites 8192 bytes starting a third of the way in and leaves the SQLite header at the
       // start intact, so the file still looks like a database when opened. The file must hold at
       // least 12288 bytes for the index to stay in range; the 200 kB of values see to that.
       for (size_t i = bytes.size() / 3; i < bytes.size() / 3 + 8192; ++i) bytes[i] = static_cast<char>(i * 31);
       writeFile(file, bytes);
     }},
    {"ForeignDatabase",
     [](const fs::path& file) {
       sqlite3* db = nullptr;
       ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
       // A sound SQLite file whose kv table has other columns. The store must set it aside like a
       // corrupt one, not write into it.
       ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE kv(a, b); INSERT INTO kv VALUES(1, 2);", nullptr, nullptr, nullptr),
                 SQLITE_OK);
       sqlite3_close(db);
     }},
};

class SettingsStoreDamaged : public ::testing::TestWithParam<DamageCase> {};

TEST_P(SettingsStoreDamaged, MovesTheFileAsideWithOneWarningAndStartsFresh) {
  TempDir dir;
  const fs::path file = dir.path() / "settings.db";
  GetParam().make(file);
  // Read before the store opens the folder, since the open moves the file. It is compared later
  // with the copy set aside.
  const std::string original = readFile(file);
  ASSERT_FALSE(original.empty());

  std::unique_ptr<SettingsStore> store;
  {
    // The inner block ends this capture before the second one starts, so each counts the warnings
    // of a single open.
    LogCapture capture;
    store = SettingsStore::open(dir.path());
    ASSERT_EQ(warningCount(capture), 1) << warningsText(capture);
    const std::vector<fs::path> aside = damagedCopies(dir.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readFile(aside[0]), original) << "the damaged file must be kept as it was";
    // The user needs both paths in the log: where the file was and where it is now.
    EXPECT_TRUE(capture.contains(file.string())) << warningsText(capture);
    EXPECT_TRUE(capture.contains(aside[0].string())) << warningsText(capture);
  }
  ASSERT_TRUE(store->isPersistent());
  EXPECT_TRUE(store->listAll().empty());
  store->setInt("Coins", 10);
  // Closes the new file so that the open below has to load "Coins" from disk.
  store.reset();

  LogCapture capture;
  store = SettingsStore::open(dir.path());
  EXPECT_EQ(warningCount(capture), 0) << warningsText(capture);
  EXPECT_EQ(store->getInt("Coins"), 10);
  // Still one copy: the fresh file that replaced the damaged one is itself accepted.
  EXPECT_EQ(damagedCopies(dir.path()).size(), 1u);
}

// The last argument names the runs after the cases, so one of them ends in "/RandomBytes" instead
// of "/0".
INSTANTIATE_TEST_SUITE_P(SettingsStore, SettingsStoreDamaged, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsStoreDamagedTwice, EachDamagedFileGetsItsOwnName) {
  TempDir dir;
  for (int round = 0; round < 2; ++round) {
    writeFile(dir.path() / "settings.db", "not a database " + std::to_string(round));
    LogCapture capture;
    // The store is a temporary that closes at the end of this statement, so the next round can
    // overwrite settings.db.
    EXPECT_TRUE(SettingsStore::open(dir.path())->isPersistent());
    EXPECT_EQ(warningCount(capture), 1) << warningsText(capture);
  }
  const std::vector<fs::path> aside = damagedCopies(dir.path());
  ASSERT_EQ(aside.size(), 2u);
  // The rounds write different text, so two equal copies would mean that the first file was lost.
  EXPECT_NE(readFile(aside[0]), readFile(aside[1]));
}

struct UnusableCase {
  const char* name;
  // Prepares the obstacle inside `root` and returns the data folder to open.
  std::function<fs::path(const fs::path& root)> make;
};

// Three ways to make saving impossible: the folder cannot be created below a file, the folder's
// own name is taken by a file, or the folder is fine but settings.db in it is a directory.
const UnusableCase kUnusableCases[] = {
    {"ParentIsAFile",
     [](const fs::path& root) {
       writeFile(root / "blocker", "x");
       return root / "blocker" / "hunter";
     }},
    {"DataFolderIsAFile",
     [](const fs::path& root) {
       writeFile(root / "hunter", "x");
       return root / "hunter";
     }},
    {"SettingsFileIsAFolder",
     [](const fs::path& root) {
       fs::create_directories(root / "hunter" / "settings.db");
       return root / "hunter";
     }},
};

class SettingsStoreUnusable : public ::testing::TestWithParam<UnusableCase> {};

TEST_P(SettingsStoreUnusable, FallsBackToMemoryWithOneWarning) {
  TempDir root;
  const fs::path dataDir = GetParam().make(root.path());
  LogCapture capture;
  const auto store = SettingsStore::open(dataDir);
  EXPECT_FALSE(store->isPersistent());
  EXPECT_TRUE(store->filePath().empty());
  EXPECT_EQ(warningCount(capture), 1) << warningsText(capture);
  EXPECT_TRUE(capture.contains(dataDir.string())) << warningsText(capture);
  // An obstacle is not a damaged database, so no copy set aside may appear in the root folder.
  EXPECT_TRUE(damagedCopies(root.path()).empty());

  store->setInt("Coins", 5);
  store->setString("Name", "x");
  EXPECT_EQ(store->getInt("Coins"), 5);
  EXPECT_EQ(store->getString("Name"), "x");
  EXPECT_EQ(warningCount(capture), 1) << "writes to the memory store must not warn again";
}

INSTANTIATE_TEST_SUITE_P(SettingsStore, SettingsStoreUnusable, ::testing::ValuesIn(kUnusableCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct CrashCase {
  const char* name;
  size_t textSize;  // 0 writes ints; otherwise strings this long, so each write spans pages
  // Unsynced commits skip the disk sync, but each still reaches the operating system before the
  // write returns, so a killed program loses none of them either.
  SettingsStore::Commits commits = SettingsStore::Commits::Durable;
};

// Makes text that differs for each i: the letter repeats after 26, but the number at the end does
// not. crashText(27, 3) gives "bbb27".
std::string crashText(int i, size_t size) { return std::string(size, static_cast<char>('a' + i % 26)) + std::to_string(i); }

class SettingsStoreCrash : public ::testing::TestWithParam<CrashCase> {};

// The child sends i through the pipe only after the write of key "k<i>" has returned. Each number
// the parent reads is therefore a promise that the reopened store must keep.
TEST_P(SettingsStoreCrash, EveryReturnedWriteSurvivesAKill) {
  // Far more writes than kKillAfter, so the child is still busy when the signal arrives. If it
  // finished first, the WIFSIGNALED check would fail.
  constexpr int kBurst = 5000;
  constexpr int kKillAfter = 200;
  const size_t textSize = GetParam().textSize;
  TempDir dir;
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(fds[0]);
    // Opened after the fork, because an SQLite connection must not be carried into a child
    // process.
    auto store = SettingsStore::open(dir.path(), GetParam().commits);
    // The child leaves through _exit, which runs no destructors. A normal return would destroy its
    // copy of `dir` and delete the folder the parent is about to check.
    if (!store->isPersistent()) ::_exit(2);
    for (int i = 0; i < kBurst; ++i) {
      const std::string key = "k" + std::to_string(i);
      if (textSize == 0) {
        store->setInt(key, i);
      } else {
        store->setString(key, crashText(i, textSize));
      }
      // A pipe takes a write this small whole or not at all, so the parent never reads half a
      // number.
      if (::write(fds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) ::_exit(3);
    }
    ::_exit(0);
  }

  ::close(fds[1]);
  // -1 means no report yet, so the first one expected is 0. The parent has closed its own write
  // end; otherwise the read loop would never see end of file after the child dies.
  int last = -1;
  int report = 0;
  bool killed = false;
  // Keep reading after the kill: reports already in the pipe were written before it.
  while (::read(fds[0], &report, sizeof report) == static_cast<ssize_t>(sizeof report)) {
    ASSERT_EQ(report, last + 1);
    last = report;
    if (!killed && last >= kKillAfter) {
      ::kill(child, SIGKILL);
      killed = true;
    }
  }
  ::close(fds[0]);
  int status = 0;
  // Waits until the child is gone, and its file locks with it, before the parent opens the same
  // database.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
      << "the child should die mid-burst; exit status " << status << ", last report " << last;
  ASSERT_GE(last, kKillAfter);

  LogCapture capture;
  const auto store = SettingsStore::open(dir.path());
  ASSERT_TRUE(store->isPersistent());
  // A kill must not make the file look damaged: the open has to recover it without a warning.
  EXPECT_EQ(warningCount(capture), 0) << warningsText(capture);
  for (int i = 0; i <= last; ++i) {
    const std::string key = "k" + std::to_string(i);
    if (textSize == 0) {
      ASSERT_EQ(store->getInt(key), i) << key;
    } else {
      ASSERT_EQ(store->getString(key), crashText(i, textSize)) << key;
    }
  }
  // At most the write in flight at the kill may have landed too.
  const size_t stored = store->listAll().size();
  // With last = 200, keys k0 to k200 make 201 entries, or 202 if k201 was saved before its report
  // went out.
  EXPECT_TRUE(stored == static_cast<size_t>(last) + 1 || stored == static_cast<size_t>(last) + 2) << stored;
}

// The first two cases leave out `commits` and so run with the Durable default.
INSTANTIATE_TEST_SUITE_P(SettingsStore, SettingsStoreCrash,
                         ::testing::Values(CrashCase{"Ints", 0}, CrashCase{"LongStrings", 3000},
                                           CrashCase{"UnsyncedInts", 0, SettingsStore::Commits::Unsynced},
                                           CrashCase{"UnsyncedLongStrings", 3000, SettingsStore::Commits::Unsynced}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsStoreWriteFailure, KeepsRefusedValuesAndSavesThemWhenTheDiskTakesThemAgain) {
  TempDir dir;
  // 2 MiB, eight times the 256 KiB limit set below, so neither big value can fit in the file.
  const std::string big(2 * 1024 * 1024, 'x');
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A file size limit makes the disk look full to this process only.
    auto store = SettingsStore::open(dir.path());
    if (!store->isPersistent()) ::_exit(10);
    store->setString("before", "kept");
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    const rlim_t unlimited = limit.rlim_cur;
    // Lowers only the soft limit, which the process may raise again later. With SIGXFSZ ignored, a
    // write past the limit returns an error instead of ending the process.
    limit.rlim_cur = 256 * 1024;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(11);
    LogCapture capture;
    store->setString("big1", big);
    store->setString("big2", big);
    // The values must read back from memory although the disk refused both.
    if (store->getString("big1") != big || store->getString("big2") != big) ::_exit(12);
    // Two refused writes, one warning: a full disk must not fill the log.
    if (warningCount(capture) != 1 || !capture.contains("Could not save")) ::_exit(13);
    limit.rlim_cur = unlimited;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(11);
    // A small write after the limit is lifted must carry the two refused values to disk with it.
    // The child then exits without closing the store, so what the parent finds was saved by this
    // call and not by a clean shutdown.
    store->setInt("after", 7);
    if (warningCount(capture) != 1 || store->hasUnsavedChanges()) ::_exit(14);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "child died with status " << status;
  // 12: values lost from memory, 13: not exactly one warning, 14: warned again or left changes
  // unsaved once writes worked.
  ASSERT_EQ(WEXITSTATUS(status), 0);

  LogCapture capture;
  const auto store = SettingsStore::open(dir.path());
  EXPECT_EQ(warningCount(capture), 0) << warningsText(capture);
  EXPECT_EQ(store->getString("before"), "kept");
  EXPECT_EQ(store->getString("big1"), big) << "a refused write is tried again, not dropped";
  EXPECT_EQ(store->getString("big2"), big);
  EXPECT_EQ(store->getInt("after"), 7);
}

}  // namespace
}  // namespace hunter
