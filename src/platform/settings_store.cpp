#include "platform/settings_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <functional>
#include <limits>
#include <optional>
#include <unordered_map>

#include "platform/log.h"

namespace hunter {
namespace fs = std::filesystem;

namespace {

// One row per key; `kind` says which of ival / sval holds the value, so writing the other
// kind replaces the row instead of keeping two values under one name.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS kv("
    "key TEXT PRIMARY KEY NOT NULL, "
    "kind INTEGER NOT NULL CHECK(kind IN (0, 1)), "
    "ival INTEGER, "
    "sval TEXT) WITHOUT ROWID";
constexpr int kKindInt = 0;
constexpr int kKindString = 1;

constexpr const char* kFileName = "settings.db";
// Files SQLite keeps beside the database; they belong to it and move with it.
constexpr std::array<const char*, 3> kSidecarSuffixes = {"-wal", "-shm", "-journal"};

struct KeyHash {
  using is_transparent = void;
  size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
};

struct Value {
  bool isString = false;
  int number = 0;
  std::string text;
};

using Cache = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;

bool isDamage(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// SQLite reads a null pointer as SQL NULL, but an empty string_view may carry one.
const char* textData(std::string_view text) { return text.data() ? text.data() : ""; }

std::string quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

std::string printable(const Value& value) {
  if (!value.isString) return std::to_string(value.number);
  std::string out = "\"";
  for (unsigned char c : value.text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          static constexpr char kHex[] = "0123456789abcdef";
          out += "\\x";
          out += kHex[c >> 4];
          out += kHex[c & 0xf];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += "\"";
  return out;
}

std::string timestamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
  return buf;
}

struct Statement {
  sqlite3_stmt* stmt = nullptr;
  ~Statement() { sqlite3_finalize(stmt); }
};

// The outcome of trying to open the file: a usable connection, or why not.
enum class OpenFailure { None, Damaged, Unusable };

}  // namespace

struct SettingsStore::Impl {
  Cache cache;
  fs::path file;  // empty when not persistent
  sqlite3* db = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* erase = nullptr;
  sqlite3_stmt* eraseAll = nullptr;
  bool writeFailing = false;  // a warning was given and no write has succeeded since
  bool hadWriteFailure = false;  // the file may lag the cache, so no write may be skipped

  ~Impl() { closeDb(); }

  void closeDb() {
    sqlite3_finalize(upsert);
    sqlite3_finalize(erase);
    sqlite3_finalize(eraseAll);
    upsert = erase = eraseAll = nullptr;
    if (db) sqlite3_close_v2(db);
    db = nullptr;
  }

  std::string dbError() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

  // Opens `path`, checks it, prepares the statements and loads the cache. On failure the
  // connection is closed and `reason` says what went wrong.
  OpenFailure openFile(const fs::path& path, std::string& reason) {
    const OpenFailure result = tryOpenFile(path, reason);
    if (result != OpenFailure::None) {
      closeDb();
      cache.clear();
    } else {
      file = path;
    }
    return result;
  }

  OpenFailure fail(int rc, std::string& reason, std::string_view what) {
    reason = std::string(what) + ": " + dbError();
    return isDamage(rc) ? OpenFailure::Damaged : OpenFailure::Unusable;
  }

  OpenFailure tryOpenFile(const fs::path& path, std::string& reason) {
    // The store is only used from the game thread, so SQLite's own mutexes are not needed.
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) return fail(rc, reason, "cannot open the file");
    sqlite3_extended_result_codes(db, 1);
    // A second copy of the game may hold the lock for a moment; wait briefly rather than fail.
    sqlite3_busy_timeout(db, 250);
    // SQLite falls back to read-only when it may not write; a store that cannot save is no store.
    if (sqlite3_db_readonly(db, "main") == 1) {
      reason = "the file can only be opened read-only";
      return OpenFailure::Unusable;
    }

    // Check the whole file up front, so damage is found now and not at some later write.
    {
      Statement check;
      rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check.stmt, nullptr);
      if (rc != SQLITE_OK) return fail(rc, reason, "integrity check failed");
      rc = sqlite3_step(check.stmt);
      if (rc != SQLITE_ROW) return fail(rc, reason, "integrity check failed");
      const auto* first = reinterpret_cast<const char*>(sqlite3_column_text(check.stmt, 0));
      const std::string verdict = first ? first : "";
      if (verdict != "ok") {
        reason = "integrity check failed: " + verdict;
        return OpenFailure::Damaged;
      }
    }

    rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, reason, "cannot create the settings table");

