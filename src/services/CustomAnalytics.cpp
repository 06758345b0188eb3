/*
 * Turns each level event into a log line, a database row and an entry in a process-wide list.
 * logLevelStarted asks the current engine for its AnalyticsFile, whose persist opens the database
 * if needed, inserts the row and trims old ones. Failures come back from persist as text and are
 * logged there, so a caller never sees them. readAll stands apart from this path: it opens its own
 * read-only connection and works without an engine.
 */
#include "services/CustomAnalytics.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/sqlite_file.h"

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
// Ids only grow, so everything more than the cap below the newest id is old history.
constexpr const char* kTrim = "DELETE FROM events WHERE id <= last_insert_rowid() - ?1";
// The inner query picks the newest rows and the outer one puts them back in ascending order: with
// ids 1 to 5 and a limit of 2 it gives 4, then 5.
constexpr const char* kSelectNewest =
    "SELECT id, name, value, event, at FROM "
    "(SELECT id, name, value, event, at FROM events ORDER BY id DESC LIMIT ?1) ORDER BY id";
constexpr const char* kErrorPrefix = "Analytics: Error in Analytics: ";
// Another copy of the game writing at the same instant holds the lock for well under this; a
// longer wait would stall the frame that sent the event.
constexpr int kBusyTimeoutMs = 25;

std::string quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

// "2024-05-01T12:34:56.789Z"
std::string utcTimestamp(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  // Whole seconds and the remainder are split here because std::tm holds no fractions:
  // 1714566896789 gives 1714566896 seconds and 789 milliseconds.
  const auto millis = duration_cast<milliseconds>(when.time_since_epoch()).count();
  const std::time_t seconds = static_cast<std::time_t>(millis / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char buf[40];
  const size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &utc);
  std::snprintf(buf + n, sizeof buf - n, ".%03dZ", static_cast<int>(millis % 1000));
  return buf;
}

// The analytics file of one engine's data folder, opened on its first event.
class AnalyticsFile : public EngineService {
 public:
  explicit AnalyticsFile(Engine& engine) : dataDir_(engine.dataDir()) {}

  bool hasFolder() const { return !dataDir_.empty(); }

  // Saves one event; returns what went wrong, or nothing. A damaged file is moved aside and the
  // event saved in a fresh one, which is still reported so the player's files can be looked at.
  std::string persist(const AnalyticsEvent& e) {
    const std::string at = utcTimestamp(std::chrono::system_clock::now());
    std::string note;
    // The second attempt is made only after a damaged file was moved aside; other failures return
    // after the first one.
    for (int attempt = 0; attempt < 2; ++attempt) {
      std::string reason;
      // An open connection is reused. Otherwise open() makes one and may itself fill in note when
      // it had to replace a damaged file.
      SqliteStatus st = file_ ? SqliteStatus{} : open(reason, note);
      if (st.ok()) st = insertRow(e, at, reason);
      // A note that is not empty means the event was saved, but in a new file.
      if (st.ok()) return note;
      // Start from a fresh connection next time: a lock or a full disk may pass.
      close();
      if (attempt > 0 || !st.damaged()) return note.empty() ? reason : note + "; then " + reason;
      std::string moveError;
      const std::optional<fs::path> kept = SqliteFile::moveAside(file(), moveError);
      if (!kept) return reason + "; could not move the damaged file aside: " + moveError;
      note = quoted(file()) + " was damaged (" + reason + "); kept it as " + quoted(*kept) + " and started a new one";
    }
    return note;
  }

 private:
  fs::path file() const { return dataDir_ / CustomAnalytics::kFileName; }

  // The statements are released before the connection they were prepared on, since SQLite does not
  // fully close a connection that still has live statements.
  void close() {
    insert_ = {};
    trim_ = {};
    file_.reset();
  }

  SqliteStatus open(std::string& reason, std::string& note) {
    std::error_code ec;
    const auto kind = fs::status(dataDir_, ec).type();
    // A folder that is merely missing passes this test and is created below; something else under
    // that name, such as a plain file, stops here with a message that says so.
    if (kind != fs::file_type::not_found && kind != fs::file_type::directory && !ec) {
      reason = "the data folder " + quoted(dataDir_) + " exists but is not a folder";
      return SqliteStatus::cannotOpen(reason);
    }
    fs::create_directories(dataDir_, ec);
    if (ec) {
      reason = "cannot create the data folder " + quoted(dataDir_) + ": " + ec.message();
      return SqliteStatus::cannotOpen(reason);
    }
    SqliteFile::Options options;
    options.busyTimeoutMs = kBusyTimeoutMs;
    // Losing the last event or two in a power cut is acceptable here, so commits skip the sync
    // that saved progress pays for.
    options.synchronous = "NORMAL";
    // Creates the table and prepares both statements on the newly opened connection, so they stay
    // ready for as long as file_ is open.
    options.setUp = [this](SqliteFile& f) {
      SqliteStatus st = f.exec(kSchema);
      if (st.ok()) insert_ = f.prepare(kInsert, st);
      if (st.ok()) trim_ = f.prepare(kTrim, st);
      // CREATE TABLE IF NOT EXISTS leaves an existing table alone, so an events table without,
      // say, a value column first fails when the insert is prepared. Errors that are not damage, a
      // lock, a full disk or a read-only file are therefore reported as a foreign layout, not as
      // damage, and persist does not move the file aside for them.
      if (!st.ok() && !st.damaged() && !st.busy() && !st.full() && !st.readOnly()) {
        return SqliteStatus::foreignLayout("the events table has an unexpected layout: " + st.message);
      }
      return st;
    };
    SqliteFile::Opened opened = SqliteFile::open(file(), options);
    // The open succeeded in replacing a damaged file by itself; the note carries that news to
    // persist, which returns it even when the event is saved.
    if (opened.movedAside) {
      note = quoted(file()) + " was damaged (" + opened.damage + "); kept it as " + quoted(*opened.movedAside) +
             " and started a new one";
    }
    // The set-up step may have prepared a statement before it failed, and that statement must not
    // outlive the connection that was given up.
    if (!opened.file) {
      insert_ = {};
      trim_ = {};
      reason = "cannot use " + quoted(file()) + ": " + opened.status.message;
      return opened.status;
    }
    file_ = std::move(opened.file);
    return {};
  }

