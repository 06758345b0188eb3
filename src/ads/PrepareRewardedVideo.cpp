#include "ads/PrepareRewardedVideo.h"

#include "platform/ads.h"
#include "platform/app_services.h"
#include "platform/engine.h"
#include "services/RewardedVideo.h"

namespace hunter {

PrepareRewardedVideo::PrepareRewardedVideo() { HUNTER_OPERATION(PrepareRewardedVideo, KeepPress); }

void PrepareRewardedVideo::prepare() {
  AdMediation& ads = engine().service<AdMediation>();
  if (ads.isReady(RewardedVideo::kPreferredPlacement) || ads.isReady(RewardedVideo::kOtherPlacement)) return;
  ads.load(RewardedVideo::kPreferredPlacement);  // does nothing while one is loading
}

void PrepareRewardedVideo::onEnable() { prepare(); }

// A press belongs to the offer it was made on.
void PrepareRewardedVideo::onDisable() { pressKept_ = false; }

void PrepareRewardedVideo::KeepPress() {
  const AdMediation& ads = engine().service<AdMediation>();
  pressKept_ = ads.showingPlacement() < 0 && ads.isLoading(RewardedVideo::kPreferredPlacement);
}

void PrepareRewardedVideo::update() {
  AdMediation& ads = engine().service<AdMediation>();
  const bool showing = ads.showingPlacement() >= 0;
  // A shown video leaves its placement empty; the next one is asked for as soon as it ends.
  if (wasShowing_ && !showing) prepare();
  wasShowing_ = showing;
  if (pressKept_ && !showing && ads.isReady(RewardedVideo::kPreferredPlacement)) {
    pressKept_ = false;
    if (RewardedVideo* video = RewardedVideo::Rewardinstance.get()) video->OnShowRewardedVideo();
  } else if (pressKept_ && !ads.isLoading(RewardedVideo::kPreferredPlacement) && !showing) {
    pressKept_ = false;  // the load was refused (no fill): nothing to wait for
  }
}

}  // namespace hunter
