#pragma once
// What every command of `hunter` sets up the same way: where saves live, the checked game data,
// an engine on the saved progress, and a script file of inputs.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "app/options.h"
#include "content/PlayScene.h"
#include "platform/engine.h"

namespace hunter {

// --data-dir, or the XDG data folder.
std::filesystem::path dataDirOf(const AppOptions& options);

// --assets-dir (or HUNTER_ASSETS), or the packaged data files.
std::filesystem::path assetsDirOf(const AppOptions& options);

// The data files under the assets folder; null after printing the one clear message of a damaged
// file (the caller exits with code 2).
std::shared_ptr<const GameData> loadGameDataOrExplain(const AppOptions& options);

// An engine on the store in `dataDir`, with the data files of `assetsDir`. Links are opened only
// when asked (the windowed game); headless runs only record them. `commits` says whether saves are
// synced to disk (a throwaway store need not be).
std::unique_ptr<Engine> makeAppEngine(const std::filesystem::path& dataDir, const std::filesystem::path& assetsDir,
                                      uint64_t seed = 12345, bool openUrlsForReal = false,
                                      SettingsStore::Commits commits = SettingsStore::Commits::Durable);

// For the headless commands: nothing is drawn, so the render pass is suspended for good and
// frames are not described for the null renderer (scenes that ask for the renderer find it so).
void drawNothing(Engine& engine);

// Reads and checks --script: false (after printing why, naming `command`) when the file cannot be
// read or is malformed; true with `text` empty when no script was given.
bool readScriptFile(const AppOptions& options, const char* command, std::string& text);

}  // namespace hunter
