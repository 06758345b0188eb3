#include "services/CustomAnalytics.h"

#include <sqlite3.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <limits>
#include <optional>

#include "platform/log.h"

namespace hunter {
namespace fs = std::filesystem;

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS events("
    "id INTEGER PRIMARY KEY, "
    "name TEXT NOT NULL, "
    "value TEXT NOT NULL, "
    "event TEXT NOT NULL, "
    "at TEXT NOT NULL)";
constexpr const char* kInsert = "INSERT INTO events(name, value, event, at) VALUES(?1, ?2, ?3, ?4)";
constexpr const char* kSelectNewest =
    "SELECT id, name, value, event, at FROM "
    "(SELECT id, name, value, event, at FROM events ORDER BY id DESC LIMIT ?1) ORDER BY id";
constexpr const char* kErrorPrefix = "Analytics: Error in Analytics: ";
// Another copy of the game writing at the same instant holds the lock for well under this; a
// longer wait would stall the frame that sent the event.
constexpr int kBusyTimeoutMs = 25;
constexpr std::array<const char*, 3> kSidecarSuffixes = {"-wal", "-shm", "-journal"};

enum class Mode { Unconfigured, Memory, File };

bool isDamage(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

// SQLite reads a null pointer as SQL NULL, but an empty string_view may carry one.
int bindText(sqlite3_stmt* stmt, int index, std::string_view text) {
  if (text.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return SQLITE_TOOBIG;
  return sqlite3_bind_text(stmt, index, text.data() ? text.data() : "", static_cast<int>(text.size()),
                           SQLITE_STATIC);
}

std::string columnText(sqlite3_stmt* stmt, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column))) : std::string();
}

// "2024-05-01T12:34:56.789Z"
std::string utcTimestamp(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  const auto millis = duration_cast<milliseconds>(when.time_since_epoch()).count();
  const std::time_t seconds = static_cast<std::time_t>(millis / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char buf[40];
  const size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &utc);
  std::snprintf(buf + n, sizeof buf - n, ".%03dZ", static_cast<int>(millis % 1000));
  return buf;
}

// Moves a damaged database and its SQLite side files to an unused "<file>.damaged-<time>" name,
// so nothing is lost and a fresh file can take its place.
std::optional<fs::path> moveAside(const fs::path& file, std::string& error) {
  std::string stamp = utcTimestamp(std::chrono::system_clock::now());
  for (char& c : stamp)
    if (c == ':') c = '-';
  const std::string base = file.string() + ".damaged-" + stamp;
  std::error_code ec;
  const auto taken = [&](const fs::path& p) { return fs::symlink_status(p, ec).type() != fs::file_type::not_found; };
  fs::path target = base;
  for (int n = 2; taken(target); ++n) {
    if (n > 1000) {
      error = "no free name beside it";
      return std::nullopt;
    }
    target = base + "-" + std::to_string(n);
  }
  fs::rename(file, target, ec);
  if (ec) {
    error = ec.message();
    return std::nullopt;
  }
  for (const char* suffix : kSidecarSuffixes) {
    const fs::path side = file.string() + suffix;
    if (!taken(side)) continue;
    // A log left behind would be replayed into the fresh file.
    fs::rename(side, target.string() + suffix, ec);
    if (ec) {
      error = "cannot move " + quoted(side) + ": " + ec.message();
      return std::nullopt;
    }
  }
  return target;
}

struct Statement {
  sqlite3_stmt* stmt = nullptr;
  ~Statement() { sqlite3_finalize(stmt); }
};

struct State {
  Mode mode = Mode::Unconfigured;
  bool memoryNoticeGiven = false;
  fs::path dataDir;
  sqlite3* db = nullptr;
  sqlite3_stmt* insert = nullptr;
  std::vector<AnalyticsEvent> recorded;

  ~State() { close(); }

  fs::path file() const { return dataDir / CustomAnalytics::kFileName; }

  void close() {
    sqlite3_finalize(insert);
    insert = nullptr;
    if (db) sqlite3_close_v2(db);
    db = nullptr;
  }

  int fail(int rc, std::string_view what, std::string& reason) const {
    reason = std::string(what) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    return rc;
  }

