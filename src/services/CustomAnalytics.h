#pragma once
// Level events: the game reports menu choices and mission milestones as (name, value) text pairs.
// Each one is recorded as the analytics event "level_started_" + name + "_" + value in a local
// SQLite table at <dataDir>/analytics.db of the current engine's data folder, kept in an
// in-process list, and logged as "Analytics: <name> <value>".
//
// Recording never reaches back into the game: a database that cannot be opened or written is
// logged as "Analytics: Error in Analytics: <why>" and the event is kept in memory only. A damaged
// analytics file is moved aside (kept, never deleted) and a fresh one started. The table keeps the
// newest kMaxStoredEvents rows, so a long-played install does not grow without end.
//
// The file opens on the first event of an engine and closes with it. An engine without a data
// folder (tests, throw-away runs) keeps events in memory only. Game thread only.
#include <cstdint>
#include <deque>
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
  // The events table keeps at most this many rows; older ones are deleted as new ones arrive.
  static constexpr int64_t kMaxStoredEvents = 20000;

  // Records one level event; never throws, never returns anything, never waits on the network.
  static void logLevelStarted(std::string_view name, std::string_view value);

  // "level_started_" + name + "_" + value.
  static std::string eventName(std::string_view name, std::string_view value);

  // Every event of this process since the last clearRecordedEvents(), oldest first.
  static const std::deque<AnalyticsEvent>& recordedEvents();
  static void clearRecordedEvents();

  // The newest `limit` rows of <dataDir>/analytics.db, newest last. The file is opened read-only
  // and never changed. A missing file gives no rows and no error; an unreadable or damaged one
  // gives no rows and, in `error`, a message saying what is wrong (cleared on success).
  static std::vector<AnalyticsEventRow> readAll(const std::filesystem::path& dataDir, int limit = 200,
                                                std::string* error = nullptr);
};

}  // namespace hunter
