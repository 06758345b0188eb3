/*
 * Each late update casts a ray straight down through the object and moves it to the terrain height
 * found there, keeping x and z.
 */
#include "content/GroundFollower.h"

#include "platform/layers.h"
#include "platform/physics.h"
#include "state/GameLayers.h"

namespace hunter {

namespace {
constexpr float kProbeHeight = 60;  // above the highest hill of the valley
}  // namespace

void GroundFollower::lateUpdate() {
  PhysicsWorld* physics = engine().findService<PhysicsWorld>();
  if (!physics) return;
  Vec3 p = transform().position();
  RaycastHit hit;
  // The ray starts 60 above the object and runs 180, so it finds terrain down to 120 below; a miss
  // leaves the height alone.
  if (physics->raycast({p.x, p.y + kProbeHeight, p.z}, {0, -1, 0}, hit, kProbeHeight * 3, layers::bit(gameLayers::kTerrain), false))
    transform().setPosition({p.x, hit.point.y, p.z});
}

}  // namespace hunter