  SqliteStatus insertRow(const AnalyticsEvent& e, const std::string& at, std::string& reason) {
    SqliteStatus st = insert_.bind(1, e.name);
    if (st.ok()) st = insert_.bind(2, e.value);
    if (st.ok()) st = insert_.bind(3, e.event);
    if (st.ok()) st = insert_.bind(4, at);
    if (st.ok()) st = insert_.run();
    // Runs after a failure too, because SQLite refuses new bindings on a statement that has been
    // run and not reset.
    insert_.reset();
    // last_insert_rowid() belongs to the connection, so the trim has to follow the insert on the
    // same one. With the cap at 20000, saving id 20005 deletes ids up to 5.
    if (st.ok()) {
      // Only the insert matters to the caller; a trim that fails is tried again next time.
      if (trim_.bind(1, CustomAnalytics::kMaxStoredEvents).ok()) trim_.run();
      trim_.reset();
      return st;
    }
    reason = "cannot save the event to " + quoted(file()) + ": " + st.message;
    return st;
  }

  fs::path dataDir_;
  // Declared before the statements, so it is destroyed after them.
  std::unique_ptr<SqliteFile> file_;
  SqliteStatement insert_, trim_;
};

struct Recorded {
  bool memoryNoticeGiven = false;
  std::deque<AnalyticsEvent> events;

  void remember(AnalyticsEvent e) {
    // Dropping the oldest entry before adding keeps the list at the cap and never above it.
    if (events.size() >= CustomAnalytics::kMaxRecordedEvents) events.pop_front();
    events.push_back(std::move(e));
  }
};

// One record for the whole process: events of successive engines share the list, and the notice
// about a missing folder is given once, even after the list is cleared.
Recorded& recorded() {
  static Recorded r;
  return r;
}

}  // namespace

std::string CustomAnalytics::eventName(std::string_view name, std::string_view value) {
  std::string event = "level_started_";
  event.append(name).append("_").append(value);
  return event;
}

void CustomAnalytics::logLevelStarted(std::string_view name, std::string_view value) {
  try {
    Recorded& r = recorded();
    AnalyticsEvent e{std::string(name), std::string(value), eventName(name, value)};
    logInfo("Analytics: " + e.name + " " + e.value);
    Engine* engine = Engine::currentOrNull();
    // The service is requested only when the data folder has a name, so no AnalyticsFile is
    // created for an engine that keeps events in memory.
    AnalyticsFile* file = engine && !engine->dataDir().empty() ? &engine->service<AnalyticsFile>() : nullptr;
    if (file) {
      const std::string problem = file->persist(e);
      if (!problem.empty()) logWarning(kErrorPrefix + problem);
    } else if (!r.memoryNoticeGiven) {
      r.memoryNoticeGiven = true;
      logInfo("Analytics: no data folder; level events are kept in memory only");
    }
    // The event is moved into the list last, because persist still reads it above.
    r.remember(std::move(e));
  } catch (const std::exception& ex) {
    logWarning(std::string(kErrorPrefix) + ex.what());
  } catch (...) {
    logWarning(std::string(kErrorPrefix) + "unknown failure");
  }
}

const std::deque<AnalyticsEvent>& CustomAnalytics::recordedEvents() { return recorded().events; }

void CustomAnalytics::clearRecordedEvents() { recorded().events.clear(); }

std::vector<AnalyticsEventRow> CustomAnalytics::readAll(const fs::path& dataDir, int limit, std::string* error) {
  std::vector<AnalyticsEventRow> rows;
  // Drops the rows read so far, so a read that breaks off half-way never returns a partial list.
  const auto failWith = [&](std::string message) {
    rows.clear();
    if (error) *error = std::move(message);
    return rows;
  };
  if (error) error->clear();
  // SQLite takes a negative LIMIT as no limit at all, so such values are refused before they reach
  // the query.
  if (limit < 1) return failWith("CustomAnalytics::readAll: limit must be at least 1, got " + std::to_string(limit));

  const fs::path path = dataDir / kFileName;
  SqliteFile::Options options;
  options.access = SqliteFile::Access::ReadOnly;
  options.busyTimeoutMs = kBusyTimeoutMs;
  SqliteFile::Opened opened = SqliteFile::open(path, options);
  if (opened.status.missingFile()) return rows;
  if (!opened.file) return failWith("cannot open " + quoted(path) + ": " + opened.status.message);

  SqliteStatus st;
  SqliteStatement select = opened.file->prepare(kSelectNewest, st, false);
  if (st.ok()) st = select.bind(1, limit);
  // next() ends the loop both at the last row and on an error; the status checked after the loop
  // tells the two apart.
  while (st.ok() && select.next(st)) {
    AnalyticsEventRow row;
    row.id = select.columnInt(0);
    row.name = select.columnText(1);
    row.value = select.columnText(2);
    row.event = select.columnText(3);
    row.at = select.columnText(4);
    rows.push_back(std::move(row));
  }
  if (!st.ok()) return failWith("cannot read " + quoted(path) + ": " + st.message);
  return rows;
}

}  // namespace hunter
