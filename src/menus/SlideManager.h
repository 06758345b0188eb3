#pragma once
// A slide show that changes slide every TimeNext seconds with a cross-fade through black: the
// curtain fades to black, the next slide is shown, the curtain fades away. After the last slide
// it goes on with slide 1, so slide 0 is shown once, as an opening slide.
#include <cstdint>
#include <vector>

#include "platform/behaviour.h"
#include "platform/render_data.h"
#include "platform/ui.h"

namespace hunter {

class SlideManager : public BehaviourOf<SlideManager> {
 public:
  std::vector<ObjectRef> _slides;
  Ref<UiImage> _fadeSlide;
  float _fadeDuration = 0.75f;
  float TIMER = 0;
  int32_t _currentSlide = -1;
  bool _isTransitioning = false;
  float TimeNext = 2;

  SlideManager();
  void onFirstRun() override;
  void update() override;
  void NextSlide();
  Sequence SlideTransition();
  Sequence FadeToTargetColor(Color target);
};

}  // namespace hunter
