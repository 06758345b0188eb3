// Rewarded videos and the small advert hooks: which placement a request shows, the 100-coin
// reward per completed video, delayed showing, and the store-link buttons.
#include <gtest/gtest.h>

#include "ads/DelayEnableAds.h"
#include "ads/MoreGames.h"
#include "ads/MyReward.h"
#include "ads/RateUS.h"
#include "content/HudNotices.h"
#include "platform/ads.h"
#include "platform/app_services.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/scenes.h"
#include "platform/ui.h"
#include "services/FabloraAds.h"
#include "services/RewardedVideo.h"
#include "services/ServiceLayer.h"
#include "state/GameManager.h"

namespace hunter {
namespace {

// Runs the advert components in an Engine whose ad mediation has load and show times set in
// seconds, so a test moves a video along by running the engine clock. Tests make a placement
// ready, press a button component or ask RewardedVideo directly, then read the placement on screen
// and the coin balance. Tests that expect coins build the service layer first. GameManager and
// MyReward keep static state outside the engine, so SetUp resets it before each test.
class RewardedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameManager::resetForNewProcess();
    MyReward::IsRewarded = MyReward::IsRewarded2 = false;
    // Starts at a value other than 0, so a later 0 proves that the component wrote it.
    MyReward::RewardNo = 5;
    // With 0.5 s to load and 2 s to show, a run of 0.6 s finishes a load and one of 2.5 s finishes
    // a video.
    ads().setLoadSeconds(0.5);
    ads().setShowSeconds(2);
  }
  AdMediation& ads() { return engine.service<AdMediation>(); }
  void makeReady(int placement) {
    // A load time of 0 makes the placement ready without running a frame. The 0.5 s is put back
    // afterwards so that loads started by the code under test take time again.
    ads().setLoadSeconds(0);
    ads().load(placement);
    ads().setLoadSeconds(0.5);
  }
  MyReward& rewardButton() {
    GameObject& o = engine.createObject("Free coins");
    return o.addComponent<MyReward>();
  }
  int coins() { return GameManager::Instance().GetCoins(); }

  Engine engine;
};

struct RequestCase {
  const char* name;
  bool ready0;
  bool ready1;
  int shown;  // placement on screen after the request, -1 for none
};

class RewardedRequestTest : public RewardedTest, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(RewardedRequestTest, ShowsTheReadyPlacementPreferringOneAndPreparesOne) {
  const RequestCase& c = GetParam();
  if (c.ready0) makeReady(0);
  if (c.ready1) makeReady(1);
  // Request returns whether a video came up, so the -1 case must give false.
  EXPECT_EQ(RewardedVideo::request(ads()), c.shown >= 0);
  EXPECT_EQ(ads().showingPlacement(), c.shown);
  // Whatever was not shown from placement 1 is on its way for the next request.
  if (c.shown != 1) {
    // No frame has run since the request, so with a 0.5 s load placement 1 is normally still
    // loading here; either state passes.
    EXPECT_TRUE(ads().isLoading(1) || ads().isReady(1));
  }
}

INSTANTIATE_TEST_SUITE_P(Placements, RewardedRequestTest,
                         ::testing::Values(RequestCase{"BothReady", true, true, 1}, RequestCase{"OnlyZeroReady", true, false, 0},
                                           RequestCase{"OnlyOneReady", false, true, 1},
                                           RequestCase{"NoneReady", false, false, -1}),
                         [](const ::testing::TestParamInfo<RequestCase>& info) { return std::string(info.param.name); });

TEST_F(RewardedTest, NothingReadyShowsNothingAndTheNextRequestShowsTheLoadedVideo) {
  MyReward& button = rewardButton();
  button.OnShowRewardedVideo();
  // The flag follows the press, not the video: it is set although nothing is on screen.
  EXPECT_TRUE(MyReward::IsRewarded);
  EXPECT_EQ(ads().showingPlacement(), -1);
  // Longer than the 0.5 s load that the first press started.
  engine.runFor(0.6);
  button.OnShowRewardedVideo2();
  EXPECT_TRUE(MyReward::IsRewarded2);
  EXPECT_EQ(ads().showingPlacement(), 1);
}

TEST_F(RewardedTest, ACompletedVideoAddsOneHundredOnceAndASkippedOneNothing) {
  ensureServiceLayer(engine);
  engine.step();
  MyReward& button = rewardButton();
  makeReady(1);
  button.OnShowRewardedVideo();
  ASSERT_EQ(ads().showingPlacement(), 1);
  engine.runFor(2.5);
  EXPECT_EQ(coins(), RewardedVideo::kReward);
  // Long enough to expose a payment repeated on later frames.
  engine.runFor(5);
  EXPECT_EQ(coins(), RewardedVideo::kReward) << "one completion, one reward";

  makeReady(1);
  button.OnShowRewardedVideo();
  // Halfway through the 2 s video; the 3 s after the skip go well past the point where it would
  // have completed.
  engine.runFor(1);
  ads().skipShowing();
  engine.runFor(3);
  EXPECT_EQ(coins(), RewardedVideo::kReward) << "a skipped video pays nothing";

  ads().setFillAvailable(false);  // offline: nothing loads, nothing is shown, nothing is paid
  button.OnShowRewardedVideo();
  engine.runFor(3);
  EXPECT_EQ(ads().showingPlacement(), -1);
  EXPECT_EQ(coins(), RewardedVideo::kReward);
}

