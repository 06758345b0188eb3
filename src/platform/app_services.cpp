/*
 * Connects the game to the desktop: it opens links, tells whether the machine has a network, finds
 * the data and asset folders, and reads and writes files. A link passes through checkUrl, which
 * refuses it or produces the target, then goes to opener_ or to a spawned launcher whose process
 * id stays in children_ until poll collects it. File writes go to a temporary file that is renamed
 * over the old one, and reads are capped in size. Failures are mostly logged and returned as false
 * or an empty optional, but an empty data folder makes the constructor throw.
 */
#include "platform/app_services.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/log.h"

// Passed to posix_spawnp so the launcher gets the game's environment, including the display and
// session variables a browser needs.
extern char** environ;

namespace hunter {
namespace {

namespace fs = std::filesystem;

// '&' and '?' are listed too, but checkUrl handles them before it searches here, so '&' and the
// first '?' pass. '#', '%' and '=' are absent, which lets fragments and percent-encoding through.
constexpr std::string_view kShellMetacharacters = ";|&$<>`'\"\\(){}*?!";

std::string errnoText(int error) { return std::strerror(error); }

// A URL made printable for the log: control and non-ASCII bytes escaped, long ones cut short,
// so a hostile URL cannot forge log lines.
std::string printableUrl(std::string_view url) {
  // Counts input bytes, not printed ones: an escaped byte becomes four characters, so the result
  // can reach 640 characters plus the dots.
  constexpr std::size_t kShown = 160;
  std::string out;
  for (std::size_t i = 0; i < url.size() && i < kShown; ++i) {
    const auto c = static_cast<unsigned char>(url[i]);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c >= 0x7f) {
      static const char kHex[] = "0123456789abcdef";
      out += "\\x";
      // The high four bits come first: byte 0xC3 gives 12 and 3, printed as \xc3.
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  if (url.size() > kShown) out += "...";
  return out;
}

// Changes ASCII letters only, so the result does not depend on the locale as tolower would.
std::string lowercase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The allowed characters need no percent-encoding and cannot start another query parameter, so
// checkUrl can append the name to the store link as it is.
bool isPackageName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
    if (!ok) return false;
  }
  return true;
}

// Checks url against the allow-list. Returns the reason it is refused, or an empty string and
// sets target to the URL to hand to the launcher.
std::string checkUrl(std::string_view url, std::string& target) {
  // The length and character checks come before any parsing, so the scheme code below deals only
  // with printable ASCII without spaces. target is written only on the paths that accept the URL.
  if (url.empty()) return "it is empty";
  if (url.size() > AppServices::kMaxUrlLength) {
    return "it is " + std::to_string(url.size()) + " characters long, over the limit of " +
           std::to_string(AppServices::kMaxUrlLength);
  }
  std::size_t questionMarks = 0;
  for (std::size_t i = 0; i < url.size(); ++i) {
    const auto c = static_cast<unsigned char>(url[i]);
    if (c == '\n' || c == '\r') return "it contains a line break at position " + std::to_string(i);
    if (c < 0x20 || c == 0x7f) return "it contains a control character at position " + std::to_string(i);
    if (c == ' ') return "it contains whitespace at position " + std::to_string(i);
    if (c >= 0x80) return "it contains a non-ASCII byte at position " + std::to_string(i) + " (percent-encode it)";
    // One '?' is the query separator that store and web links need; any other is refused. '&'
    // separates query parameters; the URL reaches the launcher as one argument, never a shell.
    if (c == '?' && ++questionMarks == 1) continue;
    if (c == '&') continue;
    if (kShellMetacharacters.find(static_cast<char>(c)) != std::string_view::npos) {
      return std::string("it contains the character '") + static_cast<char>(c) + "' at position " + std::to_string(i);
    }
  }

  // The scheme ends at the first colon, so "example.com:80/x" is refused at the bottom for having
  // the scheme "example.com". Only the copy used for comparing is lowercased; an accepted web or
  // mail link keeps its own spelling.
  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return "it has no scheme";
  const std::string scheme = lowercase(url.substr(0, colon));
  const std::string_view rest = url.substr(colon + 1);

  if (scheme == "http" || scheme == "https") {
    if (rest.substr(0, 2) != "//") return "a " + scheme + " link must start with " + scheme + "://";
    const std::string_view afterSlashes = rest.substr(2);
    const std::size_t hostEnd = afterSlashes.find_first_of("/?#");
    const std::string_view authority = afterSlashes.substr(0, hostEnd);
    if (authority.empty()) return "it has no host";
    // "https://good.com@evil.com/" opens evil.com: a name before '@' only dresses up the host.
    if (authority.find('@') != std::string_view::npos) return "it names a user before the host ('@')";
    target = std::string(url);
    return {};
  }
  if (scheme == "mailto") {
    if (rest.empty() || rest.front() == '?') return "it has no address";
    target = std::string(url);
    return {};
  }
  if (scheme == "market") {
    // No store app handles market:// on a desktop, so the store page opens in the browser.
    constexpr std::string_view kPrefix = "//details?id=";
    if (rest.substr(0, kPrefix.size()) != kPrefix) return "only market://details?id=<package> links are supported";
    // Everything after the prefix counts as the package, so a link with further parameters, such
    // as "id=com.example.game&x=1", fails on the '&'.
    const std::string_view package = rest.substr(kPrefix.size());
    if (!isPackageName(package)) return "the package name must be letters, digits, '.' and '_'";
    target = "https://play.google.com/store/apps/details?id=" + std::string(package);
    return {};
  }
  return "the scheme \"" + scheme + "\" is not one of https, http, market, mailto";
}

// Private ranges such as 192.168/16 count as routable here. The address may be null because
// getifaddrs also lists interfaces without one, and families other than IPv4 and IPv6 give false.
bool hasRoutableAddress(const sockaddr* address) {
  if (!address) return false;
  if (address->sa_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(address);
    const uint32_t ip = ntohl(in->sin_addr.s_addr);
    const bool linkLocal = (ip >> 16) == 0xA9FE;  // 169.254/16: self-assigned, no network behind it
    return ip != 0 && !linkLocal && (ip >> 24) != 127;
  }
  if (address->sa_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
    // Every up interface has an fe80:: address, so only wider scopes count.
    return !IN6_IS_ADDR_LINKLOCAL(&in6->sin6_addr) && !IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr) &&
           !IN6_IS_ADDR_UNSPECIFIED(&in6->sin6_addr);
  }
  return false;
}

