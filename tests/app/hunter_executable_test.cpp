// The `hunter` executable as a person starts it: other data files through --assets-dir or
// HUNTER_ASSETS (a damaged one stops the game with one message and exit code 2), and what a
// window command does where there is no display.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "fixtures/TempDir.h"

namespace hunter {
namespace {

namespace fs = std::filesystem;

struct RunOutput {
  int exitCode = -1;
  std::string out, err;
};

// Runs the executable through the shell with `prefix` (environment changes) before it; stderr is
// kept apart from stdout.
RunOutput runHunter(const std::string& prefix, const std::string& args, const fs::path& scratch) {
  const fs::path errFile = scratch / "stderr.txt";
  const std::string cmd = prefix + " " + std::string(HUNTER_BINARY) + " " + args + " 2>" + errFile.string();
  RunOutput r;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) r.out += buf;
  const int status = ::pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.err = testing::readFile(errFile);
  return r;
}

TEST(HunterExecutable, DamagedLevelDataFromEitherSourceStopsWithExitCodeTwoAndOneMessage) {
  testing::TempDir dir("hunter-assets");
  fs::create_directories(dir.path() / "assets");
  fs::copy_file(fs::path(HUNTER_SOURCE_ASSETS) / "content.json", dir.path() / "assets" / "content.json");
  std::ofstream(dir.path() / "assets" / "levels.json") << R"({"levels": [{"index": 0, "bullets": "many"}]})";
  const std::string assets = (dir.path() / "assets").string();
  const std::string data = "--data-dir " + (dir.path() / "data").string();
  struct Way {
    const char* name;
    std::string prefix, args;
  } ways[] = {{"option", "", "play --level 1 --bot " + data + " --assets-dir " + assets},
              {"environment", "HUNTER_ASSETS=" + assets, "play --level 1 --bot " + data},
              {"option before the command", "", "--assets-dir " + assets + " campaign --bot"}};
  for (const Way& w : ways) {
    SCOPED_TRACE(w.name);
    RunOutput r = runHunter(w.prefix, w.args, dir.path());
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find("levels.json"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("exactly 31"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("level 1:"), std::string::npos) << "no mission was played: " << r.out;
  }
}

// A level the hunter cannot win (no time on its clock) fails the campaign's run, and the levels
// after it are never reached.
TEST(HunterExecutable, CampaignWithALostLevelExitsWithCodeOne) {
  testing::TempDir dir("hunter-campaign-lost");
  fs::copy(HUNTER_SOURCE_ASSETS, dir.path() / "assets", fs::copy_options::recursive);
  std::ifstream in(fs::path(HUNTER_SOURCE_ASSETS) / "levels.json");
  std::string levels((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string clock = "\"timeLimit\": 240.0";
  const size_t at = levels.find(clock);
  ASSERT_NE(at, std::string::npos) << "level 1's clock in levels.json";
  levels.replace(at, clock.size(), "\"timeLimit\": 1");
  std::ofstream(dir.path() / "assets" / "levels.json") << levels;
  RunOutput r = runHunter("", "campaign --bot --assets-dir " + (dir.path() / "assets").string(), dir.path());
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("level 2     locked"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("won 25 of 55"), std::string::npos) << r.out;
  // The progress shows each mission once, and each try again of the lost level with its number;
  // the last mission is not shown a second time before "done".
  std::map<std::string, int> shown;
  std::string line;
  for (const char c : r.err + "\n") {
    if (c != '\r' && c != '\n') {
      line += c;
      continue;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (line.rfind("[", 0) == 0) ++shown[line];
    line.clear();
  }
  for (const auto& [text, times] : shown) EXPECT_EQ(times, 1) << text;
  EXPECT_EQ(shown.count("[" + std::string(30, '#') + "] 55/55 done"), 1u) << r.err;
  EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const auto& e) { return e.first.find("level 1 try 2") != std::string::npos; }))
      << r.err;
}

const char* const kNoDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR";

TEST(HunterExecutable, WindowWithoutADisplaySaysSoAndPlaysNothing) {
  testing::TempDir dir("hunter-nodisplay");
  const std::string data = " --data-dir " + (dir.path() / "data").string();
  for (const char* args : {"play --window --level 1 --frames 30", "play --window --bot --level 2 --frames 30"}) {
    SCOPED_TRACE(args);
    RunOutput r = runHunter(kNoDisplay, args + data, dir.path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("needs a display"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("level"), std::string::npos) << "nothing runs headless instead: " << r.out;
  }
}

TEST(HunterExecutable, ScreenshotWithoutADisplayPrintsNoVideoDriverNoise) {
  testing::TempDir dir("hunter-nodisplay-shot");
  const fs::path png = dir.path() / "shot.png";
  // The GL driver keeps allocations until exit; a leak checker in the child would report those.
  const std::string env = std::string(kNoDisplay) + " ASAN_OPTIONS=detect_leaks=0";
  RunOutput r = runHunter(env, "screenshot --frames 3 --data-dir " + (dir.path() / "data").string() + " " + png.string(),
                    dir.path());
  if (r.exitCode != 0 && r.err.find("OpenGL") != std::string::npos)
    GTEST_SKIP() << "no software OpenGL for offscreen pictures here: " << r.err;
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(fs::exists(png));
  EXPECT_EQ(r.err.find("XDG_RUNTIME_DIR"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("error"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace hunter
