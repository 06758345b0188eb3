#pragma once
// Shows another object `Delay` seconds (scaled time) after this one is shown. Hiding this object
// cancels the wait; showing it again starts a full new one.
#include "platform/behaviour.h"

namespace hunter {

class DelayEnableAds : public BehaviourOf<DelayEnableAds> {
 public:
  float Delay = 0;
  ObjectRef OnOBJ;

  void onEnable() override;

 private:
  Sequence showLater();
};

}  // namespace hunter