    // A kv table from something else (other columns) fails here, before anything in that file
    // is changed; it is not ours to use.
    Statement load;
    const auto prepare = [&](const char* sql, sqlite3_stmt** out) {
      rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr);
      return rc == SQLITE_OK;
    };
    if (!prepare("INSERT OR REPLACE INTO kv(key, kind, ival, sval) VALUES(?1, ?2, ?3, ?4)", &upsert) ||
        !prepare("DELETE FROM kv WHERE key = ?1", &erase) || !prepare("DELETE FROM kv", &eraseAll) ||
        !prepare("SELECT key, kind, ival, sval FROM kv", &load.stmt)) {
      reason = "the settings table has an unexpected layout: " + dbError();
      return (rc & 0xff) == SQLITE_ERROR || isDamage(rc) ? OpenFailure::Damaged : OpenFailure::Unusable;
    }

    // WAL with synchronous=FULL: a commit appends to the log and syncs it once, so each write is
    // durable on return at far lower cost than the rollback journal's several syncs. Where WAL is
    // not available (some network file systems) SQLite keeps its rollback journal, which is just
    // as safe, only slower.
    {
      Statement mode;
      rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &mode.stmt, nullptr);
      if (rc == SQLITE_OK) rc = sqlite3_step(mode.stmt);
      if (rc != SQLITE_ROW) return fail(rc, reason, "cannot choose the journal mode");
    }
    rc = sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, reason, "cannot set synchronous writes");

    while ((rc = sqlite3_step(load.stmt)) == SQLITE_ROW) {
      const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(load.stmt, 0));
      std::string key(keyText ? keyText : "", static_cast<size_t>(sqlite3_column_bytes(load.stmt, 0)));
      Value value;
      value.isString = sqlite3_column_int(load.stmt, 1) == kKindString;
      if (value.isString) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(load.stmt, 3));
        value.text.assign(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(load.stmt, 3)));
      } else {
        // Only int32 values are written; clamp anything wider that was put there by hand.
        const sqlite3_int64 wide = sqlite3_column_int64(load.stmt, 2);
        value.number = static_cast<int>(std::clamp<sqlite3_int64>(wide, std::numeric_limits<int>::min(),
                                                                  std::numeric_limits<int>::max()));
      }
      cache.insert_or_assign(std::move(key), std::move(value));
    }
    if (rc != SQLITE_DONE) return fail(rc, reason, "cannot read the settings");
    return OpenFailure::None;
  }

  // Runs a prepared write whose parameters were bound with results `bound`; on failure warns
  // once per run of failures and returns false.
  bool run(sqlite3_stmt* stmt, int bound, std::optional<std::string_view> key) {
    const int rc = bound == SQLITE_OK ? sqlite3_step(stmt) : bound;
    sqlite3_reset(stmt);
    // The bound text points into the caller's strings; drop it before they go away.
    sqlite3_clear_bindings(stmt);
    if (rc == SQLITE_DONE) {
      writeFailing = false;
      return true;
    }
    hadWriteFailure = true;
    if (!writeFailing) {
      writeFailing = true;
      const std::string what = key ? "while saving key \"" + std::string(*key) + "\"" : "while clearing all keys";
      logWarning("Could not save settings to " + quoted(file) + " (" + sqlite3_errstr(rc) + ", " + what +
                 "); the game goes on and keeps unsaved values until it quits");
    }
    return false;
  }

  static int bindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    if (text.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return SQLITE_TOOBIG;
    return sqlite3_bind_text(stmt, index, textData(text), static_cast<int>(text.size()), SQLITE_STATIC);
  }

  void write(std::string_view key, bool isString, int number, std::string_view text) {
    auto it = cache.find(key);
    // Rewriting the value already on disk is a no-op, so per-frame saves cost no disk sync.
    if (!hadWriteFailure && it != cache.end() && it->second.isString == isString && it->second.number == number &&
        it->second.text == text) {
      return;
    }
    if (db) {
      int bound = bindText(upsert, 1, key);
      if (bound == SQLITE_OK) bound = sqlite3_bind_int(upsert, 2, isString ? kKindString : kKindInt);
      if (bound == SQLITE_OK) bound = isString ? sqlite3_bind_null(upsert, 3) : sqlite3_bind_int(upsert, 3, number);
      if (bound == SQLITE_OK) bound = isString ? bindText(upsert, 4, text) : sqlite3_bind_null(upsert, 4);
      run(upsert, bound, key);
    }
    if (it == cache.end()) it = cache.emplace(std::string(key), Value{}).first;
    it->second.isString = isString;
    it->second.number = number;
    if (isString) {
      it->second.text.assign(text);
    } else {
      it->second.text.clear();
    }
  }

  void remove(std::string_view key) {
    auto it = cache.find(key);
    if (!hadWriteFailure && it == cache.end()) return;
    if (db) run(erase, bindText(erase, 1, key), key);
    if (it != cache.end()) cache.erase(it);
  }

  void removeAll() {
    if (!hadWriteFailure && cache.empty()) return;
    if (db) run(eraseAll, SQLITE_OK, std::nullopt);
    cache.clear();
  }
};

