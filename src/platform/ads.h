#pragma once
// A local stand-in for an ad-mediation package: rewarded videos per placement (small integers).
// A load makes the placement ready after a short delay; showing a ready video plays an overlay
// for a few seconds, then reports completion. Everything runs on real time, so a paused game
// (time scale 0) still gets its video finished. No network, no advert content: the overlay is
// state the HUD draws.
#include <functional>
#include <map>
#include <vector>

#include "platform/engine.h"

namespace hunter {

class AdMediation : public EngineService {
 public:
  using CompletionCallback = std::function<void(bool completed)>;
  using CompletionListener = std::function<void(int placement, bool completed)>;

  static constexpr int kMaxPlacement = 15;
  static constexpr double kDefaultLoadSeconds = 1.5;
  static constexpr double kDefaultShowSeconds = 5.0;

  explicit AdMediation(Engine& engine);
  ~AdMediation() override;

  // Placements outside 0..kMaxPlacement are refused with an error (not ready, nothing loads).
  bool isReady(int placement) const;
  bool isLoading(int placement) const;
  // Starts loading unless the placement is ready or loading already; with no fill available the
  // load is refused with an info line and the placement stays not ready.
  void load(int placement);
  // Shows the placement's video. False, with nothing reported, when it is not ready or another
  // video is on screen. After a show the placement must be loaded again.
  bool show(int placement, CompletionCallback onFinished = {});
  // Closes the video on screen before its end: reported as not completed.
  void skipShowing();

  // The placement whose video is on screen, or -1; and the real seconds it still runs.
  int showingPlacement() const { return showing_; }
  double overlaySecondsLeft() const { return showing_ >= 0 ? overlayLeft_ : 0.0; }

  // Told of every finished video (the service layer grants rewards here). Returns an id.
  int addCompletionListener(CompletionListener listener);
  void removeCompletionListener(int id);

  void setLoadSeconds(double seconds) { loadSeconds_ = seconds < 0 ? 0 : seconds; }
  void setShowSeconds(double seconds) { showSeconds_ = seconds < 0 ? 0 : seconds; }
  // Off simulates an offline device: loads never complete.
  void setFillAvailable(bool available) { fillAvailable_ = available; }

 private:
  struct Placement {
    bool loading = false;
    double readyAt = 0;  // real time
  };
  bool checkPlacement(int placement, const char* operation) const;
  void advance();
  void finish(bool completed);

  Engine& engine_;
  std::map<int, Placement> placements_;
  int showing_ = -1;
  double overlayLeft_ = 0;
  CompletionCallback onFinished_;
  std::vector<std::pair<int, CompletionListener>> listeners_;
  int nextListenerId_ = 1;
  double loadSeconds_ = kDefaultLoadSeconds;
  double showSeconds_ = kDefaultShowSeconds;
  bool fillAvailable_ = true;
  int hookId_ = 0;
};

}  // namespace hunter
