#include "shooting/CreateBullet.h"

#include <string>

#include "mission/PlayScreenController.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "scenes/PlayerOptions.h"

namespace hunter {
namespace {
Camera* cameraOf(const ObjectRef& o) {
  GameObject* g = o.get();
  return g ? g->getComponent<Camera>() : nullptr;
}
}  // namespace

void BulletCameraFlight::onFirstRun() {
  if (GameObject* cam = engine().findWithTag("BulletCam")) BulletCam = cam->getComponent<Camera>();
}

Transform* BulletCameraFlight::cameraTransform() const {
  Camera* cam = BulletCam.get();
  return cam ? &cam->transform() : nullptr;
}

void BulletCameraFlight::FireBullet(const Vec3& StartPosition, const Vec3& TargetPosition, const Quat& Rot) {
  Engine& e = engine();
  e.time().setTimeScale(0);
  // A flight fired before this component's first run still finds its camera.
  if (!BulletCam) onFirstRun();
  if (Camera* cam = BulletCam.get()) cam->setEnabled(true);
  if (Camera* main = cameraOf(MainCameraa)) main->setEnabled(false);
  if (showsOverlay())
    if (GameObject* camObject = e.findWithTag("BulletCam"))
      if (camObject->transform().childCount() > 0) camObject->transform().getChild(0)->gameObject().setActive(true);
  if (PlayScreenController* psc = PlayScreenCtrl.get()) psc->BulletCamActivated();
  if (Transform* camT = cameraTransform()) camT->setRotation(Rot);

  // A flight that somehow starts over an unfinished one must not leave the old model behind.
  if (GameObject* old = Bullet.get()) e.destroy(*old);
  GameObject* instance = nullptr;
  if (GameObject* model = BulletModel.get()) {
    instance = &e.instantiate(*model, StartPosition, Rot);
  } else {
    // Without a model the flight still runs (and gives the time scale back), just unseen.
    logError(std::string(typeName()) + ": no BulletModel is set; the flight runs without a bullet");
    instance = &e.createObject("Bullet");
    instance->transform().setPositionAndRotation(StartPosition, Rot);
  }
  Bullet = instance;
  Transform* modelT = instance->transform().find("Model");
  Model = modelT ? &modelT->gameObject() : nullptr;
  if (!modelT && BulletModel)
    logError(std::string(typeName()) + ": the bullet model has no child named \"Model\"; it will not spin");
  if (BulletModel && instance->transform().childCount() < requiredModelChildren())
    logError(std::string(typeName()) + ": the bullet model has " + std::to_string(instance->transform().childCount()) +
             " children but this camera needs " + std::to_string(requiredModelChildren()) +
             "; the camera aims at the bullet instead");

  BulletInitialPos = instance->transform().transformPoint(kBackPoint);
  StartPos = instance->transform().transformPoint(kFrontPoint);
  instance->transform().setPosition(BulletInitialPos);
  Distance = glm::distance(StartPosition, TargetPosition);
  StartToTargetTime = Distance / travelTimeDivisor();
  ride(kCameraStartPoint);
  IsFired = true;
  StartTime = static_cast<float>(e.time().realTime());
  // The player's quick replay runs every stage of the show faster, so the flight takes a third.
  replaySpeed_ = options::replaySpeed(e.store());
  TargetPos = TargetPosition;
  State = 1;
}

float BulletCameraFlight::elapsed() const {
  return static_cast<float>(engine().time().realTime() - StartTime) * replaySpeed_;
}

void BulletCameraFlight::nextStage(int32_t state, float stageLength) {
  State = state;
  StartTime += stageLength / replaySpeed_;
}

void BulletCameraFlight::hideAim() {
  if (GameObject* a = Aim.get()) a->setActive(false);
}

void BulletCameraFlight::spin() {
  // The z angle is applied first, so adding to it is a turn about the model's own z axis.
  if (GameObject* m = Model.get())
    m->transform().setLocalRotation(m->transform().localRotation() * angleAxis(2.0f, axis::forward));
}

void BulletCameraFlight::placeBullet(const Vec3& world) {
  if (GameObject* b = Bullet.get()) b->transform().setPosition(world);
}

Vec3 BulletCameraFlight::bulletPosition() const {
  GameObject* b = Bullet.get();
  return b ? b->transform().position() : StartPos;
}

Vec3 BulletCameraFlight::bulletPoint(const Vec3& local) const {
  GameObject* b = Bullet.get();
  return b ? b->transform().transformPoint(local) : StartPos + local;
}

void BulletCameraFlight::ride(const Vec3& local) {
  if (Transform* camT = cameraTransform()) camT->setPosition(bulletPoint(local));
}

void BulletCameraFlight::finishFlight(double returnDelay) {
  engine().time().setTimeScale(1);
  if (GameObject* m = Model.get()) m->setActive(false);
  if (PlayScreenController* psc = PlayScreenCtrl.get()) psc->invoke("BulletCamDeactivated", returnDelay);
  if (GameObject* b = Bullet.get()) engine().destroy(*b);
}

void CreateBullet::update() {
  if (!IsFired) return;
  const float e = elapsed();
  switch (State) {
    case 1:  // approach: the bullet slides from behind the camera to the muzzle
      hideAim();
      placeBullet(lerpClamped(BulletInitialPos, StartPos, e / 3.0f));
      spin();
      ride(kCameraRidePoint);
      if (e > 2.0f) nextStage(2, 2.0f);
      break;
    case 2: {  // crawl: a slow creep forward while the camera swings round to the aim point
      placeBullet(moveTowards(StartPos, TargetPos, e / 3.0f));
      spin();
      Vec3 aimPoint = bulletPosition();
      if (GameObject* b = Bullet.get()) {
        if (b->transform().childCount() > 5) aimPoint = b->transform().getChild(5)->position();
      }
      if (Transform* camT = cameraTransform()) {
        camT->setPosition(lerpClamped(StartPos, aimPoint, e / 3.0f));
        camT->lookAt(bulletPosition());
      }
      if (e > 4.0f) nextStage(3, 4.0f);
      break;
    }
    case 3: {  // strike
      hideAim();
      const float k = 2.0f * e / 3.0f;
      placeBullet(lerpClamped(StartPos, TargetPos, k));
      spin();
      if (Transform* camT = cameraTransform()) {
        camT->setPosition(lerpClamped(StartPos, bulletPosition() + Vec3(-0.15f, 0, -0.15f), k));
        camT->lookAt(TargetPos);
      }
      // Close hits leave no time to ride along; the camera then only follows.
      if (2.0f * e < StartToTargetTime - 1.0f) ride(lerpClamped(kCameraRidePoint, kCameraEndPoint, 0.9f * k));
      if (2.0f * e > 2.8f) {
        State = 4;
        Finished();
        EnemyHit = true;
      }
      break;
    }
    default:
      break;
  }
}

void CreateBullet::Finished() {
  logInfo("Finished");
  IsFired = false;
  finishFlight(2.0);
}

}  // namespace hunter
