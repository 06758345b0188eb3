#pragma once
// Dynamic resolution: lowers the 3D view's render scale when frames run over their budget and
// raises it again when there is room, so a slow machine keeps its frame rate at a softer picture.
// It is fed each frame's work time (drawing and showing it, without the limiter's sleep) and
// decides once per window of frames from that window's 90th percentile, so a single spike (a
// scene load, a first upload) moves nothing. A run of frames that are all over the budget (the
// view turned onto something heavy, a mission that starts at a scale the machine cannot hold)
// lowers the scale as soon as the run is long enough, without waiting for the window to fill:
// a few slow frames in a row cost a player more than one.
//
// With vsync (`swapWaits`) the swap waits for the display: a frame never reads faster than its
// period, and one that misses reads two. Only such misses then lower the scale, and it goes up
// only by a probe after a long run without a miss; a probe that misses makes the next one wait
// twice as long.
#include <vector>

namespace hunter {

class DynamicResolution {
 public:
  struct Config {
    double budgetMs = 1000.0 / 60.0;  // one display period
    int window = 20;                   // frames per decision
    float minScale = 0.5f;
    float maxScale = 1.0f;
    float step = 0.05f;                // a raise; a lowering is at least this
    double targetShare = 0.85;         // of the budget, what a lowering aims at
    double lowerAbove = 0.92;          // a window whose 90th percentile is above this share lowers
    double raiseBelow = 0.70;          // a window whose slowest frame is below this share raises
    int probeAfterFrames = 240;        // frames without a miss before a probe upwards
    int maxProbeAfterFrames = 3840;
    bool swapWaits = false;            // vsync: the measured time includes the wait for the display
    double missedPeriodShare = 1.25;   // with vsync, a frame above this share missed its period
    int lowerAfterRun = 6;             // frames over the budget in a row that lower at once (0: never)
  };

  DynamicResolution() : DynamicResolution(Config{}) {}
  explicit DynamicResolution(const Config& config);

  // One frame's work time in milliseconds; returns the scale to draw the next frames at.
  float addFrame(double workMs);
  float scale() const { return scale_; }
  // Back to the full scale with no history (after a pause, or when switched back on).
  void reset();
  void setBudgetMs(double ms);
  const Config& config() const { return config_; }

 private:
  void raise(bool probe);
  // Lowers for frames that take `slowMs`, aiming the next ones under the budget.
  void lower(double slowMs);
  Config config_;
  std::vector<double> window_;
  float scale_ = 1;
  int framesSinceMiss_ = 0;
  int runOver_ = 0;         // frames over the budget in a row
  double runFastest_ = 0;   // the fastest of them
  int probeAfter_ = 0;
  bool probing_ = false;  // the last change was a probe, not yet confirmed by a good window
};

}  // namespace hunter

namespace hunter {

class SettingsStore;

// The saved switch: on unless the player turned it off (settings panel: "Dynamic resolution").
inline constexpr const char* kDynamicResolutionKey = "DynamicResolution";
bool dynamicResolutionEnabled(const SettingsStore& store);
void setDynamicResolutionEnabled(SettingsStore& store, bool on);

}  // namespace hunter
