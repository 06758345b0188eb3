#pragma once
// The bullet cameras. A kill shot hands the muzzle position, the hit point and the barrel's
// rotation to one of them; it freezes the world (time scale 0), switches from the main camera to
// the bullet camera, and flies a bullet model towards the hit point in stages measured on real
// time, the camera riding beside the spinning bullet. When the flight ends it gives the time
// scale back, raises its class-wide EnemyHit (the rifle then places blood and plays the death
// sound), destroys the model and asks the play screen to return to the main view a moment later.
//
// CreateBullet flies three stages of fixed length (2 s approach, 4 s crawl, 1.4 s strike: 7.4 s
// whatever the distance); CreateBullet2 (CreateBullet2.h) flies an approach and a flight that
// grows with the distance (2 s + distance / 30 s).
#include <cstdint>

#include "platform/behaviour.h"
#include "platform/camera.h"
#include "platform/maths.h"

namespace hunter {

class PlayScreenController;

// What both bullet cameras share: their fields, the start of a flight and the small moves the
// stages are made of. Positions named "local" are points in the bullet instance's own space
// (x right, y up, z forward along the flight).
class BulletCameraFlight : public Behaviour {
 public:
  static constexpr Vec3 kBackPoint{0, 0, -0.8f};
  static constexpr Vec3 kFrontPoint{0, 0, 0.6f};
  static constexpr Vec3 kCameraStartPoint{-0.3f, 0, -0.35f};
  static constexpr Vec3 kCameraRidePoint{-0.15f, 0, -0.35f};

  // A template whose instance has a child named "Model" (the part that spins); CreateBullet also
  // needs a sixth child, the camera's aim point while the bullet crawls.
  ObjectRef BulletModel;
  ObjectRef Bullet;  // the instance of the current flight
  ObjectRef Model;   // its child named "Model"
  Ref<Camera> BulletCam;
  ObjectRef MainCameraa;
  Ref<PlayScreenController> PlayScreenCtrl;
  ObjectRef Aim;
  bool IsFired = false;
  int32_t State = 0;
  float StartTime = 0;  // real seconds
  Vec3 BulletInitialPos{0};
  Vec3 StartPos{0};
  Vec3 TargetPos{0};
  float Distance = 0;
  float StartToTargetTime = 0;

  void onFirstRun() override;
  // Starts a flight from the muzzle to the hit point with the barrel's rotation.
  void FireBullet(const Vec3& StartPosition, const Vec3& TargetPosition, const Quat& Rot);

 protected:
  // CreateBullet: Distance / 3 and the overlay shown; CreateBullet2: Distance / 10, no overlay.
  virtual float travelTimeDivisor() const = 0;
  virtual bool showsOverlay() const = 0;
  // Children the bullet model's instance must have for this camera's stages.
  virtual int requiredModelChildren() const { return 0; }

  // Real seconds since the current stage began.
  float elapsed() const;
  // Moves to `state`. The next stage is timed from the moment this one was due to end (not from
  // the frame that noticed it), so the stage lengths add up to the flight's length exactly.
  void nextStage(int32_t state, float stageLength);
  void hideAim();
  // Adds 2 degrees to the z Euler angle of the model's local rotation (per frame).
  void spin();
  void placeBullet(const Vec3& world);
  Vec3 bulletPosition() const;
  Vec3 bulletPoint(const Vec3& local) const;
  // Places the bullet camera at a local point of the bullet.
  void ride(const Vec3& local);
  Transform* cameraTransform() const;
  // The common end: time scale 1, the model hidden, the instance destroyed and the play
  // screen's return to the main view called after `returnDelay` seconds of scaled time.
  void finishFlight(double returnDelay);

 private:
  float replaySpeed_ = 1;  // stage time runs this many times real time
};

class CreateBullet : public Clonable<CreateBullet, BulletCameraFlight> {
 public:
  static inline bool EnemyHit = false;
  static constexpr Vec3 kCameraEndPoint{0.06f, 0, -1.15f};

  void update() override;

 protected:
  float travelTimeDivisor() const override { return 3.0f; }
  bool showsOverlay() const override { return true; }
  // The sixth child (index 5) is the camera's aim point while the bullet crawls.
  int requiredModelChildren() const override { return 6; }

 private:
  void Finished();
};

}  // namespace hunter
