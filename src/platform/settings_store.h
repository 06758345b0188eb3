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
  // Opens (or creates) <dataDir>/settings.db. Never fails: a damaged file is moved aside and a
  // fresh one started; a data folder that cannot be used gives an in-memory store. Either case
  // is reported by one warning in the log.
  static std::unique_ptr<SettingsStore> open(const std::filesystem::path& dataDir);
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
  void deleteAll();

  // False for inMemory() stores and for the fallback when the data folder was unusable.
  bool isPersistent() const;
  // The database file; empty when the store is not persistent.
  const std::filesystem::path& filePath() const;

  // Every entry sorted by key, with a printable value: ints in decimal, strings in double
  // quotes with quotes, backslashes and control bytes escaped (for `hunter store show`).
  std::vector<std::pair<std::string, std::string>> listAll() const;

 private:
  struct Impl;
  explicit SettingsStore(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace hunter
