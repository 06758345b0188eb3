#pragma once
// A drivable car on wheel colliders: motor and brake torque from the input axes, steering that
// narrows with speed, air drag, brake lights, a steering wheel the driver's hands turn, and
// cameras switched with the C key or a button. It drives while `controlled` (the player's
// input); a scene switches the whole behaviour off while nobody sits in the car.
#include <string_view>
#include <vector>

#include "platform/behaviour.h"
#include "platform/physics.h"
#include "platform/render_data.h"

namespace hunter {

class car : public BehaviourOf<car> {
 public:
  static constexpr std::string_view kNoMainCamera = "please add a camera to the scene with tag 'MainCamera' ";

  bool controlled = true;
  bool fourWheelDrive = false;
  ObjectRef centerOfMass;
  ObjectRef steerWheel;
  Quat rot{1, 0, 0, 0};
  std::vector<ObjectRef> cams;  // index 1 is the interior view
  std::vector<ObjectRef> backLights;
  Color color{1, 1, 1, 1};
  ObjectRef hands;
  float Cdrag = 0.2f;
  float Fdrag = 0;
  float maxTorque = 1000;
  float maxBrakeTorque = 1000;
  float lowestSpeedAtSteer = 45;
  float lowSpeedSteerAngle = 32;
  float highSpeedSteerAngle = 1;
  float steerWheelRotateFactor = 1;
  Ref<WheelCollider> WheelFrontRight, WheelFrontLeft, WheelRearRight, WheelRearLeft;
  ObjectRef wheelFR, wheelFL, wheelRR, wheelRL;

  float torque = 0;
  float speed = 0;  // km/h
  bool braked = false;
  float steerWheelAngle = 0;
  float oldAngle = 0;
  float newAngle = 0;
  float timer = 0;
  float angleChangeTimer = 0;
  float steerwheelOffset = 0;
  int32_t i = 0;
  bool ISBtnPressed = false;
  bool isCameSwitchCall = false;

  car();
  void onFirstRun() override;
  void update() override;
  void fixedUpdate() override;

  // Button bindings.
  void BreakeDown() { ISBtnPressed = true; }
  void BreakeUp() { ISBtnPressed = false; }
  void CameDown() { isCameSwitchCall = true; }
  void CameUp() { isCameSwitchCall = false; }
  void BtnSwitchCame();
  void invoking() { isCameSwitchCall = false; }

  // The brake lights' alpha: 1 while braking, 0.5 otherwise.
  float lightAlpha() const { return lightAlpha_; }

 private:
  void switchCameras();
  void drive();
  void steer(float dt);
  void brake();
  std::vector<WheelCollider*> frontWheels() const;
  std::vector<WheelCollider*> rearWheels() const;

  float lightAlpha_ = 0.5f;
  bool reportedNoCamera_ = false;
};

}  // namespace hunter
