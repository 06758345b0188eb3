#pragma once
// Rewarded videos of the service layer: the request that shows a ready video (placement 1 first,
// then 0) or prepares one for next time, and the reward: every video the ad-mediation package
// reports as watched to the end adds 100 coins, once. A skipped or failed video adds nothing.
#include "platform/ads.h"
#include "platform/behaviour.h"

namespace hunter {

class RewardedVideo : public BehaviourOf<RewardedVideo> {
 public:
  static constexpr int kReward = 100;
  static constexpr int kPreferredPlacement = 1;
  static constexpr int kOtherPlacement = 0;

  // The shared instance (the one whose completion listener grants the coins).
  static inline Ref<RewardedVideo> Rewardinstance;

  // Shows placement 1's video if it is ready, else placement 0's, and otherwise asks placement 1
  // to load; never waits. True when a video started.
  static bool request(AdMediation& ads);

  void onCreate() override;
  void onDestroy() override;
  void OnShowRewardedVideo();

 private:
  int listenerId_ = 0;
};

}  // namespace hunter
