/*
 * Finds its button at first run and leaves the wiring to bindStoreButton.
 */
#include "ads/RateUS.h"

#include "ads/StoreButton.h"

namespace hunter {

void RateUS::onFirstRun() {
  RateUSButton = getComponent<Button>();
  bindStoreButton(RateUSButton.get(), &FabloraAds::RateUs, "RateUS");
}

}  // namespace hunter
