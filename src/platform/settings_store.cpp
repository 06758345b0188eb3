#include "platform/settings_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <unordered_map>

#include "platform/log.h"
#include "platform/sqlite_file.h"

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
constexpr const char* kLoad = "SELECT key, kind, ival, sval FROM kv";
constexpr int kKindInt = 0;
constexpr int kKindString = 1;

// How often unsaved changes are tried again while the disk refuses them.
constexpr auto kRetryInterval = std::chrono::seconds(1);

struct KeyHash {
  using is_transparent = void;
  size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
};

struct Value {
  bool isString = false;
  int number = 0;
  std::string text;
  bool operator==(const Value&) const = default;
};

using Cache = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;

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

// Reads every row of the kv table into `cache`. A file without the table reads as empty.
SqliteStatus loadInto(SqliteFile& file, Cache& cache) {
  SqliteStatus st;
  SqliteStatement load = file.prepare(kLoad, st, false);
  if (!st.ok()) {
    if (st.busy() || st.readOnly() || st.full()) return st;
    return st.message.find("no such table") != std::string::npos
               ? SqliteStatus{}
               : SqliteStatus::foreignLayout("the settings table has an unexpected layout: " + st.message);
  }
  while (load.next(st)) {
    Value value;
    value.isString = load.columnInt(1) == kKindString;
    if (value.isString) {
      value.text = load.columnText(3);
    } else {
      // Only int32 values are written; clamp anything wider that was put there by hand.
      value.number = static_cast<int>(std::clamp<int64_t>(load.columnInt(2), std::numeric_limits<int>::min(),
                                                          std::numeric_limits<int>::max()));
    }
    cache.insert_or_assign(load.columnText(0), std::move(value));
  }
  return st;
}

// The exclusive lock on <dataDir>/settings.lock that makes this process the folder's one
// writer. flock() locks die with their process, so a killed game never leaves a stale lock.
class FolderLock {
 public:
  enum class Result { Held, HeldElsewhere, Unavailable };

  Result acquire(const fs::path& dataDir, std::string& why) {
    const fs::path path = dataDir / SettingsStore::kLockFileName;
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd_ < 0) {
      why = "the data folder " + quoted(dataDir) + " cannot be written (" + std::strerror(errno) + ")";
      return Result::Unavailable;
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      const int err = errno;
      std::string owner;
      char buf[32] = {};
      if (::pread(fd_, buf, sizeof buf - 1, 0) > 0) owner = std::string(buf, std::strcspn(buf, "\n"));
      release();
      if (err == EWOULDBLOCK) {
        why = "another copy of the game" + (owner.empty() ? std::string() : " (process " + owner + ")") +
              " is using the data folder " + quoted(dataDir) + "; quit it to save progress here";
        return Result::HeldElsewhere;
      }
      why = "the data folder " + quoted(dataDir) + " cannot be locked (" + std::strerror(err) + ")";
      return Result::Unavailable;
    }
    // Who holds it, for the message the next copy prints; a full disk only loses that detail.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd_, 0) == 0) {
      [[maybe_unused]] const ssize_t n = ::pwrite(fd_, pid.data(), pid.size(), 0);
    }
    return Result::Held;
  }

  void release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  bool held() const { return fd_ >= 0; }

  FolderLock() = default;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock() { release(); }

 private:
  int fd_ = -1;
};

}  // namespace

struct SettingsStore::Impl {
  Cache cache;
  fs::path dataDir;
  fs::path file;  // empty when not persistent
  Commits commits = Commits::Durable;
  FolderLock lock;
  std::unique_ptr<SqliteFile> db;  // null, or read-only, when writes cannot reach the file
  SqliteStatement upsert, erase, eraseAll;

  // Changes not yet on disk, applied in this order: the erase of everything, then each key
  // (a value to write, or nothing to delete).
  bool eraseAllPending = false;
  std::map<std::string, std::optional<Value>, std::less<>> pending;

