#pragma once
// The play screen: fire gate, scope, view switching. The result screen already leaves the scope
// through its zoom slider.
#include "platform/behaviour.h"
#include "platform/ui.h"

namespace hunter {

class PlayScreenController : public BehaviourOf<PlayScreenController> {
 public:
  // The scope view was enabled at the last frame.
  static inline bool zoom = false;
  // A shot asks the scope to zoom out; lowered by the rifle's reload sequence.
  static inline bool OFFZoom = false;

  // The zoom control; its value sets the scope's field of view, 0 leaves the scope.
  Ref<Slider> ZoomSlider;
};

}  // namespace hunter
