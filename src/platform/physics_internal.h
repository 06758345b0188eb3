#pragma once
// Private to the physics facility (physics*.cpp): the side tables that tie Bullet objects to our
// components, and the Bullet world itself.
//
// Bullet objects carry no pointers to our components. Each btCollisionObject stores a kind in
// its user index 2 and a slot of the collider or body table in its user index; a compound
// child shape stores its collider slot in the shape's user index. The tables hold a Ref to the
// component, which is what events resolve through (events can outlive the component), plus a raw
// pointer that is valid exactly while the slot is live: a component frees its slot in
// onDetached, before it is destroyed.
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <memory>
#include <vector>

#include "platform/physics.h"

namespace hunter {

namespace physics_detail {

inline btVector3 toBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline btQuaternion toBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Vec3 fromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline Quat fromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

// User index 2 of our collision objects.
enum ObjectKind : int { kUnknownObject = 0, kColliderObject = 1, kBodyObject = 2 };

enum class ShapeKind { Box, Sphere, Capsule, Terrain };

// The shape as built (world units, scale applied), kept for the overlap tests.
struct ShapeInfo {
  ShapeKind kind = ShapeKind::Box;
  Vec3 halfExtents{0.5f};
  float radius = 0.5f;
  float halfHeight = 0;  // of the capsule's cylinder part
  int axis = 1;
};

struct ColliderEntry {
  bool live = false;
  uint64_t serial = 0;  // unique for the world's life; pairs and ignore records use it
  Ref<Collider> ref;
  Collider* collider = nullptr;
  ShapeInfo info;
  std::unique_ptr<btCollisionShape> shape;
  std::shared_ptr<const TerrainData> terrain;  // keeps the heights the height field reads alive
  std::unique_ptr<btCollisionObject> object;   // own collision object (static, trigger, terrain)
  int body = -1;   // owning body slot (also for a trigger that follows a body)
  int child = -1;  // index in the body's compound when it is a child shape
  bool trigger = false;
  uint32_t layerBit = 1;
  Vec3 builtScale{1};
  btTransform pose = btTransform::getIdentity();  // last pose pushed (world, or in the body frame)
  uint32_t queryStamp = 0;
};

struct WheelEntry {
  bool live = false;
  Ref<WheelCollider> ref;
  WheelCollider* wheel = nullptr;
  int body = -1;
  int index = -1;  // wheel index in the body's vehicle
};

class VehicleRaycaster;

struct BodyEntry {
  bool live = false;
  Ref<Rigidbody> ref;
  Rigidbody* rb = nullptr;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  std::vector<int> children;  // collider slots, by compound child index
  std::vector<int> triggers;  // trigger collider slots that follow this body
  std::vector<int> wheels;    // wheel slots, by vehicle wheel index
  std::unique_ptr<VehicleRaycaster> raycaster;
  std::unique_ptr<btRaycastVehicle> vehicle;
  bool vehicleInWorld = false;
  bool vehicleDirty = false;
  bool kinematic = false;
  uint32_t layerBits = 0;    // union of the children's layers, for a quick ray filter
  btVector3 comOffset{0, 0, 0};  // centre of mass from the object origin, body axes, world units
  Vec3 objectPosition{0};    // the object pose Bullet's body currently stands for
  Quat objectRotation{1, 0, 0, 0};
  Vec3 objectScale{1};
  btVector3 preStepVelocity{0, 0, 0};
  bool pendingMove = false;
};

// A touching pair of colliders, identified by serials (lo < hi) and with their slots at the time.
struct PairKey {
  uint64_t lo = 0, hi = 0;
  int loEntry = -1, hiEntry = -1;
  bool operator<(const PairKey& o) const { return lo != o.lo ? lo < o.lo : hi < o.hi; }
  bool sameAs(const PairKey& o) const { return lo == o.lo && hi == o.hi; }
};

enum class EventKind { TriggerEnter, TriggerExit, CollisionEnter };

struct PendingEvent {
  EventKind kind;
  uint64_t serialLo, serialHi;
  Ref<Collider> lo, hi;
  int deliveredSides = 0;  // bit 0: lo's receivers told, bit 1: hi's
  bool cancelled = false;
  int firstContact = 0, contactCount = 0;  // in Impl::eventContacts (lo's point of view)
  Vec3 relativeVelocity{0};                // hi's body velocity minus lo's
};

// An exit to deliver once the physics world is not busy.
struct QueuedExit {
  ObjectRef receiver;
  Ref<Collider> other;
};

struct ContactRecord {
  PairKey key;
  Vec3 point;
  Vec3 normalForLo;
};

}  // namespace physics_detail

struct PhysicsWorld::Impl {
  explicit Impl(Engine& engine);
  ~Impl();