  std::string cannotSave;  // why writes do not reach the file; empty when they do
  bool mayReopen = false;  // a read-only open that is worth trying read-write again
  bool lockedElsewhere = false;
  bool warnedWriteFailure = false;
  std::chrono::steady_clock::time_point nextRetry{};

  ~Impl() {
    upsert = {};
    erase = {};
    eraseAll = {};
  }

  bool writable() const { return db && cannotSave.empty(); }

  SqliteStatus prepareWrites(SqliteFile& f) {
    SqliteStatus st = f.exec(kSchema);
    if (!st.ok()) return st;
    // A kv table from something else (other columns) fails here, before anything in that file
    // is changed; it is not ours to use.
    const auto prepare = [&](const char* sql, SqliteStatement& out) {
      out = f.prepare(sql, st);
      return st.ok();
    };
    if (!prepare("INSERT OR REPLACE INTO kv(key, kind, ival, sval) VALUES(?1, ?2, ?3, ?4)", upsert) ||
        !prepare("DELETE FROM kv WHERE key = ?1", erase) || !prepare("DELETE FROM kv", eraseAll)) {
      return st.busy() || st.full() || st.readOnly()
                 ? st
                 : SqliteStatus::foreignLayout("the settings table has an unexpected layout: " + st.message);
    }
    return {};
  }

  SqliteFile::Options writeOptions() {
    SqliteFile::Options options;
    options.checkIntegrity = true;
    options.synchronous = commits == Commits::Durable ? "FULL" : "OFF";
    options.setUp = [this](SqliteFile& f) {
      SqliteStatus st = prepareWrites(f);
      if (!st.ok()) return st;
      Cache loaded;
      st = loadInto(f, loaded);
      if (st.ok()) cache = std::move(loaded);
      return st;
    };
    return options;
  }

  // Reads the file as it stands into the cache; changes nothing on disk.
  SqliteStatus openReadOnly() {
    SqliteFile::Options options;
    options.access = SqliteFile::Access::ReadOnly;
    // Opening happens at start-up, never in a frame: a writer finishing its commit is waited for.
    options.busyTimeoutMs = 250;
    SqliteFile::Opened opened = SqliteFile::open(file, options);
    if (!opened.file) return opened.status;
    Cache loaded;
    SqliteStatus st = loadInto(*opened.file, loaded);
    if (!st.ok()) return st;
    cache = std::move(loaded);
    return {};
  }

  // Makes this store read-only on the progress as it stands: `why` is the sentence the player
  // reads, `retry` whether poll() should try to write again later.
  void becomeReadOnly(const std::string& why, bool retry) {
    cannotSave = why;
    mayReopen = retry;
    upsert = {};
    erase = {};
    eraseAll = {};
    db.reset();
    const SqliteStatus st = openReadOnly();
    std::string read = "playing with the saved progress as it stands";
    if (!st.ok() && !st.missingFile()) {
      read = "the saved progress cannot be read either (" + st.message + ")";
    }
    logWarning("Progress cannot be saved: " + why + "; " + read + ", and changes are kept for this session only" +
               (retry ? " unless the folder becomes writable again" : ""));
  }

