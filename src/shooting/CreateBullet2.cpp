#include "shooting/CreateBullet2.h"

namespace hunter {

void CreateBullet2::update() {
  if (!IsFired) return;
  const float e = elapsed();
  switch (State) {
    case 1:  // approach, as the first camera's
      hideAim();
      placeBullet(lerpClamped(BulletInitialPos, StartPos, e / 3.0f));
      spin();
      ride(kCameraRidePoint);
      if (e > 2.0f) nextStage(2, 2.0f);
      break;
    case 2: {  // flight to the hit point; a hit at the muzzle is reached at once
      hideAim();
      const float k = StartToTargetTime > 0 ? 3.0f * e / StartToTargetTime : 1.0f;
      placeBullet(lerpClamped(StartPos, TargetPos, k));
      spin();
      if (3.0f * e < StartToTargetTime - 0.2f) ride(lerpClamped(kCameraRidePoint, kCameraEndPoint, 0.9f * k));
      if (3.0f * e > StartToTargetTime) {
        State = 3;
        Finished();
        EnemyHit = true;
      }
      break;
    }
    default:
      // Stage 3: done. IsFired stays raised, so the camera idles here until the next flight.
      break;
  }
}

void CreateBullet2::Finished() { finishFlight(0.5); }

}  // namespace hunter