  Engine& engine;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher;
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world;
  std::unique_ptr<btOverlapFilterCallback> filter;

  std::vector<physics_detail::ColliderEntry> colliders;
  std::vector<int> freeColliders;
  std::vector<physics_detail::BodyEntry> bodies;
  std::vector<int> freeBodies;
  std::vector<physics_detail::WheelEntry> wheels;
  std::vector<int> freeWheels;
  int liveColliders = 0, liveBodies = 0;
  uint64_t nextSerial = 1;

  std::vector<Ref<Component>> pending;  // attached components waiting for the next sync
  std::vector<int> homeless;            // collider slots that lost their body; re-placed at sync
  std::vector<int> homelessWheels;
  uint64_t syncedEpoch = 0;
  bool structureDirty = false;  // pending / homeless / dirty vehicles to process at the next sync

  std::vector<std::pair<uint64_t, uint64_t>> ignored;  // collider serial pairs, lo < hi

  // Event state.
  std::vector<physics_detail::PairKey> triggerPairs, contactPairs;  // touching after the last step
  std::vector<physics_detail::PairKey> scratchTriggers, scratchContactKeys;
  std::vector<physics_detail::ContactRecord> scratchContacts;
  std::vector<physics_detail::PendingEvent> events;
  std::vector<ContactPoint> eventContacts;
  std::vector<physics_detail::QueuedExit> exits;
  int busy = 0;

  // Query scratch, reused so queries do not allocate once warm.
  struct RawHit {
    int entry;
    float fraction;
    btVector3 normal;
    uint64_t serial;
  };
  std::vector<RawHit> rawHits;
  btDbvt::btNodeStack overlapStack;
  uint32_t queryStamp = 0;

  PhysicsWorld::Stats stats;

  // physics.cpp
  void sync();
  void processStructure();
  void refresh(Component& c);
  void refreshCollider(Collider& c);
  void refreshBody(Rigidbody& rb);
  void addCollider(Collider& c);
  void removeCollider(Collider& c, bool destroying);
  void placeCollider(int entry);
  void unplaceCollider(int entry);
  void rebuildShape(int entry);
  int ownerBodyFor(const Component& c);
  void addBody(Rigidbody& rb);
  void removeBody(Rigidbody& rb);
  void rebuildCompound(int body);
  void updateMassProps(int body);
  void addBodyToWorld(int body);
  void removeBodyFromWorld(int body);
  void bodySettingsChanged(Rigidbody& rb);
  void syncPoses();
  void fixedStep();
  void writeBack();
  void collectEvents();
  void deliverEvents();
  void flushExits();
  void endPairsOf(int entry, bool destroying);
  void dropIgnoresOf(uint64_t serial);
  bool pairIgnored(const btCollisionObject* a, const btCollisionObject* b) const;
  int colliderFor(const btCollisionObject* object, int childIndex) const;
  btTransform colliderWorldTransform(int entry) const;

  // physics_queries.cpp
  bool objectPasses(const btCollisionObject* object, uint32_t mask, bool hitTriggers) const;
  bool entryPasses(int entry, uint32_t mask, bool hitTriggers) const;
  int castRay(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t mask, bool hitTriggers,
              bool all, float& segmentStart, float& segmentLength, Vec3& unitDirection);
  void fillHit(const RawHit& raw, const Vec3& origin, const Vec3& dir, float start, float length,
               RaycastHit& out) const;
  bool sphereTouches(int entry, const btVector3& center, float radius) const;

  // physics_vehicle.cpp
  void refreshWheel(WheelCollider& w);
  void addWheel(WheelCollider& w);
  void removeWheel(WheelCollider& w);
  void rebuildVehicle(int body);
  void destroyVehicle(int body);
  void updateVehicleInputs();
  void updateVehicleActivity(int body);
};

// Keeps the world marked busy while it changes, and delivers the queued trigger exits when the
// outermost change is done (so behaviours never run while the tables are half updated).
class PhysicsBusyScope {
 public:
  explicit PhysicsBusyScope(PhysicsWorld::Impl& impl) : impl_(impl) { ++impl_.busy; }
  ~PhysicsBusyScope() {
    if (--impl_.busy == 0 && !impl_.exits.empty()) impl_.flushExits();
  }
  PhysicsBusyScope(const PhysicsBusyScope&) = delete;
  PhysicsBusyScope& operator=(const PhysicsBusyScope&) = delete;

 private:
  PhysicsWorld::Impl& impl_;
};

}  // namespace hunter