// Looks only at the local interface table and sends nothing, so true means the machine has a
// usable address, not that any server answers.
bool machineHasNetwork() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) {
    logWarning("cannot read the network interfaces (" + errnoText(errno) + "); treating the network as unreachable");
    return false;
  }
  bool found = false;
  for (const ifaddrs* entry = list; entry && !found; entry = entry->ifa_next) {
    const unsigned flags = entry->ifa_flags;
    // An interface can be up without running, for example with its cable unplugged, so both flags
    // are required.
    if ((flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK)) {
      found = hasRoutableAddress(entry->ifa_addr);
    }
  }
  freeifaddrs(list);
  return found;
}

// write may accept only part of the data, so the loop continues from where it stopped. On failure
// errno is still that of the failed write, which writeFileAtomic reports, and some bytes may
// already be in the file.
bool writeAll(int fd, std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

AppServices::AppServices(std::filesystem::path dataDir, std::filesystem::path assetsDir)
    : dataDir_(std::move(dataDir)), assetsDir_(std::move(assetsDir)) {
  if (dataDir_.empty()) {
    throw std::invalid_argument(
        "AppServices needs a data folder: pass AppServices::defaultDataDir() or the --data-dir path");
  }
  std::error_code error;
  fs::create_directories(dataDir_, error);
  // Only a warning: the object stays usable, and later writes report their own failures.
  if (error) logWarning("cannot create the data folder " + dataDir_.string() + ": " + error.message());
}

AppServices::~AppServices() {
  // Launchers still running when we go are left to finish on their own; init adopts them at exit.
  poll();
}

fs::path AppServices::defaultDataDir() {
  // A relative XDG_DATA_HOME is ignored, since it would make the save location depend on the
  // folder the game was started from.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return fs::path(xdg) / "hunter";
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    // pw_dir points into storage that a later getpwuid call may overwrite; it is copied into a
    // path before this function returns.
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) home = entry->pw_dir;
  }
  if (!home || !*home) {
    logWarning("neither XDG_DATA_HOME nor HOME is set; keeping saves in ./hunter-data");
    return fs::path("hunter-data");
  }
  return fs::path(home) / ".local" / "share" / "hunter";
}

// Looks beside the real executable, whatever the working directory: /opt/hunter/game leads to
// /opt/hunter/assets. The compiled default is returned without checking that it exists.
fs::path AppServices::locateAssetsDir(const fs::path& compiledDefault) {
  std::error_code error;
  const fs::path executable = fs::read_symlink("/proc/self/exe", error);
  if (!error) {
    const fs::path shipped = executable.parent_path() / "assets";
    if (fs::is_directory(shipped, error)) return shipped;
  }
  return compiledDefault;
}

