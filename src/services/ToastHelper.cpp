#include "services/ToastHelper.h"

#include <algorithm>

#include "platform/log.h"

namespace hunter {

ToastService::ToastService(Engine& engine) : engine_(engine) {
  // Counted at frame start, so a toast shown during a frame is drawn in that frame with its full
  // time, and one that runs out is gone before anything is drawn.
  hookId_ = engine_.addHook(FrameHook::FrameStart, [this] { advance(); }, hookRank::kServices);
}

ToastService::~ToastService() { engine_.removeHook(hookId_); }

double ToastService::secondsFor(int duration) { return duration == kLong ? kLongSeconds : kShortSeconds; }

void ToastService::show(std::string_view text, int duration) {
  if (duration != kShort && duration != kLong) {
    logWarning("ToastService::show: duration " + std::to_string(duration) +
               " is neither 0 (short) nor 1 (long); showing it as short");
  }
  const double seconds = secondsFor(duration);
  current_ = Toast{std::string(text), seconds, seconds, 1.0f};
  shown_.emplace_back(text);
}

std::optional<Toast> ToastService::current() const { return current_; }

void ToastService::advance() {
  if (!current_) return;
  current_->remainingSeconds -= engine_.time().realDeltaTime();
  if (current_->remainingSeconds <= 0) {
    current_.reset();
    return;
  }
  current_->alpha = static_cast<float>(std::clamp(current_->remainingSeconds / kFadeSeconds, 0.0, 1.0));
}

void ToastHelper::ShowToast(std::string_view text, int duration) {
  logInfo("Toast: " + std::string(text));
  if (Engine* engine = Engine::currentOrNull()) engine->service<ToastService>().show(text, duration);
}

}  // namespace hunter
