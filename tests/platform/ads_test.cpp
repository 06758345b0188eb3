// The ad-mediation stand-in: load delay, the overlay on real time, completion reports, and the
// refusals (not ready, busy, bad placement).
#include "platform/ads.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/log.h"

namespace hunter {
namespace {

// Drives the engine's AdMediation service through loading, showing and finishing a video, moving
// time on with engine.runFor. A placement has to be loaded and given time to become ready before
// show accepts it. The outcome then comes back through the callback passed to show and through the
// completion listeners. Every test has its own engine, so no load or listener carries over.
class AdsTest : public ::testing::Test {
 protected:
  Engine engine;
  // Must stay below engine: members are initialised in order of declaration, and this reference is
  // taken from it.
  AdMediation& ads = engine.service<AdMediation>();
};

TEST_F(AdsTest, LoadIsReadyAfterTheDelayEvenWhilePaused) {
  engine.time().setTimeScale(0);
  EXPECT_FALSE(ads.isReady(1));
  ads.load(1);
  EXPECT_TRUE(ads.isLoading(1));
  // Brackets the delay: not ready at 1.4 s, ready by 1.6 s, with the time scale at 0 throughout.
  engine.runFor(1.4);
  EXPECT_FALSE(ads.isReady(1));
  engine.runFor(0.2);
  EXPECT_TRUE(ads.isReady(1));
  EXPECT_FALSE(ads.isReady(0)) << "placements are separate";
}

TEST_F(AdsTest, ShownVideoRunsItsOverlayOnRealTimeThenReportsCompletion) {
  std::vector<std::string> reports;
  ads.addCompletionListener([&](int placement, bool completed) {
    reports.push_back("listener " + std::to_string(placement) + (completed ? " completed" : " skipped"));
  });
  ads.load(1);
  engine.runFor(1.5);
  ASSERT_TRUE(ads.isReady(1));

  engine.time().setTimeScale(0);  // the game is paused behind the video
  ASSERT_TRUE(ads.show(1, [&](bool completed) { reports.push_back(completed ? "callback completed" : "callback skipped"); }));
  EXPECT_EQ(ads.showingPlacement(), 1);
  EXPECT_FALSE(ads.isReady(1)) << "a shown video must be loaded again";
  engine.runFor(2);
  // The overlay lasts 5 s, so 2 s in leaves 3. Nothing is reported at 4.9 s; both reports are in
  // by 5.1 s.
  EXPECT_NEAR(ads.overlaySecondsLeft(), 3.0, 0.05);
  engine.runFor(2.9);
  EXPECT_TRUE(reports.empty());
  engine.runFor(0.2);
  // The order matters: show's own callback runs before the listeners.
  EXPECT_EQ(reports, (std::vector<std::string>{"callback completed", "listener 1 completed"}));
  EXPECT_EQ(ads.showingPlacement(), -1);
  EXPECT_EQ(ads.overlaySecondsLeft(), 0.0);
  EXPECT_FALSE(ads.isReady(1));
}

TEST_F(AdsTest, RefusedShowsReportNothing) {
  int reports = 0;
  ads.addCompletionListener([&](int, bool) { ++reports; });
  EXPECT_FALSE(ads.show(0, [&](bool) { ++reports; }));

  ads.load(0);
  ads.load(1);
  engine.runFor(2);
  ASSERT_TRUE(ads.show(0, [&](bool) { ++reports; }));
  EXPECT_FALSE(ads.show(1)) << "a second video started over the first";
  // The refused show must not use up the loaded video.
  EXPECT_TRUE(ads.isReady(1));

  LogCapture log;
  EXPECT_FALSE(ads.show(-1));
  ads.load(99);
  // One message from show(-1) and one from load(99).
  EXPECT_EQ(log.count("outside 0.."), 2);
  // Still zero because no time has run since the accepted show.
  EXPECT_EQ(reports, 0);
}

TEST_F(AdsTest, SkippedVideoIsReportedNotCompletedAndNoFillNeverReadies) {
  std::vector<bool> results;
  ads.load(0);
  engine.runFor(1.6);
  ASSERT_TRUE(ads.show(0, [&](bool completed) { results.push_back(completed); }));
  engine.runFor(1);
  ads.skipShowing();
  // Runs past the full 5 s, so a late second report from the skipped video would show up in
  // results.
  engine.runFor(6);
  EXPECT_EQ(results, std::vector<bool>{false});

  ads.setFillAvailable(false);
  LogCapture log;
  ads.load(0);
  engine.runFor(3);
  EXPECT_FALSE(ads.isReady(0));
  EXPECT_TRUE(log.contains("no rewarded video available"));
}

}  // namespace
}  // namespace hunter
