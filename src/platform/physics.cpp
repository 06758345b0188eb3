// The physics world: the Bullet world and its pair rules, pushing moved transforms into Bullet,
// and the fixed step. Putting components into Bullet is in physics_colliders.cpp, events in
// physics_events.cpp, queries in physics_queries.cpp, wheels in physics_vehicle.cpp, the
// component methods in physics_components.cpp.
#include "platform/physics.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/physics_internal.h"

namespace hunter {
using namespace physics_detail;

namespace {

// Runs the Bullet world in step with the engine's transforms. Structural changes are queued, and a
// sync settles them first and then pushes moved transforms into Bullet. A fixed step applies
// requested moves, syncs, steps Bullet once, writes dynamic poses back and collects events, which
// a later hook delivers. The pair filter and the near callback apply the engine's interaction
// rules while Bullet looks for pairs. Bullet objects carry a slot index and an object kind in
// their user indices, which lead back to the collider and body tables.
class PairFilter final : public btOverlapFilterCallback {
 public:
  explicit PairFilter(const PhysicsWorldImpl& impl) : impl_(impl) {}
  // Once this callback is set, Bullet asks it instead of comparing collision groups and masks, so
  // objectsMayInteract alone decides which overlapping bounds become pairs.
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
  // Bullet takes a plain function pointer here, so the callback has no object of its own and finds
  // the world by casting the dispatcher back to this class.
  setNearCallback(&PhysicsDispatcher::nearCallback);
}

// Answers trigger against terrain itself and leaves other pairs to Bullet's default. An answered
// pair creates no contact manifold; a touch is noted in scratchTriggers, which fixedStep clears
// just before stepping.
void PhysicsDispatcher::nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                     const btDispatcherInfo& info) {
  PhysicsWorldImpl& w = static_cast<PhysicsDispatcher&>(dispatcher).impl;
  const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  if (o0->getUserIndex2() == kColliderObject && o1->getUserIndex2() == kColliderObject) {
    const int e0 = o0->getUserIndex(), e1 = o1->getUserIndex();
    const bool terrain0 = w.colliders[e0].info.kind == ShapeKind::Terrain;
    const bool terrain1 = w.colliders[e1].info.kind == ShapeKind::Terrain;
    // Picks the collider that is a trigger and not terrain, provided the other one is terrain.
    // With a trigger in slot 4 and terrain in slot 9 the result is 4. Two terrains, or a solid
    // collider on terrain, give -1 and take the default path.
    const int trigger = terrain1 && w.colliders[e0].trigger && !terrain0 ? e0 : terrain0 && w.colliders[e1].trigger && !terrain1 ? e1 : -1;
    if (trigger >= 0) {
      const int terrain = trigger == e0 ? e1 : e0;
      if (dispatcher.needsCollision(o0, o1) && w.triggerTouchesTerrain(trigger, terrain)) {
        const ColliderEntry& a = w.colliders[e0];
        const ColliderEntry& b = w.colliders[e1];
        // The lower serial goes first and the slots follow the same order, so a pair has one key
        // whichever way round Bullet presents it. Slot 4 with serial 12 and slot 9 with serial 7
        // give {7, 12, 9, 4}.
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

// Entries still live are taken out of Bullet, and their components get entry_ = -1 so they no
// longer point at a slot in tables that are going away.
PhysicsWorldImpl::~PhysicsWorldImpl() {
  // Components leave before the world when the engine shuts down; whatever is left is cut loose.
  for (auto& w : wheels)
    if (w.live && w.wheel) w.wheel->entry_ = -1;
  for (size_t i = 0; i < bodies.size(); ++i)
    if (bodies[i].live) {
      // The vehicle goes before its body because a Bullet raycast vehicle refers to its chassis
      // body.
      destroyVehicle(static_cast<int>(i));
      world.removeRigidBody(bodies[i].body.get());
      if (bodies[i].rb) bodies[i].rb->entry_ = -1;
    }
  for (auto& c : colliders)
    if (c.live) {
      if (c.object) world.removeCollisionObject(c.object.get());
      if (c.collider) c.collider->entry_ = -1;
    }
  // The pair cache holds a bare pointer to the filter, so it is cleared before the members are
  // destroyed.
  world.getPairCache()->setOverlapFilterCallback(nullptr);
}

// ---- rules

bool PhysicsWorldImpl::objectsMayInteract(const btCollisionObject* a, const btCollisionObject* b) const {
  // What the rules need to know about one object. A trigger under a Rigidbody is a collision
  // object of its own but still carries its owner's body index, so it counts as part of that body.
  struct Role {
    bool known = false;
    int body = -1;
    bool dynamic = false;
    bool trigger = false;
  };
  auto roleOf = [this](const btCollisionObject* o) {
    Role r;
    const int idx = o->getUserIndex();
    // Index range and live flag are checked because Bullet can ask about an object whose slot is
    // not in use. Such an object stays unknown and pairs with nothing.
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
  // This comes before the trigger exception below, so a static trigger and a static collider never
  // pair. A trigger on a kinematic body against a static collider passes, because one side has a
  // body.
  if (ra.body < 0 && rb.body < 0) return false;         // static against static
  if (ra.body >= 0 && ra.body == rb.body) return false;  // two parts of one body
  // Kinematic against static or kinematic only matters to triggers.
  if (!ra.trigger && !rb.trigger && !ra.dynamic && !rb.dynamic) return false;
  // The ignore list is searched last, and not at all when empty, because the search compares the
  // serials of both objects with the whole list.
  if (!ignored.empty() && pairIgnored(a, b)) return false;
  return true;
}

// One ignored pair is enough to ignore the two whole objects. If a body has children with serials
// 3 and 5 and (5, 8) is listed, the body as a whole is ignored against collider 8.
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
      // Ignored pairs are stored smaller serial first, so the lookup sorts the same way: 9 and 4
      // are searched as (4, 9).
      const auto key = std::minmax(sa, sb);
      for (const auto& p : ignored)
        if (p.first == key.first && p.second == key.second) found = true;
    });
  });
  return found;
}

// Turns a Bullet object into a collider slot, or -1. childIndex matters just for a body, whose
// compound child shapes hold their collider's slot as user index; a standalone object ignores it.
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

// Solid colliders of one body share that body's object, so two different entries can return the
// same pointer. An entry not yet placed returns null.
btCollisionObject* PhysicsWorldImpl::objectOf(int entry) {
  const ColliderEntry& e = colliders[entry];
  if (e.object) return e.object.get();
  if (e.child >= 0) return bodies[e.body].body.get();
  return nullptr;
}

// The entry must be placed. For a compound child, pose is relative to the body's centre-of-mass
// frame, so it is multiplied onto the body transform; a standalone object already holds its world
// transform.
btTransform PhysicsWorldImpl::colliderWorldTransform(int entry) const {
  const ColliderEntry& e = colliders[entry];
  if (e.object) return e.object->getWorldTransform();
  return bodies[e.body].body->getWorldTransform() * e.pose;
}

// Bullet puts a body's origin at its centre of mass, so the object's position is shifted by the
// rotated offset. With the object at (10, 0, 0), turned 90 degrees about y, and an offset of (0,
// 0, 1), the frame sits at (11, 0, 0). writeBack does the reverse.
btTransform PhysicsWorldImpl::bodyFrame(const BodyEntry& b) const {
  const btQuaternion q = toBt(glm::normalize(b.objectRotation));
  return btTransform(q, toBt(b.objectPosition) + quatRotate(q, b.comOffset));
}

// ---- keeping Bullet in step with the transforms

void PhysicsWorldImpl::sync() {
  // Structure goes first so that newly placed entries exist before poses are compared. Without a
  // structural or transform change, a sync costs two comparisons.
  if (structureDirty) processStructure();
  if (engine.transformEpoch() != syncedEpoch) syncPoses();
}

void PhysicsWorldImpl::processStructure() {
  // Processing can queue more work (a body registered for a collider re-homes others); a few
  // rounds settle it.
  for (int round = 0; round < 8 && structureDirty; ++round) {
    // The flag is cleared and the lists swapped out before the work, so anything queued meanwhile
    // lands in fresh lists and triggers another round. Work left after eight rounds keeps the flag
    // set for the next sync.
    structureDirty = false;
    std::vector<Handle<Component>> list;
    list.swap(pending);
    for (const auto& h : list)
      if (Component* c = h.get()) refresh(*c);
    std::vector<int> lost;
    lost.swap(homeless);
    for (int idx : lost) {
      // An entry may have been freed or placed since it was queued, so one that is dead, has its
      // own object or is already a compound child is skipped.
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
      // A wheel without a body is taken out and offered again, so the search for a body starts
      // afresh.
      removeWheel(w);
      refreshWheel(w);
    }
    // Vehicles are rebuilt after bodies, colliders and wheels have been handled, so several
    // changes to one car in a round cost one rebuild.
    for (size_t i = 0; i < bodies.size(); ++i)
      if (bodies[i].live && bodies[i].vehicleDirty) rebuildVehicle(static_cast<int>(i));
  }
}

void PhysicsWorldImpl::syncPoses() {
  ++stats.poseSyncs;
  const uint64_t now = engine.transformEpoch();
  // An entry whose transforms have not changed since it was last compared is skipped: the
  // comparison below would find its pose equal again.
  auto unchanged = [](uint64_t checkedAt, const Transform& t) { return checkedAt != 0 && t.lastChangeInChain() <= checkedAt; };
  for (size_t bi = 0; bi < bodies.size(); ++bi) {
    BodyEntry& b = bodies[bi];
    if (!b.live) continue;
    const Rigidbody& rb = *b.rb;
    const bool bodyUnchanged = unchanged(b.poseCheckedAt, rb.transform());
    Pose wp;
    if (bodyUnchanged) {
      // The children below need just the scale from wp, so the stored one will do and position and
      // rotation stay unset.
      wp.scale = b.objectScale;
    } else {
      wp = worldPose(rb.transform());
      b.poseCheckedAt = now;
    }
    const bool scaleChanged = !bodyUnchanged && wp.scale != b.objectScale;
    if (scaleChanged) {
      b.objectScale = wp.scale;
      // The offset is in scaled units: scale 2 with a centre of mass at (0, -0.5, 0) gives (0, -1,
      // 0). It is updated before bodyFrame and childTransform use it.
      b.comOffset = toBt(wp.scale * rb.centerOfMass_);
    }
    if (!bodyUnchanged && (scaleChanged || wp.position != b.objectPosition || wp.rotation != b.objectRotation)) {
      b.objectPosition = wp.position;
      b.objectRotation = wp.rotation;
      const btTransform frame = bodyFrame(b);
      b.body->setWorldTransform(frame);
      // Moved by code: a teleport, with no velocity derived from the jump.
      b.body->setInterpolationWorldTransform(frame);
      // A sleeping body would otherwise stay asleep at its new place, even in mid-air.
      if (!b.kinematic) b.body->activate(true);
      world.updateSingleAabb(b.body.get());
    }
    bool childMoved = false;
    uint32_t bits = 0;
    for (size_t k = 0; k < b.children.size(); ++k) {
      const int ci = b.children[k];
      ColliderEntry& e = colliders[ci];
      const Collider& c = *e.collider;
      // The layer is read before the skip below, so it is refreshed even when the pose has not
      // changed.
      e.layerBit = layers::bit(c.gameObject().layer());
      bits |= e.layerBit;
      if (unchanged(e.poseCheckedAt, c.transform())) continue;
      e.poseCheckedAt = now;
      // The child's pose is taken relative to its body, so moving the whole body leaves it equal
      // and the compound is not touched.
      const Pose rel = poseUnder(c.transform(), rb.transform(), wp.scale);
      if (rel.position == e.sourcePosition && rel.rotation == e.sourceRotation && rel.scale == e.builtScale) continue;
      e.sourcePosition = rel.position;
      e.sourceRotation = rel.rotation;
      const btTransform t = childTransform(rel, c.center(), b.comOffset);
      if (!(t == e.pose)) {
        e.pose = t;
        // Child k of the compound is children[k], so both lists must keep the same order. The
        // false puts off recalculating the compound's bounds, which happens once after the loop.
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
  // Second pass, for colliders with an object of their own: static ones, triggers and terrain.
  // Compound children were handled with their bodies.
  for (size_t ci = 0; ci < colliders.size(); ++ci) {
    ColliderEntry& e = colliders[ci];
    if (!e.live || !e.object) continue;
    const Collider& c = *e.collider;
    e.layerBit = layers::bit(c.gameObject().layer());
    if (unchanged(e.poseCheckedAt, c.transform())) continue;
    e.poseCheckedAt = now;
    const Pose wp = worldPose(c.transform());
    // Terrain ignores scale, so a scale change alone must not count as a move for it.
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
      // Bullet is told not to refresh bounds of inactive objects, so without this call the
      // broadphase would keep looking at the old place.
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
    // The old pose is saved before the transform changes, because sync overwrites both Bullet
    // transforms with the new one.
    movedBodies.push_back({static_cast<int>(bi), b.body->getWorldTransform()});
    if (rb.hasMovePosition_) rb.transform().setPosition(rb.movePosition_);
    if (rb.hasMoveRotation_) rb.transform().setRotation(rb.moveRotation_);
    rb.hasMovePosition_ = rb.hasMoveRotation_ = false;
  }
  sync();
  // Bullet derives a kinematic body's velocity from this start pose: going from 1.0 to 1.1 m in a
  // 0.02 s step gives 5 m/s. A dynamic body is left out, so its move stays a teleport. The live
  // check is needed because sync may have removed the body.
  for (const MovedBody& m : movedBodies)
    if (bodies[m.body].live && bodies[m.body].kinematic) bodies[m.body].body->setInterpolationWorldTransform(m.before);
  updateVehicles();
  // Taken before the step because solving contacts changes the velocities, while collision events
  // report the speed at which bodies met.
  for (auto& b : bodies)
    if (b.live) b.preStepVelocity = b.body->getLinearVelocity();
  scratchTriggers.clear();  // the near callback adds trigger pairs it answers during the step
  // With zero substeps Bullet advances once by exactly dt, with no accumulator or interpolation of
  // its own.
  world.stepSimulation(dt, 0);
  ++stats.steps;
  writeBack();
  collectEvents();
}

void PhysicsWorldImpl::writeBack() {
  // Must be read before the loop, because writing the transforms moves the epoch on.
  const bool wasSynced = engine.transformEpoch() == syncedEpoch;
  for (auto& b : bodies) {
    // Sleeping bodies did not move, so their transforms are left untouched.
    if (!b.live || b.kinematic || !b.body->isActive()) continue;
    const btTransform& t = b.body->getWorldTransform();
    const btQuaternion q = t.getRotation();
    Transform& tr = b.rb->transform();
    // Undoes bodyFrame: a centre of mass at (11, 0, 0) with a rotated offset of (1, 0, 0) puts the
    // object back at (10, 0, 0).
    tr.setPosition(fromBt(t.getOrigin() - quatRotate(q, b.comOffset)));
    tr.setRotation(fromBt(q));
    // Read back what the transform now says, so the next sync sees no move.
    const Pose wp = worldPose(tr);
    b.objectPosition = wp.position;
    b.objectRotation = wp.rotation;
    // Triggers are separate objects that Bullet does not move with the body. They are carried
    // along here because the next sync may be skipped.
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
  // Drops the pairs in which the serial appears on either side.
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
  // The hooks capture this and use impl_, so they are removed before impl_ is destroyed.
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

// Stores a handle, not a pointer, so a component destroyed before the next sync is simply passed
// over.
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
  // Colliders attached since the last sync have no entry yet; syncing first lets them be found.
  w.sync();
  if (&a == &b) return;
  if (a.entry_ < 0 || b.entry_ < 0) {
    logError("ignoreCollision: both colliders must be enabled on active objects ('" + a.gameObject().name() +
             "', '" + b.gameObject().name() + "')");
    return;
  }
  // key holds references to the serials inside the collider table, so the table must not be
  // resized while key is in use.
  const auto key = std::minmax(w.colliders[a.entry_].serial, w.colliders[b.entry_].serial);
  auto it = std::find(w.ignored.begin(), w.ignored.end(), std::pair<uint64_t, uint64_t>(key.first, key.second));
  btCollisionObject* oa = w.objectOf(a.entry_);
  btCollisionObject* ob = w.objectOf(b.entry_);
  // Two solid colliders of one body share an object, which has no pair with itself to add or
  // remove.
  const bool bothPlaced = oa && ob && oa != ob;
  if (ignore) {
    if (it != w.ignored.end()) return;
    // Listed before the pair is removed, so the filter refuses it if Bullet finds the overlap
    // again. The early return above keeps the list free of duplicates.
    w.ignored.emplace_back(key.first, key.second);
    // A pair that exists already loses its contacts now.
    if (bothPlaced)
      w.world.getPairCache()->removeOverlappingPair(oa->getBroadphaseHandle(), ob->getBroadphaseHandle(), &w.dispatcher);
  } else {
    if (it == w.ignored.end()) return;
    // Erased before the pair is added, because the cache asks the filter, which reads this list.
    // If another child of the same body is still ignored against that collider, the pair is
    // refused and the body stays ignored.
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

// Does not sync, so a collider still waiting to enter the world gives false.
bool PhysicsWorld::isIgnoringCollision(const Collider& a, const Collider& b) const {
  if (a.entry_ < 0 || b.entry_ < 0) return false;
  const auto key = std::minmax(impl_->colliders[a.entry_].serial, impl_->colliders[b.entry_].serial);
  return std::find(impl_->ignored.begin(), impl_->ignored.end(),
                   std::pair<uint64_t, uint64_t>(key.first, key.second)) != impl_->ignored.end();
}

}  // namespace hunter
