#pragma once
// The bullet-time show: a real flying bullet (BulletTravel) filmed through a list of steps, each
// with its own global time scale, camera offset, field of view, bullet speed and scale. A step is
// passed once the bullet has flown its share of ShotDistance; a strike plays a short last step;
// a strike, the terrain or the bullet's time running out resets the show, and the gun view comes
// back ActionCameTime seconds later.
#include <cstdint>
#include <vector>

#include "platform/behaviour.h"
#include "platform/maths.h"

namespace hunter {

class BulletTravel;
class Camera;

// One step of the show.
struct ActionCamSettings {
  // Percent of ShotDistance the bullet must fly to pass this step.
  float Stepdistance = 0;
  float SteptimeScale = 0;
  // Camera offset from the bullet, world axes.
  Vec3 StepCamDistance{0};
  Vec3 StepBulletScale{0};
  float TimeforThisStep = 0;
  int32_t FieldOfView = 60;
  float BulletSpeed = 10;
  float CamMoveSpeed = 10;
  float CamFOVSpeed = 10;
  bool isLookAt = true;
};

class ActionCamera : public BehaviourOf<ActionCamera> {
 public:
  // The step the last-step jump goes to.
  static constexpr int kJumpStep = 6;

  ObjectRef Bullet;
  ObjectRef BulletParticles;
  ObjectRef BulletInstTransform;
  ObjectRef cameraInstTransform;
  ObjectRef MainCamera;
  ObjectRef Camera;
  ObjectRef gunViewCamera;
  std::vector<ObjectRef> DisableObjects;
  ObjectRef ActionGun;
  ObjectRef CanvasObj;
  bool StartActionCamera = false;
  ObjectRef bullet;
  Ref<BulletTravel> bulletTravel;
  float ShotDistance = 50;
  float Traveldistance = 0;
  int32_t CurrentStep = 1;
  std::vector<ActionCamSettings> actioncamsettings;
  Vec3 CamPoistion{0};
  float lastStepDistanceMini = 0;
  float lastStepDistanceMaxi = 0;
  float lastDistanceRemaingCheck = 0;
  Vec3 LastCamPosition{0};
  float CamFoV = 40;
  float CamFOVSpeed = 1;
  float CamMoveSpeed = 10;
  bool DestroyBullet = true;
  float ActionCameTime = 1;

  ActionCamera();
  void onFirstRun() override;
  void update() override;

  void ActionCamCalling();
  void ResetValue();
  void CameraReset();
  void OffObject();
  void OnObject();
  void ActionCameraSetup();
  void LastStepActionCam();
  void LastPartFalseFunc();
  void CameDelay();
  Sequence Spawnbullet();

 private:
  // The entry of `step` (counted from 1); the nearest entry when the list is shorter, logged once.
  const ActionCamSettings& settingsFor(int step);
  hunter::Camera* actionCamera() const;
  void lookAtBullet();
  void setBulletScale(const Vec3& scale);
  void setMainCameraOn(bool on);
  void callLevelsOnAi();

  bool reportedShortList_ = false;
  bool reportedNoBullet_ = false;
};

}  // namespace hunter
