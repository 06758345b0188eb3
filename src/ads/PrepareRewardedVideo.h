#pragma once
// Keeps a rewarded video on its way while its object shows: when shown, and again after a video
// has finished on screen, it asks the ad package to load the preferred placement unless a video
// is ready or loading already. On the main menu and the free-coins offer this means a WATCH VIDEO
// press finds a video ready. A request never waits for a load, so a press that still finds none
// (the offer opened the moment the menu did) is kept by KeepPress and asked again as soon as the
// video is ready, while the offer is still open.
#include "platform/behaviour.h"

namespace hunter {

class PrepareRewardedVideo : public BehaviourOf<PrepareRewardedVideo> {
 public:
  PrepareRewardedVideo();
  void onEnable() override;
  void onDisable() override;
  void update() override;

  // Bound after the watch button's own request: remembers a press that showed nothing while a
  // video was loading.
  void KeepPress();

 private:
  void prepare();
  bool wasShowing_ = false;
  bool pressKept_ = false;
};

}  // namespace hunter
