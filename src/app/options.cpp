#include "app/options.h"

#include <charconv>
#include <cstring>

namespace hunter {
namespace {
template <class T>
bool parseNumber(const char* text, T& out) {
  const char* end = text + std::strlen(text);
  if constexpr (std::is_floating_point_v<T>) {
    char* stop = nullptr;
    out = static_cast<T>(std::strtod(text, &stop));
    return stop == end && end != text;
  } else {
    auto [p, ec] = std::from_chars(text, end, out);
    return ec == std::errc() && p == end;
  }
}
}  // namespace

const char* usageText() {
  return "usage: hunter [options] [command]\n"
         "\n"
         "commands:\n"
         "  (none)              start the game in a window (headless: the bot plays level 1)\n"
         "  demo                run the engine demo scene and print what happened\n"
         "  store show          print the saved progress and settings\n"
         "  store reset         erase the saved progress and settings\n"
         "  events              list the recorded level events\n"
         "  play                one mission: --level N (1-30, 0 = wanted) [--wanted K] [--gun G]\n"
         "                      [--bot | --script FILE] [--frames F]; headless prints the outcome\n"
         "  campaign --bot      plays levels 1-30 and every wanted target on a fresh store\n"
         "  screenshot OUT.png  one rendered frame: [--scene DemoScene] [--level N] [--frames F]\n"
         "\n"
         "options:\n"
         "  --headless          no window: fixed time step, no sound device\n"
         "  --demo              same as the demo command\n"
         "  --frames N          stop after N frames\n"
         "  --seconds S         stop after S seconds of game time (demo: default 5)\n"
         "  --data-dir DIR      where saves live (default $XDG_DATA_HOME/hunter)\n"
         "  --level N           mission number for play (1-30, 0 for wanted mode)\n"
         "  --wanted K          wanted target index for --level 0\n"
         "  --gun G             equip gun G (0-9) for the mission\n"
         "  --bot               let the built-in hunter play\n"
         "  --frame-stats       windowed: print frame time and peak memory at exit\n"
         "  --window            play: in a window even with --bot or --script (watch the bot)\n"
         "  --no-vsync          windowed: draw as fast as possible (no vsync, no frame limit)\n"
         "  --script FILE       per-frame inputs (see docs in the README)\n"
         "  -h, --help          show this help\n";
}

AppOptions parseOptions(int argc, char** argv) {
  AppOptions o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto needValue = [&](const char* name) -> const char* {
      if (i + 1 >= argc) {
        o.error = std::string(name) + " needs a value";
        return nullptr;
      }
      return argv[++i];
    };
    if (a == "-h" || a == "--help") {
      o.help = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--demo") {
      o.command = "demo";
    } else if (a == "--frames") {
      const char* v = needValue("--frames");
      int n = 0;
      if (v && (!parseNumber(v, n) || n < 0)) o.error = "--frames expects a whole number of frames, got '" + std::string(v) + "'";
      if (v && o.error.empty()) o.frames = n;
    } else if (a == "--seconds") {
      const char* v = needValue("--seconds");
      double s = 0;
      if (v && (!parseNumber(v, s) || s < 0)) o.error = "--seconds expects a number of seconds, got '" + std::string(v) + "'";
      if (v && o.error.empty()) o.seconds = s;
    } else if (a == "--level" || a == "--wanted" || a == "--gun") {
      const char* v = needValue(a.c_str());
      int n = 0;
      if (v && (!parseNumber(v, n) || n < 0)) o.error = a + " expects a whole number, got '" + std::string(v) + "'";
      if (v && o.error.empty()) {
        if (a == "--level") o.level = n;
        else if (a == "--wanted") o.wanted = n;
        else o.gun = n;
      }
    } else if (a == "--scene") {
      if (const char* v = needValue("--scene")) o.scene = v;
    } else if (a == "--frame-stats") {
      o.frameStats = true;
    } else if (a == "--window") {
      o.window = true;
    } else if (a == "--no-vsync") {
      o.noVsync = true;
    } else if (a == "--bot") {
      o.bot = true;
    } else if (a == "--script") {
      if (const char* v = needValue("--script")) o.scriptFile = v;
    } else if (a == "--data-dir") {
      if (const char* v = needValue("--data-dir")) o.dataDir = v;
    } else if (!a.empty() && a[0] == '-') {
      o.error = "unknown option '" + a + "'";
    } else if (o.command.empty()) {
      o.command = a;
    } else {
      o.args.push_back(a);
    }
    if (!o.error.empty()) break;
  }
  return o;
}

}  // namespace hunter
