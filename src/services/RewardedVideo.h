#pragma once
// The rewarded-video request of the service layer: it shows a ready video (placement 1 first,
// then 0) and otherwise asks placement 1 to load one. A video watched to its end adds 100 coins
// through GameManager::SetCoins; a skipped one grants nothing. It lives on an object of the
// scene that offers videos and registers itself as the class-wide instance when created.
#include "platform/behaviour.h"

namespace hunter {

class RewardedVideo : public BehaviourOf<RewardedVideo> {
 public:
  static constexpr int kReward = 100;
  static inline Ref<RewardedVideo> Rewardinstance;

  void onCreate() override;
  void OnShowRewardedVideo();
};

}  // namespace hunter
