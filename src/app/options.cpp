/*
 * Turns the command line into an AppOptions, or into an exit code and a text for the caller to
 * print. The CommandLine constructor declares commands and options to CLI11 and binds them to
 * fields of one AppOptions; parse() then runs CLI11, maps its exceptions to results and fills in
 * the command name and arguments. Several options are declared both at the top level and on a
 * command, bound to the same field, so they work on either side of the command word. Nothing here
 * prints or exits.
 */
#include "app/options.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "state/MissionNumbers.h"

namespace hunter {
namespace {

// CLI11's help with "COMMAND" for "SUBCOMMAND", and without the hidden catch-all positional
// that reports unknown commands.
class HelpFormat : public CLI::Formatter {
 public:
  HelpFormat() {
    column_width(30);
    label("SUBCOMMAND", "COMMAND");
  }
  std::string make_usage(const CLI::App* app, std::string name) const override {
    std::string usage = CLI::Formatter::make_usage(app, std::move(name));
    // The hidden positional leaves " []" in the usage line; 3 is the length of that piece.
    if (auto at = usage.find(" []"); at != std::string::npos) usage.erase(at, 3);
    return usage;
  }
};

// A whole or decimal number of at least 0, with a message that says so.
CLI::Validator atLeastZero(const char* what) {
  // CLI11 takes an empty string from a validator as a pass and any other text as the error
  // message.
  return CLI::Validator(
      [what](std::string& text) -> std::string {
        char* end = nullptr;
        const double v = std::strtod(text.c_str(), &end);
        // The end check rejects trailing text such as "12x", and empty input needs its own test
        // because strtod stops right at its terminator. Writing !(v >= 0) instead of v < 0 also
        // rejects "nan", for which every ordering comparison is false. Whether the number must be
        // whole is left to the conversion to the option's type.
        if (text.empty() || *end != '\0' || !(v >= 0)) return std::string("expects ") + what + ", 0 or more, got '" + text + "'";
        return "";
      },
      "");
}

// A folder option given an empty value would silently mean "the default folder".
const CLI::Validator kNonEmptyFolder(
    [](std::string& text) { return text.empty() ? std::string("needs a folder; it was given an empty one") : std::string(); }, "");

// Option callbacks capture this and CLI11 holds references to the fields, so an instance must stay
// where it was built, and the AppOptions it is given must outlive it.
class CommandLine {
 public:
  explicit CommandLine(AppOptions& o) : o_(o), app_("Hunter: a first-person hunting game, in a window or headless.", "hunter") {
    // Set before any command is added, because commands copy their parent's formatter when they
    // are created.
    app_.formatter(std::make_shared<HelpFormat>());
    // No command at all is allowed, since that starts the game; two commands in one line are an
    // error.
    app_.require_subcommand(0, 1);
    storage(app_);
    app_.add_flag("--headless", o_.headless, "no window: fixed time step, no sound device");
    frames(app_);
    windowed(app_);
    driver(app_);
    gun(app_);
    app_.add_option("--start-scene", o_.startScene, "the game: open with this scene of the build (Splash, Loader, mainMenu) instead of the first")
        ->check(CLI::IsMember({"Splash", "Loader", "mainMenu"}))
        ->type_name("NAME");
    // If a command word is given too, its name overwrites this in parse().
    app_.add_flag_callback("--demo", [this] { o_.command = "demo"; }, "same as the demo command");
    seconds(app_);
    // A word that names no command lands here (hidden from the help) and is reported as such.
    app_.add_option("command", unknownCommand_)->group("");

    CLI::App& play = command("play", "one mission, in a window or headless (--bot, --script or --headless)");
    storage(play);
    mission(play);
    driver(play);
    frames(play);
    CLI::Option* headless = play.add_flag("--headless", o_.headless, "no window: fixed time step; prints the outcome");
    // Giving both --window and --headless is reported as an error, so neither has to win over the
    // other.
    play.add_flag("--window", o_.window, "in a window even with --bot or --script (watch the bot)")->excludes(headless);
    windowed(play);

    // The campaign plays on a store of its own, so it has no data folder to be told.
    CLI::App& campaign = command("campaign", "every campaign level and wanted target on a fresh store, with a table");
    assetsDir(campaign);
    campaign.add_flag("--bot", o_.bot, "let the built-in hunter play (required)");

    CLI::App& shot = command("screenshot", "one rendered frame of a scene as a PNG");
    storage(shot);
    mission(shot);
    driver(shot);
    frames(shot, "frames to run before the picture (default 60)");
    shot.add_option("--scene", o_.scene, "the scene to draw: Splash, Loader, mainMenu or DemoScene")->capture_default_str();
    shot.add_option("OUT.png", output_, "the PNG file to write")->required();

    CLI::App& store = command("store", "the saved progress and settings");
    // Declared on store and again on both of its actions, so the folder may be given before or
    // after the word show or reset.
    dataDir(store);
    CLI::App& show = *store.add_subcommand("show", "print the saved progress and settings (the default)");
    dataDir(show);
    CLI::App& reset = *store.add_subcommand("reset", "erase the saved progress and settings");
    dataDir(reset);
    store.require_subcommand(0, 1);
    // Kept so that parse() can tell which action was named; app_ owns the commands, and the
    // pointers stay good as long as it does.
    store_ = &store;
    reset_ = &reset;

    CLI::App& events = command("events", "list the recorded level events");
    dataDir(events);

    CLI::App& demo = command("demo", "run the engine demo scene headless and print what happened");
    dataDir(demo);
    frames(demo);
    seconds(demo);

    // Set last: commands take the footer their parent has when they are added.
    app_.footer("With no command: the game in a window, from its first screen: the advert consent on the first\n"
                "start, the splash, the main menu and the level selection (without a display the built-in hunter\n"
                "plays level 1 headless). 'hunter COMMAND --help' lists a command's options.");
  }

