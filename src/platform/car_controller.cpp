/*
 * Turns one set of driver inputs into steer angles, motor torque and brake torque on up to four
 * wheel colliders. Move is the entry: it clamps the inputs, reads forward speed from the
 * Rigidbody, derives gear and revs, then hands over to applyDrive. The order inside Move matters,
 * because applyDrive compares the fresh speed_ with topSpeed, and the handbrake then overwrites
 * what applyDrive set on the rear wheels.
 */
#include "platform/car_controller.h"

#include <algorithm>
#include <cmath>

namespace hunter {

namespace {
// Wheel surface speed in m/s from its rpm.
float rollingSpeed(const WheelCollider& w) { return w.rpm() * 2.0f * static_cast<float>(M_PI) * w.radius() / 60.0f; }
}  // namespace

float CarController::tractionShare(const WheelCollider& w, float forwardMs) const {
  if (!w.isGrounded()) return 0;  // a wheel in the air only spins up
  const float rolling = std::fabs(rollingSpeed(w));
  // The 1 m/s floor keeps the division finite for a standing car. At 10 m/s with a slipLimit of
  // 0.3, a wheel rolling at 14.5 m/s has slip 0.45 and keeps half its torque.
  const float moving = std::max(std::fabs(forwardMs), 1.0f);
  const float slip = (rolling - moving) / moving;
  if (slip <= slipLimit) return 1;
  // Past the limit the torque fades out over the same span again.
  return std::clamp(1.0f - (slip - slipLimit) / std::max(slipLimit, 1e-3f), 0.0f, 1.0f);
}

void CarController::updateGears(float speedKmh) {
  const int n = std::max(1, gears);
  const float share = std::clamp(std::fabs(speedKmh) / std::max(topSpeed, 1.0f), 0.0f, 1.0f);
  if (speedKmh < -0.5f) {
    gear_ = 0;
    revs_ = share;
    return;
  }
  const float scaled = share * static_cast<float>(n);
  // At top speed scaled equals n, which would give gear n + 1, so min holds the last gear and revs
  // end at 1. With 5 gears, half of topSpeed gives 2.5: gear 3 at revs 0.5.
  gear_ = std::min(n, 1 + static_cast<int>(scaled));
  revs_ = std::clamp(scaled - static_cast<float>(gear_ - 1), 0.0f, 1.0f);
}

void CarController::applyDrive(float accel, float footbrake, float forwardMs) {
  WheelCollider* driven[4] = {rearLeft.get(), rearRight.get(), fourWheelDrive ? frontLeft.get() : nullptr,
                              fourWheelDrive ? frontRight.get() : nullptr};
  // Counts only the wheels that are set, so a missing one leaves its torque to the others.
  const int count = static_cast<int>(std::count_if(std::begin(driven), std::end(driven), [](auto* w) { return w; }));
  const bool reversing = footbrake > 0 && forwardMs < reverseBelow;
  float total = 0;
  if (reversing) {
    total = -reverseTorque * footbrake;
  } else if (std::fabs(speed_) < topSpeed) {
    total = fullTorque * accel;
  }
  for (WheelCollider* w : driven)
    if (w) w->setMotorTorque(count ? total / static_cast<float>(count) * tractionShare(*w, forwardMs) : 0);
  const float footBrakeTorque = reversing ? 0 : brakeTorque * footbrake;
  for (WheelCollider* w : {frontLeft.get(), frontRight.get(), rearLeft.get(), rearRight.get()})
    if (w) w->setBrakeTorque(footBrakeTorque);
}

void CarController::Move(float accel, float footbrake, float handbrake, float steering) {
  steer_ = std::clamp(steering, -1.0f, 1.0f);
  accel_ = std::clamp(accel, 0.0f, 1.0f);
  // The footbrake comes from the same axis as the accelerator: its negative half.
  brake_ = -std::clamp(footbrake, -1.0f, 0.0f);
  handbrake = std::clamp(handbrake, 0.0f, 1.0f);

  Rigidbody* rb = getComponent<Rigidbody>();
  const float forwardMs = rb ? glm::dot(rb->velocity(), transform().forward()) : 0.0f;
  speed_ = forwardMs * 3.6f;
  updateGears(speed_);

  for (WheelCollider* w : {frontLeft.get(), frontRight.get()})
    if (w) w->setSteerAngle(steer_ * maxSteerAngle);
  applyDrive(accel_, brake_, forwardMs);
  if (handbrake > 0)
    for (WheelCollider* w : {rearLeft.get(), rearRight.get()})
      if (w) {
        // Must follow applyDrive, which writes both torques on these wheels on each call.
        w->setBrakeTorque(handbrakeTorque * handbrake);
        w->setMotorTorque(0);
      }
  if (rb) rb->addForce(-transform().up() * downforce * std::fabs(forwardMs));
}

}  // namespace hunter
