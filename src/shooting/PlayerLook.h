#pragma once
// Aiming: turns the player's view from touch drags, the mouse and the "Horizontal"/"Vertical"
// axes, slower the more the scope is zoomed (rates divided by the zoom slider's value), within
// the limits of the player position, and eases the view towards the target angles. The finger
// that goes down in the left tenth of the screen belongs to the zoom control and does not turn
// the view. The mouse turns by a fixed angle per pixel (MouseLookSettings.h) and moves the view
// at once rather than through the easing.
#include <cstdint>
#include <limits>

#include "platform/behaviour.h"
#include "platform/ui.h"

namespace hunter {

class PlayScreenController;
class PlayerLookLimit;

class PlayerLook : public BehaviourOf<PlayerLook> {
 public:
  static constexpr int32_t kNoFinger = std::numeric_limits<int32_t>::min();

  Ref<PlayScreenController> PlayScreenCtrl;
  Ref<Slider> ZoomSlider;
  float PlayerYTargetAngle = 0;
  float PlayerXTargetAngle = 0;
  float OffsetX = 0;
  float OffsetY = 0;
  int32_t ZoomTouchId = kNoFinger;
  Ref<PlayerLookLimit> PlayerLimit;

  void onFirstRun() override;
  void update() override;

 private:
  float zoomValue();
  // The target angles (turn, tilt) kept within the player position's limits.
  Vec2 limited(float turn, float tilt) const;
  bool reportedBadZoom_ = false;
};

}  // namespace hunter