  // Writes every pending change in one transaction; false (changes kept) when the disk refuses.
  bool flush() {
    if (!eraseAllPending && pending.empty()) return true;
    if (!writable()) return false;
    const std::string firstKey = eraseAllPending || pending.empty() ? std::string() : pending.begin()->first;
    SqliteStatus st = db->begin();
    if (st.ok() && eraseAllPending) st = eraseAll.run();
    for (auto it = pending.begin(); st.ok() && it != pending.end(); ++it) {
      const auto& [key, value] = *it;
      if (!value) {
        st = erase.bind(1, key);
        if (st.ok()) st = erase.run();
        erase.reset();
        continue;
      }
      st = upsert.bind(1, key);
      if (st.ok()) st = upsert.bind(2, value->isString ? kKindString : kKindInt);
      if (st.ok()) st = value->isString ? upsert.bindNull(3) : upsert.bind(3, value->number);
      if (st.ok()) st = value->isString ? upsert.bind(4, value->text) : upsert.bindNull(4);
      if (st.ok()) st = upsert.run();
      upsert.reset();
    }
    if (st.ok()) st = db->commit();
    if (!st.ok()) {
      db->rollback();
      nextRetry = std::chrono::steady_clock::now() + kRetryInterval;
      if (!warnedWriteFailure) {
        warnedWriteFailure = true;
        const std::string what =
            firstKey.empty() ? "while clearing all keys" : "while saving key \"" + firstKey + "\"";
        logWarning("Could not save settings to " + quoted(file) + " (" + st.message + ", " + what +
                   "); the game goes on, keeps the unsaved values and tries again");
      }
      return false;
    }
    eraseAllPending = false;
    pending.clear();
    if (warnedWriteFailure) {
      warnedWriteFailure = false;
      logInfo("Settings saved again to " + quoted(file));
    }
    return true;
  }

  // A read-only store tries the folder again: lock, then a read-write open. The cache stays as
  // this process last saw it and the pending changes are written over the file.
  bool reopen() {
    std::string why;
    if (!lock.held() && lock.acquire(dataDir, why) != FolderLock::Result::Held) return false;
    Cache keep = std::move(cache);
    SqliteFile::Opened opened = SqliteFile::open(file, writeOptions());
    cache = std::move(keep);
    if (!opened.file) {
      upsert = {};
      erase = {};
      eraseAll = {};
      return false;
    }
    db = std::move(opened.file);
    cannotSave.clear();
    mayReopen = false;
    logInfo("Settings can be saved again to " + quoted(file));
    return true;
  }

  bool retry() {
    nextRetry = std::chrono::steady_clock::now() + kRetryInterval;
    if (!writable() && (!mayReopen || !reopen())) return !eraseAllPending && pending.empty();
    return flush();
  }

  void write(std::string_view key, std::optional<Value> value) {
    auto it = cache.find(key);
    const bool unchanged = value ? it != cache.end() && it->second == *value : it == cache.end();
    // Rewriting the value already on disk is a no-op, so per-frame saves cost no disk sync.
    if (unchanged && !eraseAllPending && pending.find(key) == pending.end()) return;
    if (value) {
      if (it == cache.end()) it = cache.emplace(std::string(key), Value{}).first;
      it->second = *value;
    } else if (it != cache.end()) {
      cache.erase(it);
    }
    if (file.empty()) return;  // memory only
    pending.insert_or_assign(std::string(key), std::move(value));
    flush();
  }

  bool removeAll() {
    cache.clear();
    if (file.empty()) return false;
    pending.clear();
    eraseAllPending = true;
    return flush();
  }
};

SettingsStore::SettingsStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SettingsStore::~SettingsStore() = default;

std::unique_ptr<SettingsStore> SettingsStore::inMemory() {
  auto impl = std::make_unique<Impl>();
  impl->cannotSave = "the progress of this run is kept in memory only";
  return std::unique_ptr<SettingsStore>(new SettingsStore(std::move(impl)));
}

