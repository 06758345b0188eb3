#include "platform/sqlite_file.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <limits>

namespace hunter {
namespace fs = std::filesystem;

namespace {

// Not one of SQLite's codes: the opener's own word for "a table that is not ours".
constexpr int kForeignLayout = SQLITE_CORRUPT | (0x7f << 8);
constexpr int kMissingFile = SQLITE_CANTOPEN | (0x7f << 8);

std::string quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

std::string fileStamp() {
  using namespace std::chrono;
  const auto millis = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  const std::time_t seconds = static_cast<std::time_t>(millis / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char buf[40];
  const size_t n = std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &utc);
  std::snprintf(buf + n, sizeof buf - n, "-%03d", static_cast<int>(millis % 1000));
  return buf;
}

}  // namespace

bool SqliteStatus::damaged() const {
  const int primary = code & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}
bool SqliteStatus::busy() const {
  const int primary = code & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}
bool SqliteStatus::full() const { return (code & 0xff) == SQLITE_FULL; }
bool SqliteStatus::readOnly() const {
  const int primary = code & 0xff;
  return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM;
}
SqliteStatus SqliteStatus::cannotOpen(std::string message) { return {SQLITE_CANTOPEN, std::move(message)}; }
bool SqliteStatus::missingFile() const { return code == kMissingFile; }
SqliteStatus SqliteStatus::foreignLayout(std::string message) { return {kForeignLayout, std::move(message)}; }

// ---- statements

SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept : stmt_(other.stmt_), db_(other.db_) {
  other.stmt_ = nullptr;
}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
  if (this != &other) {
    sqlite3_finalize(stmt_);
    stmt_ = other.stmt_;
    db_ = other.db_;
    other.stmt_ = nullptr;
  }
  return *this;
}

SqliteStatus SqliteStatement::status(int rc) const {
  if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return {};
  // The connection's message is more specific, but only while it still describes this failure.
  const int last = db_ ? sqlite3_extended_errcode(db_) : rc;
  return {rc, last == rc && db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc)};
}

SqliteStatus SqliteStatement::bind(int index, int64_t value) { return status(sqlite3_bind_int64(stmt_, index, value)); }

SqliteStatus SqliteStatement::bind(int index, std::string_view text) {
  if (text.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return status(SQLITE_TOOBIG);
  // SQLite reads a null pointer as SQL NULL, but an empty string_view may carry one.
  return status(sqlite3_bind_text(stmt_, index, text.data() ? text.data() : "", static_cast<int>(text.size()),
                                  SQLITE_TRANSIENT));
}

SqliteStatus SqliteStatement::bindNull(int index) { return status(sqlite3_bind_null(stmt_, index)); }

bool SqliteStatement::next(SqliteStatus& out) {
  const int rc = sqlite3_step(stmt_);
  out = status(rc);
  return rc == SQLITE_ROW;
}

SqliteStatus SqliteStatement::run() {
  SqliteStatus out;
  while (next(out)) {
  }
  reset();
  return out;
}

void SqliteStatement::reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

int64_t SqliteStatement::columnInt(int column) const { return sqlite3_column_int64(stmt_, column); }

std::string SqliteStatement::columnText(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
}

// ---- files

SqliteFile::~SqliteFile() {
  // _v2 waits for statements still alive, so their owners may outlive the connection safely.
  sqlite3_close_v2(db_);
}

SqliteStatus SqliteFile::status(int rc) const {
  if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return {};
  return {rc, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc)};
}

SqliteStatus SqliteFile::exec(std::string_view sql) {
  SqliteStatus st;
  SqliteStatement stmt = prepare(sql, st, false);
  if (!st.ok()) return st;
  return stmt.run();
}

SqliteStatement SqliteFile::prepare(std::string_view sql, SqliteStatus& out, bool persistent) {
  sqlite3_stmt* stmt = nullptr;
  const int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                                    persistent ? SQLITE_PREPARE_PERSISTENT : 0, &stmt, nullptr);
  out = status(rc);
  return SqliteStatement(stmt, db_);
}

SqliteStatus SqliteFile::begin() { return exec("BEGIN IMMEDIATE"); }
SqliteStatus SqliteFile::commit() { return exec("COMMIT"); }
void SqliteFile::rollback() {
  if (!sqlite3_get_autocommit(db_)) exec("ROLLBACK");
}

bool SqliteFile::readOnly() const { return sqlite3_db_readonly(db_, "main") == 1; }

std::optional<fs::path> SqliteFile::moveAside(const fs::path& file, std::string& error) {
  const std::string base = file.string() + ".damaged-" + fileStamp();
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
  for (const char* suffix : kSideFileSuffixes) {
    const fs::path side = file.string() + suffix;
    if (!taken(side)) continue;
    // A log left behind would be replayed into the fresh file, so it must not stay.
    fs::rename(side, target.string() + suffix, ec);
    if (ec) {
      error = "cannot move " + quoted(side) + ": " + ec.message();
      return std::nullopt;
    }
  }
  return target;
}

