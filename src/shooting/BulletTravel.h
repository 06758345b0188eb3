#pragma once
// A bullet that really flies: it moves along its forward axis, measures how far it has gone from
// where it started, and on striking an animal counts the kill itself and ends the action camera's
// show. For the physics world to report what it strikes, the bullet template needs either a
// dynamic Rigidbody without gravity and a solid collider, or a kinematic Rigidbody and a trigger
// collider (a kinematic body with a solid collider gets no contacts with static colliders).
#include <vector>

#include "platform/behaviour.h"
#include "platform/maths.h"

namespace hunter {

class BulletTravel : public BehaviourOf<BulletTravel> {
 public:
  float BulletSpeed = 10;
  Vec3 Startingpoint{0};
  float Distance = 0;
  float DestroyTime = 0;
  float DestroyTimeScale = 0.2f;
  bool DestroyOnHit = true;
  bool isLastPartActive = false;
  float fromDistance = 0;
  // Template placed at the point of impact.
  ObjectRef BloodPAaarticles;
  // Entry 0 is the action camera's spawn point.
  std::vector<ObjectRef> BulletPoints;

  void onFirstRun() override;
  void update() override;
  void fixedUpdate() override;
  void onCollisionEnter(const Collision& collision) override;
  // A bullet whose collider is a trigger strikes through here; the impact point is then the
  // bullet's own position, facing back along its flight.
  void onTriggerEnter(Collider& other) override;

  // The strike rules for the object struck, with the contact point and its normal.
  void strike(GameObject& other, const Vec3& point, const Vec3& normal);
};

}  // namespace hunter
