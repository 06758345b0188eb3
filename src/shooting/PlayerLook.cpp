#include "shooting/PlayerLook.h"

#include "scenes/PlayerOptions.h"

#include <string>

#include "mission/PlayScreenController.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "scenes/PlayerOptions.h"
#include "shooting/MouseLookSettings.h"
#include "shooting/PlayerLookLimit.h"

namespace hunter {
namespace {

// Share of the screen width, from the left edge, where the zoom control takes its finger.
constexpr float kZoomEdge = 0.1f;
constexpr float kAxisRate = 10;
constexpr float kTouchRate = 30;
constexpr float kEaseRate = 3;

// Linear interpolation of rotations, renormalised, along the shorter way round.
Quat nlerp(const Quat& from, Quat to, float t) {
  t = clamp01(t);
  if (glm::dot(from, to) < 0) to = -to;
  return glm::normalize(Quat(from.w + (to.w - from.w) * t, from.x + (to.x - from.x) * t,
                             from.y + (to.y - from.y) * t, from.z + (to.z - from.z) * t));
}

}  // namespace

void PlayerLook::onFirstRun() {
  const Vec3 euler = transform().eulerAngles();
  OffsetX = euler.x;
  OffsetY = euler.y;
  if (!PlayScreenCtrl) PlayScreenCtrl = engine().findObjectOfType<PlayScreenController>();
  if (GameObject* pos = engine().findWithTag("PlayerPos")) PlayerLimit = pos->getComponent<PlayerLookLimit>();
}

float PlayerLook::zoomValue() {
  const Slider* slider = ZoomSlider.get();
  if (!slider) return 1;
  // Out of the scope nothing is magnified, whatever the slider rests on: a gun whose scope
  // starts at 2x would otherwise halve the open view's turn rate.
  if (const PlayScreenController* psc = PlayScreenCtrl.get(); psc && psc->ZoomCam && !psc->ZoomCam->enabled()) return 1;
  const float z = slider->value();
  if (z > 0) return z;
  // The value divides the turn rates; the unzoomed value 1 is the nearest sane one.
  if (!reportedBadZoom_) {
    reportedBadZoom_ = true;
    logError("PlayerLook: the zoom slider reads " + std::to_string(z) +
             "; its minimum must be above 0, turning as if unzoomed");
  }
  return 1;
}

void PlayerLook::update() {
  // Without a play screen there is nothing to wait for, so the view turns freely.
  if (const PlayScreenController* psc = PlayScreenCtrl.get(); psc && !psc->IsGameStarted) return;
  const float z = zoomValue();
  Time& time = engine().time();
  Input& input = engine().service<Input>();

  // The player's invert option turns the vertical look of every input the other way.
  const float vertical = options::on(engine().store(), options::kInvertLook) ? -1.0f : 1.0f;
  const float h = input.getAxisRaw("Horizontal");
  const float v = input.getAxisRaw("Vertical");
  if (h != 0 || v != 0) {
    PlayerYTargetAngle += h * kAxisRate * time.deltaTime() / z;
    PlayerXTargetAngle += v * -kAxisRate * time.deltaTime() / z * vertical;
  }

  // The mouse: a locked pointer turns the view with every movement, a free one while it drags
  // (the mouse standing in for a finger). Either way a fixed angle per pixel.
  Vec2 mousePixels = input.pointerLocked() ? input.mouseDelta() : Vec2(0);
  const float zoomEdge = kZoomEdge * static_cast<float>(input.screenWidth());
  for (const Touch& touch : input.touches()) {
    if (touch.phase == TouchPhase::Began && touch.position.x < zoomEdge) {
      ZoomTouchId = touch.fingerId;
    } else if (touch.phase == TouchPhase::Moved && touch.fingerId != ZoomTouchId && touch.fromMouse) {
      mousePixels += touch.deltaPosition;
    } else if (touch.phase == TouchPhase::Moved && touch.fingerId != ZoomTouchId) {
      PlayerYTargetAngle += touch.deltaPosition.x * kTouchRate * time.realDeltaTime() / z;
      PlayerXTargetAngle += touch.deltaPosition.y * -kTouchRate * time.realDeltaTime() / z * vertical;
    } else if ((touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) &&
               touch.fingerId == ZoomTouchId) {
      // A cancelled touch ends as surely as a lifted one; otherwise the id would stay reserved.
      ZoomTouchId = kNoFinger;
    }
  }

  // The mouse turns the view itself, not only the target: the part of its turn that the limits
  // let through is carried by the view at once, and the easing below works only on what the
  // other inputs left to do. A mouse that lags behind the hand makes a person overshoot.
  Vec2 carried{0};
  if (mousePixels != Vec2(0)) {
    const PlayScreenController* psc = PlayScreenCtrl.get();
    const bool scoped = psc && psc->ZoomCam && psc->ZoomCam->enabled();
    const float perPixel = mouseLook::degreesPerPixel(engine().store(), scoped) / z;
    const Vec2 before = limited(PlayerYTargetAngle, PlayerXTargetAngle);
    PlayerYTargetAngle += mousePixels.x * perPixel;
    PlayerXTargetAngle -= mousePixels.y * perPixel * vertical;
    carried = limited(PlayerYTargetAngle, PlayerXTargetAngle) - before;
  }
  const Vec2 clampedTarget = limited(PlayerYTargetAngle, PlayerXTargetAngle);
  PlayerYTargetAngle = clampedTarget.x;
  PlayerXTargetAngle = clampedTarget.y;

  Quat current = transform().rotation();
  // Turning about the world's up axis and then about the view's own x axis adds to the Euler
  // angles (applied x, then y) exactly.
  if (carried != Vec2(0))
    current = glm::angleAxis(glm::radians(carried.x), Vec3(0, 1, 0)) * current *
              glm::angleAxis(glm::radians(carried.y), Vec3(1, 0, 0));
  const Quat target = eulerToQuat({PlayerXTargetAngle + OffsetX, PlayerYTargetAngle + OffsetY, 0});
  transform().setRotation(nlerp(current, target, kEaseRate * time.realDeltaTime()));
}

Vec2 PlayerLook::limited(float turn, float tilt) const {
  if (const PlayerLookLimit* limit = PlayerLimit.get()) {
    if (turn > limit->right) turn = static_cast<float>(limit->right);
    if (turn < -limit->left) turn = static_cast<float>(-limit->left);
    if (tilt > limit->down) tilt = static_cast<float>(limit->down);
    if (tilt < -limit->up) tilt = static_cast<float>(-limit->up);
  }
  return {turn, tilt};
}

}  // namespace hunter