  // A filled exitCode means stop and print the text; left empty, it means the options are valid
  // and the command should run. The two help exceptions derive from ParseError in CLI11, so they
  // must be caught before it, or asking for help would end with exit code 2.
  ParsedCommandLine parse(int argc, const char* const* argv) {
    ParsedCommandLine out;
    try {
      app_.parse(argc, argv);
      if (!unknownCommand_.empty())
        return failure("unknown command '" + unknownCommand_ + "' (commands: play, campaign, screenshot, store, events, demo)");
      // Read after parsing, so that a given --assets-dir wins. A request for help has already
      // thrown by then and still works when the variable names a bad folder.
      if (std::string why = useAssetsFromEnvironment(); !why.empty()) return failure(why);
    } catch (const CLI::CallForHelp&) {
      out.exitCode = 0;
      // CLI11 passes this on to the command that was named, so "hunter play --help" prints the
      // help for play.
      out.text = app_.help();
      return out;
    } catch (const CLI::CallForAllHelp&) {
      out.exitCode = 0;
      out.text = app_.help("", CLI::AppFormatMode::All);
      return out;
    } catch (const CLI::ParseError& e) {
      return failure(e.what());
    }
    // At most one command can have been parsed, so the front one is the command. Without one,
    // o_.command keeps its default or the value set by --demo.
    if (CLI::App* sub = app_.get_subcommands().empty() ? nullptr : app_.get_subcommands().front()) {
      o_.command = sub->get_name();
      // A bare "store" and "store show" both end up as show.
      if (sub == store_) o_.args = {reset_->parsed() ? "reset" : "show"};
      if (o_.command == "screenshot") o_.args = {output_};
    }
    out.options = o_;
    return out;
  }

 private:
  CLI::App& command(const std::string& name, const std::string& about) {
    CLI::App& c = *app_.add_subcommand(name, about);
    c.group("Commands");
    return c;
  }