// True means the launcher started or opener_ accepted the request, not that a page appeared.
// Polling first keeps finished launchers from piling up as zombies.
bool AppServices::openUrl(std::string_view url) {
  poll();
  std::string target;
  const std::string refusal = checkUrl(url, target);
  if (!refusal.empty()) {
    logWarning("refusing to open URL \"" + printableUrl(url) + "\": " + refusal);
    return false;
  }
  const std::vector<std::string> argv{"xdg-open", target};
  const bool started = opener_ ? opener_(argv) : spawnDetached(argv);
  if (!started) {
    logWarning("could not open URL \"" + printableUrl(url) + "\"");
    return false;
  }
  // Records the URL as the caller gave it, so a market link is kept in its market form and not as
  // the web address that was launched.
  openedUrls_.emplace_back(url);
  return true;
}

// With this opener, openUrl still checks and records each URL but starts no process.
AppServices::UrlOpener AppServices::recordOnlyOpener() {
  return [](const std::vector<std::string>&) { return true; };
}

// argv must hold at least the program name. The call does not wait for the program to finish; its
// id goes to children_ for poll to collect.
bool AppServices::spawnDetached(const std::vector<std::string>& argv) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

  // The browser should not inherit our blocked or ignored signals, nor die with our terminal.
  sigset_t noSignals, defaultSignals;
  // Ignored signals and the signal mask survive exec, so both are reset explicitly.
  sigemptyset(&noSignals);
  sigemptyset(&defaultSignals);
  sigaddset(&defaultSignals, SIGPIPE);
  sigaddset(&defaultSignals, SIGINT);
  sigaddset(&defaultSignals, SIGTERM);
  posix_spawnattr_setsigmask(&attributes, &noSignals);
  posix_spawnattr_setsigdefault(&attributes, &defaultSignals);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#ifdef POSIX_SPAWN_SETSID
  // A new session frees the child from the game's terminal, but it remains our child, so waitpid
  // in poll still works.
  flags |= POSIX_SPAWN_SETSID;
#endif
  posix_spawnattr_setflags(&attributes, flags);

  std::vector<char*> args;
  // posix_spawnp wants non-const pointers but does not change the strings. They point into argv,
  // which must outlive the call, and the list must end with a null.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  pid_t child = 0;
  // The error number is the return value, not errno.
  const int error = posix_spawnp(&child, args[0], &actions, &attributes, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) {
    logWarning("cannot start " + argv[0] + ": " + errnoText(error));
    return false;
  }
  children_.push_back(child);
  return true;
}

void AppServices::poll() {
  for (std::size_t i = 0; i < children_.size();) {
    int status = 0;
    // WNOHANG makes this return 0 at once while the launcher runs. Waiting for one specific id
    // leaves the process's other children alone.
    const pid_t done = waitpid(children_[i], &status, WNOHANG);
    if (done == 0 || (done < 0 && errno == EINTR)) {
      ++i;
      continue;
    }
    // Exited, or already collected elsewhere (ECHILD): either way it is no longer ours.
    children_[i] = children_.back();
    // i stays put because the last entry has moved into this slot: with 10, 11, 12 and 10
    // finished, the list becomes 12, 11 and 12 is checked next.
    children_.pop_back();
  }
}

bool AppServices::isReachable() const {
  if (reachabilityOverride_) return *reachabilityOverride_;
  const auto now = std::chrono::steady_clock::now();
  // Callers may ask often: the interfaces are read again only once the cached answer has reached
  // the refresh age. A failed read is cached as unreachable for just as long.
  if (!cachedReachable_ || now - reachabilityCheckedAt_ >= kReachabilityRefresh) {
    cachedReachable_ = machineHasNetwork();
    reachabilityCheckedAt_ = now;
  }
  return *cachedReachable_;
}

