// The window's frame pacing: frames that finish early sleep out their period, a late frame does
// not sleep at all, and the next frame is paced from the late one's end.
#include <gtest/gtest.h>

#include <vector>

#include "platform/frame_limiter.h"

namespace hunter {
namespace {

constexpr int64_t kMs = 1'000'000;

// Runs frames of the given lengths (ms of work each) through a 50 Hz limiter (20 ms budget) and
// returns the sleep after each.
std::vector<int64_t> sleepsAfter(const std::vector<int64_t>& workMs, int hz = 50) {
  FrameLimiter limiter(hz);
  int64_t now = 1000 * kMs;
  limiter.sleepAfterFrame(now);  // the frame before the first one measured
  std::vector<int64_t> sleeps;
  for (int64_t work : workMs) {
    now += work * kMs;
    const int64_t sleep = limiter.sleepAfterFrame(now);
    sleeps.push_back(sleep / kMs);
    now += sleep;
  }
  return sleeps;
}

TEST(FrameLimiter, EarlyFramesSleepOutTheirBudget) {
  EXPECT_EQ(sleepsAfter({5, 12, 19}), (std::vector<int64_t>{15, 8, 1}));
}

TEST(FrameLimiter, ALateFrameIsNotFollowedByASleep) {
  // 22 ms of work on a 20 ms budget: no sleep at all, so the rate is 45 Hz and not 25 Hz.
  EXPECT_EQ(sleepsAfter({22, 22, 22}), (std::vector<int64_t>{0, 0, 0}));
  // The frame after a late one gets its whole budget from the late one's end, not a shortened one.
  EXPECT_EQ(sleepsAfter({30, 5, 5}), (std::vector<int64_t>{0, 15, 15}));
  // Exactly on budget counts as on time, with nothing left to sleep.
  EXPECT_EQ(sleepsAfter({20, 20}), (std::vector<int64_t>{0, 0}));
}

TEST(FrameLimiter, NoRateMeansNoSleepAndTheRateSetsTheBudget) {
  EXPECT_EQ(sleepsAfter({1, 1}, 0), (std::vector<int64_t>{0, 0}));
  EXPECT_EQ(sleepsAfter({1, 1}, -5), (std::vector<int64_t>{0, 0}));
  // 100 Hz: a 10 ms budget.
  EXPECT_EQ(sleepsAfter({4, 4}, 100), (std::vector<int64_t>{6, 6}));
  EXPECT_EQ(FrameLimiter().rate(), FrameLimiter::kFallbackHz);
}

}  // namespace
}  // namespace hunter
