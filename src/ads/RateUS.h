#pragma once
// Makes the button on its own object open the game's rating page through the service layer.
// The button calls the FabloraAds instance there was when this first ran.
#include "platform/behaviour.h"
#include "platform/ui.h"

namespace hunter {

class RateUS : public BehaviourOf<RateUS> {
 public:
  Ref<Button> RateUSButton;
  void onFirstRun() override;
};

}  // namespace hunter
