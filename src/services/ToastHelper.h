#pragma once
// Short notices ("No Internet Connection") shown over the HUD for a couple of seconds, the way a
// phone shows a toast. ToastHelper::ShowToast is what the game calls; ToastService is the engine
// side that keeps the current notice, counts it down on real time (a paused or frozen game still
// lets it expire) and is what the renderer draws from.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"

namespace hunter {

struct Toast {
  std::string text;
  double totalSeconds = 0;
  double remainingSeconds = 0;
  // 1 while fully shown, falling to 0 over the last kFadeSeconds.
  float alpha = 1;
};

class ToastService : public EngineService {
 public:
  // The phone's two lengths: 0 = short, 1 = long.
  static constexpr int kShort = 0;
  static constexpr int kLong = 1;
  static constexpr double kShortSeconds = 2.0;
  static constexpr double kLongSeconds = 3.5;
  static constexpr double kFadeSeconds = 0.5;

  explicit ToastService(Engine& engine);
  ~ToastService() override;
  ToastService(const ToastService&) = delete;
  ToastService& operator=(const ToastService&) = delete;

  // Replaces any notice on screen. A duration other than kShort or kLong is a caller error: it
  // is logged and shown as short, as the phone does.
  void show(std::string_view text, int duration);
  // The notice on screen now, if any.
  std::optional<Toast> current() const;
  // Every text shown through this engine, oldest first (for tests and headless runs).
  const std::vector<std::string>& shownToasts() const { return shown_; }

  static double secondsFor(int duration);

 private:
  void advance();

  Engine& engine_;
  int hookId_ = 0;
  std::optional<Toast> current_;
  std::vector<std::string> shown_;
};

class ToastHelper {
 public:
  // Logs "Toast: <text>" and shows the notice on the current engine's HUD; with no engine it
  // only logs.
  static void ShowToast(std::string_view text, int duration);
};

}  // namespace hunter