bool AppServices::fileExists(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

// An empty file yields an empty string, distinct from the empty optional of a failure. A file of
// exactly maxBytes is accepted.
std::optional<std::string> AppServices::readFile(const fs::path& path, std::size_t maxBytes) {
  std::string error;
  std::optional<std::string> bytes = readRegularFile(path, maxBytes, error);
  if (!bytes) logWarning("cannot read " + path.string() + ": " + error);
  return bytes;
}

std::optional<std::string> AppServices::readRegularFile(const fs::path& path, std::size_t maxBytes,
                                                        std::string& error) {
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer forever. It is
  // cleared again once the file is known to be a regular one.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    error = errnoText(errno);
    return std::nullopt;
  }
  struct stat info {};
  // Checks the open descriptor, not the path, so the file examined is the one read even if the
  // path is replaced meanwhile.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    error = S_ISDIR(info.st_mode) ? "it is a folder, not a file" : "not a regular file";
    ::close(fd);
    return std::nullopt;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // Closes the descriptor itself, so callers must return its result directly and not touch fd
  // again.
  const auto tooLarge = [&](std::size_t size) {
    error = "it is " + std::to_string(size) + " bytes, over the limit of " + std::to_string(maxBytes) + " bytes";
    ::close(fd);
    return std::nullopt;
  };
  // Must come before the reserve below, or an oversized file would cause an equally large
  // allocation.
  if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) return tooLarge(static_cast<std::size_t>(info.st_size));

  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[64 * 1024];
  // Read until end of file rather than trusting the size, which may change under us.
  while (true) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      error = errnoText(errno);
      ::close(fd);
      return std::nullopt;
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
    // Catches a file that grew after fstat; memory use passes the limit by at most one buffer, 64
    // KiB.
    if (bytes.size() > maxBytes) return tooLarge(bytes.size());
  }
  ::close(fd);
  return bytes;
}

bool AppServices::writeFileAtomic(const fs::path& path, std::string_view bytes) {
  // The counter separates writes within this process and the process id separates processes, so
  // "save.dat" may use ".save.dat.tmp-4242-0" and then ".save.dat.tmp-4242-1".
  static std::atomic<unsigned> counter{0};
  const fs::path fileName = path.filename();
  if (fileName.empty() || fileName == "." || fileName == "..") {
    logWarning("cannot write \"" + path.string() + "\": it does not name a file");
    return false;
  }
  // The temporary file shares the target's folder because rename cannot move a file across file
  // systems. A bare file name has no parent, hence ".".
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const fs::path temporary =
      folder / ("." + fileName.string() + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(counter++));

  // errno is passed as an argument so that it is captured before close and unlink can change it.
  // An fd of -1 means there is nothing left to close.
  const auto fail = [&](std::string_view step, int error, int fd) {
    if (fd >= 0) ::close(fd);
    ::unlink(temporary.c_str());
    logWarning("cannot write " + path.string() + " (" + std::string(step) + ": " + errnoText(error) +
               "); the previous file is kept");
    return false;
  };

  // O_EXCL refuses a name that already exists. A failure here bypasses fail, whose unlink would
  // then remove a file this call did not create.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    const int error = errno;
    logWarning("cannot write " + path.string() + " (creating a temporary file in " + folder.string() + ": " +
               errnoText(error) + "); the previous file is kept");
    return false;
  }
  // Keep the permissions of the file being replaced.
  if (struct stat old {}; ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) fchmod(fd, old.st_mode & 07777);
  if (!writeAll(fd, bytes)) return fail("writing", errno, fd);
  // The data must reach the disk before the rename; otherwise a crash could leave the final name
  // on an empty or partial file.
  if (fsync(fd) != 0) return fail("syncing", errno, fd);
  if (::close(fd) != 0) return fail("closing", errno, -1);
  if (::rename(temporary.c_str(), path.c_str()) != 0) return fail("renaming", errno, -1);

  // Sync the folder too, so the rename itself survives a power cut.
  if (const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dirFd >= 0) {
    // The result is ignored because the new file is already in place under its final name.
    fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

std::optional<std::string> AppServices::safeFileName(std::string_view name) {
  // A leading "." hides the file (and covers "." and ".."); a leading "-" reads as an option to
  // any program handed the name.
  if (name.empty() || name.size() > kMaxFileNameLength || name.front() == '.' || name.front() == '-') {
    return std::nullopt;
  }
  // The game's own files in the data folder, with every side file SQLite keeps beside them.
  static constexpr std::string_view kOwnFiles[] = {"settings.db", "settings.lock", "analytics.db"};
  for (std::string_view own : kOwnFiles) {
    // Compares only the beginning, so "settings.db-wal" is refused and so is "settings.db2".
    if (name.substr(0, own.size()) == own) return std::nullopt;
  }
  // '/' is not allowed, so an accepted name is a single path component and cannot lead into
  // another folder.
  for (char c : name) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '_' || c == '-';
    if (!ok) return std::nullopt;
  }
  return std::string(name);
}

}  // namespace hunter
