// Ray casts and sphere overlaps. Every query first brings Bullet up to date with the transforms
// (cheap when nothing moved), then filters by layer and trigger flag per collider: a body's
// compound shape can hold children on different layers.
#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/physics.h"
#include "platform/physics_internal.h"

namespace hunter {
using namespace physics_detail;

bool PhysicsWorldImpl::entryPasses(int entry, uint32_t mask, bool hitTriggers) const {
  const ColliderEntry& e = colliders[entry];
  return e.live && (e.layerBit & mask) != 0 && (hitTriggers || !e.trigger) && (e.object || e.child >= 0);
}

bool PhysicsWorldImpl::objectPasses(const btCollisionObject* o, uint32_t mask, bool hitTriggers) const {
  const int idx = o->getUserIndex();
  if (o->getUserIndex2() == kColliderObject) return entryPasses(idx, mask, hitTriggers);
  if (o->getUserIndex2() == kBodyObject) return (bodies[idx].layerBits & mask) != 0;
  return false;
}

namespace {

struct QueryRayCallback final : btCollisionWorld::RayResultCallback {
  QueryRayCallback(const PhysicsWorldImpl& w, uint32_t m, bool t, bool a, std::vector<PhysicsWorldImpl::RawHit>& out)
      : impl(w), mask(m), triggers(t), all(a), hits(out) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return impl.objectPasses(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers);
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // Compound children arrive with their child index as the "triangle" index.
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    const int entry = impl.colliderFor(r.m_collisionObject, child);
    if (entry < 0 || !impl.entryPasses(entry, mask, triggers)) return m_closestHitFraction;
    const btVector3 normal = normalInWorldSpace
                                 ? r.m_hitNormalLocal
                                 : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    const PhysicsWorldImpl::RawHit hit{entry, r.m_hitFraction, normal, impl.colliders[entry].serial};
    if (all) {
      hits.push_back(hit);
      return m_closestHitFraction;  // keep the whole ray
    }
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    if (hits.empty()) {
      hits.push_back(hit);
    } else {
      hits[0] = hit;
    }
    return r.m_hitFraction;
  }

  const PhysicsWorldImpl& impl;
  uint32_t mask;
  bool triggers;
  bool all;
  std::vector<PhysicsWorldImpl::RawHit>& hits;
};

}  // namespace

int PhysicsWorldImpl::castRay(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t mask,
                              bool hitTriggers, bool all, float& start, float& length, Vec3& dir) {
  rawHits.clear();
  const float len = glm::length(direction);
  if (!(len > 0) || !std::isfinite(len)) {
    logError("raycast: the direction is zero or not finite; nothing is hit");
    return 0;
  }
  if (!(maxDistance > 0) || liveColliders == 0) return 0;
  dir = direction / len;
  // Clip the ray to the bounds of everything in the world: a 100 km shot ray would otherwise
  // cost precision (hit points are fractions of the ray) and time in the height field walk.
  btVector3 lo, hi;
  broadphase.getBroadphaseAabb(lo, hi);
  float t0 = 0, t1 = maxDistance;
  for (int a = 0; a < 3; ++a) {
    const float o = origin[a], d = dir[a];
    const float mn = lo[a] - 1.0f, mx = hi[a] + 1.0f;
    if (std::fabs(d) < 1e-12f) {
      if (o < mn || o > mx) return 0;
      continue;
    }
    float ta = (mn - o) / d, tb = (mx - o) / d;
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1) return 0;
  }
  start = t0;
  length = t1 - t0;
  if (!(length > 0)) return 0;
  const btVector3 from = toBt(origin + dir * t0), to = toBt(origin + dir * t1);
  QueryRayCallback cb(*this, mask, hitTriggers, all, rawHits);
  world.rayTest(from, to, cb);
  if (!all) return static_cast<int>(rawHits.size());
  // One hit per collider (a ray can cross a hilly terrain several times), nearest first.
  std::sort(rawHits.begin(), rawHits.end(), [](const RawHit& x, const RawHit& y) {
    return x.fraction != y.fraction ? x.fraction < y.fraction : x.serial < y.serial;
  });
  if (++queryStamp == 0) {
    for (auto& c : colliders) c.queryStamp = 0;
    queryStamp = 1;
  }
  size_t kept = 0;
  for (size_t i = 0; i < rawHits.size(); ++i) {
    ColliderEntry& e = colliders[rawHits[i].entry];
    if (e.queryStamp == queryStamp) continue;
    e.queryStamp = queryStamp;
    rawHits[kept++] = rawHits[i];
  }
  rawHits.resize(kept);
  return static_cast<int>(kept);
}

void PhysicsWorldImpl::fillHit(const RawHit& raw, const Vec3& origin, const Vec3& dir, float start, float length,
                               RaycastHit& out) const {
  const ColliderEntry& e = colliders[raw.entry];
  out.distance = start + raw.fraction * length;
  out.point = origin + dir * out.distance;
  const float n = raw.normal.length();
  out.normal = n > 0 ? fromBt(raw.normal / n) : Vec3(0);
  out.collider = e.ref.get();
  out.rigidbody = e.body >= 0 ? bodies[e.body].ref.get() : nullptr;
}

namespace {

// Closest point on a triangle to p (Ericson, Real-Time Collision Detection 5.1.5).
btVector3 closestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c) {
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

struct SphereTriangleTest final : btTriangleCallback {
  btVector3 center;
  float radius2;
  bool hit = false;
  void processTriangle(btVector3* t, int, int) override {
    if (!hit && (closestOnTriangle(center, t[0], t[1], t[2]) - center).length2() <= radius2) hit = true;
  }
};

}  // namespace

