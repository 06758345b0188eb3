/*
 * Turns the parsed options into the things a command needs before it can run. The folder functions
 * let an explicit option win over the located default, and their results feed the data loader and
 * the engine factory. User mistakes are reported on stderr and handed back as null or false, so
 * the caller decides how to exit.
 */
#include "app/AppSetup.h"

#include <cstdio>
#include <optional>

#include "content/DataFile.h"
#include "platform/app_services.h"
#include "platform/input.h"
#include "platform/render.h"
#include "platform/settings_store.h"

namespace hunter {
namespace {
// Hours of recorded play; anything larger is not a script.
constexpr std::size_t kMaxScriptBytes = 64u * 1024u * 1024u;
}  // namespace

std::filesystem::path dataDirOf(const AppOptions& o) {
  return o.dataDir.empty() ? AppServices::defaultDataDir() : std::filesystem::path(o.dataDir);
}

std::filesystem::path assetsDirOf(const AppOptions& o) {
  return o.assetsDir.empty() ? AppServices::locateAssetsDir(HUNTER_SOURCE_ASSETS) : std::filesystem::path(o.assetsDir);
}

// Only a data file error becomes a message and null; other exceptions pass through to the caller.
std::shared_ptr<const GameData> loadGameDataOrExplain(const AppOptions& o) {
  try {
    return loadGameData(assetsDirOf(o));
  } catch (const DataFileError& e) {
    std::fprintf(stderr, "hunter: %s\n", e.what());
    return nullptr;
  }
}

std::unique_ptr<Engine> makeAppEngine(const std::filesystem::path& dataDir, const std::filesystem::path& assetsDir,
                                      uint64_t seed, bool openUrlsForReal, SettingsStore::Commits commits) {
  EngineConfig cfg;
  cfg.randomSeed = seed;
  // The store is opened before the engine exists and handed over inside the config, so saved
  // values are there from construction on.
  cfg.store = SettingsStore::open(dataDir, commits);
  cfg.dataDir = dataDir;
  cfg.assetsDir = assetsDir;
  cfg.openUrlsForReal = openUrlsForReal;
  return std::make_unique<Engine>(std::move(cfg));
}

void drawNothing(Engine& engine) { engine.service<RenderSystem>().setSuspended(true); }

// Callers must go by the return value: after a parse failure, text already holds the malformed
// contents.
bool readScriptFile(const AppOptions& o, const char* command, std::string& text) {
  text.clear();
  if (o.scriptFile.empty()) return true;
  // A folder, a FIFO or a device is refused rather than read as an empty or endless script.
  std::string error;
  std::optional<std::string> bytes = AppServices::readRegularFile(o.scriptFile, kMaxScriptBytes, error);
  if (!bytes) {
    std::fprintf(stderr, "hunter %s: cannot read the script '%s': %s\n", command, o.scriptFile.c_str(),
                 error.c_str());
    return false;
  }
  text = std::move(*bytes);
  // Parsed here only to check it; the result is dropped and the raw text is what the caller gets.
  auto parsed = InputScript::parse(text);
  if (!parsed.ok()) {
    std::fprintf(stderr, "hunter %s: the script '%s' is malformed: %s\n", command, o.scriptFile.c_str(),
                 parsed.errors.front().c_str());
    return false;
  }
  if (text.empty()) text.push_back('\n');  // an empty script still means "scripted": no bot, no inputs
  return true;
}

}  // namespace hunter
