/*
 * Watches the rifle's raysCast counter and, when it changes without a FirstHit, casts the stored
 * shootRay again against groundMask to place the dust.
 */
#include "shooting/ImpactDust.h"

#include "platform/engine.h"
#include "platform/physics.h"
#include "shooting/PlayerShooting.h"

namespace hunter {

void ImpactDust::onFirstRun() {
  // Shots counted before this point raise no dust.
  if (PlayerShooting* rifle = Rifle.get()) seenRays_ = rifle->raysCast;
}

void ImpactDust::update() {
  PlayerShooting* rifle = Rifle.get();
  GameObject* dust = Dust.get();
  if (!rifle || rifle->raysCast == seenRays_) return;
  // Recorded before the remaining exits, so each change is handled once.
  seenRays_ = rifle->raysCast;
  if (!dust || rifle->FirstHit) return;
  RaycastHit hit;
  const Ray& shot = rifle->shootRay;
  if (!engine().service<PhysicsWorld>().raycast(shot.origin, shot.direction, hit, range, groundMask, false)) return;
  // The up hint must not be parallel to the normal; level ground, normal (0,1,0), takes forward.
  const Vec3 side = std::abs(hit.normal.y) > 0.9f ? axis::forward : axis::up;
  engine().instantiate(*dust, hit.point, lookRotation(hit.normal, side));
}

}  // namespace hunter
