/*
 * Looks up the button once at first run and hands it to bindStoreButton.
 */
#include "ads/MoreGames.h"

#include "ads/StoreButton.h"

namespace hunter {

void MoreGames::onFirstRun() {
  MoreAppsButton = getComponent<Button>();
  bindStoreButton(MoreAppsButton.get(), &FabloraAds::MoreApps, "MoreGames");
}

}  // namespace hunter
