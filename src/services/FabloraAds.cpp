/*
 * Hands a store address to the current engine's application services; with no engine running there
 * is nothing to open it, so the address is logged as a warning instead.
 */
#include "services/FabloraAds.h"

#include "platform/app_services.h"
#include "platform/engine.h"
#include "platform/log.h"

namespace hunter {
namespace {

void open(const std::string& url) {
  Engine* engine = Engine::currentOrNull();
  if (!engine) {
    logWarning("FabloraAds: no running game to open " + url);
    return;
  }
  engine->app().openUrl(url);
}

}  // namespace

FabloraAds& FabloraAds::instance() {
  static FabloraAds shared;
  return shared;
}

void FabloraAds::RateUs() { open(storeLink(productId)); }

void FabloraAds::MoreApps() { open(moreAppsUrl); }

}  // namespace hunter
