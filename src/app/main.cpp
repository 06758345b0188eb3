// The `hunter` executable: the game, its headless runners and its tools.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/AppSetup.h"
#include "app/Bot.h"
#include "app/Campaign.h"
#include "app/PlayCommand.h"
#include "app/demo.h"
#include "app/options.h"
#include "app/window_main.h"
#include "content/GameScenes.h"
#include "content/MissionLaunch.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/scenes.h"
#include "platform/settings_store.h"
#include "services/CustomAnalytics.h"

using namespace hunter;

namespace {

// Returns 0 when the action was done, 1 when the erase was refused and 2 for an unknown action.
// With no argument it shows the store.
int runStore(const AppOptions& o) {
  std::string sub = o.args.empty() ? "show" : o.args[0];
  if (sub == "show") {
    // Looking never changes anything: no folder is created and a damaged file stays where it is.
    auto store = SettingsStore::openForReading(dataDirOf(o));
    std::printf("saved progress: %s\n", store->filePath().string().c_str());
    auto all = store->listAll();
    // An empty list is still a success; the store's own reason is printed beside it to explain why
    // there is nothing.
    if (all.empty()) std::printf("  (empty: %s)\n", store->cannotSaveReason().c_str());
    for (auto& [k, v] : all) std::printf("  %-24s %s\n", k.c_str(), v.c_str());
    return 0;
  }
  if (sub == "reset") {
    auto store = SettingsStore::open(dataDirOf(o));
    // canSave() is asked first, so deleteAll() is not tried on a store that cannot write. The
    // message asks it again to tell the two cases apart: if saving is possible, it was the erase
    // itself that failed.
    if (!store->canSave() || !store->deleteAll()) {
      std::fprintf(stderr, "hunter store reset: nothing was erased: %s\n",
                   store->canSave() ? "the file refused the change" : store->cannotSaveReason().c_str());
      return 1;
    }
    std::printf("saved progress erased: %s\n", store->filePath().string().c_str());
    return 0;
  }
  std::fprintf(stderr, "hunter store: unknown action '%s' (expected show or reset)\n", sub.c_str());
  return 2;
}

// A failed read and an empty log are kept apart through the error text: the first returns 1, the
// second prints "(none yet)" and returns 0. The 200 passed to readAll() is repeated in the
// heading, so change both together.
int runEvents(const AppOptions& o) {
  std::string error;
  auto rows = CustomAnalytics::readAll(dataDirOf(o), 200, &error);
  if (!error.empty()) {
    std::fprintf(stderr, "hunter events: %s\n", error.c_str());
    return 1;
  }
  std::printf("level events (newest last, at most 200):\n");
  if (rows.empty()) std::printf("  (none yet)\n");
  for (auto& r : rows) std::printf("  %s  %-40s\n", r.at.c_str(), r.event.c_str());
  return 0;
}

// The windowed game's pictures play on the player's own saves and open links for real.
std::unique_ptr<Engine> windowedEngine(const AppOptions& o) {
  // The seed and the final flag match those playInWindow() passes, so a picture is set up like the
  // windowed game.
  return makeAppEngine(dataDirOf(o), assetsDirOf(o), 12345, true);
}

// The scene name, the game data and the script are all checked before an engine is made, and a
// failure in any of them returns 2. args[0] is the output file, which the command line requires
// for this command.
int runScreenshotCommand(const AppOptions& o) {
  if (std::find(std::begin(kGameSceneNames), std::end(kGameSceneNames), o.scene) == std::end(kGameSceneNames)) {
    std::fprintf(stderr, "hunter screenshot: there is no scene \"%s\" (Splash, Loader, mainMenu, DemoScene)\n",
                 o.scene.c_str());
    return 2;
  }
  auto data = loadGameDataOrExplain(o);
  if (!data) return 2;
  std::string scriptText;
  if (!readScriptFile(o, "screenshot", scriptText)) return 2;
  auto engine = windowedEngine(o);
  MissionRequest req;
  req.level = o.level;
  req.wanted = o.wanted;
  req.gun = o.gun;
  // The bot or a script may set the scene up (start the hunt, aim, open the scope) before the shot.
  std::unique_ptr<Bot> bot;
  bool useBot = o.bot;
  return runScreenshot(
      *engine,
      [&, data, req](Engine& e) {
        // The play scene needs a mission, so it goes through launchMission(); level, wanted target
        // and gun have no effect on the other scenes, which are registered and loaded by name.
        if (o.scene == "DemoScene") {
          launchMission(e, data, req);
        } else {
          registerGameScenes(e, data);
          e.service<SceneManager>().loadScene(o.scene);
        }
        // The bot is held by the enclosing function, not by this callback, so it keeps playing
        // through the frames that run before the picture.
        if (useBot) bot = std::make_unique<Bot>(e);
        if (!scriptText.empty()) InputScript::parse(scriptText).script.attach(e.service<Input>());
      },
      o.frames.value_or(60), o.args[0]);
}

}  // namespace

int main(int argc, char** argv) {
  ParsedCommandLine line = parseCommandLine(argc, argv);
  // An exit code is set for help as well as for errors. Help goes to stdout, where it can be
  // piped, and errors go to stderr.
  if (line.exitCode) {
    std::fputs(line.text.c_str(), *line.exitCode == 0 ? stdout : stderr);
    return *line.exitCode;
  }
  const AppOptions& o = line.options;
  if (o.command == "store") return runStore(o);
  if (o.command == "events") return runEvents(o);
  if (o.command == "play") return runPlayCommand(o);
  if (o.command == "screenshot") return runScreenshotCommand(o);
  if (o.command == "campaign") return runCampaignCommand(o);
  // This name can also come from the --demo flag, with no command word given.
  if (o.command == "demo") {
    auto engine = makeAppEngine(dataDirOf(o), assetsDirOf(o));
    return runDemo(*engine, o);
  }
  // Reached when no command was named, which means the game itself.
  return runGameCommand(o);
}
