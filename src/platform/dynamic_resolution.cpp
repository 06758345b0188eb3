/*
 * Steers a render scale from measured frame times. addFrame is the entry: it marks each frame as
 * missed or not, then reaches a decision either through a run of misses or through a full window.
 * Both paths end in lower or raise, and the history counters decide how soon the next upward probe
 * may come.
 */
#include "platform/dynamic_resolution.h"

#include <algorithm>
#include <cmath>

#include "platform/settings_store.h"

namespace hunter {

DynamicResolution::DynamicResolution(const Config& config) : config_(config) {
  config_.window = std::max(config_.window, 1);
  config_.minScale = std::clamp(config_.minScale, 0.05f, 1.0f);
  config_.maxScale = std::clamp(config_.maxScale, config_.minScale, 1.0f);
  reset();
}

void DynamicResolution::reset() {
  window_.clear();
  window_.reserve(static_cast<size_t>(config_.window));
  scale_ = config_.maxScale;
  framesSinceMiss_ = 0;
  runOver_ = 0;
  runFastest_ = 0;
  probeAfter_ = config_.probeAfterFrames;
  probing_ = false;
}

void DynamicResolution::setBudgetMs(double ms) {
  // The budget is a divisor's counterpart under the square root in lower, so zero, negative and
  // non-finite values leave the old one in force.
  if (std::isfinite(ms) && ms > 0) config_.budgetMs = ms;
}

void DynamicResolution::raise(bool probe) {
  const float next = std::min(config_.maxScale, scale_ + config_.step);
  if (next <= scale_) return;
  scale_ = next;
  probing_ = probe;
}

void DynamicResolution::lower(double slowMs) {
  // The pixels' share of the cost goes with the square of the scale; aim under the budget.
  const double wanted = scale_ * std::sqrt(config_.budgetMs * config_.targetShare / slowMs);
  // One lowering takes off between step and 0.15. From scale 1 with a 16.67 ms budget, 17 ms
  // frames want about 0.91 and get it, while 20 ms frames want 0.84 and stop at 0.85.
  const float lowered = static_cast<float>(
      std::clamp(wanted, static_cast<double>(scale_) - 0.15, static_cast<double>(scale_) - config_.step));
  scale_ = std::max(config_.minScale, lowered);
  // A probe that did not hold: wait longer before the next one.
  if (probing_) probeAfter_ = std::min(probeAfter_ * 2, config_.maxProbeAfterFrames);
  probing_ = false;
  framesSinceMiss_ = 0;
}

float DynamicResolution::addFrame(double workMs) {
  if (!std::isfinite(workMs) || workMs < 0) return scale_;
  window_.push_back(workMs);
  const double lowerAt = config_.budgetMs * (config_.swapWaits ? config_.missedPeriodShare : config_.lowerAbove);
  const bool missed = workMs > lowerAt;
  framesSinceMiss_ = missed ? 0 : framesSinceMiss_ + 1;
  runFastest_ = missed ? (runOver_ > 0 ? std::min(runFastest_, workMs) : workMs) : 0;
  runOver_ = missed ? runOver_ + 1 : 0;
  if (config_.lowerAfterRun > 0 && runOver_ >= config_.lowerAfterRun) {
    // Every frame of the run was at least this slow; the next window judges the new scale only.
    const double fastest = runFastest_;
    runOver_ = 0;
    window_.clear();
    if (scale_ > config_.minScale) lower(fastest);
    return scale_;
  }
  if (static_cast<int>(window_.size()) < config_.window) return scale_;

  std::vector<double> sorted = window_;
  window_.clear();
  std::sort(sorted.begin(), sorted.end());
  // With 20 frames this picks index 18, the second slowest, so one spike cannot lower the scale.
  const double p90 = sorted[std::min(sorted.size() - 1, static_cast<size_t>(0.9 * static_cast<double>(sorted.size())))];
  const double slowest = sorted.back();
  const double budget = config_.budgetMs;
  if (p90 > lowerAt) {
    lower(p90);
    return scale_;
  }
  if (!config_.swapWaits && slowest < budget * config_.raiseBelow) {
    // A window with clear headroom also cancels the longer wait that failed probes built up.
    probeAfter_ = config_.probeAfterFrames;
    raise(false);
  } else if (framesSinceMiss_ >= probeAfter_) {
    // Restarts the count, so the next probe needs a full wait of its own.
    framesSinceMiss_ = 0;
    raise(true);
  } else {
    probing_ = false;
  }
  return scale_;
}

}  // namespace hunter

namespace hunter {

bool dynamicResolutionEnabled(const SettingsStore& store) {
  return !store.hasKey(kDynamicResolutionKey) || store.getInt(kDynamicResolutionKey) != 0;
}

void setDynamicResolutionEnabled(SettingsStore& store, bool on) { store.setInt(kDynamicResolutionKey, on ? 1 : 0); }

}  // namespace hunter
