/*
 * Spaces frame releases one period apart, carrying the last release time between calls.
 */
#include "platform/frame_limiter.h"

namespace hunter {

void FrameLimiter::setRate(int hz) {
  hz_ = hz > 0 ? hz : 0;
  period_ = hz_ > 0 ? 1'000'000'000 / hz_ : 0;
  released_ = 0;
}

int64_t FrameLimiter::sleepAfterFrame(int64_t nowNanos) {
  if (period_ <= 0) return 0;
  const int64_t due = released_ + period_;
  if (released_ == 0 || nowNanos >= due) {
    released_ = nowNanos;
    return 0;
  }
  // Records the planned release, not the present: released 100, period 16, now 110 stores 116,
  // sleeps 6.
  released_ = due;
  return due - nowNanos;
}

}  // namespace hunter
