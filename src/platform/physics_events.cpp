// Trigger and collision events: touching pairs are read from Bullet's contact manifolds after each
// step, compared with the previous step's, and the differences handed to the behaviours after the
// step. Pairs that end because a collider leaves the world are told at once, while it is alive.
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/physics.h"
#include "platform/physics_internal.h"

namespace hunter {
using namespace physics_detail;

namespace {
// Solid contacts count from a separation of one centimetre, so a body resting on another is in
// contact before the two overlap; triggers need a real overlap.
constexpr float kContactOffset = 0.01f;
constexpr float kTriggerOffset = 0.0f;

// Stops at the first triangle the shape touches (Bullet's contact generation visits them all).
struct TerrainOverlap final : btTriangleCallback {
  const btConvexShape* shape = nullptr;  // null: a sphere of `radius` at `center`
  btTransform pose;                      // the shape in the height field's frame
  btVector3 center;
  float radius = 0;
  // The shape's bounds in the same frame, widened a little: a triangle wholly outside them is
  // apart from the shape by more than the exact test's rounding, so it is passed over untested.
  btVector3 lo{-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT};
  btVector3 hi{BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT};
  // For a box: its half extents. A triangle that lies, with the same slack, beyond one of the
  // box's faces or wholly on one side of the box along its own normal is apart from it too.
  const btBoxShape* box = nullptr;
  btVector3 half{0, 0, 0};
  bool hit = false;

  static constexpr float kSlack = 1e-3f;

  bool apartFromBox(const btVector3* t) const {
    const btVector3 v[3] = {pose.invXform(t[0]), pose.invXform(t[1]), pose.invXform(t[2])};
    for (int a = 0; a < 3; ++a) {
      if (std::max({v[0][a], v[1][a], v[2][a]}) < -half[a] - kSlack) return true;
      if (std::min({v[0][a], v[1][a], v[2][a]}) > half[a] + kSlack) return true;
    }
    btVector3 n = (v[1] - v[0]).cross(v[2] - v[0]);
    const float length = n.length();
    if (!(length > 0)) return false;
    n /= length;
    const float reach = half.x() * std::fabs(n.x()) + half.y() * std::fabs(n.y()) + half.z() * std::fabs(n.z());
    return std::fabs(n.dot(v[0])) > reach + kSlack;
  }

