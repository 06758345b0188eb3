#include "services/RewardedVideo.h"

#include "platform/ads.h"
#include "platform/engine.h"
#include "state/GameManager.h"

namespace hunter {

void RewardedVideo::onCreate() { Rewardinstance = this; }

void RewardedVideo::OnShowRewardedVideo() {
  AdMediation& ads = engine().service<AdMediation>();
  if (!ads.isReady(0) || !ads.isReady(1)) ads.load(1);
  auto grant = [](bool completed) {
    if (completed) GameManager::Instance().SetCoins(kReward);
  };
  if (ads.isReady(1)) {
    ads.show(1, grant);
  } else if (ads.isReady(0)) {
    ads.show(0, grant);
  } else {
    ads.load(1);
  }
}

}  // namespace hunter
