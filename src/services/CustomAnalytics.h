#pragma once
// Level events: the game reports menu choices and mission milestones as (name, value) text pairs.
// Each one is recorded as the analytics event "level_started_" + name + "_" + value in a local
// SQLite table at <dataDir>/analytics.db, kept in an in-process list, and logged as
// "Analytics: <name> <value>".
//
// Recording never reaches back into the game: a database that cannot be opened or written is
// logged as "Analytics: Error in Analytics: <why>" and the event is kept in memory only. A damaged
// analytics file is moved aside (kept, never deleted) and a fresh one started.
//
// The file opens lazily on the first event after configure(). Until configure() or
// configureInMemory() is called, events are kept in memory only, so game code under test never
// needs a data folder. Game thread only; not thread-safe.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace hunter {

struct AnalyticsEvent {
  std::string name;
  std::string value;
  std::string event;  // "level_started_" + name + "_" + value
  bool operator==(const AnalyticsEvent&) const = default;
};

// One row of the events table, as `hunter` shows it.
struct AnalyticsEventRow {
  int64_t id = 0;
  std::string name;
  std::string value;
  std::string event;
  std::string at;  // ISO-8601 UTC, e.g. "2024-05-01T12:34:56.789Z"
};

class CustomAnalytics {
 public:
  static constexpr const char* kFileName = "analytics.db";
  // The in-process list keeps at most this many events; older ones drop off the front.
  static constexpr size_t kMaxRecordedEvents = 10000;

  // Records one level event; never throws, never returns anything, never waits on the network.
  static void logLevelStarted(std::string_view name, std::string_view value);

  // "level_started_" + name + "_" + value.
  static std::string eventName(std::string_view name, std::string_view value);

  // Later events go to <dataDir>/analytics.db (the folder is created if missing). Closes any file
  // opened before. An empty path is a caller error: logged, and events stay in memory.
  static void configure(const std::filesystem::path& dataDir);
  // Later events are kept in memory only and no file is touched (tests, throw-away runs).
  static void configureInMemory();
  // Back to the never-configured state (memory only, with its one notice); for tests.
  static void resetConfiguration();

  // Every event of this process since the last clearRecordedEvents(), oldest first.
  static const std::vector<AnalyticsEvent>& recordedEvents();
  static void clearRecordedEvents();

  // The newest `limit` rows of <dataDir>/analytics.db, newest last. The file is opened read-only
  // and never changed. A missing, unreadable or damaged file gives an empty list and, if `error`
  // is given, a message saying what is wrong (cleared on success).
  static std::vector<AnalyticsEventRow> readAll(const std::filesystem::path& dataDir, int limit = 200,
                                                std::string* error = nullptr);
};

}  // namespace hunter
