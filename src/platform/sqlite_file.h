#pragma once
// The one owner of SQLite files in the game: opening a database read-write or read-only, the
// damaged-file rule (a damaged file is moved aside with its side files, never deleted, and a
// fresh one started), and the few statement calls the stores need. Callers above the platform
// speak to SQLite only through this header.
//
// A connection and its statements belong to one thread.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace hunter {

// The outcome of one SQLite call: SQLite's extended result code and its message.
struct SqliteStatus {
  int code = 0;  // 0: success
  std::string message;

  bool ok() const { return code == 0; }
  // The file is not a database, or its pages are damaged.
  bool damaged() const;
  // Another connection holds the lock.
  bool busy() const;
  // The disk (or the file size limit) is full.
  bool full() const;
  // The file or its folder cannot be written.
  bool readOnly() const;
  // A read-only open of a file that does not exist: nothing has been saved yet.
  bool missingFile() const;
  // A file or folder that cannot be opened at all, for the caller's own checks.
  static SqliteStatus cannotOpen(std::string message);
  // A layout that is not ours (a table with other columns): treated like damage by the opener.
  static SqliteStatus foreignLayout(std::string message);
};

class SqliteStatement {
 public:
  SqliteStatement() = default;
  ~SqliteStatement();
  SqliteStatement(SqliteStatement&& other) noexcept;
  SqliteStatement& operator=(SqliteStatement&& other) noexcept;
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  explicit operator bool() const { return stmt_ != nullptr; }

  // Parameters count from 1. Text is copied, so the caller's string may go away at once.
  SqliteStatus bind(int index, int64_t value);
  SqliteStatus bind(int index, std::string_view text);
  SqliteStatus bindNull(int index);

  // One step: true while a row is ready, false when done or failed (see `status`).
  bool next(SqliteStatus& status);
  // Runs a statement that returns no rows to its end, then resets it for the next use.
  SqliteStatus run();
  // Back to the start with every parameter cleared.
  void reset();

  int64_t columnInt(int column) const;
  std::string columnText(int column) const;

 private:
  friend class SqliteFile;
  SqliteStatement(sqlite3_stmt* stmt, sqlite3* db) : stmt_(stmt), db_(db) {}
  SqliteStatus status(int rc) const;

  sqlite3_stmt* stmt_ = nullptr;
  sqlite3* db_ = nullptr;
};

class SqliteFile {
 public:
  enum class Access {
    // Opens or creates the file; damage is moved aside and a fresh file started.
    ReadWrite,
    // Never creates, changes or moves anything; damage is reported.
    ReadOnly,
  };

  struct Options {
    Access access = Access::ReadWrite;
    // How long a call waits for another connection's lock. The game thread keeps this at 0 and
    // retries later instead, so a lock never stalls a frame.
    int busyTimeoutMs = 0;
    // Checks every page at open, so damage is found now rather than at some later write.
    bool checkIntegrity = false;
    // Read-write only: "PRAGMA journal_mode=WAL" and "PRAGMA synchronous=..." with this value
    // ("FULL": a commit is durable on return; "NORMAL": a power cut may lose the last commits).
    const char* synchronous = "FULL";
    // Creates or checks the caller's tables and prepares its statements; a damaged() or
    // foreignLayout() result counts as a damaged file.
    std::function<SqliteStatus(SqliteFile&)> setUp;
  };

  struct Opened {
    std::unique_ptr<SqliteFile> file;  // null when the file cannot be used (see `status`)
    SqliteStatus status;
    // Where a damaged file was moved (read-write only), and why it counted as damaged.
    std::optional<std::filesystem::path> movedAside;
    std::string damage;
  };

  // A read-only open of a missing file gives no file and a missingFile() status.
  static Opened open(const std::filesystem::path& path, const Options& options);

  // Moves `file` and its SQLite side files to one unused "<file>.damaged-<UTC time>" name.
  static std::optional<std::filesystem::path> moveAside(const std::filesystem::path& file, std::string& error);
  // The side files SQLite keeps beside a database; they belong to it.
  static constexpr const char* kSideFileSuffixes[] = {"-wal", "-shm", "-journal"};

  ~SqliteFile();
  SqliteFile(const SqliteFile&) = delete;
  SqliteFile& operator=(const SqliteFile&) = delete;

  SqliteStatus exec(std::string_view sql);
  // A statement kept for the life of the connection (persistent) or used once.
  SqliteStatement prepare(std::string_view sql, SqliteStatus& status, bool persistent = true);
  SqliteStatus begin();  // BEGIN IMMEDIATE: takes the write lock now or fails busy
  SqliteStatus commit();
  void rollback();

  bool readOnly() const;
  const std::filesystem::path& path() const { return path_; }

 private:
  SqliteFile(sqlite3* db, std::filesystem::path path) : db_(db), path_(std::move(path)) {}
  SqliteStatus status(int rc) const;

  sqlite3* db_ = nullptr;
  std::filesystem::path path_;
};

}  // namespace hunter
