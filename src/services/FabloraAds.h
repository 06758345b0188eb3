#pragma once
// The maker's store links: the game's rating page and the page of the maker's other games. The
// menus and the rate / more-games buttons call the shared instance; links open through the
// platform's application services (which only accept store and web links).
#include <string>
#include <string_view>

namespace hunter {

class FabloraAds {
 public:
  // The shared instance of the running game (created on first use, lives for the process).
  static FabloraAds& instance();

  // The game's store identifier and the maker's developer page; settings with these defaults.
  std::string productId = "com.hunter.valley";
  std::string moreAppsUrl = "https://play.google.com/store/apps/developer?id=Hunter+Games";

  // "market://details?id=" + package.
  static std::string storeLink(std::string_view package) { return "market://details?id=" + std::string(package); }

  // Opens storeLink(productId).
  void RateUs();
  void MoreApps();
};

}  // namespace hunter
