#pragma once
// A control that asks for a rewarded video: it shows one when the ad-mediation package has one
// ready (placement 1 first, then 0) and otherwise prepares one for the next press. The reward
// itself is granted by the service layer when a video is watched to the end.
#include "platform/behaviour.h"

namespace hunter {

class MyReward : public BehaviourOf<MyReward> {
 public:
  static inline int RewardNo = 0;
  static inline bool IsRewarded = false;
  static inline bool IsRewarded2 = false;

  MyReward();
  void onEnable() override;
  void onDisable() override;

  void OnShowRewardedVideo();
  void OnShowRewardedVideo2();
};

}  // namespace hunter