  // Opens the file and prepares the insert; returns an SQLite result code, with `reason` set on
  // failure (the caller closes the half-open connection).
  int open(std::string& reason) {
    std::error_code ec;
    const auto kind = fs::status(dataDir, ec).type();
    if (kind != fs::file_type::not_found && kind != fs::file_type::directory && !ec) {
      reason = "the data folder " + quoted(dataDir) + " exists but is not a folder";
      return SQLITE_CANTOPEN;
    }
    fs::create_directories(dataDir, ec);
    if (ec) {
      reason = "cannot create the data folder " + quoted(dataDir) + ": " + ec.message();
      return SQLITE_CANTOPEN;
    }
    const fs::path path = file();
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) return fail(rc, "cannot open " + quoted(path), reason);
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Losing the last event or two in a power cut is acceptable here, so commits skip the sync
    // that saved progress pays for. The journal pragma is also the first read of the file, so a
    // file that is not a database is found here.
    rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "cannot use " + quoted(path), reason);
    rc = sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "cannot use " + quoted(path), reason);
    rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "cannot create the events table in " + quoted(path), reason);
    rc = sqlite3_prepare_v3(db, kInsert, -1, SQLITE_PREPARE_PERSISTENT, &insert, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "the events table in " + quoted(path) + " has an unexpected layout", reason);
    return SQLITE_OK;
  }

  int insertRow(const AnalyticsEvent& e, const std::string& at, std::string& reason) {
    int rc = bindText(insert, 1, e.name);
    if (rc == SQLITE_OK) rc = bindText(insert, 2, e.value);
    if (rc == SQLITE_OK) rc = bindText(insert, 3, e.event);
    if (rc == SQLITE_OK) rc = bindText(insert, 4, at);
    if (rc == SQLITE_OK) rc = sqlite3_step(insert);
    // Read the message before reset, which may replace it.
    if (rc != SQLITE_DONE) fail(rc, "cannot save the event to " + quoted(file()), reason);
    sqlite3_reset(insert);
    // The bound text points into the caller's strings; drop it before they go away.
    sqlite3_clear_bindings(insert);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }

  // Saves one event; returns what went wrong, or nothing. A damaged file is moved aside and the
  // event saved in a fresh one, which is still reported so the player's files can be looked at.
  std::string persist(const AnalyticsEvent& e) {
    const std::string at = utcTimestamp(std::chrono::system_clock::now());
    std::string note;
    for (int attempt = 0; attempt < 2; ++attempt) {
      std::string reason;
      int rc = db ? SQLITE_OK : open(reason);
      if (rc == SQLITE_OK) rc = insertRow(e, at, reason);
      if (rc == SQLITE_OK) return note;
      // Start from a fresh connection next time: a lock or a full disk may pass.
      close();
      if (!note.empty()) return note + "; then " + reason;
      if (!isDamage(rc)) return reason;
      std::string moveError;
      const std::optional<fs::path> kept = moveAside(file(), moveError);
      if (!kept) return reason + "; could not move the damaged file aside: " + moveError;
      note = quoted(file()) + " was damaged (" + reason + "); kept it as " + quoted(*kept) +
             " and started a new one";
    }
    return note;
  }

  void remember(AnalyticsEvent e) {
    if (recorded.size() >= CustomAnalytics::kMaxRecordedEvents) recorded.erase(recorded.begin());
    recorded.push_back(std::move(e));
  }
};

State& state() {
  static State s;
  return s;
}

}  // namespace

std::string CustomAnalytics::eventName(std::string_view name, std::string_view value) {
  std::string event = "level_started_";
  event.append(name).append("_").append(value);
  return event;
}

void CustomAnalytics::logLevelStarted(std::string_view name, std::string_view value) {
  try {
    State& s = state();
    AnalyticsEvent e{std::string(name), std::string(value), eventName(name, value)};
    logInfo("Analytics: " + e.name + " " + e.value);
    if (s.mode == Mode::Unconfigured && !s.memoryNoticeGiven) {
      s.memoryNoticeGiven = true;
      logInfo("Analytics: no data folder configured; level events are kept in memory only");
    }
    if (s.mode == Mode::File) {
      const std::string problem = s.persist(e);
      if (!problem.empty()) logWarning(kErrorPrefix + problem);
    }
    s.remember(std::move(e));
  } catch (const std::exception& ex) {
    logWarning(std::string(kErrorPrefix) + ex.what());
  } catch (...) {
    logWarning(std::string(kErrorPrefix) + "unknown failure");
  }
}

void CustomAnalytics::configure(const fs::path& dataDir) {
  State& s = state();
  s.close();
  if (dataDir.empty()) {
    logError("CustomAnalytics::configure was given an empty data folder path; level events are kept in memory only");
    s.mode = Mode::Memory;
    return;
  }
  std::error_code ec;
  // Absolute now, so a later change of working folder cannot move the file.
  fs::path absolute = fs::absolute(dataDir, ec);
  s.dataDir = ec ? dataDir : absolute;
  s.mode = Mode::File;
}

void CustomAnalytics::configureInMemory() {
  State& s = state();
  s.close();
  s.mode = Mode::Memory;
}

void CustomAnalytics::resetConfiguration() {
  State& s = state();
  s.close();
  s.mode = Mode::Unconfigured;
  s.memoryNoticeGiven = false;
  s.dataDir.clear();
}

const std::vector<AnalyticsEvent>& CustomAnalytics::recordedEvents() { return state().recorded; }

void CustomAnalytics::clearRecordedEvents() { state().recorded.clear(); }

std::vector<AnalyticsEventRow> CustomAnalytics::readAll(const fs::path& dataDir, int limit, std::string* error) {
  std::vector<AnalyticsEventRow> rows;
  const auto failWith = [&](std::string message) {
    rows.clear();
    if (error) *error = std::move(message);
    return rows;
  };
  if (error) error->clear();
  if (limit < 1) return failWith("CustomAnalytics::readAll: limit must be at least 1, got " + std::to_string(limit));

  const fs::path path = dataDir / kFileName;
  std::error_code ec;
  const auto kind = fs::status(path, ec).type();
  if (kind == fs::file_type::not_found) return failWith("no level events recorded yet: " + quoted(path) + " does not exist");
  if (kind != fs::file_type::regular) return failWith(quoted(path) + " is not a regular file");

  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  const auto dbError = [&] { return std::string(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)); };
  std::string problem;
  if (rc == SQLITE_OK) {
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    Statement select;
    rc = sqlite3_prepare_v2(db, kSelectNewest, -1, &select.stmt, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int(select.stmt, 1, limit);
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
      rc = sqlite3_step(select.stmt);
      if (rc != SQLITE_ROW) break;
      AnalyticsEventRow row;
      row.id = sqlite3_column_int64(select.stmt, 0);
      row.name = columnText(select.stmt, 1);
      row.value = columnText(select.stmt, 2);
      row.event = columnText(select.stmt, 3);
      row.at = columnText(select.stmt, 4);
      rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) problem = "cannot read " + quoted(path) + ": " + dbError();
  } else {
    problem = "cannot open " + quoted(path) + ": " + dbError();
  }
  sqlite3_close_v2(db);
  if (!problem.empty()) return failWith(problem);
  return rows;
}

}  // namespace hunter
