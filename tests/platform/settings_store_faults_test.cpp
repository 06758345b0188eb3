// The saved progress when the disk will not take it: a read-only folder, a full disk, the file's
// lock held by another program, a second copy of the game on the same folder.
#include <gtest/gtest.h>

#include <fstream>

#include "fixtures/SmallDisk.h"
#include "fixtures/TempDir.h"
#include "platform/log.h"
#include "platform/settings_store.h"
#include "platform/sqlite_file.h"

namespace hunter {
namespace {
namespace fs = std::filesystem;
using testing::ReadOnlyFolder;
using testing::SmallDisk;

// Puts a settings store in front of a disk that refuses writes and checks that play goes on from
// memory without losing or overwriting progress. Most tests first save known values through a
// store that is then closed, bring about the fault, and change values through a store opened
// before or after it. They look at the in-memory values, the unsaved flag and the number of
// warnings, then lift the fault and call retryNow. A separate read-only store shows what really
// reached the disk.
int warnings(const LogCapture& capture) {
  int n = 0;
  for (const LogLine& line : capture.lines()) n += line.level == LogLevel::Warning;
  return n;
}

// What a fresh process would read from the folder.
int savedInt(const fs::path& dataDir, const char* key) { return SettingsStore::openForReading(dataDir)->getInt(key); }

// The store closes on return and gives up its lock on the folder, so the caller can open one that
// saves. A failed ASSERT leaves only this helper, not the calling test.
void saveProgress(const fs::path& dataDir, int coins, int unlock) {
  auto store = SettingsStore::open(dataDir);
  ASSERT_TRUE(store->canSave()) << store->cannotSaveReason();
  store->setInt("Coins", coins);
  store->setInt("LevelUnlock", unlock);
}

TEST(SettingsStoreReadOnlyFolder, PlaysOnTheRealProgressSaysWhyOnceAndSavesWhenWritableAgain) {
  ReadOnlyFolder folder;
  if (!folder.whyNot().empty()) GTEST_SKIP() << folder.whyNot();
  saveProgress(folder.path(), 900, 4);
  ASSERT_TRUE(folder.setReadOnly(true));

  // Starts after the setup, so the counts below cover only what the store under test logs.
  LogCapture capture;
  auto store = SettingsStore::open(folder.path());
  EXPECT_TRUE(store->isPersistent());
  EXPECT_FALSE(store->canSave());
  EXPECT_FALSE(store->lockedByAnotherCopy());
  EXPECT_EQ(store->getInt("Coins"), 900) << "an unwritable save is not an empty save";
  EXPECT_EQ(store->getInt("LevelUnlock"), 4);
  EXPECT_EQ(warnings(capture), 1);
  EXPECT_TRUE(capture.contains("Progress cannot be saved")) << store->cannotSaveReason();
  EXPECT_NE(store->cannotSaveReason().find(folder.path().string()), std::string::npos) << store->cannotSaveReason();

  store->setInt("Coins", 1050);
  store->setInt("LevelUnlock", 5);
  EXPECT_EQ(store->getInt("Coins"), 1050);
  EXPECT_TRUE(store->hasUnsavedChanges());
  EXPECT_FALSE(store->retryNow());
  EXPECT_EQ(warnings(capture), 1) << "said once, not per write";
  EXPECT_FALSE(store->deleteAll()) << "an erase that reached nothing is not reported as done";
  // Set again after the refused erase, so the values expected on disk at the end are pending
  // whatever the erase did to the copy in memory.
  store->setInt("Coins", 1050);
  store->setInt("LevelUnlock", 5);

  ASSERT_TRUE(folder.setReadOnly(false));
  EXPECT_TRUE(store->retryNow());
  EXPECT_TRUE(store->canSave());
  EXPECT_FALSE(store->hasUnsavedChanges());
  // Closed first, so the values read next come from the file and not from this store.
  store.reset();
  EXPECT_EQ(savedInt(folder.path(), "Coins"), 1050);
  EXPECT_EQ(savedInt(folder.path(), "LevelUnlock"), 5);
}

TEST(SettingsStoreFullDisk, KeepsRefusedChangesAndWritesThemOnceThereIsRoom) {
  SmallDisk disk(512 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << disk.whyNot();
  const fs::path dataDir = disk.path() / "hunter";
  saveProgress(dataDir, 100, 1);

  auto store = SettingsStore::open(dataDir);
  ASSERT_TRUE(store->canSave());
  // Fill what is left of the disk.
  const fs::path filler = disk.path() / "filler";
  {
    std::ofstream out(filler, std::ios::binary);
    const std::string block(4096, 'f');
    // Flushing each block makes a full disk show up here as a failed stream and end the loop;
    // otherwise data could sit in the stream's buffer. The enclosing scope closes the file before
    // it is removed below.
    while (out.write(block.data(), block.size()) && out.flush()) {
    }
  }
  LogCapture capture;
  // Sixteen times the size of a filler block, so it cannot squeeze into a remainder too small for
  // one more block.
  const std::string name(64 * 1024, 'n');
  store->setString("USERNAME", name);
  store->setInt("Coins", 350);
  EXPECT_EQ(store->getInt("Coins"), 350);
  EXPECT_EQ(store->getString("USERNAME"), name);
  EXPECT_TRUE(store->hasUnsavedChanges());
  // Two changes were made on the full disk, but the trouble is announced once.
  EXPECT_EQ(warnings(capture), 1);
  EXPECT_TRUE(capture.contains("Could not save settings"));

  fs::remove(filler);
  EXPECT_TRUE(store->retryNow());
  EXPECT_TRUE(capture.contains("Settings saved again"));
  store.reset();
  EXPECT_EQ(savedInt(dataDir, "Coins"), 350);
  EXPECT_EQ(SettingsStore::openForReading(dataDir)->getString("USERNAME"), name);
}

TEST(SettingsStoreLockedFile, AWriteNeverWaitsOnAnotherProgramsLockAndLandsAfterIt) {
  testing::TempDir dir("hunter-settings-lock");
  saveProgress(dir.path(), 10, 1);
  auto store = SettingsStore::open(dir.path());

  // Another program (a backup tool, a shell) holds the database's write lock.
  SqliteFile::Opened other = SqliteFile::open(dir.path() / SettingsStore::kFileName, {});
  ASSERT_TRUE(other.file) << other.status.message;
  // The transaction writes nothing; it only holds the lock until the rollback below.
  ASSERT_TRUE(other.file->begin().ok());

  LogCapture capture;
  store->setInt("Coins", 60);
  EXPECT_EQ(store->getInt("Coins"), 60);
  EXPECT_TRUE(store->hasUnsavedChanges());
  // Reading still works under the other program's lock and finds the old value, so the 60 exists
  // only in the store's memory.
  EXPECT_EQ(savedInt(dir.path(), "Coins"), 10);
  // Frames go on; the retry does not wait either while the lock is held.
  EXPECT_FALSE(store->retryNow());
  // The refused write and the failed retry share one warning.
  EXPECT_EQ(warnings(capture), 1);

  other.file->rollback();
  EXPECT_TRUE(store->retryNow());
  EXPECT_EQ(savedInt(dir.path(), "Coins"), 60);
}

TEST(SettingsStoreTwoCopies, TheSecondCopyReadsTheProgressSaysWhyAndNeverWritesOverTheFirst) {
  testing::TempDir dir("hunter-settings-two");
  saveProgress(dir.path(), 100, 2);
  auto first = SettingsStore::open(dir.path());
  ASSERT_TRUE(first->canSave());

  LogCapture capture;
  // Both copies live in this one process, so the lock must tell apart two opens and not just two
  // processes.
  auto second = SettingsStore::open(dir.path());
  EXPECT_FALSE(second->canSave());
  EXPECT_TRUE(second->lockedByAnotherCopy());
  EXPECT_EQ(second->getInt("Coins"), 100);
  EXPECT_NE(second->cannotSaveReason().find("another copy of the game"), std::string::npos)
      << second->cannotSaveReason();
  EXPECT_EQ(warnings(capture), 1);

  // Each wins a mission: the first's reward arrives; the second's is refused, not written over it.
  first->setInt("Coins", first->getInt("Coins") + 150);
  // The second copy still holds 100, so its total becomes 180. Writing that later would replace
  // the first copy's 250 and lose its reward.
  second->setInt("Coins", second->getInt("Coins") + 80);
  first.reset();
  // The lock is free by now, but this copy's values date from before the first one's reward, so it
  // stays refused for its whole life.
  EXPECT_FALSE(second->retryNow()) << "the second copy must not take over once the first quits";
  second.reset();
  EXPECT_EQ(savedInt(dir.path(), "Coins"), 250);

  // The lock goes with its holder: the next start writes normally.
  auto next = SettingsStore::open(dir.path());
  EXPECT_TRUE(next->canSave());
}

TEST(SettingsStoreForReading, ChangesNothingOnDisk) {
  testing::TempDir root("hunter-settings-read");
  const fs::path missing = root.path() / "never-made";
  // A missing folder still yields a usable store, just an empty one.
  auto none = SettingsStore::openForReading(missing);
  EXPECT_TRUE(none->listAll().empty());
  EXPECT_FALSE(fs::exists(missing)) << "looking must not create the folder";

  const fs::path damagedDir = root.path() / "damaged";
  fs::create_directories(damagedDir);
  // An SQLite file starts with a fixed header, which a run of one letter does not match, so this
  // cannot open as a database.
  const std::string garbage(3000, 'g');
  testing::writeFile(damagedDir / SettingsStore::kFileName, garbage);
  auto damaged = SettingsStore::openForReading(damagedDir);
  EXPECT_TRUE(damaged->listAll().empty());
  // The listing is empty for a missing folder too; the reason is what tells damage apart from a
  // first start.
  EXPECT_NE(damaged->cannotSaveReason().find("cannot be read"), std::string::npos) << damaged->cannotSaveReason();
  EXPECT_EQ(testing::readFile(damagedDir / SettingsStore::kFileName), garbage);
  size_t files = 0;
  // Counts every entry, so a journal left by SQLite or a renamed copy of the damaged file would
  // raise the total above one.
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(damagedDir)) ++files;
  EXPECT_EQ(files, 1u) << "nothing moved aside, no side files made";
}

}  // namespace
}  // namespace hunter
