#pragma once
// The second bullet camera: an approach of 2 s, then a flight to the hit point that lasts
// distance / 30 s, the camera riding beside the bullet with the barrel's rotation. It alternates
// with the first camera on body shots (see PlayerShooting). The shared flight start and moves are
// in CreateBullet.h.
#include "shooting/CreateBullet.h"

namespace hunter {

class CreateBullet2 : public Clonable<CreateBullet2, BulletCameraFlight> {
 public:
  static inline bool EnemyHit = false;
  static constexpr Vec3 kCameraEndPoint{0.06f, 0, -0.15f};

  void update() override;

 protected:
  float travelTimeDivisor() const override { return 10.0f; }
  bool showsOverlay() const override { return false; }

 private:
  void Finished();
};

}  // namespace hunter
