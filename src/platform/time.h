#pragma once
// Frame time. Scaled time stops while the time scale is 0; real (unscaled) time never does.
#include <cstdint>

namespace hunter {

class Time {
 public:
  // Seconds of scaled game time since start, and of real time since start.
  double time() const { return inFixedStep_ ? fixedTime_ : time_; }
  double realTime() const { return realTime_; }
  // This frame's scaled and real durations. Inside fixedUpdate the scaled delta is the fixed step.
  float deltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
  float realDeltaTime() const { return realDeltaTime_; }
  float fixedDeltaTime() const { return fixedDeltaTime_; }
  int64_t frameCount() const { return frameCount_; }

  float timeScale() const { return timeScale_; }
  // The last writer wins; negative values are refused with an error and ignored.
  void setTimeScale(float scale);
  // Longest real frame the simulation accepts; longer frames are clamped (a debugger pause or a
  // slow load does not cause a burst of physics steps).
  float maximumDeltaTime() const { return maximumDeltaTime_; }
  void setMaximumDeltaTime(float seconds) { maximumDeltaTime_ = seconds; }
  bool inFixedStep() const { return inFixedStep_; }

 private:
  friend class Engine;
  double time_ = 0;
  double realTime_ = 0;
  double fixedTime_ = 0;
  float deltaTime_ = 0;
  float realDeltaTime_ = 0;
  float fixedDeltaTime_ = 0.02f;
  float timeScale_ = 1.0f;
  float maximumDeltaTime_ = 1.0f / 3.0f;
  double fixedAccumulator_ = 0;
  int64_t frameCount_ = 0;
  bool inFixedStep_ = false;
};

// Where frame durations come from: a fixed step headless and in tests, the wall clock in a window.
class Clock {
 public:
  virtual ~Clock() = default;
  // Real seconds since the previous call (the first call returns the nominal step).
  virtual double nextFrameSeconds() = 0;
};

class FixedClock final : public Clock {
 public:
  explicit FixedClock(double step = 1.0 / 60.0) : step_(step) {}
  double nextFrameSeconds() override { return step_; }
  void setStep(double step) { step_ = step; }

 private:
  double step_;
};

class WallClock final : public Clock {
 public:
  double nextFrameSeconds() override;

 private:
  int64_t lastNanos_ = -1;
};

}  // namespace hunter
