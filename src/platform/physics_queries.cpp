// Ray casts and sphere overlaps. Every query first brings Bullet up to date with the transforms
// (cheap when nothing moved), then walks Bullet's broadphase tree and tests the candidates
// itself: layer and trigger filters apply per collider (a body's compound shape can hold children
// on different layers), and boxes, spheres and capsules get exact analytic tests, which are both
// faster and more precise than Bullet's iterative convex casts. Height fields use Bullet's walk.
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

namespace {

// Exact ray tests against our primitive shapes, in the shape's local frame: the ray is o + u d
// with u in [0, maxU]. They return the entry parameter u, or -1 for no hit; a ray that starts
// inside the shape does not hit it (it sees only what lies outside). `n` gets the local surface normal.
float raySphere(const btVector3& o, const btVector3& d, const btVector3& c, float r, float maxU, btVector3& n) {
  const btVector3 oc = o - c;
  const float a = d.length2(), b = oc.dot(d), k = oc.length2() - r * r;
  if (k <= 0 || a <= 0) return -1;
  const float disc = b * b - a * k;
  if (disc < 0) return -1;
  const float u = (-b - std::sqrt(disc)) / a;
  if (u < 0 || u > maxU) return -1;
  n = (oc + d * u) / r;
  return u;
}

float rayBox(const btVector3& o, const btVector3& d, const Vec3& h, float maxU, btVector3& n) {
  float enter = -1e30f, exit = 1e30f;
  int axis = -1;
  bool inside = true;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(o[i]) > h[i]) inside = false;
    if (std::fabs(d[i]) < 1e-12f) {
      if (std::fabs(o[i]) > h[i]) return -1;
      continue;
    }
    float t1 = (-h[i] - o[i]) / d[i], t2 = (h[i] - o[i]) / d[i];
    if (t1 > t2) std::swap(t1, t2);
    if (t1 > enter) {
      enter = t1;
      axis = i;
    }
    exit = std::min(exit, t2);
    if (enter > exit) return -1;
  }
  if (inside || axis < 0 || enter < 0 || enter > maxU) return -1;
  n = btVector3(0, 0, 0);
  n[axis] = d[axis] > 0 ? -1.0f : 1.0f;
  return enter;
}

float rayCapsule(const btVector3& o, const btVector3& d, int axis, float halfHeight, float r, float maxU,
                 btVector3& n) {
  // Starting inside (within r of the axis segment) is no hit.
  btVector3 onAxis(0, 0, 0);
  onAxis[axis] = std::clamp(o[axis], -halfHeight, halfHeight);
  if ((o - onAxis).length2() <= r * r) return -1;
  // The capsule is the union of a finite cylinder and two spheres, none holding the origin: its
  // first entry is the earliest entry into any of them.
  float best = -1;
  btVector3 bestN;
  const int i = (axis + 1) % 3, j = (axis + 2) % 3;
  const float a = d[i] * d[i] + d[j] * d[j];
  if (a > 1e-12f) {
    const float b = o[i] * d[i] + o[j] * d[j];
    const float k = o[i] * o[i] + o[j] * o[j] - r * r;
    const float disc = b * b - a * k;
    if (disc >= 0) {
      const float u = (-b - std::sqrt(disc)) / a;
      const float y = o[axis] + d[axis] * u;
      if (u >= 0 && u <= maxU && std::fabs(y) <= halfHeight) {
        best = u;
        bestN = o + d * u;
        bestN[axis] = 0;
        bestN /= r;
      }
    }
  }
  for (float side : {-halfHeight, halfHeight}) {
    btVector3 c(0, 0, 0), sn;
    c[axis] = side;
    const float u = raySphere(o, d, c, r, best >= 0 ? best : maxU, sn);
    if (u >= 0 && (best < 0 || u < best)) {
      best = u;
      bestN = sn;
    }
  }
  if (best >= 0) n = bestN;
  return best;
}

// Walks the broadphase tree along the ray and tests every candidate collider itself; height
// fields are left for last, so the nearest-hit walk over the terrain stops at the nearest hit.
struct RayWalker final : btBroadphaseRayCallback {
  RayWalker(const PhysicsWorldImpl& w, const btVector3& f, const btVector3& t, uint32_t m, bool trig, bool a,
            std::vector<PhysicsWorldImpl::RawHit>& out)
      : impl(w), from(f), segment(t - f), mask(m), triggers(trig), all(a), hits(out) {
    btVector3 dir = segment.normalized();
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    m_lambda_max = dir.dot(segment);
  }