bool PhysicsWorldImpl::sphereTouches(int entry, const btVector3& center, float radius) const {
  const ColliderEntry& e = colliders[entry];
  const btTransform t = colliderWorldTransform(entry);
  const btVector3 p = t.invXform(center);
  switch (e.info.kind) {
    case ShapeKind::Sphere:
      return p.length2() <= (e.info.radius + radius) * (e.info.radius + radius);
    case ShapeKind::Box: {
      const Vec3& h = e.info.halfExtents;
      const btVector3 q(std::clamp(p.x(), -h.x, h.x), std::clamp(p.y(), -h.y, h.y), std::clamp(p.z(), -h.z, h.z));
      return (p - q).length2() <= radius * radius;
    }
    case ShapeKind::Capsule: {
      btVector3 q(0, 0, 0);
      q[e.info.axis] = std::clamp(p[e.info.axis], -e.info.halfHeight, e.info.halfHeight);
      return (p - q).length2() <= (e.info.radius + radius) * (e.info.radius + radius);
    }
    case ShapeKind::Terrain: {
      SphereTriangleTest test;
      test.center = p;
      test.radius2 = radius * radius;
      const btVector3 r(radius, radius, radius);
      static_cast<const btConcaveShape*>(e.shape.get())->processAllTriangles(&test, p - r, p + r);
      return test.hit;
    }
  }
  return false;
}

// ---- PhysicsWorld queries

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                           uint32_t layerMask, bool hitTriggers) {
  PhysicsBusyScope scope(*impl_);
  impl_->sync();
  float start = 0, length = 0;
  Vec3 dir;
  if (impl_->castRay(origin, direction, maxDistance, layerMask, hitTriggers, false, start, length, dir) == 0)
    return false;
  impl_->fillHit(impl_->rawHits[0], origin, dir, start, length, hit);
  return true;
}

int PhysicsWorld::raycastAllNonAlloc(const Vec3& origin, const Vec3& direction, std::span<RaycastHit> results,
                                     float maxDistance, uint32_t layerMask, bool hitTriggers) {
  PhysicsBusyScope scope(*impl_);
  impl_->sync();
  float start = 0, length = 0;
  Vec3 dir;
  const int found = impl_->castRay(origin, direction, maxDistance, layerMask, hitTriggers, true, start, length, dir);
  const int n = std::min(found, static_cast<int>(results.size()));
  for (int i = 0; i < n; ++i) impl_->fillHit(impl_->rawHits[static_cast<size_t>(i)], origin, dir, start, length, results[static_cast<size_t>(i)]);
  return n;
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                 uint32_t layerMask, bool hitTriggers) {
  PhysicsBusyScope scope(*impl_);
  impl_->sync();
  float start = 0, length = 0;
  Vec3 dir;
  const int found = impl_->castRay(origin, direction, maxDistance, layerMask, hitTriggers, true, start, length, dir);
  std::vector<RaycastHit> out(static_cast<size_t>(found));
  for (int i = 0; i < found; ++i) impl_->fillHit(impl_->rawHits[static_cast<size_t>(i)], origin, dir, start, length, out[static_cast<size_t>(i)]);
  return out;
}

namespace {
struct OverlapCollector final : btDbvt::ICollide {
  OverlapCollector(const PhysicsWorldImpl& w, const btVector3& c, float r, uint32_t m, bool t, std::span<Collider*> out)
      : impl(w), center(c), radius(r), mask(m), triggers(t), results(out) {}

  using btDbvt::ICollide::Process;
  void Process(const btDbvtNode* leaf) override {
    if (count >= results.size()) return;
    const auto* proxy = static_cast<const btBroadphaseProxy*>(leaf->data);
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const int idx = object->getUserIndex();
    if (object->getUserIndex2() == kColliderObject) {
      consider(idx);
    } else if (object->getUserIndex2() == kBodyObject) {
      for (int child : impl.bodies[idx].children) consider(child);
    }
  }

  void consider(int entry) {
    if (count >= results.size() || !impl.entryPasses(entry, mask, triggers)) return;
    if (!impl.sphereTouches(entry, center, radius)) return;
    if (Collider* c = impl.colliders[entry].ref.get()) results[count++] = c;
  }

  const PhysicsWorldImpl& impl;
  btVector3 center;
  float radius;
  uint32_t mask;
  bool triggers;
  std::span<Collider*> results;
  size_t count = 0;
};
}  // namespace

int PhysicsWorld::overlapSphereNonAlloc(const Vec3& center, float radius, std::span<Collider*> results,
                                        uint32_t layerMask, bool hitTriggers) {
  PhysicsBusyScope scope(*impl_);
  impl_->sync();
  if (results.empty() || !(radius >= 0) || !std::isfinite(radius)) return 0;
  const btVector3 c = toBt(center);
  OverlapCollector collector(*impl_, c, radius, layerMask, hitTriggers, results);
  const btDbvtVolume volume = btDbvtVolume::FromCR(c, radius);
  for (const btDbvt& tree : impl_->broadphase.m_sets)
    tree.collideTVNoStackAlloc(tree.m_root, volume, impl_->overlapStack, collector);
  return static_cast<int>(collector.count);
}

}  // namespace hunter
