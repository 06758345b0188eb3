#include "platform/app_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "fixtures/SmallDisk.h"
#include "platform/log.h"

namespace hunter {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one test and puts the old value back afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }

 private:
  std::string name_;
  std::optional<std::string> old_;
};

void writePlain(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string readPlain(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> folderEntries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class AppServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "hunter-app-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    services_.emplace(root_ / "data", root_ / "assets");
    services_->setUrlOpener([this](const std::vector<std::string>& argv) {
      launched_.push_back(argv);
      return true;
    });
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root_, ignored);
  }

  fs::path root_;
  std::optional<AppServices> services_;
  std::vector<std::vector<std::string>> launched_;
};

TEST_F(AppServicesTest, AcceptedUrlsRunXdgOpenWithTheUrlAsOneArgument) {
  struct Case {
    std::string url;
    std::string opened;  // what reaches xdg-open
  };
  const std::vector<Case> cases = {
      {"https://example.com/", "https://example.com/"},
      {"http://example.com/privacy.html?lang=en#top", "http://example.com/privacy.html?lang=en#top"},
      {"HTTPS://Example.com/Path", "HTTPS://Example.com/Path"},
      {"https://example.com/a%20b~c", "https://example.com/a%20b~c"},
      {"mailto:support@example.com", "mailto:support@example.com"},
      {"mailto:support@example.com?subject=Hunter", "mailto:support@example.com?subject=Hunter"},
      {"https://example.com/search?q=deer&lang=en&page=2", "https://example.com/search?q=deer&lang=en&page=2"},
      {"https://example.com/path/a@b", "https://example.com/path/a@b"},
      {"market://details?id=com.example.hunter_3d",
       "https://play.google.com/store/apps/details?id=com.example.hunter_3d"},
      {"https://example.com/" + std::string(AppServices::kMaxUrlLength - 20, 'a'),
       "https://example.com/" + std::string(AppServices::kMaxUrlLength - 20, 'a')},
  };
  std::vector<std::string> expectedRecord;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url.substr(0, 80));
    launched_.clear();
    EXPECT_TRUE(services_->openUrl(c.url));
    ASSERT_EQ(launched_.size(), 1u);
    EXPECT_EQ(launched_[0], (std::vector<std::string>{"xdg-open", c.opened}));
    expectedRecord.push_back(c.url);
  }
  // The record keeps what the game asked for, so a store link shows up as the market:// URL.
  EXPECT_EQ(services_->openedUrls(), expectedRecord);
}

TEST_F(AppServicesTest, RefusedUrlsRunNothingAndSayWhy) {
  struct Case {
    std::string url;
    std::string reason;
  };
  std::vector<Case> cases = {
      {"https://example.com/a;rm -rf ~", "';'"},
      {"https://x/$(touch /tmp/pwned)", "'$'"},
      {"file:///etc/passwd", "scheme \"file\""},
      {"javascript:alert(1)", "'('"},
      {"javascript:void", "scheme \"javascript\""},
      {"ftp://example.com/file", "scheme \"ftp\""},
      {"https://example.com/\nrm -rf ~", "line break"},
      {"https://example.com/\r", "line break"},
      {"https://example.com/a\tb", "control character"},
      {std::string("https://example.com/a\0b", 23), "control character"},
      {"https://example.com/\x7f", "control character"},
      {"https://example.com/a b", "whitespace"},
      {"https://example.com/caf\xc3\xa9", "non-ASCII"},
      {"https://good.com@evil.com/", "user before the host"},
      {"https://user:pass@example.com/", "user before the host"},
      {"http://example.com@127.0.0.1:8080/?x", "user before the host"},
      {"https://example.com/?a?b", "'?'"},
      {"", "empty"},
      {"example.com", "no scheme"},
      {":foo", "no scheme"},
      {"https:example.com", "must start with https://"},
      {"https:///etc/passwd", "no host"},
      {"market://search?q=hunter", "market://details?id="},
      {"market://details?id=", "package name"},
      {"market://details?id=com/evil", "package name"},
      {"market://details?id=com.evil-app", "package name"},
      {"mailto:", "no address"},
      {"https://example.com/" + std::string(AppServices::kMaxUrlLength, 'a'), "over the limit of 2048"},
  };
  for (char c : std::string("|<>`'\"\\{}*!")) {
    cases.push_back({std::string("https://example.com/a") + c + "b", std::string("'") + c + "'"});
  }

  for (const Case& c : cases) {
    SCOPED_TRACE("url: " + c.url.substr(0, 80));
    LogCapture log;
    EXPECT_FALSE(services_->openUrl(c.url));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
    EXPECT_NE(log.lines()[0].text.find("refusing to open URL"), std::string::npos) << log.lines()[0].text;
    EXPECT_NE(log.lines()[0].text.find(c.reason), std::string::npos) << log.lines()[0].text;
    // A hostile URL must not be able to forge a second log line.
    EXPECT_EQ(log.lines()[0].text.find('\n'), std::string::npos);
  }
  EXPECT_TRUE(launched_.empty());
  EXPECT_TRUE(services_->openedUrls().empty());
}

