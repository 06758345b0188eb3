#pragma once
// Pacing of the window's frames when vsync does not do it: each frame is given one period from
// the moment the previous one was released. A frame that used up its period (or more) is not
// made to wait at all, and the next one is paced from its end, so a slow machine runs as fast as
// it can instead of falling to half the rate.
#include <cstdint>

namespace hunter {

class FrameLimiter {
 public:
  // The rate assumed when the display does not say its refresh rate.
  static constexpr int kFallbackHz = 60;

  // `hz` <= 0: no limit.
  explicit FrameLimiter(int hz = kFallbackHz) { setRate(hz); }
  void setRate(int hz);
  int rate() const { return hz_; }

  // Called when a frame is done, at `nowNanos` (a steady clock). Returns how many nanoseconds to
  // sleep before the next frame starts: 0 without a limit, for the first frame and for a frame
  // that ran late.
  int64_t sleepAfterFrame(int64_t nowNanos);
  // Forget the pacing (after a pause such as a minimised window).
  void reset() { released_ = 0; }

 private:
  int hz_ = 0;
  int64_t period_ = 0;
  int64_t released_ = 0;  // when the last frame was let go; 0 before the first
};

}  // namespace hunter
