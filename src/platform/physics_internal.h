#pragma once
// Private to the physics facility (physics*.cpp): the side tables that tie Bullet objects to our
// components, and the Bullet world itself.
//
// Bullet objects carry no pointers to our components. Each btCollisionObject stores a kind in
// its user index 2 and a slot of the collider or body table in its user index; a compound
// child shape stores its collider slot in the shape's user index. The tables name components by
// ObjectId + component slot (Handle below), which is what results and events resolve through,
// plus a raw pointer for the internal bookkeeping that is valid exactly while the slot is live:
// a component frees its slot in onDetached, before it is destroyed.
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <memory>
#include <vector>

#include "platform/physics.h"

namespace hunter {

struct PhysicsWorldImpl;

namespace physics_detail {

// A checked handle to a component, like Ref but copied verbatim: a Ref copied while an object
// tree is being instantiated is re-targeted to the copy, which is right for component fields and
// wrong for tables that may grow at that moment.
template <class T>
struct Handle {
  ObjectId id;
  uint32_t slot = 0;
  static Handle of(const T* c) { return c ? Handle{detail::ownerIdOf(c), detail::slotOf(c)} : Handle{}; }
  T* get() const { return detail::castComponent<T>(detail::resolveComponent(id, slot)); }
};

inline btVector3 toBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline btQuaternion toBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Vec3 fromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline Quat fromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

// Closest point on triangle abc to p (Ericson, Real-Time Collision Detection 5.1.5).
inline btVector3 closestPointOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c) {
  const btVector3 ab = b - a, ac = c - a, ap = p - a;
  const float d1 = ab.dot(ap), d2 = ac.dot(ap);
  if (d1 <= 0 && d2 <= 0) return a;
  const btVector3 bp = p - b;
  const float d3 = ab.dot(bp), d4 = ac.dot(bp);
  if (d3 >= 0 && d4 <= d3) return b;
  const float vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
  const btVector3 cp = p - c;
  const float d5 = ab.dot(cp), d6 = ac.dot(cp);
  if (d6 >= 0 && d5 <= d6) return c;
  const float vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
  const float va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  const float denom = 1.0f / (va + vb + vc);
  return a + ab * (vb * denom) + ac * (vc * denom);
}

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
  float terrainMid = 0;  // height field: (min + max) / 2, where Bullet puts the local origin
};

inline constexpr int kTerrainBlockCells = 8;

struct ColliderEntry {
  bool live = false;
  uint64_t serial = 0;  // unique for the world's life; pairs and ignore records use it
  Handle<Collider> ref;
  Collider* collider = nullptr;
  ShapeInfo info;
  std::unique_ptr<btCollisionShape> shape;
  std::shared_ptr<const TerrainData> terrain;  // keeps the heights the height field reads alive
  // A terrain's highest sample per block of kTerrainBlockCells x kTerrainBlockCells cells (the
  // block's edge samples included), terrainBlocks per side: a ray piece that passes above every
  // block under it cannot cross the surface there.
  std::vector<float> terrainBlockMax;
  int terrainBlocks = 0;
  std::unique_ptr<btCollisionObject> object;   // own collision object (static, trigger, terrain)
  int body = -1;   // owning body slot (also for a trigger that follows a body)
  int child = -1;  // index in the body's compound when it is a child shape
  bool trigger = false;
  bool nested = false;  // a terrain under a Rigidbody: it follows a transform a write-back moves
  uint32_t layerBit = 1;
  Vec3 builtScale{1};
  btTransform pose = btTransform::getIdentity();  // last pose pushed (world, or in the body frame)
  // The transform pose `pose` was made from (world, or relative to the body): when it is
  // unchanged, the sync skips building and comparing Bullet transforms.
  Vec3 sourcePosition{0};
  Quat sourceRotation{0, 0, 0, 0};
  // The transform epoch when the sync last compared the pose (0: never): while no transform on
  // the collider's parent chain changed since, the comparison would find it equal again.
  uint64_t poseCheckedAt = 0;
  uint32_t queryStamp = 0;
};

// A transform's pose, as the sync computes it.
struct Pose {
  Vec3 position{0};
  Quat rotation{1, 0, 0, 0};
  Vec3 scale{1};
};

