// The physics world: the tables that tie colliders and bodies to Bullet objects, pushing moved
// transforms into Bullet, and the fixed step. Events are in physics_events.cpp, queries in
// physics_queries.cpp, wheels in physics_vehicle.cpp, the component methods in
// physics_components.cpp.
#include "platform/physics.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/physics_internal.h"

namespace hunter {
using namespace physics_detail;

namespace {

struct Pose {
  Vec3 position{0};
  Quat rotation{1, 0, 0, 0};
  Vec3 scale{1};
};

// World pose of a transform in one walk up its parent chain (the same arithmetic as
// Transform::position / rotation / lossyScale, without walking the chain three times).
Pose worldPose(const Transform& t) {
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
Pose poseUnder(const Transform& t, const Transform& top, const Vec3& topScale) {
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

btTransform makeTransform(const Quat& q, const Vec3& p) { return btTransform(toBt(glm::normalize(q)), toBt(p)); }

bool wanted(const Component& c, bool detaching) { return !detaching && c.isActiveAndEnabled(); }

float maxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

// Damping per step from a "drag per second" setting: v *= (1 - d)^dt equals v *= e^(-drag dt).
float dampingFromDrag(float drag) { return std::clamp(1.0f - std::exp(-std::max(0.0f, drag)), 0.0f, 1.0f); }

class PairFilter final : public btOverlapFilterCallback {
 public:
  explicit PairFilter(const PhysicsWorldImpl& impl) : impl_(impl) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    return impl_.objectsMayInteract(static_cast<const btCollisionObject*>(p0->m_clientObject),
                                    static_cast<const btCollisionObject*>(p1->m_clientObject));
  }

 private:
  const PhysicsWorldImpl& impl_;
};

}  // namespace

PhysicsDispatcher::PhysicsDispatcher(btCollisionConfiguration* config, PhysicsWorldImpl& owner)
    : btCollisionDispatcher(config), impl(owner) {
  setNearCallback(&PhysicsDispatcher::nearCallback);
}

void PhysicsDispatcher::nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                     const btDispatcherInfo& info) {
  PhysicsWorldImpl& w = static_cast<PhysicsDispatcher&>(dispatcher).impl;
  const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  if (o0->getUserIndex2() == kColliderObject && o1->getUserIndex2() == kColliderObject) {
    const int e0 = o0->getUserIndex(), e1 = o1->getUserIndex();
    const bool terrain0 = w.colliders[e0].info.kind == ShapeKind::Terrain;
    const bool terrain1 = w.colliders[e1].info.kind == ShapeKind::Terrain;
    const int trigger = terrain1 && w.colliders[e0].trigger && !terrain0 ? e0 : terrain0 && w.colliders[e1].trigger && !terrain1 ? e1 : -1;
    if (trigger >= 0) {
      const int terrain = trigger == e0 ? e1 : e0;
      if (dispatcher.needsCollision(o0, o1) && w.triggerTouchesTerrain(trigger, terrain)) {
        const ColliderEntry& a = w.colliders[e0];
        const ColliderEntry& b = w.colliders[e1];
        w.scratchTriggers.push_back(a.serial < b.serial ? PairKey{a.serial, b.serial, e0, e1}
                                                        : PairKey{b.serial, a.serial, e1, e0});
      }
      return;
    }
  }
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

PhysicsWorldImpl::PhysicsWorldImpl(Engine& e)
    : engine(e), dispatcher(&config, *this), world(&dispatcher, &broadphase, &solver, &config) {
  world.setGravity(btVector3(0, -9.81f, 0));
  // We update the bounds of static and trigger objects ourselves when their transforms move.
  world.setForceUpdateAllAabbs(false);
  filter = std::make_unique<PairFilter>(*this);
  world.getPairCache()->setOverlapFilterCallback(filter.get());
  overlapStack.reserve(256);
  rawHits.reserve(64);
}

PhysicsWorldImpl::~PhysicsWorldImpl() {
  // Components leave before the world when the engine shuts down; whatever is left is cut loose.
  for (auto& w : wheels)
    if (w.live && w.wheel) w.wheel->entry_ = -1;
  for (size_t i = 0; i < bodies.size(); ++i)
    if (bodies[i].live) {
      destroyVehicle(static_cast<int>(i));
      world.removeRigidBody(bodies[i].body.get());
      if (bodies[i].rb) bodies[i].rb->entry_ = -1;
    }
  for (auto& c : colliders)
    if (c.live) {
      if (c.object) world.removeCollisionObject(c.object.get());
      if (c.collider) c.collider->entry_ = -1;
    }
  world.getPairCache()->setOverlapFilterCallback(nullptr);
}

// ---- rules

bool PhysicsWorldImpl::objectsMayInteract(const btCollisionObject* a, const btCollisionObject* b) const {
  struct Role {
    bool known = false;
    int body = -1;
    bool dynamic = false;
    bool trigger = false;
  };
  auto roleOf = [this](const btCollisionObject* o) {
    Role r;
    const int idx = o->getUserIndex();
    if (o->getUserIndex2() == kColliderObject && idx >= 0 && idx < static_cast<int>(colliders.size()) &&
        colliders[idx].live) {
      const ColliderEntry& e = colliders[idx];
      r = {true, e.body, e.body >= 0 && !bodies[e.body].kinematic, e.trigger};
    } else if (o->getUserIndex2() == kBodyObject && idx >= 0 && idx < static_cast<int>(bodies.size()) &&
               bodies[idx].live) {
      r = {true, idx, !bodies[idx].kinematic, false};
    }
    return r;
  };
  const Role ra = roleOf(a), rb = roleOf(b);
  if (!ra.known || !rb.known) return false;
  if (ra.body < 0 && rb.body < 0) return false;         // static against static
  if (ra.body >= 0 && ra.body == rb.body) return false;  // two parts of one body
  // Kinematic against static or kinematic only matters to triggers.
  if (!ra.trigger && !rb.trigger && !ra.dynamic && !rb.dynamic) return false;
  if (!ignored.empty() && pairIgnored(a, b)) return false;
  return true;
}

bool PhysicsWorldImpl::pairIgnored(const btCollisionObject* a, const btCollisionObject* b) const {
  // The serials of the colliders an object stands for: itself, or a body's children.
  auto forEachSerial = [this](const btCollisionObject* o, auto&& fn) {
    const int idx = o->getUserIndex();
    if (o->getUserIndex2() == kColliderObject) {
      fn(colliders[idx].serial);
    } else if (o->getUserIndex2() == kBodyObject) {
      for (int c : bodies[idx].children) fn(colliders[c].serial);
    }
  };
  bool found = false;
  forEachSerial(a, [&](uint64_t sa) {
    forEachSerial(b, [&](uint64_t sb) {
      const auto key = std::minmax(sa, sb);
      for (const auto& p : ignored)
        if (p.first == key.first && p.second == key.second) found = true;
    });
  });
  return found;
}

int PhysicsWorldImpl::colliderFor(const btCollisionObject* object, int childIndex) const {
  const int idx = object->getUserIndex();
  if (object->getUserIndex2() == kColliderObject) {
    return (idx >= 0 && idx < static_cast<int>(colliders.size()) && colliders[idx].live) ? idx : -1;
  }
  if (object->getUserIndex2() == kBodyObject && idx >= 0 && idx < static_cast<int>(bodies.size()) &&
      bodies[idx].live) {
    const btCompoundShape& compound = *bodies[idx].compound;
    if (childIndex < 0 || childIndex >= compound.getNumChildShapes()) return -1;
    return compound.getChildShape(childIndex)->getUserIndex();
  }
  return -1;
}

btCollisionObject* PhysicsWorldImpl::objectOf(int entry) {
  const ColliderEntry& e = colliders[entry];
  if (e.object) return e.object.get();
  if (e.child >= 0) return bodies[e.body].body.get();
  return nullptr;
}

btTransform PhysicsWorldImpl::colliderWorldTransform(int entry) const {
  const ColliderEntry& e = colliders[entry];
  if (e.object) return e.object->getWorldTransform();
  return bodies[e.body].body->getWorldTransform() * e.pose;
}

btTransform PhysicsWorldImpl::bodyFrame(const BodyEntry& b) const {
  const btQuaternion q = toBt(glm::normalize(b.objectRotation));
  return btTransform(q, toBt(b.objectPosition) + quatRotate(q, b.comOffset));
}

namespace {
btTransform childTransform(const Pose& rel, const Vec3& center, const btVector3& comOffset) {
  Vec3 p = rel.position + rel.rotation * (rel.scale * center);
  return btTransform(toBt(glm::normalize(rel.rotation)), toBt(p) - comOffset);
}

btTransform standaloneTransform(const ColliderEntry& e, const Collider& c, const Pose& world) {
  if (e.info.kind == ShapeKind::Terrain) {
    const TerrainData& d = *e.terrain;
    Vec3 corner = world.position + d.origin;
    return btTransform(btQuaternion::getIdentity(),
                       toBt(corner + Vec3(d.size * 0.5f, e.info.terrainMid, d.size * 0.5f)));
  }
  return makeTransform(world.rotation, world.position + world.rotation * (world.scale * c.center()));
}
}  // namespace

// ---- registration

void PhysicsWorldImpl::refresh(Component& c) {
  if (auto* col = dynamic_cast<Collider*>(&c)) {
    refreshCollider(*col);
  } else if (auto* rb = dynamic_cast<Rigidbody*>(&c)) {
    refreshBody(*rb);
  } else if (auto* w = dynamic_cast<WheelCollider*>(&c)) {
    refreshWheel(*w);
  }
}

void PhysicsWorldImpl::refreshCollider(Collider& c) {
  const bool want = wanted(c, c.detaching_);
  if (want && c.entry_ < 0) {
    addCollider(c);
  } else if (!want && c.entry_ >= 0) {
    removeCollider(c, false);
  }
}

void PhysicsWorldImpl::refreshBody(Rigidbody& rb) {
  const bool want = wanted(rb, rb.detaching_);
  if (want && rb.entry_ < 0) {
    addBody(rb);
  } else if (!want && rb.entry_ >= 0) {
    removeBody(rb);
  }
}

void PhysicsWorldImpl::settingsChanged(Component& c) {
  if (auto* col = dynamic_cast<Collider*>(&c)) {
    if (col->entry_ < 0) return;
    const int idx = col->entry_;
    unplaceCollider(idx);
    colliders[idx].trigger = col->isTrigger();
    placeCollider(idx);
  } else if (auto* rb = dynamic_cast<Rigidbody*>(&c)) {
    if (rb->entry_ >= 0) bodySettingsChanged(*rb);
  }
}

void PhysicsWorldImpl::detached(Component& c) {
  if (auto* col = dynamic_cast<Collider*>(&c)) {
    col->detaching_ = true;
    if (col->entry_ >= 0) removeCollider(*col, true);
  } else if (auto* rb = dynamic_cast<Rigidbody*>(&c)) {
    rb->detaching_ = true;
    if (rb->entry_ >= 0) removeBody(*rb);
  } else if (auto* w = dynamic_cast<WheelCollider*>(&c)) {
    w->detaching_ = true;
    if (w->entry_ >= 0) removeWheel(*w);
  }
}

int PhysicsWorldImpl::ownerBodyFor(const Component& c) {
  if (dynamic_cast<const TerrainCollider*>(&c)) return -1;
  for (GameObject* o = &c.gameObject(); o; o = o->parentObject()) {
    Rigidbody* rb = o->getComponent<Rigidbody>();
    if (!rb || !wanted(*rb, rb->detaching_)) continue;
    if (rb->entry_ < 0) addBody(*rb);
    return rb->entry_;
  }
  return -1;
}

void PhysicsWorldImpl::addCollider(Collider& c) {
  if (auto* t = dynamic_cast<TerrainCollider*>(&c); t && !t->hasTerrainData()) {
    logError("TerrainCollider on '" + c.gameObject().name() + "' has no terrain data; call setTerrainData first");
    return;
  }
  const int body = ownerBodyFor(c);  // may register the body first
  int idx;
  if (!freeColliders.empty()) {
    idx = freeColliders.back();
    freeColliders.pop_back();
  } else {
    idx = static_cast<int>(colliders.size());
    colliders.emplace_back();
  }
  ColliderEntry& e = colliders[idx];
  e = ColliderEntry{};
  e.live = true;
  e.serial = nextSerial++;
  e.ref = Handle<Collider>::of(&c);
  e.collider = &c;
  e.trigger = c.isTrigger();
  e.layerBit = layers::bit(c.gameObject().layer());
  e.body = body;
  if (dynamic_cast<TerrainCollider*>(&c)) {
    GameObject* parent = c.gameObject().parentObject();
    e.nested = parent && parent->getComponentInParent<Rigidbody>();
    if (e.nested) ++nestedCount;
  }
  c.entry_ = idx;
  ++liveColliders;
  placeCollider(idx);
}

void PhysicsWorldImpl::removeCollider(Collider& c, bool destroying) {
  const int idx = c.entry_;
  endPairsOf(idx, destroying);
  dropIgnoresOf(colliders[idx].serial);
  unplaceCollider(idx);
  homeless.erase(std::remove(homeless.begin(), homeless.end(), idx), homeless.end());
  ColliderEntry& e = colliders[idx];
  if (e.nested) --nestedCount;
  e = ColliderEntry{};
  freeColliders.push_back(idx);
  c.entry_ = -1;
  --liveColliders;
}

void PhysicsWorldImpl::buildShape(int idx) {
  ColliderEntry& e = colliders[idx];
  const Collider& c = *e.collider;
  const Vec3 s = e.builtScale;
  constexpr float kMin = 1e-4f;
  if (auto* box = dynamic_cast<const BoxCollider*>(&c)) {
    Vec3 half = glm::max(glm::abs(box->size() * s) * 0.5f, Vec3(kMin));
    e.info = {ShapeKind::Box, half};
    auto shape = std::make_unique<btBoxShape>(toBt(half));
    // Bullet's margin lies inside the box; small boxes (heart, lungs) need a smaller one.
    shape->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
    e.shape = std::move(shape);
  } else if (auto* sphere = dynamic_cast<const SphereCollider*>(&c)) {
    float r = std::max(sphere->radius() * std::max(maxAbs(s.x, s.y), std::fabs(s.z)), kMin);
    e.info = {ShapeKind::Sphere, Vec3(r), r};
    e.shape = std::make_unique<btSphereShape>(r);
  } else if (auto* capsule = dynamic_cast<const CapsuleCollider*>(&c)) {
    const int a = capsule->direction();
    const float across = maxAbs(s[(a + 1) % 3], s[(a + 2) % 3]);
    const float r = std::max(capsule->radius() * across, kMin);
    const float cylinder = std::max(0.0f, capsule->height() * std::fabs(s[a]) - 2 * r);
    e.info = {ShapeKind::Capsule, Vec3(r), r, cylinder * 0.5f, a};
    if (cylinder < kMin) {
      e.shape = std::make_unique<btSphereShape>(r);
    } else if (a == 0) {
      e.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
    } else if (a == 2) {
      e.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
    } else {
      e.shape = std::make_unique<btCapsuleShape>(r, cylinder);
    }
  } else if (auto* terrain = dynamic_cast<const TerrainCollider*>(&c)) {
    e.terrain = terrain->data_;
    const TerrainData& d = *e.terrain;
    float lo = d.minHeight(), hi = d.maxHeight();
    if (hi - lo < 1e-3f) hi = lo + 1e-3f;  // Bullet wants a height range
    e.info = {ShapeKind::Terrain};
    e.info.terrainMid = 0.5f * (lo + hi);
    auto shape = std::make_unique<btHeightfieldTerrainShape>(d.resolution, d.resolution, d.heights.data(), lo, hi, 1,
                                                             false);
    shape->setLocalScaling(btVector3(d.cellSize(), 1, d.cellSize()));
    shape->buildAccelerator();
    e.shape = std::move(shape);
  }
  e.shape->setUserIndex(idx);
}

void PhysicsWorldImpl::rebuildShape(int idx) {
  ColliderEntry& e = colliders[idx];
  // The old shape stays alive until Bullet no longer points at it.
  std::unique_ptr<btCollisionShape> old = std::move(e.shape);
  buildShape(idx);
  if (e.child >= 0) {
    rebuildCompound(e.body);
  } else if (e.object) {
    e.object->setCollisionShape(e.shape.get());
    // Cached collision algorithms were made for the old shape.
    world.getPairCache()->cleanProxyFromPairs(e.object->getBroadphaseHandle(), &dispatcher);
    world.updateSingleAabb(e.object.get());
  }
}

void PhysicsWorldImpl::placeCollider(int idx) {
  ColliderEntry& e = colliders[idx];
  const Collider& c = *e.collider;
  if (e.body >= 0 && !e.trigger) {
    BodyEntry& b = bodies[e.body];
    Pose rel = poseUnder(c.transform(), b.rb->transform(), b.objectScale);
    e.builtScale = rel.scale;
    buildShape(idx);
    e.pose = childTransform(rel, c.center(), b.comOffset);
    e.sourcePosition = rel.position;
    e.sourceRotation = rel.rotation;
    e.child = static_cast<int>(b.children.size());
    b.children.push_back(idx);
    b.compound->addChildShape(e.pose, e.shape.get());
    b.layerBits |= e.layerBit;
    updateMassProps(e.body);
    world.updateSingleAabb(b.body.get());
    return;
  }
  Pose wp = worldPose(c.transform());
  e.builtScale = wp.scale;
  buildShape(idx);
  e.pose = standaloneTransform(e, c, wp);
  e.sourcePosition = wp.position;
  e.sourceRotation = wp.rotation;
  e.object = std::make_unique<btCollisionObject>();
  btCollisionObject& o = *e.object;
  o.setCollisionShape(e.shape.get());
  o.setUserIndex(idx);
  o.setUserIndex2(kColliderObject);
  o.setWorldTransform(e.pose);
  o.setInterpolationWorldTransform(e.pose);
  int flags = e.body >= 0 ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  if (e.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  o.setCollisionFlags(flags);
  // Static objects sleep so Bullet does not refresh their bounds every step (we do when they
  // move); objects following a body stay awake like the body.
  o.forceActivationState(e.body >= 0 ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  if (e.body >= 0) bodies[e.body].triggers.push_back(idx);
  world.addCollisionObject(&o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
}

void PhysicsWorldImpl::unplaceCollider(int idx) {
  ColliderEntry& e = colliders[idx];
  if (e.child >= 0) {
    const int bi = e.body;
    BodyEntry& b = bodies[bi];
    b.children.erase(b.children.begin() + e.child);
    e.child = -1;
    rebuildCompound(bi);
  } else if (e.object) {
    world.removeCollisionObject(e.object.get());
    e.object.reset();
    if (e.body >= 0) {
      auto& t = bodies[e.body].triggers;
      t.erase(std::remove(t.begin(), t.end(), idx), t.end());
    }
  }
}

// ---- bodies

void PhysicsWorldImpl::rebuildCompound(int bi) {
  BodyEntry& b = bodies[bi];
  btCompoundShape& compound = *b.compound;
  while (compound.getNumChildShapes() > 0) compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
  b.layerBits = 0;
  for (size_t k = 0; k < b.children.size(); ++k) {
    ColliderEntry& e = colliders[b.children[k]];
    e.child = static_cast<int>(k);
    e.shape->setUserIndex(b.children[k]);
    compound.addChildShape(e.pose, e.shape.get());
    b.layerBits |= e.layerBit;
  }
  compound.recalculateLocalAabb();
  updateMassProps(bi);
  world.updateSingleAabb(b.body.get());
}

void PhysicsWorldImpl::updateMassProps(int bi) {
  BodyEntry& b = bodies[bi];
  btRigidBody& body = *b.body;
  const int flags = body.getCollisionFlags();
  if (b.kinematic) {
    body.setMassProps(0, btVector3(0, 0, 0));
  } else {
    const float mass = std::max(b.rb->mass_, 1e-7f);
    btVector3 inertia(0, 0, 0);
    if (b.compound->getNumChildShapes() > 0) b.compound->calculateLocalInertia(mass, inertia);
    body.setMassProps(mass, inertia);
  }
  // setMassProps toggles the static flag; our flags are set by addBodyToWorld.
  body.setCollisionFlags(flags);
  body.updateInertiaTensor();
}

void PhysicsWorldImpl::applyBodySettings(int bi) {
  BodyEntry& b = bodies[bi];
  btRigidBody& body = *b.body;
  const Rigidbody& rb = *b.rb;
  updateMassProps(bi);
  body.setDamping(dampingFromDrag(rb.drag_), dampingFromDrag(rb.angularDrag_));
  if (rb.useGravity_) {
    body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(world.getGravity());
  } else {
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(btVector3(0, 0, 0));
  }
}

void PhysicsWorldImpl::addBodyToWorld(int bi) {
  BodyEntry& b = bodies[bi];
  btRigidBody& body = *b.body;
  int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT;
  body.setCollisionFlags(flags);
  applyBodySettings(bi);
  world.addRigidBody(&body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  // Kinematic bodies never sleep (Bullet derives their velocity each step); a car neither, or
  // its wheels would stop answering.
  body.forceActivationState(b.kinematic || !b.wheels.empty() ? DISABLE_DEACTIVATION : ACTIVE_TAG);
  if (b.vehicle && !b.kinematic && !b.vehicleInWorld) {
    world.addAction(b.vehicle.get());
    b.vehicleInWorld = true;
  }
}

void PhysicsWorldImpl::removeBodyFromWorld(int bi) {
  BodyEntry& b = bodies[bi];
  if (b.vehicleInWorld) {
    world.removeAction(b.vehicle.get());
    b.vehicleInWorld = false;
  }
  world.removeRigidBody(b.body.get());
}

void PhysicsWorldImpl::addBody(Rigidbody& rb) {
  int bi;
  if (!freeBodies.empty()) {
    bi = freeBodies.back();
    freeBodies.pop_back();
  } else {
    bi = static_cast<int>(bodies.size());
    bodies.emplace_back();
  }
  BodyEntry& b = bodies[bi];
  b = BodyEntry{};
  b.live = true;
  b.ref = Handle<Rigidbody>::of(&rb);
  b.rb = &rb;
  b.kinematic = rb.isKinematic_;
  Pose wp = worldPose(rb.transform());
  b.objectPosition = wp.position;
  b.objectRotation = wp.rotation;
  b.objectScale = wp.scale;
  b.comOffset = toBt(wp.scale * rb.centerOfMass_);
  // No child tree: few children per body, and Bullet's tree allocates on every ray cast.
  b.compound = std::make_unique<btCompoundShape>(false, 0);
  btRigidBody::btRigidBodyConstructionInfo info(b.kinematic ? 0.0f : std::max(rb.mass_, 1e-7f), nullptr,
                                                b.compound.get());
  b.body = std::make_unique<btRigidBody>(info);
  b.body->setUserIndex(bi);
  b.body->setUserIndex2(kBodyObject);
  const btTransform frame = bodyFrame(b);
  b.body->setWorldTransform(frame);
  b.body->setInterpolationWorldTransform(frame);
  GameObject* parent = rb.gameObject().parentObject();
  b.nested = parent && parent->getComponentInParent<Rigidbody>();
  if (b.nested) ++nestedCount;
  rb.entry_ = bi;
  ++liveBodies;
  addBodyToWorld(bi);
  if (!b.kinematic) {
    b.body->setLinearVelocity(toBt(rb.velocity_));
    b.body->setAngularVelocity(toBt(rb.angularVelocity_));
  }
  rehomeUnder(bi);
}

void PhysicsWorldImpl::rehomeUnder(int bi) {
  Rigidbody* rb = bodies[bi].rb;
  // Colliders and wheels that are in the world already and now belong to this body move into it.
  for (Collider* c : rb->gameObject().getComponentsInChildren<Collider>()) {
    if (c->entry_ < 0 || c->detaching_) continue;
    const int idx = c->entry_;
    if (!colliders[idx].object && colliders[idx].child < 0) continue;  // homeless: placed at sync
    const int owner = ownerBodyFor(*c);
    if (owner == colliders[idx].body) continue;
    unplaceCollider(idx);
    colliders[idx].body = owner;
    placeCollider(idx);
  }
  for (WheelCollider* w : rb->gameObject().getComponentsInChildren<WheelCollider>()) {
    if (w->entry_ < 0 || w->detaching_) continue;
    if (ownerBodyFor(*w) == wheels[w->entry_].body) continue;
    removeWheel(*w);
    addWheel(*w);
  }
}

void PhysicsWorldImpl::removeBody(Rigidbody& rb) {
  const int bi = rb.entry_;
  BodyEntry& b = bodies[bi];
  if (!b.kinematic) {
    rb.velocity_ = fromBt(b.body->getLinearVelocity());
    rb.angularVelocity_ = fromBt(b.body->getAngularVelocity());
  }
  destroyVehicle(bi);
  for (int w : b.wheels) {
    wheels[w].body = -1;
    wheels[w].index = -1;
    homelessWheels.push_back(w);
  }
  // The body's colliders stay in the world as whatever they are without it; they are placed
  // again at the next sync (by then we know whether they are going too).
  for (int c : b.children) {
    colliders[c].child = -1;
    colliders[c].body = -1;
    homeless.push_back(c);
  }
  for (int c : b.triggers) {
    world.removeCollisionObject(colliders[c].object.get());
    colliders[c].object.reset();
    colliders[c].body = -1;
    homeless.push_back(c);
  }
  structureDirty = true;
  removeBodyFromWorld(bi);
  if (b.nested) --nestedCount;
  b = BodyEntry{};
  freeBodies.push_back(bi);
  rb.entry_ = -1;
  --liveBodies;
}

void PhysicsWorldImpl::bodySettingsChanged(Rigidbody& rb) {
  const int bi = rb.entry_;
  BodyEntry& b = bodies[bi];
  const bool kinematicChanged = b.kinematic != rb.isKinematic_;
  if (kinematicChanged) {
    if (!b.kinematic) rb.velocity_ = fromBt(b.body->getLinearVelocity());
    removeBodyFromWorld(bi);
    b.kinematic = rb.isKinematic_;
  }
  const btVector3 com = toBt(b.objectScale * rb.centerOfMass_);
  if (com != b.comOffset) {
    // The body frame sits at the centre of mass, so every child pose shifts with it.
    for (int c : b.children) colliders[c].pose.getOrigin() += b.comOffset - com;
    b.comOffset = com;
    const btTransform frame = bodyFrame(b);
    b.body->setWorldTransform(frame);
    b.body->setInterpolationWorldTransform(frame);
    rebuildCompound(bi);
  }
  if (kinematicChanged) {
    addBodyToWorld(bi);
    b.body->setLinearVelocity(b.kinematic ? btVector3(0, 0, 0) : toBt(rb.velocity_));
    b.body->setAngularVelocity(btVector3(0, 0, 0));
  } else {
    applyBodySettings(bi);
    if (!b.kinematic) b.body->activate(true);
  }
}

// ---- keeping Bullet in step with the transforms

void PhysicsWorldImpl::sync() {
  if (structureDirty) processStructure();
  if (engine.transformEpoch() != syncedEpoch) syncPoses();
}

void PhysicsWorldImpl::processStructure() {
  // Processing can queue more work (a body registered for a collider re-homes others); a few
  // rounds settle it.
  for (int round = 0; round < 8 && structureDirty; ++round) {
    structureDirty = false;
    std::vector<Handle<Component>> list;
    list.swap(pending);
    for (const auto& h : list)
      if (Component* c = h.get()) refresh(*c);
    std::vector<int> lost;
    lost.swap(homeless);
    for (int idx : lost) {
      if (!colliders[idx].live || colliders[idx].object || colliders[idx].child >= 0) continue;
      Collider& c = *colliders[idx].collider;
      if (!wanted(c, c.detaching_)) {
        removeCollider(c, false);
        continue;
      }
      const int owner = ownerBodyFor(c);
      colliders[idx].body = owner;
      placeCollider(idx);
    }
    std::vector<int> lostWheels;
    lostWheels.swap(homelessWheels);
    for (int idx : lostWheels) {
      if (!wheels[idx].live || wheels[idx].body >= 0) continue;
      WheelCollider& w = *wheels[idx].wheel;
      removeWheel(w);
      refreshWheel(w);
    }
    for (size_t i = 0; i < bodies.size(); ++i)
      if (bodies[i].live && bodies[i].vehicleDirty) rebuildVehicle(static_cast<int>(i));
  }
}

void PhysicsWorldImpl::syncPoses() {
  ++stats.poseSyncs;
  for (size_t bi = 0; bi < bodies.size(); ++bi) {
    BodyEntry& b = bodies[bi];
    if (!b.live) continue;
    const Rigidbody& rb = *b.rb;
    const Pose wp = worldPose(rb.transform());
    const bool scaleChanged = wp.scale != b.objectScale;
    if (scaleChanged) {
      b.objectScale = wp.scale;
      b.comOffset = toBt(wp.scale * rb.centerOfMass_);
    }
    if (scaleChanged || wp.position != b.objectPosition || wp.rotation != b.objectRotation) {
      b.objectPosition = wp.position;
      b.objectRotation = wp.rotation;
      const btTransform frame = bodyFrame(b);
      b.body->setWorldTransform(frame);
      // Moved by code: a teleport, with no velocity derived from the jump.
      b.body->setInterpolationWorldTransform(frame);
      if (!b.kinematic) b.body->activate(true);
      world.updateSingleAabb(b.body.get());
    }
    bool childMoved = false;
    uint32_t bits = 0;
    for (size_t k = 0; k < b.children.size(); ++k) {
      const int ci = b.children[k];
      ColliderEntry& e = colliders[ci];
      const Collider& c = *e.collider;
      e.layerBit = layers::bit(c.gameObject().layer());
      bits |= e.layerBit;
      const Pose rel = poseUnder(c.transform(), rb.transform(), wp.scale);
      if (rel.position == e.sourcePosition && rel.rotation == e.sourceRotation && rel.scale == e.builtScale) continue;
      e.sourcePosition = rel.position;
      e.sourceRotation = rel.rotation;
      const btTransform t = childTransform(rel, c.center(), b.comOffset);
      if (!(t == e.pose)) {
        e.pose = t;
        b.compound->updateChildTransform(static_cast<int>(k), t, false);
        childMoved = true;
      }
      if (rel.scale != e.builtScale) {
        e.builtScale = rel.scale;
        rebuildShape(ci);  // rebuilds the compound too
      }
    }
    b.layerBits = bits;
    if (childMoved) {
      b.compound->recalculateLocalAabb();
      world.updateSingleAabb(b.body.get());
    }
  }
  for (size_t ci = 0; ci < colliders.size(); ++ci) {
    ColliderEntry& e = colliders[ci];
    if (!e.live || !e.object) continue;
    const Collider& c = *e.collider;
    e.layerBit = layers::bit(c.gameObject().layer());
    const Pose wp = worldPose(c.transform());
    if (wp.position == e.sourcePosition && wp.rotation == e.sourceRotation &&
        (wp.scale == e.builtScale || e.info.kind == ShapeKind::Terrain))
      continue;
    e.sourcePosition = wp.position;
    e.sourceRotation = wp.rotation;
    if (e.info.kind != ShapeKind::Terrain && wp.scale != e.builtScale) {
      e.builtScale = wp.scale;
      rebuildShape(static_cast<int>(ci));
    }
    const btTransform t = standaloneTransform(e, c, wp);
    if (!(t == e.pose)) {
      e.pose = t;
      e.object->setWorldTransform(t);
      e.object->setInterpolationWorldTransform(t);
      world.updateSingleAabb(e.object.get());
    }
  }
  syncedEpoch = engine.transformEpoch();
}

// ---- the step

void PhysicsWorldImpl::fixedStep() {
  PhysicsBusyScope scope(*this);
  const float dt = engine.time().fixedDeltaTime();
  // movePosition / moveRotation land now; a kinematic body keeps its old pose as the start of
  // the step so Bullet gives it the velocity of the move.
  movedBodies.clear();
  for (size_t bi = 0; bi < bodies.size(); ++bi) {
    BodyEntry& b = bodies[bi];
    if (!b.live) continue;
    Rigidbody& rb = *b.rb;
    if (!rb.hasMovePosition_ && !rb.hasMoveRotation_) continue;
    movedBodies.push_back({static_cast<int>(bi), b.body->getWorldTransform()});
    if (rb.hasMovePosition_) rb.transform().setPosition(rb.movePosition_);
    if (rb.hasMoveRotation_) rb.transform().setRotation(rb.moveRotation_);
    rb.hasMovePosition_ = rb.hasMoveRotation_ = false;
  }
  sync();
  for (const MovedBody& m : movedBodies)
    if (bodies[m.body].live && bodies[m.body].kinematic) bodies[m.body].body->setInterpolationWorldTransform(m.before);
  updateVehicles();
  for (auto& b : bodies)
    if (b.live) b.preStepVelocity = b.body->getLinearVelocity();
  scratchTriggers.clear();  // the near callback adds trigger pairs it answers during the step
  world.stepSimulation(dt, 0);
  ++stats.steps;
  writeBack();
  collectEvents();
}

void PhysicsWorldImpl::writeBack() {
  const bool wasSynced = engine.transformEpoch() == syncedEpoch;
  for (auto& b : bodies) {
    if (!b.live || b.kinematic || !b.body->isActive()) continue;
    const btTransform& t = b.body->getWorldTransform();
    const btQuaternion q = t.getRotation();
    Transform& tr = b.rb->transform();
    tr.setPosition(fromBt(t.getOrigin() - quatRotate(q, b.comOffset)));
    tr.setRotation(fromBt(q));
    // Read back what the transform now says, so the next sync sees no move.
    const Pose wp = worldPose(tr);
    b.objectPosition = wp.position;
    b.objectRotation = wp.rotation;
    for (int f : b.triggers) {
      ColliderEntry& e = colliders[f];
      const Pose fp = worldPose(e.collider->transform());
      e.sourcePosition = fp.position;
      e.sourceRotation = fp.rotation;
      const btTransform ft = standaloneTransform(e, *e.collider, fp);
      if (!(ft == e.pose)) {
        e.pose = ft;
        e.object->setWorldTransform(ft);
        world.updateSingleAabb(e.object.get());
      }
    }
  }
  // Only the bodies moved, and Bullet knows where they are: no sync needed for that, unless a
  // body carries another body or a terrain whose pose the write-back changed.
  if (wasSynced && nestedCount == 0) syncedEpoch = engine.transformEpoch();
}

// ---- ignore pairs

void PhysicsWorldImpl::dropIgnoresOf(uint64_t serial) {
  ignored.erase(std::remove_if(ignored.begin(), ignored.end(),
                               [&](const auto& p) { return p.first == serial || p.second == serial; }),
                ignored.end());
}

// ---- PhysicsWorld

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), impl_(std::make_unique<PhysicsWorldImpl>(engine)) {
  stepHook_ = engine.addHook(FrameHook::FixedStep, [this] { impl_->fixedStep(); });
  eventHook_ = engine.addHook(FrameHook::AfterFixedStep, [this] { impl_->deliverEvents(); });
}

PhysicsWorld::~PhysicsWorld() {
  engine_.removeHook(stepHook_);
  engine_.removeHook(eventHook_);
}

Vec3 PhysicsWorld::gravity() const { return fromBt(impl_->world.getGravity()); }

void PhysicsWorld::setGravity(const Vec3& g) {
  impl_->world.setGravity(toBt(g));
  for (auto& b : impl_->bodies)
    if (b.live && !b.kinematic && b.rb->useGravity_) b.body->activate(true);
}

void PhysicsWorld::syncTransforms() {
  PhysicsBusyScope scope(*impl_);
  impl_->sync();
}

PhysicsWorld::Stats PhysicsWorld::stats() const {
  Stats s = impl_->stats;
  s.colliders = impl_->liveColliders;
  s.bodies = impl_->liveBodies;
  return s;
}

void PhysicsWorld::componentAttached(Component& c) {
  impl_->pending.push_back(Handle<Component>::of(&c));
  impl_->structureDirty = true;
}

void PhysicsWorld::componentChanged(Component& c) {
  PhysicsBusyScope scope(*impl_);
  impl_->refresh(c);
}

void PhysicsWorld::componentSettingsChanged(Component& c) {
  PhysicsBusyScope scope(*impl_);
  impl_->settingsChanged(c);
}

void PhysicsWorld::componentDetached(Component& c) {
  PhysicsBusyScope scope(*impl_);
  impl_->detached(c);
}

void PhysicsWorld::ignoreCollision(Collider& a, Collider& b, bool ignore) {
  PhysicsBusyScope scope(*impl_);
  PhysicsWorldImpl& w = *impl_;
  w.sync();
  if (&a == &b) return;
  if (a.entry_ < 0 || b.entry_ < 0) {
    logError("ignoreCollision: both colliders must be enabled on active objects ('" + a.gameObject().name() +
             "', '" + b.gameObject().name() + "')");
    return;
  }
  const auto key = std::minmax(w.colliders[a.entry_].serial, w.colliders[b.entry_].serial);
  auto it = std::find(w.ignored.begin(), w.ignored.end(), std::pair<uint64_t, uint64_t>(key.first, key.second));
  btCollisionObject* oa = w.objectOf(a.entry_);
  btCollisionObject* ob = w.objectOf(b.entry_);
  const bool bothPlaced = oa && ob && oa != ob;
  if (ignore) {
    if (it != w.ignored.end()) return;
    w.ignored.emplace_back(key.first, key.second);
    // A pair that exists already loses its contacts now.
    if (bothPlaced)
      w.world.getPairCache()->removeOverlappingPair(oa->getBroadphaseHandle(), ob->getBroadphaseHandle(), &w.dispatcher);
  } else {
    if (it == w.ignored.end()) return;
    w.ignored.erase(it);
    // Bullet only pairs objects when their bounds start to overlap; pair them now if they do.
    if (bothPlaced) {
      btBroadphaseProxy* pa = oa->getBroadphaseHandle();
      btBroadphaseProxy* pb = ob->getBroadphaseHandle();
      if (TestAabbAgainstAabb2(pa->m_aabbMin, pa->m_aabbMax, pb->m_aabbMin, pb->m_aabbMax))
        w.world.getPairCache()->addOverlappingPair(pa, pb);
    }
  }
}

bool PhysicsWorld::isIgnoringCollision(const Collider& a, const Collider& b) const {
  if (a.entry_ < 0 || b.entry_ < 0) return false;
  const auto key = std::minmax(impl_->colliders[a.entry_].serial, impl_->colliders[b.entry_].serial);
  return std::find(impl_->ignored.begin(), impl_->ignored.end(),
                   std::pair<uint64_t, uint64_t>(key.first, key.second)) != impl_->ignored.end();
}

}  // namespace hunter
