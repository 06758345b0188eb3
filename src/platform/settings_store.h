#pragma once
// The persistent key/value store the game keeps its progress in: int32 and string values by
// case-sensitive key, absent keys read 0 / "". Every write goes through to an SQLite file at
// <dataDir>/settings.db and is durable when the call returns; reads are served from an
// in-process cache, so reading every frame costs a hash lookup.
//
// A key holds one value of one kind: writing an int to a key that holds a string (or the
// other way round) replaces it. Reading a key as the other kind gives the absent value, so
// getInt of a string key reads 0 and getString of an int key reads "".
//
// One process at a time writes a data folder: the store holds an exclusive lock on
// <dataDir>/settings.lock for its life. Each process caches the values it read, so two writers
// would each write back their own balance and one's coins would be lost; a second process
// therefore plays on the saved progress read-only and says so.
//
// When progress cannot be saved (read-only folder, full disk, the lock held elsewhere, a lock
// on the file held by another program) the store still reads the real progress, says once why
// it cannot save, and keeps every unsaved change; poll() retries them, so they reach the disk as
// soon as it can be written again. A write never waits for a lock, so no frame stalls on one.
//
// Not thread-safe: the store belongs to the game thread.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hunter {

class SettingsStore {
 public:
  static constexpr const char* kFileName = "settings.db";
  static constexpr const char* kLockFileName = "settings.lock";

  // How a write reaches the disk. Durable: each commit is synced before it returns, so saved
  // progress survives a power cut. Unsynced: the operating system writes commits out when it
  // likes; a crash of the program loses nothing, a power cut may lose the last ones or leave a
  // damaged file (moved aside at the next open, as any damaged file is). Only for a
  // throwaway store that is deleted when the run ends (the bot's campaign), where a sync per
  // commit is pure cost.
  enum class Commits { Durable, Unsynced };

  // Opens (or creates) <dataDir>/settings.db. Never fails: a damaged file is moved aside and a
  // fresh one started; a file that cannot be written is read as it stands (canSave() false); a
  // data folder that cannot be used at all gives an in-memory store. Each case is reported by
  // one warning in the log.
  static std::unique_ptr<SettingsStore> open(const std::filesystem::path& dataDir,
                                             Commits commits = Commits::Durable);
  // The saved progress as it stands, for looking at: creates, moves and changes nothing, takes
  // no lock, and every write stays in memory. A damaged or unreadable file reads as empty with
  // cannotSaveReason() saying why.
  static std::unique_ptr<SettingsStore> openForReading(const std::filesystem::path& dataDir);
  // A store that keeps values only for the life of the object (tests, fallback).
  static std::unique_ptr<SettingsStore> inMemory();

  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  int getInt(std::string_view key) const;
  void setInt(std::string_view key, int value);
  std::string getString(std::string_view key) const;
  void setString(std::string_view key, std::string_view value);
  bool hasKey(std::string_view key) const;
  void deleteKey(std::string_view key);
  // True when the erase reached the file.
  bool deleteAll();

  // False for inMemory() stores and for the fallback when the data folder was unusable.
  bool isPersistent() const;
  // The database file; empty when the store is not persistent.
  const std::filesystem::path& filePath() const;

  // Whether writes reach the file right now, and if not, why (one sentence for the player).
  bool canSave() const;
  const std::string& cannotSaveReason() const;
  // Another copy of the game holds the data folder; this store never writes it.
  bool lockedByAnotherCopy() const;
  // Changes made in this process that are not on disk yet.
  bool hasUnsavedChanges() const;
  // Tries the unsaved changes again (and a read-only file read-write again) at most about once
  // a second; the engine calls it every frame. retryNow() does not wait for the interval.
  // Both return whether everything is saved.
  bool poll();
  bool retryNow();

  // Every entry sorted by key, with a printable value: ints in decimal, strings in double
  // quotes with quotes, backslashes and control bytes escaped (for `hunter store show`).
  std::vector<std::pair<std::string, std::string>> listAll() const;

 private:
  struct Impl;
  explicit SettingsStore(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace hunter
