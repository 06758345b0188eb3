#pragma once
// The promotion catalogue: which icons of the maker's other games the cross-promotion icon can
// show. At its first run it fetches the catalogue from the address stored under
// "PromoCatalogueUrl" (and, if that fails, "PromoCatalogueFallbackUrl"); with no address set
// nothing is requested and the catalogue stays empty, so the icon stays hidden. The last good
// reply is kept under "PromoCatalogue", so an offline start still shows the cached icons.
//
// The catalogue is a JSON object {"icons": ["https://host/path/<store id>.png", ...]}. Only
// http and https addresses are kept, at most kMaxEntries of them, each at most kMaxUrlLength
// characters; anything else in the reply is skipped with a log line.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "services/FabloraNetworkHandlerDelegate.h"

namespace hunter {

class WendamoAds : public Clonable<WendamoAds, FabloraNetworkHandlerDelegate> {
 public:
  static constexpr std::string_view kCatalogueUrlKey = "PromoCatalogueUrl";
  static constexpr std::string_view kFallbackUrlKey = "PromoCatalogueFallbackUrl";
  static constexpr std::string_view kSavedCatalogueKey = "PromoCatalogue";
  static constexpr std::size_t kMaxEntries = 64;
  static constexpr std::size_t kMaxUrlLength = 2048;

  // The catalogue's icon addresses, and the entries that weight each product's display time.
  static inline std::vector<std::string> arlist;
  static inline std::vector<std::string> arrpackages;
  // The configured catalogue address and its fallback.
  static inline std::string UR;
  static inline std::string AUR;

  // One icon address of the catalogue, chosen uniformly at random; empty when the catalogue is.
  static std::string getaddsurlpackage();
  // Reads a catalogue reply; false (with the reason) when it is not one. Keeps the old catalogue
  // on failure.
  static bool loadCatalogue(std::string_view json, std::string* error = nullptr);
  // Forgets the catalogue, the addresses and the waiting callbacks (a new process, or a test).
  static void resetCatalogue();
  // Runs once, when the next catalogue arrives: a promotion icon hidden for want of one shows
  // itself then.
  static void whenCatalogueArrives(std::function<void()> callback);

  void onFirstRun() override;
  void NetworkCallFailure(std::string_view text) override;
  void NetworkCallSuccess(std::string_view text) override;

 private:
  void request(int xmltype);
  static inline std::vector<std::function<void()>> waiting_;
  bool triedFallback_ = false;
};

}  // namespace hunter