namespace {

struct Attempt {
  std::unique_ptr<SqliteFile> file;
  SqliteStatus status;
  std::string what;
};

}  // namespace

SqliteFile::Opened SqliteFile::open(const fs::path& path, const Options& options) {
  const bool writable = options.access == Access::ReadWrite;
  std::error_code ec;
  const auto kind = fs::status(path, ec).type();
  if (kind == fs::file_type::not_found && !writable) return {nullptr, {kMissingFile, "no such file"}, {}, {}};
  if (kind != fs::file_type::not_found && kind != fs::file_type::regular) {
    return {nullptr, {SQLITE_CANTOPEN, "not a regular file"}, {}, {}};
  }

  const auto attempt = [&](bool immutable) {
    Attempt a;
    sqlite3* db = nullptr;
    int flags = SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI;
    flags |= writable ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
    // A read-only folder cannot hold the shared-memory file a WAL database reader needs; then the
    // file is read as it stands, which is what a folder nobody can write to holds anyway.
    std::string name = path.string();
    if (immutable) {
      std::string uri = "file:";
      for (unsigned char c : name) {
        if (c == '?' || c == '#' || c == '%' || c < 0x20) {
          char hex[4];
          std::snprintf(hex, sizeof hex, "%%%02X", c);
          uri += hex;
        } else {
          uri += static_cast<char>(c);
        }
      }
      name = uri + "?immutable=1";
    } else if (name.starts_with("file:")) {
      name = "./" + name;  // a plain path, never read as a URI
    }
    const int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
    a.file.reset(new SqliteFile(db, path));
    if (rc != SQLITE_OK) {
      a.status = a.file->status(rc);
      a.what = "cannot open the file";
      a.file.reset();
      return a;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, options.busyTimeoutMs);
    SqliteFile& f = *a.file;
    const auto failed = [&](SqliteStatus st, const char* what) {
      a.status = std::move(st);
      a.what = what;
      a.file.reset();
      return true;
    };
    if (writable && f.readOnly()) {
      failed({SQLITE_READONLY, "the file can only be opened read-only"}, "cannot write the file");
      return a;
    }
    if (!writable) {
      // The first read finds a WAL file that cannot be shared from a read-only folder.
      SqliteStatus st = f.exec("SELECT count(*) FROM sqlite_master");
      if (!st.ok() && failed(st, "cannot read the file")) return a;
    }
    if (options.checkIntegrity) {
      SqliteStatus st;
      SqliteStatement check = f.prepare("PRAGMA quick_check", st, false);
      if (st.ok() && check.next(st)) {
        const std::string verdict = check.columnText(0);
        if (verdict != "ok") {
          failed({SQLITE_CORRUPT, verdict}, "integrity check failed");
          return a;
        }
      } else if (!st.ok() && failed(st, "integrity check failed")) {
        return a;
      }
    }
    // The caller's set-up comes first: a foreign table must be refused before anything in that
    // file is changed.
    if (options.setUp) {
      SqliteStatus st = options.setUp(f);
      if (!st.ok() && failed(st, "cannot set up the tables")) return a;
    }
    if (writable) {
      // WAL: a commit appends to the log and syncs it once, so each write is durable on return
      // at far lower cost than the rollback journal's several syncs. Where WAL is not available
      // (some network file systems) SQLite keeps its rollback journal, just as safe, only slower.
      SqliteStatus st = f.exec("PRAGMA journal_mode=WAL");
      if (!st.ok() && failed(st, "cannot choose the journal mode")) return a;
      st = f.exec(std::string("PRAGMA synchronous=") + options.synchronous);
      if (!st.ok() && failed(st, "cannot set synchronous writes")) return a;
    }
    return a;
  };

  Attempt first = attempt(false);
  // Only the missing shared-memory file calls for reading the file as it stands: after any other
  // failure (a lock, a log that needs recovery) that would show older values than are saved.
  if (!writable && !first.file && first.status.code == SQLITE_CANTOPEN) {
    Attempt asStored = attempt(true);
    if (asStored.file || asStored.status.damaged()) first = std::move(asStored);
  }
  const auto describe = [](const Attempt& a) { return a.what + ": " + a.status.message; };
  if (first.file) return {std::move(first.file), {}, {}, {}};
  if (!first.status.damaged() || !writable) {
    Opened out{nullptr, first.status, {}, {}};
    out.status.message = describe(first);
    if (first.status.damaged()) out.damage = out.status.message;
    return out;
  }

  Opened out;
  out.damage = describe(first);
  std::string moveError;
  out.movedAside = moveAside(path, moveError);
  if (!out.movedAside) {
    out.status = {first.status.code, out.damage + "; it could not be moved aside (" + moveError + ")"};
    return out;
  }
  Attempt fresh = attempt(false);
  if (!fresh.file) {
    out.status = {fresh.status.code, "a fresh file cannot be started (" + describe(fresh) + ")"};
    return out;
  }
  out.file = std::move(fresh.file);
  return out;
}

}  // namespace hunter
