// Putting components into Bullet and taking them out: colliders become compound children of
// their Rigidbody or collision objects of their own, bodies become btRigidBody objects, and both
// move between those forms as components come and go.
#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/physics.h"
#include "platform/physics_internal.h"

namespace hunter {
using namespace physics_detail;

namespace {

float maxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

// Damping per step from a "drag per second" setting: v *= (1 - d)^dt equals v *= e^(-drag dt).
float dampingFromDrag(float drag) { return std::clamp(1.0f - std::exp(-std::max(0.0f, drag)), 0.0f, 1.0f); }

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
    // Ray casts walk the grid in chunks and skip those whose height range the ray passes above
    // or below. Chunks of 2 cells keep those ranges tight on hilly ground (a ray under the surface
    // past its first crossing skips most of the rest); a chunk the ray passes above or below holds
    // no crossing, so the nearest hit is the one found without the skip.
    shape->buildAccelerator(2);
    e.shape = std::move(shape);
    const int cells = d.resolution - 1;
    e.terrainBlocks = (cells + kTerrainBlockCells - 1) / kTerrainBlockCells;
    e.terrainBlockMax.assign(static_cast<size_t>(e.terrainBlocks) * static_cast<size_t>(e.terrainBlocks), lo);
    for (int z = 0; z < d.resolution; ++z)
      for (int x = 0; x < d.resolution; ++x) {
        const float h = d.heights[static_cast<size_t>(z) * static_cast<size_t>(d.resolution) + static_cast<size_t>(x)];
        // A sample on a block's edge belongs to the blocks on both sides.
        for (int bz = std::max(0, (z - 1) / kTerrainBlockCells); bz <= std::min(e.terrainBlocks - 1, z / kTerrainBlockCells); ++bz)
          for (int bx = std::max(0, (x - 1) / kTerrainBlockCells); bx <= std::min(e.terrainBlocks - 1, x / kTerrainBlockCells); ++bx) {
            float& m = e.terrainBlockMax[static_cast<size_t>(bz) * static_cast<size_t>(e.terrainBlocks) + static_cast<size_t>(bx)];
            m = std::max(m, h);
          }
      }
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
  e.poseCheckedAt = 0;  // placed anew (perhaps under another body): the next sync compares it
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


}  // namespace hunter
