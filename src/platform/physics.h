#pragma once
// Physics on Bullet: colliders, rigid bodies, wheel colliders, ray casts and overlaps, and the
// trigger and collision events behaviours receive. Bullet stays inside the .cpp files; this
// header is the interface the game and the other platform facilities use.
//
// How scene objects map onto Bullet:
//  - A collider with no Rigidbody above it is a static collision object that follows its
//    object's transform (moving it by code is allowed; queries see the new pose at once).
//  - Solid colliders under a Rigidbody are the children of that body's compound shape.
//  - Trigger colliders are always collision objects of their own (without contact response)
//    that follow their transform; under a Rigidbody they count as part of that body for events.
//  - Terrain colliders are always static and ignore the Rigidbody rule.
//  - Wheel colliders are not shapes: each one is a wheel of the raycast vehicle of the
//    Rigidbody above it.
//
// The frame: before each fixed step and before each query, transforms that changed since the
// last look (Engine::transformEpoch) are pushed into Bullet. The fixed step steps the world once
// by the fixed delta; dynamic bodies write their pose back to their transforms; the touching
// pairs are compared with those of the previous step and the resulting enter/exit events are
// handed to the behaviours after the step (after fixedUpdate), never while Bullet is stepping.
//
// Event rules:
//  - Trigger enter/exit fire once per pair of colliders in which at least one is a trigger and
//    at least one belongs to a Rigidbody (kinematic or dynamic). A static trigger and a static
//    collider never report each other.
//  - Trigger exit also fires, immediately, when one of the two colliders is disabled, its object
//    deactivated, or it is destroyed. Only a side that was told of the enter is told of the exit;
//    a destroyed collider's own object, and objects being destroyed, are not told.
//  - Collision enter fires once per pair of solid colliders when they start touching, if at least
//    one of them belongs to a dynamic Rigidbody.
//  - Each event goes to the behaviours of the collider's object and, when the collider sits on a
//    child of its Rigidbody, to the behaviours of the Rigidbody's object too.
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "platform/engine.h"
#include "platform/layers.h"
#include "platform/maths.h"
#include "platform/object.h"
#include "platform/terrain.h"

namespace hunter {

class Collider;
class Rigidbody;
class WheelCollider;
class PhysicsWorld;
struct PhysicsWorldImpl;

struct ContactPoint {
  Vec3 point{0};
  // Points from the other collider towards the receiver (a box resting on the ground sees
  // "up" in its own onCollisionEnter, the ground sees "down").
  Vec3 normal{0};
};

// What onCollisionEnter receives. The pointers are only valid during the call.
struct Collision {
  Collider* collider = nullptr;    // the other collider
  GameObject* gameObject = nullptr;  // the other collider's object
  Rigidbody* rigidbody = nullptr;  // the other collider's Rigidbody (null for a static collider)
  std::vector<ContactPoint> contacts;
  // Velocity of the other body relative to the receiver's body (other minus receiver), as they
  // were just before the step in which they met.
  Vec3 relativeVelocity{0};
  Transform* transform() const;
};

// One ray-cast hit. The pointers are valid until the end of the frame (objects and components are
// destroyed only then); keep a Ref or copy the values to hold on to a hit longer.
struct RaycastHit {
  Vec3 point{0};
  Vec3 normal{0};  // surface normal, facing the ray's origin side
  float distance = 0;  // from the ray's origin
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  // the Rigidbody the collider belongs to, if any
  // The Rigidbody's transform when there is one, else the collider's.
  Transform* transform() const;
};

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Base of the shaped colliders. Every setting can be changed at any time; the shape is rebuilt.
// The collider's layer is its object's layer.
class Collider : public Component {
 public:
  Collider() = default;
  Collider(const Collider& other) : Component(other), isTrigger_(other.isTrigger_), center_(other.center_) {}

  bool isTrigger() const { return isTrigger_; }
  void setIsTrigger(bool trigger);
  // Offset of the shape from the object's origin, in the object's local space.
  Vec3 center() const { return center_; }
  void setCenter(const Vec3& center);
  // The Rigidbody this collider belongs to (null when it is static).
  Rigidbody* attachedRigidbody() const;

 protected:
  // Tells the physics world that a setting changed, so the shape is rebuilt.
  void settingsChanged();
  // Asks the physics world to take the collider in or out now (after it could not earlier).
  void refreshPresence();

 private:
  friend class PhysicsWorld;
  friend struct PhysicsWorldImpl;
  void onAttached() override;
  void onEnabledChanged() override;
  void onActiveInHierarchyChanged() override;
  void onDetached() override;

  bool isTrigger_ = false;
  Vec3 center_{0};
  int entry_ = -1;  // slot in the physics world's collider table, -1 when not in the world
  bool detaching_ = false;
};

class BoxCollider : public Clonable<BoxCollider, Collider> {
 public:
  Vec3 size() const { return size_; }
  void setSize(const Vec3& size);

