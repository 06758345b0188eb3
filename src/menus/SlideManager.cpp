/*
 * Times a slide show and runs its fades. update calls NextSlide, which picks the index and starts
 * SlideTransition; that runs each fade under the name "fade" and waits until none is running, so
 * slides are swapped behind a black curtain.
 */
#include "menus/SlideManager.h"

#include "mission/MissionTables.h"
#include "platform/engine.h"

namespace hunter {

SlideManager::SlideManager() {
  HUNTER_OPERATION(SlideManager, NextSlide);
  HUNTER_SEQUENCE(SlideManager, SlideTransition);
}

void SlideManager::onFirstRun() {
  if (UiImage* curtain = _fadeSlide.get()) curtain->color = colors::black;
}

void SlideManager::update() {
  TIMER += engine().time().deltaTime();
  // TIMER also counts during a transition, so TimeNext should exceed both fades: by default 1.5 of
  // the 2 seconds.
  if (TIMER > TimeNext) {
    NextSlide();
    TIMER = 0;
  }
}

void SlideManager::NextSlide() {
  // With four slides the index runs 0, 1, 2, 3, 1, 2, 3.
  if (_currentSlide == static_cast<int32_t>(_slides.size()) - 1) _currentSlide = 0;
  _currentSlide += 1;
  startSequence("SlideTransition");
}

Sequence SlideManager::SlideTransition() {
  _isTransitioning = true;
  startSequence("fade", FadeToTargetColor(colors::black));
  co_await waitUntil([this] { return runningSequences("fade") == 0; });
  for (int i = 0; i < static_cast<int>(_slides.size()); ++i) setActive(_slides[static_cast<size_t>(i)], i == _currentSlide);
  startSequence("fade", FadeToTargetColor(colors::clear));
  co_await waitUntil([this] { return runningSequences("fade") == 0; });
  _isTransitioning = false;
}

Sequence SlideManager::FadeToTargetColor(Color target) {
  UiImage* curtain = _fadeSlide.get();
  const Color start = curtain ? curtain->color : target;
  float elapsed = 0;
  while (elapsed < _fadeDuration) {
    elapsed += engine().time().deltaTime();
    // Capped at 1 so that a long last frame ends exactly on the target colour.
    const float t = _fadeDuration > 0 ? std::min(elapsed / _fadeDuration, 1.0f) : 1.0f;
    if (UiImage* c = _fadeSlide.get()) c->color = start + (target - start) * t;
    co_await nextFrame();
  }
}

}  // namespace hunter
