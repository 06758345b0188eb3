/*
 * Plays rewarded videos as timed state rather than media. Loading stamps the real time from which
 * a placement counts as ready, showing uses that readiness up and starts a countdown, and a hook
 * at each frame start runs the countdown down until finish reports the result. One video can be on
 * screen at a time, and a skipped one takes the same finish path with false.
 */
#include "platform/ads.h"

#include <algorithm>
#include <string>

#include "platform/log.h"

namespace hunter {

AdMediation::AdMediation(Engine& engine) : engine_(engine) {
  // Before the every-frame calls, so a video that ends this frame is reported to this frame's code.
  hookId_ = engine_.addHook(FrameHook::FrameStart, [this] { advance(); }, hookRank::kServices);
}

AdMediation::~AdMediation() { engine_.removeHook(hookId_); }

bool AdMediation::checkPlacement(int placement, const char* operation) const {
  if (placement >= 0 && placement <= kMaxPlacement) return true;
  logError(std::string("AdMediation::") + operation + ": placement " + std::to_string(placement) +
           " is outside 0.." + std::to_string(kMaxPlacement));
  return false;
}

bool AdMediation::isReady(int placement) const {
  if (!checkPlacement(placement, "isReady")) return false;
  auto it = placements_.find(placement);
  // Readiness is worked out from the clock, not stored: loading stays true after readyAt has
  // passed, until show clears it. A load at 10 s with the default delay is ready from 11.5 s; the
  // 1e-9 absorbs rounding.
  return it != placements_.end() && it->second.loading && engine_.time().realTime() + 1e-9 >= it->second.readyAt;
}

bool AdMediation::isLoading(int placement) const {
  if (!checkPlacement(placement, "isLoading")) return false;
  auto it = placements_.find(placement);
  return it != placements_.end() && it->second.loading && !isReady(placement);
}

void AdMediation::load(int placement) {
  if (!checkPlacement(placement, "load")) return;
  Placement& p = placements_[placement];
  if (p.loading) return;  // ready or on its way
  if (!fillAvailable_) {
    logInfo("AdMediation: no rewarded video available for placement " + std::to_string(placement));
    return;
  }
  p.loading = true;
  p.readyAt = engine_.time().realTime() + loadSeconds_;
}

bool AdMediation::show(int placement, CompletionCallback onFinished) {
  if (!checkPlacement(placement, "show")) return false;
  if (showing_ >= 0 || !isReady(placement)) return false;
  placements_[placement].loading = false;
  showing_ = placement;
  overlayLeft_ = showSeconds_;
  onFinished_ = std::move(onFinished);
  return true;
}

void AdMediation::skipShowing() {
  if (showing_ >= 0) finish(false);
}

int AdMediation::addCompletionListener(CompletionListener listener) {
  listeners_.emplace_back(nextListenerId_, std::move(listener));
  return nextListenerId_++;
}

void AdMediation::removeCompletionListener(int id) {
  listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [&](const auto& l) { return l.first == id; }),
                   listeners_.end());
}

void AdMediation::advance() {
  if (showing_ < 0) return;
  overlayLeft_ -= engine_.time().realDeltaTime();
  if (overlayLeft_ <= 1e-9) finish(true);
}

void AdMediation::finish(bool completed) {
  const int placement = showing_;
  CompletionCallback callback = std::move(onFinished_);
  // A moved-from std::function has no guaranteed content, so it is emptied explicitly.
  onFinished_ = nullptr;
  showing_ = -1;
  overlayLeft_ = 0;
  // The overlay is gone before anyone hears of it, so a callback may show the next video.
  if (callback) callback(completed);
  // Walks a copy, because a listener may add or remove listeners and so invalidate the iterators.
  // One removed during the walk is still called this time.
  const auto listeners = listeners_;
  for (const auto& [id, fn] : listeners)
    if (fn) fn(placement, completed);
}

}  // namespace hunter