// Puts a stand-in "xdg-open" first on PATH that records its arguments, to check the real launcher.
class AppServicesRealLauncher : public AppServicesTest {
 protected:
  void SetUp() override {
    AppServicesTest::SetUp();
    services_->setUrlOpener(nullptr);
    bin_ = root_ / "bin";
    fs::create_directories(bin_);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    path_.emplace("PATH", (bin_.string() + ":" + oldPath).c_str());
  }
  void TearDown() override {
    path_.reset();
    AppServicesTest::TearDown();
  }
  // Polls until done() holds, for at most about five seconds.
  template <typename Done>
  void pollUntil(Done done) {
    for (int i = 0; i < 500 && !done(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      services_->poll();
    }
  }
  void writeScript(const std::string& body) {
    writePlain(bin_ / "xdg-open", "#!/bin/sh\n" + body);
    fs::permissions(bin_ / "xdg-open", fs::perms::owner_all);
  }

  fs::path bin_;
  std::optional<ScopedEnv> path_;
};

TEST_F(AppServicesRealLauncher, ShellPayloadsCreateNoFileEvenWithAnUnsafeXdgOpen) {
  // This stand-in evaluates its argument in a shell, as a badly written handler might; only
  // the URL check stands between a payload and the shell.
  const fs::path ran = root_ / "ran";
  const fs::path marker = root_ / "pwned";
  writeScript("touch '" + ran.string() + "'\neval \"echo $1\" > /dev/null\n");

  // Control: the launcher does run for a harmless link.
  ASSERT_TRUE(services_->openUrl("https://example.com/"));
  pollUntil([&] { return fs::exists(ran) && services_->pendingLaunchers() == 0; });
  ASSERT_TRUE(fs::exists(ran));
  fs::remove(ran);

  LogCapture log;
  const std::string touch = "touch " + marker.string();
  for (const std::string& url : {"https://x/$(" + touch + ")", "https://x/`" + touch + "`", "https://x/a;" + touch,
                                 "https://x/a|" + touch, "https://x/a&&" + touch, "https://x/\n" + touch}) {
    EXPECT_FALSE(services_->openUrl(url)) << url;
  }
  EXPECT_EQ(services_->pendingLaunchers(), 0u);
  EXPECT_EQ(log.count("refusing to open URL"), 6);
  // Give a wrongly started launcher time to act before checking that none did.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(fs::exists(ran));
  EXPECT_FALSE(fs::exists(marker));
}

TEST_F(AppServicesRealLauncher, SpawnsXdgOpenWithoutAShellAndCollectsIt) {
  const fs::path args = root_ / "args";
  writeScript("echo this goes to /dev/null\n"
              "printf '%s|' \"$#\" \"$@\" > '" + args.string() + ".tmp'\n"
              "mv '" + args.string() + ".tmp' '" + args.string() + "'\n");

  const std::string url = "https://example.com/path?q=a=b&lang=en#frag";
  ASSERT_TRUE(services_->openUrl(url));
  EXPECT_EQ(services_->openedUrls(), std::vector<std::string>{url});

  pollUntil([&] { return fs::exists(args) && services_->pendingLaunchers() == 0; });
  EXPECT_EQ(readPlain(args), "1|" + url + "|");
  EXPECT_EQ(services_->pendingLaunchers(), 0u) << "poll() should collect the finished launcher";
}

TEST_F(AppServicesRealLauncher, MissingXdgOpenIsReportedNotRecorded) {
  path_.emplace("PATH", bin_.string().c_str());  // an empty folder: no xdg-open anywhere
  LogCapture log;
  EXPECT_FALSE(services_->openUrl("https://example.com/"));
  EXPECT_TRUE(services_->openedUrls().empty());
  EXPECT_TRUE(log.contains("cannot start xdg-open"));
  EXPECT_TRUE(log.contains("could not open URL"));
}

TEST_F(AppServicesTest, FailedOrRecordOnlyLaunchers) {
  services_->setUrlOpener([](const std::vector<std::string>&) { return false; });
  LogCapture log;
  EXPECT_FALSE(services_->openUrl("https://example.com/"));
  EXPECT_TRUE(services_->openedUrls().empty());
  EXPECT_EQ(log.count("could not open URL"), 1);

  services_->setUrlOpener(AppServices::recordOnlyOpener());
  EXPECT_TRUE(services_->openUrl("market://details?id=com.example.game"));
  EXPECT_EQ(services_->openedUrls(), std::vector<std::string>{"market://details?id=com.example.game"});
}

TEST_F(AppServicesTest, AtomicWriteCreatesAndReplacesWithNothingLeftBehind) {
  const fs::path file = root_ / "data" / "save.bin";
  const std::string first("first\0version", 13);
  ASSERT_TRUE(AppServices::writeFileAtomic(file, first));
  EXPECT_EQ(readPlain(file), first);

  // Saves stay private to the player when they were made so.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  const std::string second(100000, '\xff');
  ASSERT_TRUE(AppServices::writeFileAtomic(file, second));
  EXPECT_EQ(readPlain(file), second);
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  ASSERT_TRUE(AppServices::writeFileAtomic(file, ""));
  EXPECT_EQ(fs::file_size(file), 0u);
  EXPECT_EQ(folderEntries(root_ / "data"), std::vector<std::string>{"save.bin"});
}

TEST_F(AppServicesTest, FailedAtomicWriteKeepsTheOldFile) {
  const fs::path file = root_ / "data" / "save.bin";
  writePlain(file, "old contents");

  // A write that fails part-way: the file size limit stops it after 1 KiB. This works even
  // for root, who can write into read-only folders.
  {
    LogCapture log;
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit oldLimit{};
    getrlimit(RLIMIT_FSIZE, &oldLimit);
    rlimit small = oldLimit;
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = AppServices::writeFileAtomic(file, std::string(64 * 1024, 'n'));
    setrlimit(RLIMIT_FSIZE, &oldLimit);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_TRUE(log.contains("cannot write " + file.string()));
    EXPECT_TRUE(log.contains("previous file is kept"));
  }
  EXPECT_EQ(readPlain(file), "old contents");
  EXPECT_EQ(folderEntries(root_ / "data"), std::vector<std::string>{"save.bin"});

  // A folder that does not exist.
  LogCapture log;
  EXPECT_FALSE(AppServices::writeFileAtomic(root_ / "missing" / "save.bin", "x"));
  EXPECT_TRUE(log.contains("cannot write"));
  EXPECT_FALSE(AppServices::writeFileAtomic(root_ / "data" / "", "x"));
}

TEST_F(AppServicesTest, AtomicWriteIntoReadOnlyFolderKeepsTheOldFile) {
  testing::ReadOnlyFolder folder;
  if (!folder.whyNot().empty()) GTEST_SKIP() << folder.whyNot();
  writePlain(folder.path() / "save.bin", "old contents");
  ASSERT_TRUE(folder.setReadOnly(true));
  LogCapture log;
  EXPECT_FALSE(AppServices::writeFileAtomic(folder.path() / "save.bin", "new contents"));
  EXPECT_TRUE(log.contains("previous file is kept"));
  EXPECT_EQ(readPlain(folder.path() / "save.bin"), "old contents");
  ASSERT_TRUE(folder.setReadOnly(false));
}

TEST_F(AppServicesTest, ReadFileIsBinarySafeAndLimited) {
  const fs::path file = root_ / "data" / "icon.png";
  std::string bytes;
  for (int i = 0; i < 100; ++i) bytes.push_back(static_cast<char>(i * 37));
  writePlain(file, bytes);

  EXPECT_TRUE(AppServices::fileExists(file));
  EXPECT_EQ(AppServices::readFile(file), bytes);
  EXPECT_EQ(AppServices::readFile(file, 100), bytes) << "the limit is inclusive";
  {
    LogCapture log;
    EXPECT_EQ(AppServices::readFile(file, 99), std::nullopt);
    EXPECT_TRUE(log.contains("100 bytes, over the limit of 99 bytes"));
  }

  LogCapture log;
  EXPECT_FALSE(AppServices::fileExists(root_ / "data" / "nothing.png"));
  EXPECT_EQ(AppServices::readFile(root_ / "data" / "nothing.png"), std::nullopt);
  EXPECT_FALSE(AppServices::fileExists(root_ / "data"));
  EXPECT_EQ(AppServices::readFile(root_ / "data"), std::nullopt);
  EXPECT_EQ(log.count("cannot read"), 2);
}

TEST_F(AppServicesTest, ReadFileRefusesWhatIsNotARegularFileWithoutWaitingOnIt) {
  const fs::path fifo = root_ / "data" / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const fs::path zero = root_ / "data" / "zero";
  fs::create_symlink("/dev/zero", zero);
  // Without a writer, opening the FIFO for reading would wait forever; the check runs in a
  // child so that a regression fails the test instead of hanging the suite.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::alarm(10);
    std::string error;
    const bool refused = !AppServices::readRegularFile(fifo, 1024, error) && error == "not a regular file" &&
                         !AppServices::readRegularFile(zero, 1024, error) && error == "not a regular file" &&
                         !AppServices::readFile(fifo);
    ::_exit(refused ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << " (14: hung on the FIFO)";
}

TEST(AppServicesNames, SafeFileNameTable) {
  struct Case {
    std::string name;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"com.example.game.png", true},
      {"a", true},
      {"Hunter-Save_01.db", true},
      {"...", false},
      {".hidden", false},
      {"-rf", false},
      {"--help.png", false},
      {"a-b.png", true},
      {"settings.db", false},
      {"settings.db-wal", false},
      {"settings.db-shm", false},
      {"settings.db-journal", false},
      {"settings.lock", false},
      {"analytics.db", false},
      {"analytics.db-wal", false},
      {"settings.png", true},
      {std::string(128, 'x'), true},
      {std::string(129, 'x'), false},
      {"", false},
      {".", false},
      {"..", false},
      {"../etc/passwd", false},
      {"a/b", false},
      {"/abs", false},
      {"a\\b", false},
      {"a b", false},
      {std::string("a\0b", 3), false},
      {"caf\xc3\xa9", false},
      {"~root", false},
      {"$HOME", false},
      {"a\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("name: " + c.name);
    const auto result = AppServices::safeFileName(c.name);
    EXPECT_EQ(result.has_value(), c.accepted);
    if (result) {
      EXPECT_EQ(*result, c.name);
    }
  }
}

TEST(AppServicesFolders, DefaultDataDirFollowsXdg) {
  {
    ScopedEnv xdg("XDG_DATA_HOME", "/srv/xdg");
    ScopedEnv home("HOME", "/home/player");
    EXPECT_EQ(AppServices::defaultDataDir(), fs::path("/srv/xdg/hunter"));
  }
  for (const char* ignored : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
    ScopedEnv xdg("XDG_DATA_HOME", ignored);
    ScopedEnv home("HOME", "/home/player");
    EXPECT_EQ(AppServices::defaultDataDir(), fs::path("/home/player/.local/share/hunter"))
        << "XDG_DATA_HOME=" << (ignored ? ignored : "(unset)");
  }
}

TEST(AppServicesFolders, ConstructorMakesTheDataFolderAndRefusesNone) {
  std::string pattern = (fs::temp_directory_path() / "hunter-app-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path root = pattern;
  {
    AppServices services(root / "deep" / "data", root / "assets");
    EXPECT_TRUE(fs::is_directory(root / "deep" / "data"));
    EXPECT_EQ(services.dataDir(), root / "deep" / "data");
    EXPECT_EQ(services.assetsDir(), root / "assets");
  }
  fs::remove_all(root);
  EXPECT_THROW(AppServices(fs::path(), fs::path("assets")), std::invalid_argument);
  // Without a shipped assets folder beside the executable, the caller's default is used.
  const fs::path shipped = fs::read_symlink("/proc/self/exe").parent_path() / "assets";
  if (!fs::exists(shipped)) {
    EXPECT_EQ(AppServices::locateAssetsDir("/compiled/assets"), fs::path("/compiled/assets"));
  }
}

TEST_F(AppServicesTest, ReachabilityOverrideWinsAndCanBeCleared) {
  const bool real = services_->isReachable();
  services_->setReachabilityOverride(!real);
  EXPECT_EQ(services_->isReachable(), !real);
  services_->setReachabilityOverride(real);
  EXPECT_EQ(services_->isReachable(), real);
  services_->setReachabilityOverride(std::nullopt);
  EXPECT_EQ(services_->isReachable(), real);
}

}  // namespace
}  // namespace hunter
