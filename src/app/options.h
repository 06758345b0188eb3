#pragma once
// The command line of the `hunter` executable, on CLI11: the game (no command) and the commands
// play, campaign, screenshot, store show|reset, events and demo, each with its own options and
// --help. Options that several commands share (--data-dir, --assets-dir, ...) may also stand
// before the command.
#include <optional>
#include <string>
#include <vector>

namespace hunter {

struct AppOptions {
  std::string command;  // "" (the game), "play", "campaign", "screenshot", "store", "events", "demo"
  std::vector<std::string> args;  // store: the action ("show" / "reset"); screenshot: the PNG file
  bool headless = false;
  std::optional<int> frames;
  std::optional<double> seconds;
  std::string dataDir;    // empty: the XDG data folder
  std::string assetsDir;  // empty: the packaged data files (--assets-dir, or HUNTER_ASSETS)
  int level = 1;
  int wanted = 0;
  std::optional<int> gun;
  bool bot = false;
  std::string scriptFile;
  std::string scene = "DemoScene";  // screenshot
  bool frameStats = false;
  bool noVsync = false;
  std::optional<int> quality;    // windowed: the graphics quality level to save and play at
  bool noDynamicResolution = false;  // windowed: keep the quality level's render scale
  std::string frameLog;  // windowed: each frame's time and scene written to this file (empty: none)
  std::string startScene;  // the game: the scene of the build to open with (empty: the first)
  bool window = false;
};

// What the command line asks for: run `options`, or stop at once with `exitCode` after printing
// `text` (the help on stdout with 0, or one line saying what is wrong on stderr with 2).
struct ParsedCommandLine {
  AppOptions options;
  std::optional<int> exitCode;
  std::string text;
};

ParsedCommandLine parseCommandLine(int argc, const char* const* argv);

}  // namespace hunter