 private:
  Vec3 size_{1};
};

class SphereCollider : public Clonable<SphereCollider, Collider> {
 public:
  float radius() const { return radius_; }
  void setRadius(float radius);

 private:
  float radius_ = 0.5f;
};

class CapsuleCollider : public Clonable<CapsuleCollider, Collider> {
 public:
  float radius() const { return radius_; }
  void setRadius(float radius);
  // Total height, caps included; a height below twice the radius makes a sphere.
  float height() const { return height_; }
  void setHeight(float height);
  // Axis of the capsule in local space: 0 = x, 1 = y, 2 = z.
  int direction() const { return direction_; }
  void setDirection(int axis);

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

// A height field. Sample (0, 0) of the data sits at the object's world position plus the data's
// origin (keep the terrain object at the world origin and the data's origin is world space, as
// navigation and rendering read it). Rotation and scale of the object are ignored, and the
// terrain is always static. The centre setting is not used.
class TerrainCollider : public Clonable<TerrainCollider, Collider> {
 public:
  const TerrainData& terrainData() const;
  bool hasTerrainData() const { return data_ != nullptr; }
  // Invalid data (see TerrainData::valid) is refused with an error and leaves the collider as it was.
  void setTerrainData(TerrainData data);

 private:
  friend struct PhysicsWorldImpl;
  std::shared_ptr<const TerrainData> data_;  // immutable once set, so copies can share it
};

// A body simulated by Bullet. Its colliders are those on its object and its descendants (down to
// another Rigidbody). A kinematic body is moved by code (its transform drives Bullet); a dynamic
// body is moved by Bullet, which writes its pose back to the transform after each step.
class Rigidbody : public Clonable<Rigidbody> {
 public:
  Rigidbody() = default;
  Rigidbody(const Rigidbody& other);

  float mass() const { return mass_; }
  void setMass(float mass);
  // Linear and angular drag per second: speeds decay as e^(-drag * t), so a drag of 1 leaves
  // about 37% of a speed after one second; 0 is none.
  float drag() const { return drag_; }
  void setDrag(float drag);
  float angularDrag() const { return angularDrag_; }
  void setAngularDrag(float drag);
  bool useGravity() const { return useGravity_; }
  void setUseGravity(bool use);
  bool isKinematic() const { return isKinematic_; }
  void setIsKinematic(bool kinematic);
  // Centre of mass in the object's local space (default: the object's origin).
  Vec3 centerOfMass() const { return centerOfMass_; }
  void setCenterOfMass(const Vec3& localPoint);

  // World-space velocity in metres per second; for a kinematic body, the velocity Bullet derives
  // from its movement.
  Vec3 velocity() const;
  void setVelocity(const Vec3& velocity);
  // Radians per second about the world axes.
  Vec3 angularVelocity() const;
  void setAngularVelocity(const Vec3& velocity);

  // Applied during the next fixed step (forces are cleared after each step).
  void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  void addRelativeForce(const Vec3& localForce, ForceMode mode = ForceMode::Force);
  void addTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  // Moves the body to a world pose at the next fixed step. A kinematic body gets the velocity of
  // that movement, so it pushes dynamic bodies it meets on the way.
  void movePosition(const Vec3& position);
  void moveRotation(const Quat& rotation);

  bool isSleeping() const;
  void wakeUp();

 private:
  friend class PhysicsWorld;
  friend struct PhysicsWorldImpl;
  void onAttached() override;
  void onEnabledChanged() override;
  void onActiveInHierarchyChanged() override;
  void onDetached() override;
  void settingsChanged();

  float mass_ = 1.0f;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  Vec3 centerOfMass_{0};
  // Kept here while the body is not in the world, and applied when it enters it.
  Vec3 velocity_{0};
  Vec3 angularVelocity_{0};
  bool hasMovePosition_ = false;
  bool hasMoveRotation_ = false;
  Vec3 movePosition_{0};
  Quat moveRotation_{1, 0, 0, 0};
  int entry_ = -1;
  bool detaching_ = false;
};

// A wheel of a car: a suspension ray from the wheel's position (plus centre) downwards along the
// car body's down axis, carrying a wheel of `radius`. It needs a dynamic Rigidbody above it (the
// car body); the car's wheels together form one Bullet raycast vehicle.
class WheelCollider : public Clonable<WheelCollider> {
 public:
  WheelCollider() = default;
  WheelCollider(const WheelCollider& other);

  Vec3 center() const { return center_; }
  void setCenter(const Vec3& c) { center_ = c; }
  float radius() const { return radius_; }
  void setRadius(float r);
  // Suspension travel in metres: the wheel hangs this far below its position when unloaded.
  float suspensionDistance() const { return suspensionDistance_; }
  void setSuspensionDistance(float d);
  // Spring (N/m) and damper (N·s/m) of the suspension.
  float suspensionSpring() const { return spring_; }
  void setSuspensionSpring(float s) { spring_ = s; }
  float suspensionDamper() const { return damper_; }
  void setSuspensionDamper(float d) { damper_ = d; }
  // Tyre grip: Bullet's friction slip (higher grips more).
  float frictionSlip() const { return frictionSlip_; }
  void setFrictionSlip(float f) { frictionSlip_ = f; }

