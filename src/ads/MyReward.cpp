/*
 * Raises a static flag for the pressed offer, then passes the request to RewardedVideo. The flags
 * belong to the class, not the object, so disabling one instance clears both flags for every
 * instance.
 */
#include "ads/MyReward.h"

#include "platform/ads.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "services/RewardedVideo.h"

namespace hunter {

MyReward::MyReward() {
  HUNTER_OPERATION(MyReward, OnShowRewardedVideo);
  HUNTER_OPERATION(MyReward, OnShowRewardedVideo2);
}

void MyReward::onEnable() {
  RewardNo = 0;
  logInfo(std::string("Is on2 ") + (IsRewarded2 ? "True" : "False"));
}

void MyReward::onDisable() {
  IsRewarded = false;
  IsRewarded2 = false;
}

void MyReward::OnShowRewardedVideo() {
  IsRewarded = true;
  RewardedVideo::request(engine().service<AdMediation>());
}

void MyReward::OnShowRewardedVideo2() {
  IsRewarded2 = true;
  RewardedVideo::request(engine().service<AdMediation>());
}

}  // namespace hunter
