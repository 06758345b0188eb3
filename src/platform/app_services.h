#pragma once
// Application services the game asks of its host: quit, opening a web or store link in the
// player's browser, network reachability, the persistent data folder and packaged assets
// folder, and local file reads and atomic writes. One instance per Engine; not a singleton.
//
// Links are opened by starting "xdg-open" with an argument vector (never through a shell), and
// only after the URL passes a strict allow-list check. The launcher can be replaced for tests
// and headless runs, which then see exactly which argument vector would have run.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace hunter {

class AppServices {
 public:
  // Receives the full argument vector, e.g. {"xdg-open", "https://example.com/"}; returns
  // whether the program was started.
  using UrlOpener = std::function<bool(const std::vector<std::string>& argv)>;

  static constexpr std::size_t kMaxUrlLength = 2048;
  static constexpr std::size_t kDefaultReadLimit = 64u * 1024u * 1024u;
  static constexpr std::size_t kMaxFileNameLength = 128;
  // Reachability is recomputed at most this often; the game may ask every frame.
  static constexpr std::chrono::seconds kReachabilityRefresh{3};

  // dataDir is created if missing (a failure is logged; later writes then fail one by one).
  AppServices(std::filesystem::path dataDir, std::filesystem::path assetsDir);
  ~AppServices();
  AppServices(const AppServices&) = delete;
  AppServices& operator=(const AppServices&) = delete;

  // $XDG_DATA_HOME/hunter, or ~/.local/share/hunter when that is unset or not absolute.
  static std::filesystem::path defaultDataDir();
  // The shipped "assets" folder next to the executable if there is one, else compiledDefault.
  static std::filesystem::path locateAssetsDir(const std::filesystem::path& compiledDefault);

  const std::filesystem::path& dataDir() const { return dataDir_; }
  const std::filesystem::path& assetsDir() const { return assetsDir_; }

  void requestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  std::string_view runningPlatform() const { return "Linux"; }

  // Accepts only https, http, mailto and market://details?id=<package> links (the latter is
  // opened as its Google Play web page); web links may carry a query with '&' but no user name
  // before the host. A refused URL logs one warning and runs nothing.
  bool openUrl(std::string_view url);
  // Replaces the launcher; an empty function restores the real one (posix_spawnp xdg-open).
  void setUrlOpener(UrlOpener opener) { opener_ = std::move(opener); }
  // A launcher that starts nothing and reports success, for headless runs.
  static UrlOpener recordOnlyOpener();
  // URLs as the caller passed them, for every openUrl() call whose launcher succeeded.
  const std::vector<std::string>& openedUrls() const { return openedUrls_; }
  // Collects launcher processes that have exited; never blocks. Call once per frame.
  void poll();
  // Launcher processes started and not yet collected by poll().
  std::size_t pendingLaunchers() const { return children_.size(); }

  // True when some non-loopback network interface is up with a routable address. This is read
  // from the local interface table (getifaddrs), which never blocks on the network, and cached
  // for kReachabilityRefresh; it says "there is a network", not "the server answers".
  bool isReachable() const;
  void setReachabilityOverride(std::optional<bool> reachable) { reachabilityOverride_ = reachable; }

  // Paths are used as given; build them from dataDir()/assetsDir() and safeFileName().
  static bool fileExists(const std::filesystem::path& path);
  // The whole file as bytes; nothing (with a logged warning) if it is missing, not a regular
  // file, unreadable, or larger than maxBytes.
  static std::optional<std::string> readFile(const std::filesystem::path& path,
                                             std::size_t maxBytes = kDefaultReadLimit);
  // The same without the log: `error` says why there is nothing ("not a regular file", ...).
  // A FIFO, a device or a folder is refused without waiting on it or reading it.
  static std::optional<std::string> readRegularFile(const std::filesystem::path& path, std::size_t maxBytes,
                                                    std::string& error);
  // Writes a temporary file in the same folder, syncs it and renames it over path, so readers
  // see either the old or the new contents. On failure logs a warning and keeps the old file.
  static bool writeFileAtomic(const std::filesystem::path& path, std::string_view bytes);
  // The name itself if it is a safe single file name ([A-Za-z0-9._-]+, at most
  // kMaxFileNameLength characters, not starting with "." or "-", and none of the game's own files
  // in the data folder such as "settings.db" or its side files), else nothing. Use it for names
  // taken from downloaded data.
  static std::optional<std::string> safeFileName(std::string_view name);

 private:
  bool spawnDetached(const std::vector<std::string>& argv);

  std::filesystem::path dataDir_;
  std::filesystem::path assetsDir_;
  bool quitRequested_ = false;
  UrlOpener opener_;
  std::vector<std::string> openedUrls_;
  std::vector<pid_t> children_;
  std::optional<bool> reachabilityOverride_;
  mutable std::optional<bool> cachedReachable_;
  mutable std::chrono::steady_clock::time_point reachabilityCheckedAt_{};
};

}  // namespace hunter
