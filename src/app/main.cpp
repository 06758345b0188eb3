// The `hunter` executable: the game, its headless runners and its tools.
#include <cstdio>
#include <filesystem>

#include "app/Campaign.h"
#include "app/demo.h"
#include "app/options.h"
#include "platform/app_services.h"
#include "platform/engine.h"
#include "platform/settings_store.h"
#include "services/CustomAnalytics.h"

using namespace hunter;

namespace {

std::filesystem::path dataDirOf(const AppOptions& o) {
  return o.dataDir.empty() ? AppServices::defaultDataDir() : std::filesystem::path(o.dataDir);
}

int runStore(const AppOptions& o) {
  std::string sub = o.args.empty() ? "show" : o.args[0];
  auto store = SettingsStore::open(dataDirOf(o));
  if (sub == "show") {
    std::printf("saved progress: %s%s\n", store->filePath().string().c_str(),
                store->isPersistent() ? "" : " (not writable; nothing is saved)");
    auto all = store->listAll();
    if (all.empty()) std::printf("  (empty: a fresh install)\n");
    for (auto& [k, v] : all) std::printf("  %-24s %s\n", k.c_str(), v.c_str());
    return 0;
  }
  if (sub == "reset") {
    store->deleteAll();
    std::printf("saved progress erased: %s\n", store->filePath().string().c_str());
    return 0;
  }
  std::fprintf(stderr, "hunter store: unknown action '%s' (expected show or reset)\n", sub.c_str());
  return 2;
}

int runEvents(const AppOptions& o) {
  std::string error;
  auto rows = CustomAnalytics::readAll(dataDirOf(o), 200, &error);
  if (!error.empty()) {
    std::printf("level events: %s\n", error.c_str());
    return 0;
  }
  std::printf("level events (newest last, at most 200):\n");
  if (rows.empty()) std::printf("  (none yet)\n");
  for (auto& r : rows) std::printf("  %s  %-40s\n", r.at.c_str(), r.event.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  AppOptions o = parseOptions(argc, argv);
  if (!o.error.empty()) {
    std::fprintf(stderr, "hunter: %s\n\n%s", o.error.c_str(), usageText());
    return 2;
  }
  if (o.help) {
    std::fputs(usageText(), stdout);
    return 0;
  }
  if (o.command == "store") return runStore(o);
  if (o.command == "events") return runEvents(o);
  if (o.command == "play") return runPlayCommand(o);
  if (o.command == "campaign") return runCampaignCommand(o);
  if (o.command == "demo" || o.command.empty()) {
    EngineConfig cfg;
    cfg.store = SettingsStore::open(dataDirOf(o));
    cfg.dataDir = dataDirOf(o);
    CustomAnalytics::configure(dataDirOf(o));
    Engine engine(std::move(cfg));
    if (o.command.empty() && !o.headless)
      std::printf("hunter: the windowed game is not built yet; running the headless demo\n");
    return runDemo(engine, o);
  }
  std::fprintf(stderr, "hunter: unknown command '%s'\n\n%s", o.command.c_str(), usageText());
  return 2;
}