  void processTriangle(btVector3* t, int, int) override {
    if (hit) return;
    for (int a = 0; a < 3; ++a) {
      if (std::max({t[0][a], t[1][a], t[2][a]}) < lo[a]) return;
      if (std::min({t[0][a], t[1][a], t[2][a]}) > hi[a]) return;
    }
    if (box && apartFromBox(t)) return;
    if (!shape) {
      hit = (closestPointOnTriangle(center, t[0], t[1], t[2]) - center).length2() <= radius * radius;
      return;
    }
    btTriangleShape triangle(t[0], t[1], t[2]);
    triangle.setMargin(0);
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver epa;
    btGjkPairDetector gjk(shape, &triangle, &simplex, &epa);
    btGjkPairDetector::ClosestPointInput input;
    input.m_transformA = pose;
    input.m_transformB.setIdentity();
    btPointCollector result;
    gjk.getClosestPoints(input, result, nullptr);
    hit = result.m_hasResult && result.m_distance <= 0;
  }
};

// Whether the box lo..hi, in the height field's own frame (Bullet's: centred, heights less
// `mid`), lies above every height sample under it and one cell round it. Then no triangle the
// field would offer for the box can touch anything inside it: a slab over the ground is answered
// from the heights instead of by a contact test against each triangle below it.
bool whollyAboveTerrain(const TerrainData& d, float mid, const btVector3& lo, const btVector3& hi) {
  // Wider boxes are rare; the triangle walk answers them.
  constexpr int kMostSamples = 64 * 64;
  const float cell = d.cellSize();
  const float half = 0.5f * static_cast<float>(d.resolution - 1);
  auto sampleRange = [&](float a, float b, int& first, int& last) {
    first = std::clamp(static_cast<int>(std::floor(a / cell + half)) - 1, 0, d.resolution - 1);
    last = std::clamp(static_cast<int>(std::ceil(b / cell + half)) + 1, 0, d.resolution - 1);
  };
  int x0, x1, z0, z1;
  sampleRange(lo.x(), hi.x(), x0, x1);
  sampleRange(lo.z(), hi.z(), z0, z1);
  if ((x1 - x0 + 1) * (z1 - z0 + 1) > kMostSamples) return false;
  const float bottom = lo.y() + mid;  // the box's bottom as a height sample
  for (int z = z0; z <= z1; ++z)
    for (int x = x0; x <= x1; ++x)
      if (d.heights[static_cast<size_t>(z) * static_cast<size_t>(d.resolution) + static_cast<size_t>(x)] >= bottom) return false;
  return true;
}

}  // namespace

bool PhysicsWorldImpl::triggerTouchesTerrain(int trigger, int terrain) const {
  const ColliderEntry& t = colliders[trigger];
  const btCollisionObject& ground = *colliders[terrain].object;
  TerrainOverlap test;
  test.pose = ground.getWorldTransform().inverseTimes(t.object->getWorldTransform());
  if (t.info.kind == ShapeKind::Sphere) {
    test.center = test.pose.getOrigin();
    test.radius = t.info.radius;
  } else {
    test.shape = static_cast<const btConvexShape*>(t.shape.get());
    if (t.info.kind == ShapeKind::Box) {
      test.box = static_cast<const btBoxShape*>(t.shape.get());
      test.half = test.box->getHalfExtentsWithMargin();
    }
  }
  btVector3 lo, hi;
  t.shape->getAabb(test.pose, lo, hi);
  if (whollyAboveTerrain(*colliders[terrain].terrain, colliders[terrain].info.terrainMid, lo, hi)) return false;
  const btVector3 slack(TerrainOverlap::kSlack, TerrainOverlap::kSlack, TerrainOverlap::kSlack);
  test.lo = lo - slack;
  test.hi = hi + slack;
  static_cast<const btConcaveShape*>(ground.getCollisionShape())->processAllTriangles(&test, lo, hi);
  return test.hit;
}

void PhysicsWorldImpl::collectEvents() {
  // scratchTriggers already holds the pairs the near callback answered during the step.
  scratchContacts.clear();
  const int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int count = m->getNumContacts();
    if (count == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    for (int j = 0; j < count; ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      // For a compound body the index names the child shape that touched.
      const int e0 = colliderFor(o0, pt.m_index0);
      const int e1 = colliderFor(o1, pt.m_index1);
      if (e0 < 0 || e1 < 0 || e0 == e1) continue;
      const ColliderEntry& c0 = colliders[e0];
      const ColliderEntry& c1 = colliders[e1];
      const bool trigger = c0.trigger || c1.trigger;
      if (pt.getDistance() > (trigger ? kTriggerOffset : kContactOffset)) continue;
      const PairKey key = c0.serial < c1.serial ? PairKey{c0.serial, c1.serial, e0, e1} : PairKey{c1.serial, c0.serial, e1, e0};
      if (trigger) {
        scratchTriggers.push_back(key);
        continue;
      }
      auto dynamic = [this](const ColliderEntry& e) { return e.body >= 0 && !bodies[e.body].kinematic; };
      if (!dynamic(c0) && !dynamic(c1)) continue;
      // Bullet's normal points from body 1 towards body 0.
      const Vec3 towards0 = fromBt(pt.m_normalWorldOnB);
      const Vec3 point = fromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
      scratchContacts.push_back({key, point, key.loEntry == e0 ? towards0 : -towards0});
    }
  }

  auto sameKey = [](const PairKey& a, const PairKey& b) { return a.sameAs(b); };
  std::sort(scratchTriggers.begin(), scratchTriggers.end());
  scratchTriggers.erase(std::unique(scratchTriggers.begin(), scratchTriggers.end(), sameKey), scratchTriggers.end());
  auto makeEvent = [this](EventKind kind, const PairKey& k) {
    PendingEvent ev{kind, k.lo, k.hi, colliders[k.loEntry].ref, colliders[k.hiEntry].ref};
    return ev;
  };
  // Both lists are sorted: one merge gives the pairs that began and those that ended.
  size_t a = 0, b = 0;
  while (a < scratchTriggers.size() || b < triggerPairs.size()) {
    if (b == triggerPairs.size() || (a < scratchTriggers.size() && scratchTriggers[a] < triggerPairs[b])) {
      events.push_back(makeEvent(EventKind::TriggerEnter, scratchTriggers[a++]));
    } else if (a == scratchTriggers.size() || triggerPairs[b] < scratchTriggers[a]) {
      events.push_back(makeEvent(EventKind::TriggerExit, triggerPairs[b++]));
    } else {
      ++a;
      ++b;
    }
  }
  triggerPairs.swap(scratchTriggers);

  std::sort(scratchContacts.begin(), scratchContacts.end(),
            [](const ContactRecord& x, const ContactRecord& y) { return x.key < y.key; });
  scratchContactKeys.clear();
  auto velocityOf = [this](int entry) {
    const int body = colliders[entry].body;
    return body >= 0 ? fromBt(bodies[body].preStepVelocity) : Vec3(0);
  };
  for (size_t i = 0; i < scratchContacts.size();) {
    size_t j = i;
    while (j < scratchContacts.size() && scratchContacts[j].key.sameAs(scratchContacts[i].key)) ++j;
    const PairKey key = scratchContacts[i].key;
    scratchContactKeys.push_back(key);
    if (!std::binary_search(contactPairs.begin(), contactPairs.end(), key)) {
      PendingEvent ev = makeEvent(EventKind::CollisionEnter, key);
      ev.firstContact = static_cast<int>(eventContacts.size());
      ev.contactCount = static_cast<int>(j - i);
      for (size_t k = i; k < j; ++k) eventContacts.push_back({scratchContacts[k].point, scratchContacts[k].normalForLo});
      ev.relativeVelocity = velocityOf(key.hiEntry) - velocityOf(key.loEntry);
      events.push_back(ev);
    }
    i = j;
  }
  contactPairs.swap(scratchContactKeys);
}

// The objects told about a collider's events: its own, and its Rigidbody's when that differs.
int PhysicsWorldImpl::receiversOf(const Collider& c, ObjectId out[2]) const {
  int n = 0;
  out[n++] = c.gameObject().id();
  if (c.entry_ >= 0) {
    const int body = colliders[c.entry_].body;
    if (body >= 0 && bodies[body].rb) {
      const GameObject& bo = bodies[body].rb->gameObject();
      if (bo.id() != out[0]) out[n++] = bo.id();
    }
  }
  return n;
}

void PhysicsWorldImpl::deliverEvents() {
  // Behaviours run here and may change the world: events are read by index, and every call is
  // followed by a check that the pair still stands.
  for (size_t i = 0; i < events.size(); ++i) {
    for (int side = 0; side < 2; ++side) {
      if (events[i].cancelled) break;
      Collider* self = (side == 0 ? events[i].lo : events[i].hi).get();
      Collider* other = (side == 0 ? events[i].hi : events[i].lo).get();
      if (!self || !other || self->entry_ < 0 || other->entry_ < 0) break;
      events[i].deliveredSides |= 1 << side;
      ObjectId receivers[2];
      const int n = receiversOf(*self, receivers);
      const EventKind kind = events[i].kind;
      Collision collision;
      if (kind == EventKind::CollisionEnter) {
        collision.collider = other;
        collision.gameObject = &other->gameObject();
        collision.rigidbody = other->attachedRigidbody();
        const float flip = side == 0 ? 1.0f : -1.0f;
        for (int k = 0; k < events[i].contactCount; ++k) {
          ContactPoint cp = eventContacts[static_cast<size_t>(events[i].firstContact + k)];
          cp.normal *= flip;
          collision.contacts.push_back(cp);
        }
        collision.relativeVelocity = events[i].relativeVelocity * flip;
      }
      for (int r = 0; r < n; ++r) {
        if (r > 0 && (events[i].cancelled || !other->isActiveAndEnabled())) break;
        GameObject* receiver = detail::resolveObject(receivers[r]);
        if (!receiver) continue;
        switch (kind) {
          case EventKind::TriggerEnter:
            engine.deliverTriggerEnter(*receiver, *other);
            break;
          case EventKind::TriggerExit:
            engine.deliverTriggerExit(*receiver, *other);
            break;
          case EventKind::CollisionEnter:
            engine.deliverCollisionEnter(*receiver, collision);
            break;
        }
      }
    }
  }
  events.clear();
  eventContacts.clear();
}

void PhysicsWorldImpl::queueExits(const Collider& receiverSide, const Collider& other) {
  ObjectId receivers[2];
  const int n = receiversOf(receiverSide, receivers);
  for (int r = 0; r < n; ++r) exits.push_back({receivers[r], Handle<Collider>::of(&other)});
}

void PhysicsWorldImpl::endPairsOf(int idx, bool destroying) {
  const uint64_t s = colliders[idx].serial;
  Collider& self = *colliders[idx].collider;
  // A destroyed collider's own side is not told: its behaviours are being torn down.
  auto tell = [&](const Collider& side, const Collider& other) {
    if (!(destroying && &side == &self)) queueExits(side, other);
  };
  // Events of the last step not yet (fully) delivered: an exit goes out now to the sides that
  // have not had it; an enter or collision is dropped (the pair no longer stands).
  for (auto& ev : events) {
    if (ev.cancelled || (ev.serialLo != s && ev.serialHi != s)) continue;
    if (ev.kind == EventKind::TriggerExit) {
      Collider* lo = ev.lo.get();
      Collider* hi = ev.hi.get();
      if (lo && hi) {
        if (!(ev.deliveredSides & 1)) tell(*lo, *hi);
        if (!(ev.deliveredSides & 2)) tell(*hi, *lo);
      }
    }
    ev.cancelled = true;
  }
  // Touching trigger pairs end: the sides that were told of the enter are told of the exit.
  for (size_t i = 0; i < triggerPairs.size();) {
    const PairKey p = triggerPairs[i];
    if (p.lo != s && p.hi != s) {
      ++i;
      continue;
    }
    triggerPairs.erase(triggerPairs.begin() + static_cast<long>(i));
    int sides = 3;
    for (const auto& ev : events)
      if (ev.kind == EventKind::TriggerEnter && ev.serialLo == p.lo && ev.serialHi == p.hi) sides = ev.deliveredSides;
    const int otherIdx = p.lo == s ? p.hiEntry : p.loEntry;
    const uint64_t otherSerial = p.lo == s ? p.hi : p.lo;
    const ColliderEntry& oe = colliders[otherIdx];
    if (!oe.live || oe.serial != otherSerial) continue;
    Collider* lo = p.lo == s ? &self : oe.collider;
    Collider* hi = p.lo == s ? oe.collider : &self;
    if (sides & 1) tell(*lo, *hi);
    if (sides & 2) tell(*hi, *lo);
  }
  contactPairs.erase(std::remove_if(contactPairs.begin(), contactPairs.end(),
                                    [s](const PairKey& p) { return p.lo == s || p.hi == s; }),
                     contactPairs.end());
}

namespace {
// An object being destroyed (or under one that is) hears no more exits: when a scene is
// cleared, every pair ends and nobody should be told.
bool leaving(const GameObject& o) {
  for (const GameObject* p = &o; p; p = p->parentObject())
    if (p->isDestroyed()) return true;
  return false;
}
}  // namespace

void PhysicsWorldImpl::flushExits() {
  // Delivery can queue more exits (a behaviour disables another collider); take them in rounds.
  while (!exits.empty()) {
    std::vector<QueuedExit> batch;
    batch.swap(exits);
    for (const QueuedExit& q : batch) {
      GameObject* receiver = detail::resolveObject(q.receiver);
      Collider* other = q.other.get();
      if (receiver && other && !leaving(*receiver)) engine.deliverTriggerExit(*receiver, *other);
    }
  }
}

}  // namespace hunter
