#pragma once
// Command-line options of the `hunter` executable.
#include <optional>
#include <string>
#include <vector>

namespace hunter {

struct AppOptions {
  std::string command;  // "" (the game), "demo", "store"...
  std::vector<std::string> args;  // what follows the command
  bool headless = false;
  bool help = false;
  std::optional<int> frames;
  std::optional<double> seconds;
  std::string dataDir;  // empty: the XDG data folder
  int level = 1;
  int wanted = 0;
  std::optional<int> gun;
  bool bot = false;
  std::string scriptFile;
  std::string scene = "DemoScene";  // screenshot
  bool frameStats = false;
  bool noVsync = false;
  bool window = false;
  std::string error;    // set when the command line is malformed
};

AppOptions parseOptions(int argc, char** argv);
const char* usageText();

}  // namespace hunter
