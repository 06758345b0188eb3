#pragma once
// Makes the button on its own object open the maker's page of games through the service layer.
// The button calls the FabloraAds instance there was when this first ran.
#include "platform/behaviour.h"
#include "platform/ui.h"

namespace hunter {

class MoreGames : public BehaviourOf<MoreGames> {
 public:
  Ref<Button> MoreAppsButton;
  void onFirstRun() override;
};

}  // namespace hunter