TEST_F(RewardedTest, ClosingTheVideoOnScreenEarnsNothing) {
  ensureServiceLayer(engine);
  buildHudNotices(engine);
  engine.step();
  makeReady(1);
  rewardButton().OnShowRewardedVideo();
  engine.runFor(0.5);
  GameObject* close = engine.find("Notices/Rewarded video/Close");
  ASSERT_NE(close, nullptr) << "the close control shows with the video";
  close->getComponent<Button>()->click();
  // The video was closed after 0.5 s of its 2 s, so a completion that still paid would show up
  // within this run.
  engine.runFor(3);
  EXPECT_EQ(ads().showingPlacement(), -1);
  EXPECT_EQ(engine.find("Notices/Rewarded video"), nullptr);
  EXPECT_EQ(coins(), 0);
}

TEST_F(RewardedTest, EveryCompletionPaysOnceAcrossScenesAndExtraInstances) {
  auto& scenes = engine.service<SceneManager>();
  scenes.addScene("A", [](Engine& e) {
    ensureServiceLayer(e);
    // A scene that brings its own instance must not make a video pay twice.
    e.createObject("Video").addComponent<RewardedVideo>();
  });
  scenes.addScene("B", [](Engine& e) { ensureServiceLayer(e); });
  // The second visit to A checks that a scene loaded again neither loses the payment nor doubles
  // it.
  for (const char* scene : {"A", "B", "A"}) {
    scenes.loadScene(scene);
    engine.runFrames(2);
    // The balance carries over between scenes, so each round compares the difference.
    const int before = coins();
    makeReady(0);
    ASSERT_NE(RewardedVideo::Rewardinstance.get(), nullptr);
    // Read through the static reference each round, because a scene change may replace the
    // instance.
    RewardedVideo::Rewardinstance->OnShowRewardedVideo();
    engine.runFor(2.5);
    EXPECT_EQ(coins() - before, RewardedVideo::kReward) << "in scene " << scene;
  }
  int layers = 0;
  // Each of the three loads asks for the layer, yet one object with its name may exist.
  for (GameObject* o : engine.allObjects()) layers += o && o->name() == kServiceLayerObjectName;
  EXPECT_EQ(layers, 1);
}

TEST_F(RewardedTest, MyRewardFlagsFollowShowingAndHiding) {
  LogCapture log;
  MyReward& button = rewardButton();
  // SetUp left 5 here, and no frame has run: adding the component is enough to reset it.
  EXPECT_EQ(MyReward::RewardNo, 0);
  EXPECT_TRUE(log.contains("Is on2 False"));
  button.OnShowRewardedVideo2();
  button.gameObject().setActive(false);
  EXPECT_FALSE(MyReward::IsRewarded2);
  // Set by hand again to show that the reset happens on each activation, not just the first.
  MyReward::RewardNo = 3;
  button.gameObject().setActive(true);
  EXPECT_EQ(MyReward::RewardNo, 0);
}

TEST_F(RewardedTest, DelayEnableAdsShowsAfterItsDelayAndStartsOverWhenShownAgain) {
  GameObject& target = engine.createObject("Offer");
  target.setActive(false);
  // Enabling code can run inside addComponent, so the batch lets Delay and OnOBJ be set first.
  engine.beginBatch();
  GameObject& holder = engine.createObject("Delay");
  auto& delay = holder.addComponent<DelayEnableAds>();
  delay.Delay = 2;
  delay.OnOBJ = &target;
  engine.endBatch();
  engine.runFor(1.5);
  holder.setActive(false);  // cancels the wait
  // Now 2.5 s after the start, so an uncancelled 2 s wait would have shown the target.
  engine.runFor(1);
  EXPECT_FALSE(target.activeSelf());
  holder.setActive(true);  // a full new wait
  // A resumed wait had 0.5 s left and would fire within this run; a new one fires only in the next
  // 0.2 s.
  engine.runFor(1.9);
  EXPECT_FALSE(target.activeSelf());
  engine.runFor(0.2);
  EXPECT_TRUE(target.activeSelf());
}

TEST_F(RewardedTest, StoreButtonsOpenTheRatingPageAndTheMakersGames) {
  engine.app().setUrlOpener(AppServices::recordOnlyOpener());
  GameObject& rate = engine.createObject("Rate");
  rate.addComponent<Button>();
  rate.addComponent<RateUS>();
  GameObject& more = engine.createObject("More");
  more.addComponent<Button>();
  more.addComponent<MoreGames>();
  GameObject& bare = engine.createObject("No button");
  bare.addComponent<RateUS>();  // nothing to bind: skipped, no crash
  // Gives the components a frame to bind to their buttons before the clicks.
  engine.step();
  rate.getComponent<Button>()->click();
  more.getComponent<Button>()->click();
  const auto& opened = engine.app().openedUrls();
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0], FabloraAds::storeLink(FabloraAds::instance().productId));
  EXPECT_EQ(opened[1], FabloraAds::instance().moreAppsUrl);
}

}  // namespace
}  // namespace hunter
