/*
 * Starts rewarded videos on demand and pays for them separately, when the ad service reports how a
 * video ended. The request only shows or loads a video; the coins come from the completion
 * listener that onCreate registers. Only the instance held in the shared reference owns a
 * listener, and onDestroy takes it away again.
 */
#include "services/RewardedVideo.h"

#include "platform/log.h"
#include "state/GameManager.h"

namespace hunter {

bool RewardedVideo::request(AdMediation& ads) {
  if (!ads.isReady(kOtherPlacement)) {
    ads.load(kPreferredPlacement);
  } else if (!ads.isReady(kPreferredPlacement)) {
    ads.load(kPreferredPlacement);
  }
  if (ads.isReady(kPreferredPlacement)) return ads.show(kPreferredPlacement);
  if (ads.isReady(kOtherPlacement)) return ads.show(kOtherPlacement);
  ads.load(kPreferredPlacement);
  return false;
}

void RewardedVideo::onCreate() {
  // One listener per process: a second instance would pay every video twice.
  if (RewardedVideo* existing = Rewardinstance.get(); existing && existing != this) {
    logWarning("RewardedVideo: a second instance was created; the first one keeps granting the rewards");
    return;
  }
  Rewardinstance = this;
  listenerId_ = engine().service<AdMediation>().addCompletionListener([](int placement, bool completed) {
    if (!completed) {
      logInfo("RewardedVideo: the video of placement " + std::to_string(placement) + " was not watched to the end");
      return;
    }
    GameManager::Instance().SetCoins(kReward);
    logInfo("RewardedVideo: +" + std::to_string(kReward) + " coins");
  });
}

void RewardedVideo::onDestroy() {
  // 0 is the value of an instance that never registered, such as a duplicate turned away in
  // onCreate, so it has no listener to remove.
  if (listenerId_ == 0) return;
  if (AdMediation* ads = engine().findService<AdMediation>()) ads->removeCompletionListener(listenerId_);
  listenerId_ = 0;
}

void RewardedVideo::OnShowRewardedVideo() { request(engine().service<AdMediation>()); }

}  // namespace hunter
