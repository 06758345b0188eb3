#pragma once
// The car physics controller kit: a component that drives, brakes and steers the four wheel
// colliders of a car through one call, Move(accel, footbrake, handbrake, steering), each input a
// value from the input axes. Game code only feeds it; what it does with the inputs is its own:
//  - steering: the front wheels turn by steering × maxSteerAngle;
//  - drive: accel (0..1) spreads fullTorque over the driven wheels (all four, or the rear two),
//    with traction control taking torque off a wheel that spins faster than the car moves;
//  - footbrake (0..1, taken from a negative axis): brakes while the car rolls forwards, and
//    reverses (up to reverseTorque) once it has almost stopped;
//  - handbrake (0..1): locks the rear wheels with handbrakeTorque;
//  - gears: the car's speed against topSpeed picks one of `gears` gears, and the engine's revs
//    rise through each gear (what a dashboard or an engine sound reads);
//  - no drive above topSpeed, and a downforce that grows with speed keeps the wheels loaded.
// It needs a Rigidbody on its object and the four wheels set; missing wheels are skipped.
#include "platform/behaviour.h"
#include "platform/physics.h"

namespace hunter {

class CarController : public Clonable<CarController> {
 public:
  Ref<WheelCollider> frontLeft, frontRight, rearLeft, rearRight;
  bool fourWheelDrive = false;
  float maxSteerAngle = 28;     // degrees
  float fullTorque = 2400;      // N·m over the driven wheels at full accel
  float reverseTorque = 900;    // N·m over the driven wheels
  float brakeTorque = 3000;     // N·m per wheel at full footbrake
  float handbrakeTorque = 8000; // N·m per rear wheel
  float topSpeed = 90;          // km/h
  int gears = 5;
  float downforce = 80;         // N per m/s of speed
  // A wheel whose rolling speed exceeds the car's by more than this share loses drive.
  float slipLimit = 0.3f;
  // Below this forward speed (m/s) the footbrake reverses instead of braking.
  float reverseBelow = 1.0f;

  void Move(float accel, float footbrake, float handbrake, float steering);

  // Forward speed in km/h (negative backwards), the gear (1..gears, 0 when reversing) and the
  // engine's revs in its gear (0..1), as of the last Move.
  float currentSpeed() const { return speed_; }
  int currentGear() const { return gear_; }
  float revs() const { return revs_; }
  // The last inputs after clamping.
  float accelInput() const { return accel_; }
  float brakeInput() const { return brake_; }
  float steerInput() const { return steer_; }

 private:
  void applyDrive(float accel, float footbrake, float forwardMs);
  void updateGears(float speedKmh);
  float tractionShare(const WheelCollider& w, float forwardMs) const;

  float speed_ = 0;
  int gear_ = 1;
  float revs_ = 0;
  float accel_ = 0, brake_ = 0, steer_ = 0;
};

}  // namespace hunter
