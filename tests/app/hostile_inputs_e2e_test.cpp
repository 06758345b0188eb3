// Input scripts handed to `hunter play` that are not scripts: a folder, a FIFO, an endless
// device, a huge malformed line. Each stops with exit code 2 and one short message.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "fixtures/TempDir.h"

namespace hunter {
namespace {
namespace fs = std::filesystem;

struct ScriptCase {
  const char* name;
  std::function<void(const fs::path& script)> make;
  const char* expected;
};

const ScriptCase kScripts[] = {
    {"Folder", [](const fs::path& p) { fs::create_directory(p); }, "folder"},
    {"Fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "not a regular file"},
    {"DevZero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "not a regular file"},
    {"HugeBadLine",
     [](const fs::path& p) { testing::writeFile(p, "frame 1 " + std::string(8u << 20, 'q') + "\n"); },
     "malformed"},
};

class HostileScript : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(HostileScript, StopsPlayWithExitTwoAndOneShortMessage) {
  testing::TempDir dir("hunter-hostile-script");
  const fs::path script = dir.path() / "inputs.txt";
  GetParam().make(script);
  // `timeout` turns a hang into a failure rather than a stuck suite.
  const std::string cmd = "timeout 20 " + std::string(HUNTER_BINARY) + " play --level 1 --script '" +
                          script.string() + "' --data-dir '" + (dir.path() / "data").string() + "' 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[4096];
  size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int status = ::pclose(p);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2) << out.substr(0, 500);
  EXPECT_LE(out.size(), 600u) << out.substr(0, 600);
  EXPECT_NE(out.find(GetParam().expected), std::string::npos) << out.substr(0, 600);
}

INSTANTIATE_TEST_SUITE_P(Play, HostileScript, ::testing::ValuesIn(kScripts),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hunter