std::unique_ptr<SettingsStore> SettingsStore::open(const fs::path& dataDir, Commits commits) {
  const auto fallback = [&](const std::string& why) {
    logWarning("Settings cannot be saved: " + why + "; progress is kept in memory for this session only");
    auto store = inMemory();
    store->impl_->cannotSave = why;
    return store;
  };

  std::error_code ec;
  fs::create_directories(dataDir, ec);
  if (!fs::is_directory(dataDir)) {
    return fallback("cannot create the data folder " + quoted(dataDir) + " (" +
                    (ec ? ec.message() : std::string("a file is in the way")) + ")");
  }
  const fs::path file = dataDir / kFileName;
  const auto kind = fs::status(file, ec).type();
  if (kind != fs::file_type::not_found && kind != fs::file_type::regular) {
    return fallback("cannot use " + quoted(file) + " (not a regular file)");
  }

  auto impl = std::make_unique<Impl>();
  impl->dataDir = dataDir;
  impl->file = file;
  impl->commits = commits;
  std::string why;
  const FolderLock::Result locked = impl->lock.acquire(dataDir, why);
  if (locked != FolderLock::Result::Held) {
    impl->lockedElsewhere = locked == FolderLock::Result::HeldElsewhere;
    impl->becomeReadOnly(why, locked == FolderLock::Result::Unavailable);
    return std::unique_ptr<SettingsStore>(new SettingsStore(std::move(impl)));
  }

  SqliteFile::Opened opened = SqliteFile::open(file, impl->writeOptions());
  if (!opened.file) {
    const SqliteStatus& st = opened.status;
    if (st.readOnly() || st.full() || st.busy()) {
      impl->becomeReadOnly(quoted(file) + " cannot be written (" + st.message + ")", true);
      return std::unique_ptr<SettingsStore>(new SettingsStore(std::move(impl)));
    }
    if (opened.movedAside) {
      return fallback(quoted(file) + " was damaged (" + opened.damage + ") and was moved to " +
                      quoted(*opened.movedAside) + ", but " + st.message);
    }
    return fallback("cannot use " + quoted(file) + " (" + st.message + ")");
  }
  if (opened.movedAside) {
    logWarning("Settings file " + quoted(file) + " was damaged (" + opened.damage + "); moved it to " +
               quoted(*opened.movedAside) + " and started fresh settings");
  }
  impl->db = std::move(opened.file);
  return std::unique_ptr<SettingsStore>(new SettingsStore(std::move(impl)));
}

std::unique_ptr<SettingsStore> SettingsStore::openForReading(const fs::path& dataDir) {
  auto impl = std::make_unique<Impl>();
  impl->dataDir = dataDir;
  impl->file = dataDir / kFileName;
  const SqliteStatus st = impl->openReadOnly();
  if (st.missingFile()) {
    impl->cannotSave = "nothing has been saved yet";
  } else if (!st.ok()) {
    impl->cannotSave = quoted(impl->file) + " cannot be read (" + st.message + ")";
    impl->cache.clear();
  } else {
    impl->cannotSave = "opened for reading only";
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

void SettingsStore::setInt(std::string_view key, int value) { impl_->write(key, Value{false, value, {}}); }

void SettingsStore::setString(std::string_view key, std::string_view value) {
  impl_->write(key, Value{true, 0, std::string(value)});
}

bool SettingsStore::hasKey(std::string_view key) const { return impl_->cache.find(key) != impl_->cache.end(); }

void SettingsStore::deleteKey(std::string_view key) { impl_->write(key, std::nullopt); }

bool SettingsStore::deleteAll() { return impl_->removeAll(); }

bool SettingsStore::isPersistent() const { return !impl_->file.empty(); }

const fs::path& SettingsStore::filePath() const { return impl_->file; }

bool SettingsStore::canSave() const { return impl_->writable(); }

const std::string& SettingsStore::cannotSaveReason() const { return impl_->cannotSave; }

bool SettingsStore::lockedByAnotherCopy() const { return impl_->lockedElsewhere; }

bool SettingsStore::hasUnsavedChanges() const { return impl_->eraseAllPending || !impl_->pending.empty(); }

bool SettingsStore::poll() {
  if (!hasUnsavedChanges()) return true;
  if (std::chrono::steady_clock::now() < impl_->nextRetry) return !hasUnsavedChanges();
  return impl_->retry();
}

bool SettingsStore::retryNow() { return impl_->retry(); }

std::vector<std::pair<std::string, std::string>> SettingsStore::listAll() const {
  std::vector<std::pair<std::string, std::string>> out;
  out.reserve(impl_->cache.size());
  for (const auto& [key, value] : impl_->cache) out.emplace_back(key, printable(value));
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace hunter
