// Dynamic resolution against a model machine whose frame cost has a fixed part and a part that
// goes with the number of pixels (the square of the render scale): it settles where frames fit
// the budget, comes back up when the load goes, ignores a lone spike, lowers at once for a run of
// slow frames, and under vsync (a frame never reads faster than its period) probes upwards and
// backs off when a probe misses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/dynamic_resolution.h"
#include "platform/settings_store.h"

namespace hunter {
namespace {

constexpr double kBudget = 1000.0 / 60.0;

struct Machine {
  double fixedMs;
  double pixelMsAtFullScale;
  double cost(float scale) const { return fixedMs + pixelMsAtFullScale * scale * scale; }
};

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5))];
}

// Runs `frames` frames; returns the frame times of the last `tail` of them.
std::vector<double> run(DynamicResolution& d, const Machine& m, int frames, int tail) {
  std::vector<double> times;
  for (int i = 0; i < frames; ++i) {
    const double t = m.cost(d.scale());
    if (i >= frames - tail) times.push_back(t);
    d.addFrame(t);
  }
  return times;
}

struct SettleCase {
  const char* name;
  Machine machine;
  float lowest, highest;  // where the scale must end up
};

class DynamicResolutionSettles : public ::testing::TestWithParam<SettleCase> {};

TEST_P(DynamicResolutionSettles, WithinTheBudget) {
  const SettleCase& c = GetParam();
  DynamicResolution d;
  const std::vector<double> tail = run(d, c.machine, 1200, 400);
  EXPECT_GE(d.scale(), c.lowest);
  EXPECT_LE(d.scale(), c.highest);
  // Unless the floor is reached, the settled frames hold the budget.
  if (d.scale() > d.config().minScale) {
    EXPECT_LE(percentile(tail, 0.95), kBudget);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Machines, DynamicResolutionSettles,
    ::testing::Values(SettleCase{"fastMachineKeepsFullScale", {4, 6}, 1.0f, 1.0f},
                      SettleCase{"pixelBoundMachineLowersTheScale", {3, 22}, 0.6f, 0.85f},
                      SettleCase{"hopelessMachineStopsAtTheFloor", {14, 40}, 0.5f, 0.5f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DynamicResolution, ComesBackUpWhenTheLoadGoes) {
  DynamicResolution d;
  run(d, {3, 22}, 600, 1);
  ASSERT_LT(d.scale(), 0.9f);
  run(d, {2, 6}, 600, 1);
  EXPECT_FLOAT_EQ(d.scale(), 1.0f);
}

TEST(DynamicResolution, ALoneSpikeMovesNothing) {
  DynamicResolution d;
  for (int i = 0; i < 200; ++i) d.addFrame(i % 50 == 7 ? 120.0 : 8.0);
  EXPECT_FLOAT_EQ(d.scale(), 1.0f);
}

struct RunCase {
  const char* name;
  bool swapWaits;
  std::vector<double> frames;  // fed from full scale, all within the first window
  bool lowered;                // whether the scale is below full after them
};

class DynamicResolutionRuns : public ::testing::TestWithParam<RunCase> {};

TEST_P(DynamicResolutionRuns, LowerBeforeTheWindowEnds) {
  const RunCase& c = GetParam();
  DynamicResolution::Config config;
  config.swapWaits = c.swapWaits;
  DynamicResolution d(config);
  ASSERT_LT(c.frames.size(), static_cast<size_t>(config.window));
  for (double ms : c.frames) d.addFrame(ms);
  if (c.lowered) {
    EXPECT_LT(d.scale(), 1.0f);
    // Aimed at the run's fastest frame and no further than a window's lowering.
    EXPECT_GE(d.scale(), 0.85f - 1e-4f);
  } else {
    EXPECT_FLOAT_EQ(d.scale(), 1.0f);
  }
}

std::vector<double> repeated(std::initializer_list<std::pair<int, double>> parts) {
  std::vector<double> out;
  for (const auto& [n, ms] : parts) out.insert(out.end(), static_cast<size_t>(n), ms);
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, DynamicResolutionRuns,
    ::testing::Values(RunCase{"sixSlowFramesInARow", false, repeated({{3, 8}, {6, 30}}), true},
                      RunCase{"fiveSlowFramesWaitForTheWindow", false, repeated({{5, 30}, {10, 8}}), false},
                      RunCase{"aFastFrameBreaksTheRun", false, repeated({{5, 30}, {1, 8}, {5, 30}, {1, 8}}), false},
                      RunCase{"framesJustUnderTheBudgetAreNoRun", false, repeated({{15, 15}}), false},
                      RunCase{"sixMissedPeriodsUnderVsync", true, repeated({{6, 2 * kBudget}}), true},
                      RunCase{"periodsMetUnderVsyncAreNoRun", true, repeated({{15, kBudget}}), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DynamicResolution, AMachineFarOverTheBudgetReachesTheFloorWithinAFewRuns) {
  DynamicResolution d;
  const Machine hopeless{14, 40};
  int frames = 0;
  while (d.scale() > d.config().minScale && frames < 200) {
    d.addFrame(hopeless.cost(d.scale()));
    ++frames;
  }
  // Each run lowers by a window's step at most: 1 -> 0.85 -> 0.7 -> 0.55 -> 0.5.
  EXPECT_LE(frames, 4 * d.config().lowerAfterRun);
  EXPECT_FLOAT_EQ(d.scale(), d.config().minScale);
}

TEST(DynamicResolution, ASettledScaleHoldsUnderJitter) {
  DynamicResolution d;
  const Machine m{3, 22};
  uint32_t seed = 12345;
  // Each frame 0.9 to 1.1 times the model's cost: the scale settles, and only the occasional probe
  // upwards (which falls back when it misses) moves it.
  const auto jittered = [&](float scale) {
    seed = seed * 1664525u + 1013904223u;
    return m.cost(scale) * (0.9 + 0.2 * static_cast<double>(seed >> 8) / static_cast<double>(1u << 24));
  };
  for (int i = 0; i < 600; ++i) d.addFrame(jittered(d.scale()));
  ASSERT_LT(d.scale(), 0.9f);
  float lowest = d.scale(), highest = d.scale();
  std::vector<double> tail;
  for (int i = 0; i < 1200; ++i) {
    tail.push_back(jittered(d.scale()));
    d.addFrame(tail.back());
    lowest = std::min(lowest, d.scale());
    highest = std::max(highest, d.scale());
  }
  EXPECT_LE(highest - lowest, 0.1f);
  EXPECT_GT(lowest, 0.6f);
  EXPECT_LE(percentile(tail, 0.95), kBudget);
}

// Under vsync a frame reads a whole number of display periods.
double withVsync(double cost) { return std::ceil(cost / kBudget - 1e-9) * kBudget; }

TEST(DynamicResolution, UnderVsyncProbesUpAndBacksOffAfterAMiss) {
  DynamicResolution::Config config;
  config.swapWaits = true;
  DynamicResolution d(config);
  // A frame that reads exactly its period is not a miss: a machine that fits keeps full scale.
  for (int i = 0; i < 600; ++i) d.addFrame(withVsync(Machine{3, 10}.cost(d.scale())));
  ASSERT_FLOAT_EQ(d.scale(), 1.0f);
  // A heavy stretch lowers the scale; afterwards the machine fits at 0.9 but not above.
  for (int i = 0; i < 200; ++i) d.addFrame(withVsync(Machine{3, 40}.cost(d.scale())));
  ASSERT_LT(d.scale(), 0.8f);
  const Machine m{3, 16};  // 0.9: 16.0 ms, one period; 0.95: 17.4 ms, two periods
  float previous = d.scale();
  std::vector<int> failedProbes;
  for (int i = 0; i < 8000; ++i) {
    d.addFrame(withVsync(m.cost(d.scale())));
    if (d.scale() < previous && previous > 0.9f) failedProbes.push_back(i);
    previous = d.scale();
  }
  // It climbs back by probes although every frame reads the period ...
  EXPECT_GE(d.scale(), 0.75f);
  ASSERT_GE(failedProbes.size(), 3u) << "never probed above what fits";
  // ... and each probe that misses makes the next one wait longer.
  for (size_t i = 2; i < failedProbes.size(); ++i)
    EXPECT_GT(failedProbes[i] - failedProbes[i - 1], failedProbes[i - 1] - failedProbes[i - 2]) << "probe " << i;
}

TEST(DynamicResolution, IgnoresTimesThatAreNoTimes) {
  DynamicResolution d;
  for (int i = 0; i < 100; ++i) {
    d.addFrame(std::numeric_limits<double>::quiet_NaN());
    d.addFrame(-5);
    d.addFrame(std::numeric_limits<double>::infinity());
  }
  EXPECT_FLOAT_EQ(d.scale(), 1.0f);
}

TEST(DynamicResolution, TheSavedSwitchIsOnUntilTurnedOff) {
  auto store = SettingsStore::inMemory();
  EXPECT_TRUE(dynamicResolutionEnabled(*store));
  setDynamicResolutionEnabled(*store, false);
  EXPECT_FALSE(dynamicResolutionEnabled(*store));
  setDynamicResolutionEnabled(*store, true);
  EXPECT_TRUE(dynamicResolutionEnabled(*store));
}

}  // namespace
}  // namespace hunter