  // Drive and brake torques in N·m, steering angle in degrees (positive turns right).
  float motorTorque() const { return motorTorque_; }
  void setMotorTorque(float t) { motorTorque_ = t; }
  float brakeTorque() const { return brakeTorque_; }
  void setBrakeTorque(float t) { brakeTorque_ = t; }
  float steerAngle() const { return steerAngle_; }
  void setSteerAngle(float degrees) { steerAngle_ = degrees; }

  // World pose of the wheel (suspension, steering and rolling applied). Without a vehicle, the
  // wheel's own transform pose.
  void getWorldPose(Vec3& position, Quat& rotation) const;
  bool isGrounded() const;
  // Rolling speed in revolutions per minute.
  float rpm() const;
  Rigidbody* attachedRigidbody() const;

 private:
  friend class PhysicsWorld;
  friend struct PhysicsWorldImpl;
  void onAttached() override;
  void onEnabledChanged() override;
  void onActiveInHierarchyChanged() override;
  void onDetached() override;

  Vec3 center_{0};
  float radius_ = 0.4f;
  float suspensionDistance_ = 0.3f;
  float spring_ = 35000.0f;
  float damper_ = 4500.0f;
  float frictionSlip_ = 2.0f;
  float motorTorque_ = 0;
  float brakeTorque_ = 0;
  float steerAngle_ = 0;
  int entry_ = -1;
  bool detaching_ = false;
};

class PhysicsWorld : public EngineService {
 public:
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  Vec3 gravity() const;
  void setGravity(const Vec3& gravity);

  // The nearest hit along the ray (`direction` need not be normalised). Objects whose layer is
  // not in `layerMask` are skipped, and triggers too unless `hitTriggers`. A collider the ray
  // starts inside is not hit: a ray cast from within a body sees only what lies outside it.
  bool raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
               float maxDistance = std::numeric_limits<float>::infinity(),
               uint32_t layerMask = layers::kDefaultRaycastMask, bool hitTriggers = true);
  // Every collider along the ray, one hit per collider (its nearest), sorted by distance, nearest
  // first (equal distances: the older collider first).
  std::vector<RaycastHit> raycastAll(const Vec3& origin, const Vec3& direction,
                                     float maxDistance = std::numeric_limits<float>::infinity(),
                                     uint32_t layerMask = layers::kDefaultRaycastMask, bool hitTriggers = true);
  // As raycastAll, into the caller's buffer: the nearest results.size() hits; returns the count.
  int raycastAllNonAlloc(const Vec3& origin, const Vec3& direction, std::span<RaycastHit> results,
                         float maxDistance = std::numeric_limits<float>::infinity(),
                         uint32_t layerMask = layers::kDefaultRaycastMask, bool hitTriggers = true);
  // Colliders (triggers included unless told otherwise) on the mask's layers that touch the
  // sphere, in no particular order (the same for the same scene). Stops when `results` is full
  // and returns the count. Allocates nothing.
  int overlapSphereNonAlloc(const Vec3& center, float radius, std::span<Collider*> results,
                            uint32_t layerMask = layers::kAll, bool hitTriggers = true);

  // Contacts and trigger events between the two colliders are ignored while set, until either
  // collider leaves the world (disabled, deactivated, destroyed). A collider that is part of a
  // Rigidbody's compound shape stands for that body: ignoring it against a collider ignores the
  // whole body against that collider's collision object. Both must be in the world.
  void ignoreCollision(Collider& a, Collider& b, bool ignore = true);
  bool isIgnoringCollision(const Collider& a, const Collider& b) const;

  // Pushes transforms that changed since the last look into Bullet. Queries and steps do this
  // themselves; it is public for code that wants to pay the cost at a chosen point.
  void syncTransforms();

  struct Stats {
    uint64_t poseSyncs = 0;  // times the moved transforms were pushed into Bullet
    uint64_t steps = 0;      // fixed steps simulated
    int colliders = 0;       // colliders in the world
    int bodies = 0;          // rigid bodies in the world
  };
  Stats stats() const;

 private:
  friend class Collider;
  friend class Rigidbody;
  friend class WheelCollider;
  friend struct PhysicsWorldImpl;
  void componentAttached(Component& c);         // taken into the world at the next sync
  void componentChanged(Component& c);          // enabled or activity changed: applied at once
  void componentSettingsChanged(Component& c);  // a shape or body setting changed: applied at once
  void componentDetached(Component& c);         // about to be freed

  Engine& engine_;
  std::unique_ptr<PhysicsWorldImpl> impl_;
  int stepHook_ = 0;
  int eventHook_ = 0;
};

}  // namespace hunter