namespace {

// Moves the damaged file and its SQLite side files to one unused "<file>.damaged-<time>" name.
std::optional<fs::path> moveAside(const fs::path& file, std::string& error) {
  const std::string base = file.string() + ".damaged-" + timestamp();
  fs::path target = base;
  std::error_code ec;
  const auto taken = [&](const fs::path& p) { return fs::symlink_status(p, ec).type() != fs::file_type::not_found; };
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
    if (fs::symlink_status(side, ec).type() == fs::file_type::not_found) continue;
    // A log left behind would be replayed into the fresh file, so it must not stay.
    fs::rename(side, target.string() + suffix, ec);
    if (ec) {
      error = "cannot move " + quoted(side) + ": " + ec.message();
      return std::nullopt;
    }
  }
  return target;
}

}  // namespace

SettingsStore::SettingsStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SettingsStore::~SettingsStore() = default;

std::unique_ptr<SettingsStore> SettingsStore::inMemory() {
  return std::unique_ptr<SettingsStore>(new SettingsStore(std::make_unique<Impl>()));
}

std::unique_ptr<SettingsStore> SettingsStore::open(const fs::path& dataDir) {
  const auto fallback = [&](const std::string& why) {
    logWarning("Settings cannot be saved: " + why + "; progress is kept in memory for this session only");
    return inMemory();
  };

  std::error_code ec;
  fs::create_directories(dataDir, ec);
  if (ec || !fs::is_directory(dataDir, ec)) {
    return fallback("cannot create the data folder " + quoted(dataDir) + " (" +
                    (ec ? ec.message() : std::string("a file is in the way")) + ")");
  }

  const fs::path file = dataDir / kFileName;
  auto impl = std::make_unique<Impl>();
  std::string reason;
  const OpenFailure first = impl->openFile(file, reason);
  if (first == OpenFailure::Unusable) return fallback("cannot use " + quoted(file) + " (" + reason + ")");
  if (first == OpenFailure::Damaged) {
    std::string moveError;
    const std::optional<fs::path> aside = moveAside(file, moveError);
    if (!aside) {
      return fallback(quoted(file) + " is damaged (" + reason + ") and could not be moved aside (" + moveError +
                      ")");
    }
    std::string freshReason;
    if (impl->openFile(file, freshReason) != OpenFailure::None) {
      return fallback(quoted(file) + " was damaged (" + reason + ") and was moved to " + quoted(*aside) +
                      ", but a fresh file cannot be started (" + freshReason + ")");
    }
    logWarning("Settings file " + quoted(file) + " was damaged (" + reason + "); moved it to " + quoted(*aside) +
               " and started fresh settings");
  }
  return std::unique_ptr<SettingsStore>(new SettingsStore(std::move(impl)));
}

int SettingsStore::getInt(std::string_view key) const {
  const auto it = impl_->cache.find(key);
  return it != impl_->cache.end() && !it->second.isString ? it->second.number : 0;
}

std::string SettingsStore::getString(std::string_view key) const {
  const auto it = impl_->cache.find(key);
  return it != impl_->cache.end() && it->second.isString ? it->second.text : std::string();
}

void SettingsStore::setInt(std::string_view key, int value) { impl_->write(key, false, value, {}); }

void SettingsStore::setString(std::string_view key, std::string_view value) { impl_->write(key, true, 0, value); }

bool SettingsStore::hasKey(std::string_view key) const { return impl_->cache.find(key) != impl_->cache.end(); }

void SettingsStore::deleteKey(std::string_view key) { impl_->remove(key); }

void SettingsStore::deleteAll() { impl_->removeAll(); }

bool SettingsStore::isPersistent() const { return impl_->db != nullptr; }

const fs::path& SettingsStore::filePath() const { return impl_->file; }

std::vector<std::pair<std::string, std::string>> SettingsStore::listAll() const {
  std::vector<std::pair<std::string, std::string>> out;
  out.reserve(impl_->cache.size());
  for (const auto& [key, value] : impl_->cache) out.emplace_back(key, printable(value));
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace hunter