  bool process(const btBroadphaseProxy* proxy) override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const int idx = o->getUserIndex();
    if (o->getUserIndex2() == kColliderObject) {
      if (!impl.entryPasses(idx, mask, triggers)) return true;
      if (impl.colliders[idx].info.kind == ShapeKind::Terrain) {
        if (deferredCount < kMaxDeferred) {
          deferred[deferredCount++] = idx;
        } else {
          testTerrain(idx, 1.0f);
        }
      } else {
        testPrimitive(idx, o->getWorldTransform());
      }
    } else if (o->getUserIndex2() == kBodyObject) {
      const BodyEntry& b = impl.bodies[idx];
      if ((b.layerBits & mask) == 0) return true;
      const btTransform& frame = b.body->getWorldTransform();
      for (int child : b.children)
        if (impl.entryPasses(child, mask, triggers)) testPrimitive(child, frame * impl.colliders[child].pose);
    }
    return true;
  }

  void testPrimitive(int entry, const btTransform& t) {
    const ShapeInfo& s = impl.colliders[entry].info;
    const btMatrix3x3 inv = t.getBasis().transpose();
    const btVector3 o = inv * (from - t.getOrigin());
    const btVector3 d = inv * segment;
    const float maxU = all ? 1.0f : best;
    btVector3 n;
    float u = -1;
    switch (s.kind) {
      case ShapeKind::Sphere:
        u = raySphere(o, d, btVector3(0, 0, 0), s.radius, maxU, n);
        break;
      case ShapeKind::Box:
        u = rayBox(o, d, s.halfExtents, maxU, n);
        break;
      case ShapeKind::Capsule:
        u = rayCapsule(o, d, s.axis, s.halfHeight, s.radius, maxU, n);
        break;
      case ShapeKind::Terrain:
        break;
    }
    if (u >= 0) record(entry, u, t.getBasis() * n);
  }

  // Bullet's own ray test over the height field, on the part of the ray before `end`. Bullet's
  // walk goes on to the end of the ray after the first crossing, so the ray is walked in pieces,
  // nearest first, and the walk stops after the first piece that holds a crossing: no piece
  // before it holds one, so that piece's nearest crossing is the ray's.
  void testTerrain(int entry, float end) {
    if (end <= 0) return;
    const btCollisionObject& o = *impl.colliders[entry].object;
    const float length = segment.length();
    const float piece = length > kTerrainPiece ? kTerrainPiece / length : 1.0f;
    for (float start = 0; start < end; start += piece) {
      const float stop = std::min(end, start + piece);
      const btVector3 a = from + segment * start, b = from + segment * stop;
      if (passesAbove(impl.colliders[entry], a, b)) continue;
      btCollisionWorld::ClosestRayResultCallback cb(a, b);
      btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), a),
                                      btTransform(btQuaternion::getIdentity(), b), const_cast<btCollisionObject*>(&o),
                                      o.getCollisionShape(), o.getWorldTransform(), cb);
      if (cb.hasHit()) {
        record(entry, start + cb.m_closestHitFraction * (stop - start), cb.m_hitNormalWorld);
        return;
      }
    }
  }

  // True when the piece a-b passes above the highest sample of every block of the height field
  // under it (its box on the ground, widened by a sample): no triangle there reaches the piece.
  static bool passesAbove(const ColliderEntry& e, const btVector3& a, const btVector3& b) {
    if (e.terrainBlocks == 0) return false;
    const TerrainData& d = *e.terrain;
    const btTransform& t = e.object->getWorldTransform();
    const btVector3 la = t.invXform(a), lb = t.invXform(b);
    const float cell = d.cellSize();
    const float half = 0.5f * static_cast<float>(d.resolution - 1);
    const float lastSample = static_cast<float>(d.resolution - 1);
    auto blocks = [&](float p, float q, int& first, int& last) {
      const float lo = std::clamp(std::min(p, q) / cell + half - 1, 0.0f, lastSample);
      const float hi = std::clamp(std::max(p, q) / cell + half + 1, 0.0f, lastSample);
      first = std::min(static_cast<int>(std::floor(lo)) / kTerrainBlockCells, e.terrainBlocks - 1);
      last = std::min(static_cast<int>(std::ceil(hi)) / kTerrainBlockCells, e.terrainBlocks - 1);
    };
    int x0, x1, z0, z1;
    blocks(la.x(), lb.x(), x0, x1);
    blocks(la.z(), lb.z(), z0, z1);
    // The piece's lowest point as a height sample, less a margin for Bullet's rounding.
    const float bottom = std::min(la.y(), lb.y()) + e.info.terrainMid - 1e-3f;
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x)
        if (e.terrainBlockMax[static_cast<size_t>(z) * static_cast<size_t>(e.terrainBlocks) + static_cast<size_t>(x)] >= bottom)
          return false;
    return true;
  }

  void finish() {
    for (int k = 0; k < deferredCount; ++k) testTerrain(deferred[k], all ? 1.0f : best);
  }

  void record(int entry, float u, const btVector3& normal) {
    const PhysicsWorldImpl::RawHit hit{entry, u, normal, impl.colliders[entry].serial};
    if (all) {
      hits.push_back(hit);
    } else if (u <= best) {
      best = u;
      if (hits.empty()) {
        hits.push_back(hit);
      } else {
        hits[0] = hit;
      }
    }
  }

  static constexpr int kMaxDeferred = 8;
  // Metres of ray per piece of the height-field walk.
  static constexpr float kTerrainPiece = 24.0f;
  const PhysicsWorldImpl& impl;
  btVector3 from, segment;
  uint32_t mask;
  bool triggers, all;
  std::vector<PhysicsWorldImpl::RawHit>& hits;
  float best = 1.0f;
  int deferred[kMaxDeferred] = {};
  int deferredCount = 0;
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
  RayWalker walker(*this, from, to, mask, hitTriggers, all, rawHits);
  broadphase.rayTest(from, to, walker);
  walker.finish();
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

struct SphereTriangleTest final : btTriangleCallback {
  btVector3 center;
  float radius2;
  bool hit = false;
  void processTriangle(btVector3* t, int, int) override {
    if (!hit && (closestPointOnTriangle(center, t[0], t[1], t[2]) - center).length2() <= radius2) hit = true;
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