  void dataDir(CLI::App& a) {
    a.add_option("--data-dir", o_.dataDir, "where saves live (default $XDG_DATA_HOME/hunter)")
        ->check(kNonEmptyFolder)
        ->type_name("DIR");
  }
  void storage(CLI::App& a) {
    dataDir(a);
    assetsDir(a);
  }
  // The check for an empty value is added first, so its message appears instead of the one about a
  // folder that does not exist. The empty description keeps CLI11's own wording for the second
  // check out of the help.
  void assetsDir(CLI::App& a) {
    a.add_option("--assets-dir", o_.assetsDir, "read the game's data files from DIR (default: $HUNTER_ASSETS, or the packaged ones)")
        ->check(kNonEmptyFolder)
        ->check(CLI::ExistingDirectory.description(""))
        ->type_name("DIR");
  }
  // Set through a callback so that a count left out stays distinct from 0: a screenshot runs 60
  // frames without the option and none with --frames 0.
  void frames(CLI::App& a, const char* about = "stop after N frames") {
    a.add_option_function<int>("--frames", [this](const int& n) { o_.frames = n; }, about)
        ->check(atLeastZero("a whole number of frames"))
        ->type_name("N");
  }
  void seconds(CLI::App& a) {
    a.add_option_function<double>("--seconds", [this](const double& s) { o_.seconds = s; },
                                  "demo: stop after S seconds of game time (default 5)")
        ->check(atLeastZero("a number of seconds"))
        ->type_name("S");
  }
  void gun(CLI::App& a) {
    a.add_option_function<int>("--gun", [this](const int& g) { o_.gun = g; }, "equip gun G (0-9) for the mission")
        ->check(CLI::Range(0, 9))
        ->type_name("G");
  }
  // Level 0 selects wanted mode. Wanted targets count from 0 here but are printed from 1, so
  // --level 0 --wanted 4 is reported as "wanted 5".
  void mission(CLI::App& a) {
    a.add_option("--level", o_.level,
                 "mission number (1-" + std::to_string(missions::kCampaignLevels) + ", 0 for wanted mode; default 1)")
        ->check(CLI::Range(0, missions::kCampaignLevels))
        ->type_name("N");
    a.add_option("--wanted", o_.wanted,
                 "wanted target (0-" + std::to_string(missions::kWantedTargets - 1) + ") with --level 0")
        ->check(CLI::Range(0, missions::kWantedTargets - 1))
        ->type_name("K");
    gun(a);
  }
  void driver(CLI::App& a) {
    a.add_flag("--bot", o_.bot, "let the built-in hunter play");
    a.add_option("--script", o_.scriptFile, "per-frame inputs from FILE (see the README)")->type_name("FILE");
  }
  void windowed(CLI::App& a) {
    a.add_flag("--frame-stats", o_.frameStats,
               "print frame time and peak memory at exit (headless: each frame's update time)");
    a.add_flag("--no-vsync", o_.noVsync, "windowed: draw as fast as possible (no vsync, no frame limit)");
    a.add_option_function<int>("--quality", [this](const int& q) { o_.quality = q; },
                               "windowed: save graphics quality 0 (low), 1 (medium, the default) or 2 (high), as the settings do")
        ->check(CLI::Range(0, 2))
        ->type_name("Q");
    a.add_flag("--no-dynamic-resolution", o_.noDynamicResolution,
               "windowed: keep the quality's render scale instead of lowering it to hold 60 frames a second");
    a.add_option("--frame-log", o_.frameLog,
                 "windowed: write one line per frame to FILE: its number, time, work time, scene and whether a loading panel shows")
        ->type_name("FILE");
  }

  // HUNTER_ASSETS stands in for --assets-dir when the option is not given (an empty value is unset).
  std::string useAssetsFromEnvironment() const {
    const char* env = std::getenv("HUNTER_ASSETS");
    if (!o_.assetsDir.empty() || !env || !*env) return "";
    // With an error code, a path that cannot be examined counts as no folder instead of throwing
    // out of parse().
    std::error_code error;
    if (!std::filesystem::is_directory(env, error)) return std::string("HUNTER_ASSETS names no folder: ") + env;
    // Allowed in a const method because o_ is a reference: the constness covers the reference, not
    // the options behind it.
    o_.assetsDir = env;
    return "";
  }

  // Follows the commands parsed so far down to the deepest one, so an error inside "hunter store
  // reset" yields that whole path. It also works after a failed parse, when later words were not
  // reached.
  std::string commandPath() const {
    std::string path;
    for (const CLI::App* at = &app_;;) {
      path += (path.empty() ? "" : " ") + at->get_name();
      if (at->get_subcommands().empty()) break;
      at = at->get_subcommands().front();
    }
    return path;
  }

  // Exit code 2 stands for a usage error. The path appears twice, as the prefix of the message and
  // in the hint, so the hint leads to the help of the command that was being used.
  ParsedCommandLine failure(const std::string& why) const {
    ParsedCommandLine out;
    out.exitCode = 2;
    out.text = commandPath() + ": " + why + " (see '" + commandPath() + " --help')\n";
    return out;
  }

  AppOptions& o_;
  CLI::App app_;
  std::string output_;
  // Stays empty unless a word matched no command; parse() takes any content as an error.
  std::string unknownCommand_;
  CLI::App* store_ = nullptr;
  CLI::App* reset_ = nullptr;
};

}  // namespace

// The options are declared before the parser that refers to them, so they are destroyed after it.
// The result carries its own copy and does not depend on either.
ParsedCommandLine parseCommandLine(int argc, const char* const* argv) {
  AppOptions o;
  CommandLine line(o);
  return line.parse(argc, argv);
}

}  // namespace hunter
