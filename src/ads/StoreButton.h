#pragma once
// The shared wiring of RateUS and MoreGames: a click listener on `button` that calls `operation`
// on the FabloraAds instance of this moment.
#include "platform/ui.h"
#include "services/FabloraAds.h"

namespace hunter {

void bindStoreButton(Button* button, void (FabloraAds::*operation)(), const char* owner);

}  // namespace hunter