// World pose of a transform in one walk up its parent chain (the same arithmetic as
// Transform::position / rotation / lossyScale, without walking the chain three times).
inline Pose worldPose(const Transform& t) {
  Pose r{t.localPosition(), t.localRotation(), t.localScale()};
  for (const Transform* p = t.parent(); p; p = p->parent()) {
    r.position = p->localRotation() * (p->localScale() * r.position) + p->localPosition();
    r.rotation = p->localRotation() * r.rotation;
    r.scale = p->localScale() * r.scale;
  }
  return r;
}

// Pose of `t` in the frame of its ancestor `top` (top's axes and origin), in world units:
// `topScale` is top's lossy scale.
inline Pose poseUnder(const Transform& t, const Transform& top, const Vec3& topScale) {
  Pose r;
  if (&t != &top) {
    r = {t.localPosition(), t.localRotation(), t.localScale()};
    for (const Transform* p = t.parent(); p && p != &top; p = p->parent()) {
      r.position = p->localRotation() * (p->localScale() * r.position) + p->localPosition();
      r.rotation = p->localRotation() * r.rotation;
      r.scale = p->localScale() * r.scale;
    }
  }
  r.position = topScale * r.position;
  r.scale = topScale * r.scale;
  return r;
}

// A compound child's pose in its body's frame (which sits at the centre of mass).
inline btTransform childTransform(const Pose& rel, const Vec3& center, const btVector3& comOffset) {
  const Vec3 p = rel.position + rel.rotation * (rel.scale * center);
  return btTransform(toBt(glm::normalize(rel.rotation)), toBt(p) - comOffset);
}

// A collider's own collision object pose; a height field's origin is its centre in Bullet.
inline btTransform standaloneTransform(const ColliderEntry& e, const Collider& c, const Pose& world) {
  if (e.info.kind == ShapeKind::Terrain) {
    const TerrainData& d = *e.terrain;
    const Vec3 corner = world.position + d.origin;
    return btTransform(btQuaternion::getIdentity(), toBt(corner + Vec3(d.size * 0.5f, e.info.terrainMid, d.size * 0.5f)));
  }
  return btTransform(toBt(glm::normalize(world.rotation)), toBt(world.position + world.rotation * (world.scale * c.center())));
}

// Whether a component should be in the world now.
inline bool wanted(const Component& c, bool detaching) { return !detaching && c.isActiveAndEnabled(); }

struct WheelEntry {
  bool live = false;
  Handle<WheelCollider> ref;
  WheelCollider* wheel = nullptr;
  int body = -1;
  int index = -1;  // wheel index in the body's vehicle
};

// The suspension rays of one car: they hit solid colliders other than the car's own.
class VehicleRaycaster final : public btVehicleRaycaster {
 public:
  VehicleRaycaster(const PhysicsWorldImpl& impl, int body) : impl_(impl), body_(body) {}
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;

 private:
  const PhysicsWorldImpl& impl_;
  int body_;
};

struct BodyEntry {
  bool live = false;
  Handle<Rigidbody> ref;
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
  bool nested = false;  // has a Rigidbody above it
  uint64_t poseCheckedAt = 0;  // as ColliderEntry::poseCheckedAt, for the body's own transform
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
  Handle<Collider> lo, hi;
  int deliveredSides = 0;  // bit 0: lo's receivers told, bit 1: hi's
  bool cancelled = false;
  int firstContact = 0, contactCount = 0;  // in PhysicsWorldImpl::eventContacts (lo's point of view)
  Vec3 relativeVelocity{0};                // hi's body velocity minus lo's
};

// An exit to deliver once the physics world is not busy.
struct QueuedExit {
  ObjectId receiver;
  Handle<Collider> other;
};

struct ContactRecord {
  PairKey key;
  Vec3 point;
  Vec3 normalForLo;
};

}  // namespace physics_detail

// Bullet's dispatcher, with our near callback: trigger-against-terrain pairs only need a yes or
// no, which we answer with an early-out test instead of Bullet's full contact generation.
class PhysicsDispatcher final : public btCollisionDispatcher {
 public:
  PhysicsDispatcher(btCollisionConfiguration* config, PhysicsWorldImpl& impl);
  PhysicsWorldImpl& impl;

