/*
 * Guards the scale of game time against bad values and measures real frame durations on a
 * monotonic clock.
 */
#include "platform/time.h"

#include <chrono>

#include "platform/log.h"

namespace hunter {

void Time::setTimeScale(float scale) {
  // Negated so that NaN, which fails every comparison, is refused too.
  if (!(scale >= 0.0f)) {
    logError("setTimeScale: the time scale must be 0 or more; ignored");
    return;
  }
  timeScale_ = scale;
}

double WallClock::nextFrameSeconds() {
  int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                    std::chrono::steady_clock::now().time_since_epoch()).count();
  double dt = lastNanos_ < 0 ? 1.0 / 60.0 : static_cast<double>(now - lastNanos_) * 1e-9;
  lastNanos_ = now;
  return dt;
}

}  // namespace hunter
