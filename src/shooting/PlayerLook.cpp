#include "shooting/PlayerLook.h"

#include <string>

#include "mission/PlayScreenController.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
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

  const float h = input.getAxisRaw("Horizontal");
  const float v = input.getAxisRaw("Vertical");
  if (h != 0 || v != 0) {
    PlayerYTargetAngle += h * kAxisRate * time.deltaTime() / z;
    PlayerXTargetAngle += v * -kAxisRate * time.deltaTime() / z;
  }

  const float zoomEdge = kZoomEdge * static_cast<float>(input.screenWidth());
  for (const Touch& touch : input.touches()) {
    if (touch.phase == TouchPhase::Began && touch.position.x < zoomEdge) {
      ZoomTouchId = touch.fingerId;
    } else if (touch.phase == TouchPhase::Moved && touch.fingerId != ZoomTouchId) {
      PlayerYTargetAngle += touch.deltaPosition.x * kTouchRate * time.realDeltaTime() / z;
      PlayerXTargetAngle += touch.deltaPosition.y * -kTouchRate * time.realDeltaTime() / z;
    } else if ((touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) &&
               touch.fingerId == ZoomTouchId) {
      // A cancelled touch ends as surely as a lifted one; otherwise the id would stay reserved.
      ZoomTouchId = kNoFinger;
    }
  }

  if (const PlayerLookLimit* limit = PlayerLimit.get()) {
    if (PlayerYTargetAngle > limit->right) PlayerYTargetAngle = static_cast<float>(limit->right);
    if (PlayerYTargetAngle < -limit->left) PlayerYTargetAngle = static_cast<float>(-limit->left);
    if (PlayerXTargetAngle > limit->down) PlayerXTargetAngle = static_cast<float>(limit->down);
    if (PlayerXTargetAngle < -limit->up) PlayerXTargetAngle = static_cast<float>(-limit->up);
  }

  const Quat target = eulerToQuat({PlayerXTargetAngle + OffsetX, PlayerYTargetAngle + OffsetY, 0});
  transform().setRotation(nlerp(transform().rotation(), target, kEaseRate * time.realDeltaTime()));
}

}  // namespace hunter