 private:
  static void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);
};

struct PhysicsWorldImpl {
  explicit PhysicsWorldImpl(Engine& engine);
  ~PhysicsWorldImpl();

  Engine& engine;
  btDefaultCollisionConfiguration config;
  PhysicsDispatcher dispatcher;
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

  std::vector<physics_detail::Handle<Component>> pending;  // attached components waiting for the next sync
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
  btNodeStack overlapStack;
  uint32_t queryStamp = 0;

  PhysicsWorld::Stats stats;
  struct MovedBody {
    int body;
    btTransform before;
  };
  std::vector<MovedBody> movedBodies;

  int nestedCount = 0;  // bodies or terrains under another body: a write-back can move them

  // The Bullet body of a Rigidbody in the world, else null.
  static btRigidBody* bulletBodyOf(const Rigidbody& rb);

  // physics.cpp: the table of components and the step
  void sync();
  void processStructure();
  void refresh(Component& c);
  void settingsChanged(Component& c);
  void detached(Component& c);
  void refreshCollider(Collider& c);
  void refreshBody(Rigidbody& rb);
  void addCollider(Collider& c);
  void removeCollider(Collider& c, bool destroying);
  void placeCollider(int entry);
  void unplaceCollider(int entry);
  void buildShape(int entry);
  void rebuildShape(int entry);
  int ownerBodyFor(const Component& c);
  void rehomeUnder(int body);
  void addBody(Rigidbody& rb);
  void removeBody(Rigidbody& rb);
  void rebuildCompound(int body);
  void updateMassProps(int body);
  void addBodyToWorld(int body);
  void removeBodyFromWorld(int body);
  void applyBodySettings(int body);
  void bodySettingsChanged(Rigidbody& rb);
  void syncPoses();
  void fixedStep();
  void writeBack();
  bool objectsMayInteract(const btCollisionObject* a, const btCollisionObject* b) const;
  bool pairIgnored(const btCollisionObject* a, const btCollisionObject* b) const;
  int colliderFor(const btCollisionObject* object, int childIndex) const;
  btCollisionObject* objectOf(int entry);
  btTransform colliderWorldTransform(int entry) const;
  btTransform bodyFrame(const physics_detail::BodyEntry& b) const;
  void dropIgnoresOf(uint64_t serial);

  // physics_events.cpp
  // A trigger collider against a height field, when the near callback answers the pair itself.
  bool triggerTouchesTerrain(int trigger, int terrain) const;
  void collectEvents();
  void deliverEvents();
  void flushExits();
  void endPairsOf(int entry, bool destroying);
  void queueExits(const Collider& receiverSide, const Collider& other);
  int receiversOf(const Collider& c, ObjectId out[2]) const;

  // physics_queries.cpp
  bool entryPasses(int entry, uint32_t mask, bool hitTriggers) const;
  int castRay(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t mask, bool hitTriggers,
              bool all, float& segmentStart, float& segmentLength, Vec3& unitDirection);
  void fillHit(const RawHit& raw, const Vec3& origin, const Vec3& unitDirection, float start, float length,
               RaycastHit& out) const;
  bool sphereTouches(int entry, const btVector3& center, float radius) const;

  // physics_vehicle.cpp
  void refreshWheel(WheelCollider& w);
  void addWheel(WheelCollider& w);
  void removeWheel(WheelCollider& w);
  void rebuildVehicle(int body);
  void destroyVehicle(int body);
  void updateVehicles();
};

// Keeps the world marked busy while it changes, and delivers the queued trigger exits when the
// outermost change is done (so behaviours never run while the tables are half updated).
class PhysicsBusyScope {
 public:
  explicit PhysicsBusyScope(PhysicsWorldImpl& impl) : impl_(impl) { ++impl_.busy; }
  ~PhysicsBusyScope() {
    if (--impl_.busy == 0 && !impl_.exits.empty()) impl_.flushExits();
  }
  PhysicsBusyScope(const PhysicsBusyScope&) = delete;
  PhysicsBusyScope& operator=(const PhysicsBusyScope&) = delete;

 private:
  PhysicsWorldImpl& impl_;
};

}  // namespace hunter
