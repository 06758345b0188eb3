/*
 * Fetches the list of promotion icons, checks it and hands out random entries. onFirstRun loads
 * the saved reply and then requests a fresh one; the result comes back through NetworkCallSuccess,
 * which stores the text only if it passes the checks, or through NetworkCallFailure, which tries
 * the fallback address once. The lists, addresses and waiting callbacks are static and so shared
 * by all instances, while the fallback flag belongs to one instance.
 */
#include "services/WendamoAds.h"

#include <nlohmann/json.hpp>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/settings_store.h"
#include "services/NetworkHandler.h"
#include "services/Wendamolocal.h"

namespace hunter {
namespace {

bool isWebAddress(std::string_view text) {
  return text.starts_with("http://") || text.starts_with("https://");
}

}  // namespace

std::string WendamoAds::getaddsurlpackage() {
  if (arlist.empty()) return {};
  Engine* engine = Engine::currentOrNull();
  // Without an engine there is no random source, so the first address is taken.
  const int pick = engine ? engine->random().range(0, static_cast<int>(arlist.size())) : 0;
  return arlist[static_cast<size_t>(pick)];
}

bool WendamoAds::loadCatalogue(std::string_view json, std::string* error) {
  const auto fail = [&](std::string why) {
    logWarning("Promotion catalogue: " + why);
    if (error) *error = std::move(why);
    return false;
  };
  // With exceptions switched off, malformed text gives a discarded value, which the next line
  // tests.
  const nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
  if (doc.is_discarded()) return fail("the reply is not JSON");
  if (!doc.is_object() || !doc.contains("icons") || !doc["icons"].is_array())
    return fail("the reply has no \"icons\" list");
  std::vector<std::string> icons;
  for (const nlohmann::json& entry : doc["icons"]) {
    // The limit counts accepted icons only: with 10 bad entries ahead of 70 good ones, the first
    // 64 good ones are still kept.
    if (icons.size() >= kMaxEntries) {
      logWarning("Promotion catalogue: only the first " + std::to_string(kMaxEntries) + " icons are used");
      break;
    }
    if (!entry.is_string()) {
      logWarning("Promotion catalogue: skipped an entry that is not an address");
      continue;
    }
    const std::string& url = entry.get_ref<const std::string&>();
    if (url.size() > kMaxUrlLength || !isWebAddress(url)) {
      logWarning("Promotion catalogue: skipped an entry that is not an http or https address of at most " +
                 std::to_string(kMaxUrlLength) + " characters");
      continue;
    }
    icons.push_back(url);
  }
  // The shared lists are untouched up to here, which is why a failed load leaves the old catalogue
  // in place.
  if (icons.empty()) return fail("the reply lists no usable icon");
  arlist = icons;
  arrpackages = std::move(icons);
  if (error) error->clear();
  // Taken first: a callback may wait again.
  std::vector<std::function<void()>> callbacks;
  callbacks.swap(waiting_);
  for (auto& callback : callbacks) callback();
  return true;
}

void WendamoAds::resetCatalogue() {
  arlist.clear();
  arrpackages.clear();
  UR.clear();
  AUR.clear();
  waiting_.clear();
  Wendamolocal::xmltype = Wendamolocal::kCatalogue;
}

void WendamoAds::whenCatalogueArrives(std::function<void()> callback) { waiting_.push_back(std::move(callback)); }

void WendamoAds::onFirstRun() {
  UR = engine().store().getString(kCatalogueUrlKey);
  AUR = engine().store().getString(kFallbackUrlKey);
  if (UR.empty()) {
    logInfo("Promotion catalogue: no address is set; the promotion icon stays hidden");
    return;
  }
  if (const std::string saved = engine().store().getString(kSavedCatalogueKey); !saved.empty()) loadCatalogue(saved);
  request(Wendamolocal::kCatalogue);
}

void WendamoAds::request(int xmltype) {
  // Set before seturl, which picks the address by this shared value.
  Wendamolocal::xmltype = xmltype;
  NetworkHandler handler(this);
  handler.seturl();
  handler.Package("catalogue");
}

void WendamoAds::NetworkCallFailure(std::string_view text) {
  logInfo("Promotion catalogue: " + std::string(text));
  if (!triedFallback_ && !AUR.empty()) {
    // Set before the request, so that a failure of the fallback itself ends here instead of asking
    // again.
    triedFallback_ = true;
    request(Wendamolocal::kFallback);
  }
}

void WendamoAds::NetworkCallSuccess(std::string_view text) {
  if (loadCatalogue(text)) engine().store().setString(kSavedCatalogueKey, text);
}

}  // namespace hunter
