/*
 * Runs the car in two loops. Each frame, update handles cameras, motor torque and steering; each
 * physics step, fixedUpdate measures speed, applies the brake, computes drag and copies wheel
 * poses to the models. The loops meet through speed and Fdrag, which the physics step writes and
 * the frame reads, and through the wheel colliders, where brake can overwrite the torque that
 * drive has set. With controlled off, input and speed measurement stop, while drag, wheel poses
 * and lights carry on from the last values.
 */
#include "props/car.h"

#include <cmath>

#include "platform/camera.h"
#include "platform/log.h"
#include "platform/touch_controls.h"

namespace hunter {

namespace {
// The delayed call that ends a button's camera request; any delay ends it before the frame after.
constexpr double kCameraRequestSeconds = 0.001;
}  // namespace

car::car() {
  HUNTER_OPERATION(car, BreakeDown);
  HUNTER_OPERATION(car, BreakeUp);
  HUNTER_OPERATION(car, CameDown);
  HUNTER_OPERATION(car, CameUp);
  HUNTER_OPERATION(car, BtnSwitchCame);
  HUNTER_OPERATION(car, invoking);
}

void car::onFirstRun() {
  if (Rigidbody* rb = getComponent<Rigidbody>())
    if (GameObject* com = centerOfMass.get()) rb->setCenterOfMass(com->transform().localPosition());
  // The first light's tint becomes the base colour for all the lights; fixedUpdate later changes
  // only the alpha.
  if (!backLights.empty())
    if (GameObject* first = backLights.front().get())
      if (Renderer* r = first->getComponent<Renderer>()) color = r->material().getColor("_TintColor", color);
  // The wheel turns about its own axis inside the dashboard, so its resting pose is a local one.
  if (GameObject* wheel = steerWheel.get()) rot = wheel->transform().localRotation();
  if (GameObject* h = hands.get()) h->setActive(false);
  // Starts at 1 so that the first camera is left as it is, in step with i starting at 0.
  for (size_t k = 1; k < cams.size(); ++k)
    if (GameObject* c = cams[k].get()) c->setActive(false);
}

// Raises the same flag as CameDown, but schedules its own clearing, where CameDown relies on
// CameUp.
void car::BtnSwitchCame() {
  isCameSwitchCall = true;
  invoke("invoking", kCameraRequestSeconds);
}

std::vector<WheelCollider*> car::frontWheels() const {
  std::vector<WheelCollider*> out;
  for (const Ref<WheelCollider>* w : {&WheelFrontRight, &WheelFrontLeft})
    if (WheelCollider* c = w->get()) out.push_back(c);
  return out;
}

std::vector<WheelCollider*> car::rearWheels() const {
  std::vector<WheelCollider*> out;
  for (const Ref<WheelCollider>* w : {&WheelRearRight, &WheelRearLeft})
    if (WheelCollider* c = w->get()) out.push_back(c);
  return out;
}

void car::update() {
  if (!controlled) return;
  switchCameras();
  drive();
  steer(engine().time().deltaTime());
}

void car::switchCameras() {
  Camera* main = Camera::main();
  if (!main) {
    // Said once per absence: the line carries no behaviour and would otherwise fill the log.
    if (!reportedNoCamera_) logInfo(kNoMainCamera);
    reportedNoCamera_ = true;
    return;
  }
  reportedNoCamera_ = false;
  if (cams.empty()) return;
  if (TouchControls::getKeyDown(Key::C) || isCameSwitchCall) {
    // A stray index returns to 0 before it is used. With three cameras i then runs 0, 1, 2, 0.
    if (i < 0 || i >= static_cast<int>(cams.size())) i = 0;
    if (GameObject* c = cams[static_cast<size_t>(i)].get()) c->setActive(false);
    i = (i + 1) % static_cast<int>(cams.size());
    if (GameObject* c = cams[static_cast<size_t>(i)].get()) c->setActive(true);
    if (GameObject* h = hands.get()) h->setActive(i == 1);
  }
  // Repeated every frame so that the main camera follows the moving interior view; other views
  // leave its pose alone.
  if (i == 1)
    if (GameObject* inside = cams[1].get())
      main->transform().setPositionAndRotation(inside->transform().position(), inside->transform().rotation());
}

void car::drive() {
  const float vertical = TouchControls::getAxis("Vertical");
  torque = maxTorque * vertical;
  // Pulling back at speed does not reverse the engine; the brake rule stops the car first.
  if (vertical < 0 && speed > 20) torque = 0;
  // Drag is taken off the motor torque instead of being applied as a force. With the defaults at
  // 50 km/h, Fdrag is 0.2 * 50 * 50 = 500, so full throttle leaves 500 per driven wheel.
  torque -= Fdrag;
  for (WheelCollider* w : rearWheels()) w->setMotorTorque(torque);
  if (fourWheelDrive)
    for (WheelCollider* w : frontWheels()) w->setMotorTorque(torque);
}

void car::steer(float dt) {
  Random& random = engine().random();
  // The random offset sways only the dashboard wheel, not the road wheels. It scales with speed:
  // up to 20 degrees either way at 50 km/h, none at rest.
  if (angleChangeTimer < 0) {
    steerwheelOffset = random.range(-0.4f, 0.4f) * speed;
    angleChangeTimer += random.range(0.2f, 1.0f);
  }
  // Dividing by 3.6 gives m/s, the unit lowestSpeedAtSteer is compared in. With the defaults, 81
  // km/h is 22.5 m/s, half of 45, so full lock is 16.5 degrees; from 162 km/h the clamp holds it
  // at 1.
  const float a = lerpClamped(lowSpeedSteerAngle, highSpeedSteerAngle, speed / 3.6f / lowestSpeedAtSteer) *
                  TouchControls::getAxis("Horizontal");
  for (WheelCollider* w : frontWheels()) w->setSteerAngle(a);
  timer += dt * steerWheelRotateFactor;
  // The dashboard wheel turns ten times as far as the road wheels. It eases there with timer as
  // the blend factor, which restarts once the angle stops changing.
  newAngle = a * 10 + steerwheelOffset;
  steerWheelAngle = lerpClamped(oldAngle, newAngle, timer);
  if (GameObject* wheel = steerWheel.get()) wheel->transform().setLocalRotation(rot * angleAxis(steerWheelAngle, axis::up));
  if (steerWheelAngle == oldAngle) timer = 0;
  oldAngle = steerWheelAngle;
  angleChangeTimer -= dt;
}

void car::brake() {
  // Truncation makes any speed below 1 km/h count as standing, so a car with no throttle is held
  // still.
  const bool hold = TouchControls::getButton("Jump") ||
                    (TouchControls::getAxis("Vertical") == 0 && std::trunc(speed) == 0) || ISBtnPressed;
  braked = hold;
  if (hold) {
    auto apply = [this](WheelCollider* w) {
      w->setBrakeTorque(maxBrakeTorque);
      // Clears what drive set in the last frame, so the motor does not push against the brake.
      w->setMotorTorque(0);
    };
    for (WheelCollider* w : rearWheels()) apply(w);
    if (fourWheelDrive)
      for (WheelCollider* w : frontWheels()) apply(w);
    lightAlpha_ = 1;
  } else {
    for (WheelCollider* w : rearWheels()) w->setBrakeTorque(0);
    // Released whatever fourWheelDrive says, so front brakes cannot stay on if it was switched off
    // while braking.
    for (WheelCollider* w : frontWheels()) w->setBrakeTorque(0);
    lightAlpha_ = 0.5f;
  }
}

void car::fixedUpdate() {
  if (controlled) {
    // Measured first because both brake and the drag formula read speed in this step.
    if (Rigidbody* rb = getComponent<Rigidbody>()) speed = glm::length(rb->velocity()) * 3.6f;
    brake();
  }
  Fdrag = Cdrag * speed * speed;
  const std::pair<const Ref<WheelCollider>*, const ObjectRef*> wheels[] = {
      {&WheelFrontRight, &wheelFR}, {&WheelFrontLeft, &wheelFL}, {&WheelRearRight, &wheelRR}, {&WheelRearLeft, &wheelRL}};
  for (const auto& [collider, model] : wheels) {
    WheelCollider* c = collider->get();
    GameObject* m = model->get();
    if (!c || !m) continue;
    Vec3 p;
    Quat q;
    c->getWorldPose(p, q);
    m->transform().setPositionAndRotation(p, q);
  }
  for (const ObjectRef& light : backLights)
    if (GameObject* o = light.get())
      if (Renderer* r = o->getComponent<Renderer>()) r->material().setColor("_TintColor", Color(Vec3(color), lightAlpha_));
}

}  // namespace hunter
