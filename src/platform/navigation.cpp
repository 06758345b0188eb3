// Detour side of the navigation facility: the nav mesh and its queries, and the agent simulation.
//
// Each agent plans with findPath + findStraightPath once per destination and then follows the
// corner list it got: steering at the next corner, advancing when it reaches or passes it, and
// moving over the surface with moveAlongSurface so that it never leaves the mesh. Following a
// cached corner list keeps a frame of many agents cheap (no per-frame string pulling over a long
// corridor) and keeps remainingDistance exact. An agent that stops making headway re-plans.
#include "platform/navigation.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <future>
#include <optional>
#include <string>
#include <utility>

#include "platform/log.h"
#include "platform/navmesh_build.h"

namespace hunter {
namespace {

constexpr int kMaxPathPolys = 4096;
constexpr int kMaxCorners = 512;
constexpr int kQueryNodes = 8192;
constexpr unsigned short kWalkableFlag = 1;
// Corners closer than this count as reached; farther ones as soon as the agent is past them.
constexpr float kCornerReach = 0.1f;
// Headway below this share of the intended step, for this long, makes an agent re-plan.
constexpr float kStuckShare = 0.25f;
constexpr float kStuckSeconds = 0.5f;
// Wider horizontal searches for destinations that lie off the mesh (an escape point past its
// edge): the agent then walks to the nearest mesh point and reports a partial path.
constexpr float kWideReaches[] = {8.0f, 32.0f};
constexpr float kColumnReach = 1.0e4f;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

struct MeshDeleter {
  void operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
};
struct QueryDeleter {
  void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};

Vec2 xz(const Vec3& v) { return Vec2(v.x, v.z); }

std::string describe(const Vec3& p) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
  return buf;
}

std::unique_ptr<dtNavMesh, MeshDeleter> makeMesh(const navbuild::MeshData& data) {
  std::unique_ptr<dtNavMesh, MeshDeleter> mesh(dtAllocNavMesh());
  if (!mesh) return nullptr;
  dtNavMeshParams params{};
  std::memcpy(params.orig, data.origin, sizeof params.orig);
  params.tileWidth = data.tileSize;
  params.tileHeight = data.tileSize;
  params.maxTiles = data.maxTiles;
  params.maxPolys = data.maxPolysPerTile;
  if (dtStatusFailed(mesh->init(&params))) return nullptr;
  for (const navbuild::MeshData::Tile& tile : data.tiles) {
    auto* bytes = static_cast<unsigned char*>(dtAlloc(tile.data.size(), DT_ALLOC_PERM));
    if (!bytes) return nullptr;
    std::memcpy(bytes, tile.data.data(), tile.data.size());
    if (dtStatusFailed(mesh->addTile(bytes, static_cast<int>(tile.data.size()), DT_TILE_FREE_DATA, 0, nullptr))) {
      dtFree(bytes);  // a refused tile is not owned by the mesh
      return nullptr;
    }
  }
  return mesh;
}

}  // namespace

float NavPath::length() const {
  float sum = 0;
  for (size_t i = 1; i < corners.size(); ++i) sum += glm::distance(corners[i - 1], corners[i]);
  return sum;
}

namespace navdetail {

struct Agent {
  Ref<NavMeshAgent> owner;
  bool inUse = false;
  bool placed = false;
  bool placementReported = false;
  dtPolyRef poly = 0;
  Vec3 position{0};  // on the mesh surface
  Vec3 velocity{0};

  bool hasDestination = false;
  bool pending = false;
  Vec3 requested{0};
  Vec3 target{0};  // the destination on the mesh
  dtPolyRef targetPoly = 0;
  bool targetOffMesh = false;
  uint64_t targetGeneration = 0;

  NavPathStatus status = NavPathStatus::None;
  std::vector<Vec3> corners;  // corners[0] is where the path was planned from
  std::vector<float> tail;    // path length from each corner to the end
  size_t next = 0;            // the corner being walked to
  float stuckSeconds = 0;

  void clearPath() {
    status = NavPathStatus::None;
    corners.clear();
    tail.clear();
    next = 0;
    stuckSeconds = 0;
  }
  float remaining() const {
    if (status == NavPathStatus::None || pending) return kInfinity;
    if (next >= corners.size()) return 0;
    return glm::distance(position, corners[next]) + tail[next];
  }
};

struct World {
  std::unique_ptr<dtNavMesh, MeshDeleter> mesh;
  std::unique_ptr<dtNavMeshQuery, QueryDeleter> query;
  dtQueryFilter filter;
  NavBuildSettings settings;
  NavBuildInfo info;
  uint64_t generation = 0;
  TerrainData terrain;
  float groundTolerance = 0;
  std::vector<Agent> agents;
  std::vector<int> freeSlots;
  int liveAgents = 0;
  mutable std::vector<dtPolyRef> polys = std::vector<dtPolyRef>(kMaxPathPolys);
  mutable std::vector<float> straight = std::vector<float>(kMaxCorners * 3);

  World() { filter.setIncludeFlags(kWalkableFlag); }

  // The last few nearest-polygon answers: a charge plans from the animal to the hunter every
  // frame and the hunter stands still, so the same point is asked for again and again. The mesh
  // does not change between builds, so an answer holds until the next build.
  struct NearestAnswer {
    Vec3 point{0}, halfExtents{0};
    uint64_t generation = 0;  // 0: empty (generations start at 1)
    bool found = false;
    dtPolyRef ref = 0;
    Vec3 out{0};
  };
  mutable std::array<NearestAnswer, 4> nearestAnswers{};
  mutable size_t nextAnswer = 0;

  bool nearest(const Vec3& p, const Vec3& halfExtents, dtPolyRef& ref, Vec3& out) const {
    for (const NearestAnswer& a : nearestAnswers)
      if (a.generation == generation && a.point == p && a.halfExtents == halfExtents) {
        ref = a.ref;
        if (a.found) out = a.out;
        return a.found;
      }
    float pt[3];
    ref = 0;
    const bool found = !dtStatusFailed(query->findNearestPoly(&p.x, &halfExtents.x, &filter, &ref, pt)) && ref;
    if (found) out = Vec3(pt[0], pt[1], pt[2]);
    NearestAnswer& a = nearestAnswers[nextAnswer];
    nextAnswer = (nextAnswer + 1) % nearestAnswers.size();
    a = {p, halfExtents, generation, found, ref, found ? out : Vec3(0)};
    return found;
  }
  bool snapNear(const Vec3& p, dtPolyRef& ref, Vec3& out) const {
    return nearest(p, Vec3(NavigationWorld::kQueryReachHorizontal, NavigationWorld::kQueryReachVertical, NavigationWorld::kQueryReachHorizontal), ref, out);
  }
  // The near box first, then the column straight above and below, then (for destinations)
  // ever wider columns. `offMesh` says the point found is outside the near reach sideways.
  bool snapProjected(const Vec3& p, bool wide, dtPolyRef& ref, Vec3& out, bool& offMesh) const {
    offMesh = false;
    if (snapNear(p, ref, out)) return true;
    if (nearest(p, Vec3(NavigationWorld::kQueryReachHorizontal, kColumnReach, NavigationWorld::kQueryReachHorizontal), ref, out)) return true;
    if (!wide) return false;
    for (float reach : kWideReaches)
      if (nearest(p, Vec3(reach, kColumnReach, reach), ref, out)) {
        offMesh = glm::distance(xz(p), xz(out)) > NavigationWorld::kQueryReachHorizontal;
        return true;
      }
    return false;
  }
  // Recast puts the surface at the top of the highest voxel in each cell, so on slopes the mesh
  // floats a few decimetres above the ground. Where the mesh lies on the terrain, heights are
  // taken from the terrain itself; elsewhere (a walkable obstacle top) from the mesh.
  float ground(const Vec3& onMesh) const {
    if (!terrain.valid() || !terrain.contains(onMesh.x, onMesh.z)) return onMesh.y;
    float h = terrain.heightAt(onMesh.x, onMesh.z);
    return std::abs(onMesh.y - h) <= groundTolerance ? h : onMesh.y;
  }
  Vec3 grounded(Vec3 onMesh) const {
    onMesh.y = ground(onMesh);
    return onMesh;
  }
  float surfaceHeight(dtPolyRef ref, const Vec3& p, float fallback) const {
    float h;
    if (dtStatusSucceed(query->getPolyHeight(ref, &p.x, &h))) return ground(Vec3(p.x, h, p.z));
    float closest[3];
    if (dtStatusSucceed(query->closestPointOnPoly(ref, &p.x, closest, nullptr)))
      return ground(Vec3(p.x, closest[1], p.z));
    return fallback;
  }

  // Polygons and corners from `start` to `end`; the end point is moved onto the last polygon
  // when the path stops short. Returns the number of corners (0: no path).
  int plan(dtPolyRef startRef, const Vec3& start, dtPolyRef endRef, const Vec3& end, bool& reachedEnd,
           bool& truncated) const {
    int n = 0;
    dtStatus st = query->findPath(startRef, endRef, &start.x, &end.x, &filter, polys.data(), &n, kMaxPathPolys);
    if (dtStatusFailed(st) || n == 0) return 0;
    reachedEnd = polys[static_cast<size_t>(n - 1)] == endRef && !(st & DT_PARTIAL_RESULT);
    Vec3 goal = end;
    if (polys[static_cast<size_t>(n - 1)] != endRef) {
      float c[3];
      if (dtStatusSucceed(query->closestPointOnPoly(polys[static_cast<size_t>(n - 1)], &end.x, c, nullptr)))
        goal = Vec3(c[0], c[1], c[2]);
    }
    int count = 0;
    st = query->findStraightPath(&start.x, &goal.x, polys.data(), n, straight.data(), nullptr, nullptr, &count,
                                 kMaxCorners, 0);
    if (dtStatusFailed(st)) return 0;
    truncated = (st & DT_BUFFER_TOO_SMALL) != 0;
    return count;
  }
};

}  // namespace navdetail

using navdetail::Agent;
using navdetail::World;

NavigationWorld::NavigationWorld(Engine& engine) : engine_(engine), impl_(std::make_unique<World>()) {
  hookId_ = engine_.addHook(FrameHook::AfterUpdate, [this] { update(); }, hookRank::kNavigation);
}

NavigationWorld::~NavigationWorld() {
  engine_.removeHook(hookId_);
  for (Agent& a : impl_->agents)
    if (a.inUse)
      if (NavMeshAgent* c = a.owner.get()) c->agentIndex_ = -1;
}

bool NavigationWorld::isBuilt() const { return impl_->mesh != nullptr; }
const NavBuildInfo& NavigationWorld::buildInfo() const { return impl_->info; }
const NavBuildSettings& NavigationWorld::buildSettings() const { return impl_->settings; }
int NavigationWorld::agentCount() const { return impl_->liveAgents; }

bool NavigationWorld::build(const TerrainData& terrain, std::span<const NavObstacle> obstacles,
                            const NavBuildSettings& settings, const std::filesystem::path& cacheFolder) {
  auto started = std::chrono::steady_clock::now();
  std::string bad = navbuild::validateInputs(terrain, obstacles, settings);
  if (!bad.empty()) {
    logError("NavigationWorld::build: " + bad + "; the previous nav mesh stays");
    return false;
  }

  std::unique_ptr<dtNavMesh, MeshDeleter> mesh;
  std::filesystem::path file;
  uint64_t key = 0;
  bool fromCache = false;
  if (!cacheFolder.empty()) {
    key = navbuild::inputKey(terrain, obstacles, settings);
    file = navbuild::cacheFile(cacheFolder, key);
    if (auto bytes = navbuild::loadCached(file, key)) {
      auto data = navbuild::MeshData::deserialize(*bytes);
      if (data) mesh = makeMesh(*data);
      if (mesh)
        fromCache = true;
      else
        logWarning("Navigation cache file " + file.string() + " does not hold a usable nav mesh; rebuilding it");
    }
  }
  if (!mesh) {
    std::string error;
    auto data = navbuild::buildMesh(terrain, obstacles, settings, error);
    if (data) mesh = makeMesh(*data);
    if (!mesh) {
      logError("NavigationWorld::build: " + (error.empty() ? std::string("Detour refused the built tiles") : error) +
               "; the previous nav mesh stays");
      return false;
    }
    if (!cacheFolder.empty()) navbuild::storeCached(file, key, data->serialize());
  }

  std::unique_ptr<dtNavMeshQuery, QueryDeleter> query(dtAllocNavMeshQuery());
  if (!query || dtStatusFailed(query->init(mesh.get(), kQueryNodes))) {
    logError("NavigationWorld::build: the path query could not be set up; the previous nav mesh stays");
    return false;
  }

  impl_->query = std::move(query);
  impl_->mesh = std::move(mesh);
  impl_->settings = settings;
  impl_->terrain = terrain;
  // The voxel top can sit a cell height plus the rise across half a cell diagonal above the
  // ground, and the surface detail may stray by its own error either way.
  impl_->groundTolerance = settings.cellHeight +
                           0.71f * settings.cellSize * std::tan(glm::radians(settings.maxSlopeDegrees)) +
                           settings.detailSampleMaxError + 0.05f;
  ++impl_->generation;
  NavBuildInfo info;
  info.loadedFromCache = fromCache;
  const dtNavMesh& built = *impl_->mesh;
  for (int i = 0; i < built.getMaxTiles(); ++i)
    if (const dtMeshTile* t = built.getTile(i); t && t->header) {
      info.polygons += t->header->polyCount;
      info.vertices += t->header->vertCount;
    }
  info.milliseconds =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  impl_->info = info;

  // Old polygon references mean nothing on the new mesh: every agent is placed again and
  // re-plans towards its destination.
  for (Agent& a : impl_->agents) {
    if (!a.inUse) continue;
    a.placed = false;
    a.placementReported = false;
    a.poly = 0;
    a.velocity = Vec3(0);
    a.clearPath();
    a.pending = a.hasDestination;
  }
  return true;
}

bool NavigationWorld::calculatePath(const Vec3& from, const Vec3& to, NavPath& path) const {
  path.corners.clear();
  path.complete = false;
  if (!isBuilt()) {
    logError("NavigationWorld::calculatePath: no nav mesh has been built; build() it when the scene is built");
    return false;
  }
  dtPolyRef startRef, endRef;
  Vec3 start, end;
  if (!impl_->snapNear(from, startRef, start) || !impl_->snapNear(to, endRef, end)) return false;
  bool reached = false, truncated = false;
  int count = impl_->plan(startRef, start, endRef, end, reached, truncated);
  for (int i = 0; i < count; ++i) {
    const float* c = &impl_->straight[static_cast<size_t>(i) * 3];
    path.corners.push_back(impl_->grounded(Vec3(c[0], c[1], c[2])));
  }
  path.complete = count > 0 && reached && !truncated &&
                  glm::distance(xz(path.corners.back()), xz(to)) <= NavigationWorld::kQueryReachHorizontal;
  return path.complete;
}

bool NavigationWorld::samplePosition(const Vec3& near, float maxDistance, Vec3& onMesh) const {
  if (!isBuilt()) {
    logError("NavigationWorld::samplePosition: no nav mesh has been built; build() it when the scene is built");
    return false;
  }
  if (!(maxDistance >= 0)) return false;
  dtPolyRef ref;
  Vec3 found;
  if (!impl_->nearest(near, Vec3(maxDistance), ref, found)) return false;
  found = impl_->grounded(found);
  if (glm::distance(found, near) > maxDistance) return false;
  onMesh = found;
  return true;
}

int NavigationWorld::addAgent(NavMeshAgent& agent) {
  int index;
  if (!impl_->freeSlots.empty()) {
    index = impl_->freeSlots.back();
    impl_->freeSlots.pop_back();
  } else {
    index = static_cast<int>(impl_->agents.size());
    impl_->agents.emplace_back();
  }
  Agent& a = impl_->agents[static_cast<size_t>(index)];
  a = Agent{};
  a.owner = Ref<NavMeshAgent>(&agent);
  a.inUse = true;
  ++impl_->liveAgents;
  return index;
}

void NavigationWorld::removeAgent(int index) {
  if (index < 0 || static_cast<size_t>(index) >= impl_->agents.size()) return;
  Agent& a = impl_->agents[static_cast<size_t>(index)];
  if (!a.inUse) return;
  a = Agent{};
  impl_->freeSlots.push_back(index);
  --impl_->liveAgents;
}

Agent* NavigationWorld::stateOf(const NavMeshAgent& agent) const {
  int i = agent.agentIndex_;
  if (i < 0 || static_cast<size_t>(i) >= impl_->agents.size()) return nullptr;
  Agent& a = impl_->agents[static_cast<size_t>(i)];
  return a.inUse && a.owner.get() == &agent ? &a : nullptr;
}

namespace {

// Puts the agent on the mesh under its object. Logs once per failed placement.
bool placeAgent(const World& w, Agent& a, NavMeshAgent& c) {
  Vec3 at = c.transform().position() - Vec3(0, c.baseOffset, 0);
  bool offMesh;
  Vec3 onMesh;
  if (!w.snapProjected(at, false, a.poly, onMesh, offMesh)) {
    if (!a.placementReported)
      logError("NavMeshAgent on '" + c.gameObject().name() + "': no nav mesh within reach of " + describe(at) +
               "; the agent cannot move until it is warped onto the mesh");
    a.placementReported = true;
    return false;
  }
  a.position = w.grounded(onMesh);
  a.velocity = Vec3(0);
  a.placed = true;
  a.placementReported = false;
  a.pending = a.hasDestination;
  return true;
}

void planAgent(const World& w, Agent& a) {
  a.pending = false;
  a.clearPath();
  if (!a.hasDestination) return;
  if (a.targetGeneration != w.generation) {
    if (!w.snapProjected(a.requested, true, a.targetPoly, a.target, a.targetOffMesh)) {
      a.hasDestination = false;
      return;
    }
    a.target = w.grounded(a.target);
    a.targetGeneration = w.generation;
  }
  bool reached = false, truncated = false;
  int count = w.plan(a.poly, a.position, a.targetPoly, a.target, reached, truncated);
  if (count == 0) return;
  a.corners.resize(static_cast<size_t>(count));
  for (size_t i = 0; i < a.corners.size(); ++i)
    a.corners[i] = w.grounded(Vec3(w.straight[i * 3], w.straight[i * 3 + 1], w.straight[i * 3 + 2]));
  a.tail.assign(a.corners.size(), 0.0f);
  for (size_t i = a.corners.size() - 1; i-- > 0;) a.tail[i] = a.tail[i + 1] + glm::distance(a.corners[i], a.corners[i + 1]);
  a.next = a.corners.size() > 1 ? 1 : 0;
  a.status = reached && !truncated && !a.targetOffMesh ? NavPathStatus::Complete : NavPathStatus::Partial;
}

void advanceCorners(Agent& a) {
  while (a.next + 1 < a.corners.size()) {
    Vec2 corner = xz(a.corners[a.next]);
    Vec2 toCorner = corner - xz(a.position);
    if (glm::dot(toCorner, toCorner) < kCornerReach * kCornerReach) {
      ++a.next;
      continue;
    }
    // Past the line through the corner square to the leg that led to it: a fast agent that
    // swung wide of the corner turns for the next one instead of circling back.
    Vec2 leg = corner - xz(a.corners[a.next - 1]);
    if (glm::dot(-toCorner, leg) > 0) {
      ++a.next;
      continue;
    }
    break;
  }
}

void moveAgent(const World& w, Agent& a, NavMeshAgent& c, float dt) {
  const float accel = std::max(0.0f, c.acceleration);
  Vec3 desired(0);
  bool following = a.status != NavPathStatus::None && a.next < a.corners.size() && !c.isStopped();
  bool onLastLeg = false;
  float toCornerLength = 0;
  float wantedSpeed = 0;
  if (following) {
    advanceCorners(a);
    onLastLeg = a.next + 1 == a.corners.size();
    Vec2 toCorner = xz(a.corners[a.next]) - xz(a.position);
    toCornerLength = glm::length(toCorner);
    float remaining = a.remaining();
    wantedSpeed = std::max(0.0f, c.speed);
    if (remaining <= c.stoppingDistance)
      wantedSpeed = 0;
    else if (c.autoBraking)
      wantedSpeed = std::min(wantedSpeed, std::sqrt(2.0f * accel * (remaining - c.stoppingDistance)));
    if (toCornerLength > 1e-6f) {
      Vec2 dir = toCorner / toCornerLength;
      desired = Vec3(dir.x, 0, dir.y) * wantedSpeed;
    }
  }

  Vec3 change = desired - a.velocity;
  float changeLength = glm::length(change);
  float maxChange = accel * dt;
  if (changeLength > maxChange) change *= maxChange / changeLength;
  a.velocity += change;
  a.velocity.y = 0;

  Vec3 step = a.velocity * dt;
  float stepLength = glm::length(step);
  bool arriving = false;
  if (following && onLastLeg && stepLength >= toCornerLength) {
    // Never overshoot the destination: the last step lands on it.
    step = Vec3(a.corners[a.next].x - a.position.x, 0, a.corners[a.next].z - a.position.z);
    stepLength = toCornerLength;
    arriving = true;
  }
  if (stepLength < 1e-7f) {
    if (arriving) a.velocity = Vec3(0);
    return;
  }

  Vec3 goal = a.position + step;
  float result[3];
  dtPolyRef visited[16];
  int visitedCount = 0;
  if (dtStatusFailed(w.query->moveAlongSurface(a.poly, &a.position.x, &goal.x, &w.filter, result, visited,
                                               &visitedCount, 16)) ||
      visitedCount == 0) {
    a.placed = false;  // its polygon went away: place it again next update
    return;
  }
  a.poly = visited[visitedCount - 1];
  Vec3 moved(result[0], result[1], result[2]);
  moved.y = w.surfaceHeight(a.poly, moved, a.position.y);
  float headway = glm::length(xz(moved) - xz(a.position));
  if (arriving && headway + 1e-4f >= stepLength) {
    a.velocity = Vec3(0);
  } else {
    // Velocity is what the agent really did: sliding along a wall keeps only the slide.
    Vec2 v = (xz(moved) - xz(a.position)) / dt;
    a.velocity = Vec3(v.x, 0, v.y);
  }
  a.position = moved;

  if (following && wantedSpeed > 0 && headway < kStuckShare * stepLength) {
    a.stuckSeconds += dt;
    if (a.stuckSeconds > kStuckSeconds) a.pending = true;  // re-plan from where it is
  } else {
    a.stuckSeconds = 0;
  }
}

void poseObject(const Agent& a, NavMeshAgent& c, float dt) {
  Transform& t = c.transform();
  Vec3 objectPosition = a.position + Vec3(0, c.baseOffset, 0);
  if (t.position() != objectPosition) t.setPosition(objectPosition);
  Vec2 heading = xz(a.velocity);
  if (dt > 0 && c.angularSpeed > 0 && glm::dot(heading, heading) > 1e-6f) {
    Quat current = t.rotation();
    Quat turned = rotateTowards(current, lookRotation(Vec3(heading.x, 0, heading.y)), c.angularSpeed * dt);
    if (turned != current) t.setRotation(turned);
  }
}

}  // namespace

void NavigationWorld::update() {
  World& w = *impl_;
  const float dt = engine_.time().deltaTime();
  for (size_t i = 0; i < w.agents.size(); ++i) {
    Agent& a = w.agents[i];
    if (!a.inUse) continue;
    NavMeshAgent* c = a.owner.get();
    if (!c || !c->isActiveAndEnabled()) {
      if (c) c->agentIndex_ = -1;
      removeAgent(static_cast<int>(i));
      continue;
    }
    if (!w.mesh) continue;
    if (!a.placed && !placeAgent(w, a, *c)) continue;
    if (a.pending) planAgent(w, a);
    if (dt > 0) moveAgent(w, a, *c, dt);
    if (a.placed) poseObject(a, *c, dt);
  }
}

// ---- NavMeshAgent

NavMeshAgent::NavMeshAgent(const NavMeshAgent& other)
    : Clonable(other),
      speed(other.speed),
      acceleration(other.acceleration),
      angularSpeed(other.angularSpeed),
      stoppingDistance(other.stoppingDistance),
      autoBraking(other.autoBraking),
      radius(other.radius),
      height(other.height),
      baseOffset(other.baseOffset),
      isStopped_(other.isStopped_) {}

void NavMeshAgent::syncRegistration() {
  bool wanted = isActiveAndEnabled() && !gameObject().isTemplate();
  if (wanted && agentIndex_ < 0) {
    agentIndex_ = engine().service<NavigationWorld>().addAgent(*this);
  } else if (!wanted && agentIndex_ >= 0) {
    if (NavigationWorld* w = engine().findService<NavigationWorld>()) w->removeAgent(agentIndex_);
    agentIndex_ = -1;
  }
}

void NavMeshAgent::onDetached() {
  if (agentIndex_ >= 0)
    if (NavigationWorld* w = engine().findService<NavigationWorld>()) w->removeAgent(agentIndex_);
  agentIndex_ = -1;
}

Agent* NavMeshAgent::state() const {
  if (agentIndex_ < 0) return nullptr;
  NavigationWorld* w = engine().findService<NavigationWorld>();
  return w ? w->stateOf(*this) : nullptr;
}

bool NavMeshAgent::requireActive(const char* operation) const {
  if (!isActiveAndEnabled()) {
    logError(std::string("NavMeshAgent.") + operation + " on '" + gameObject().name() +
             "': the agent is disabled or its object is inactive; enable it first");
    return false;
  }
  if (agentIndex_ < 0) const_cast<NavMeshAgent*>(this)->syncRegistration();
  NavigationWorld& w = engine().service<NavigationWorld>();
  if (!w.isBuilt()) {
    logError(std::string("NavMeshAgent.") + operation + " on '" + gameObject().name() +
             "': no nav mesh has been built; build() it when the scene is built");
    return false;
  }
  return true;
}

bool NavMeshAgent::setDestination(const Vec3& target) {
  if (!requireActive("setDestination")) return false;
  NavigationWorld& w = engine().service<NavigationWorld>();
  Agent* s = w.stateOf(*this);
  if (!s) return false;
  if (!s->placed && !placeAgent(*w.impl_, *s, *this)) return false;
  dtPolyRef ref;
  Vec3 onMesh;
  bool offMesh;
  if (!w.impl_->snapProjected(target, true, ref, onMesh, offMesh)) {
    logWarning("NavMeshAgent.setDestination on '" + gameObject().name() + "': no nav mesh near " + describe(target) +
               "; the destination is ignored");
    return false;
  }
  s->hasDestination = true;
  s->requested = target;
  s->target = w.impl_->grounded(onMesh);
  s->targetPoly = ref;
  s->targetOffMesh = offMesh;
  s->targetGeneration = w.impl_->generation;
  s->pending = true;
  return true;
}

Vec3 NavMeshAgent::destination() const {
  if (const Agent* s = state()) {
    if (s->hasDestination) return s->target;
    if (s->placed) return s->position;
  }
  return transform().position() - Vec3(0, baseOffset, 0);
}

float NavMeshAgent::remainingDistance() const {
  const Agent* s = state();
  return s ? s->remaining() : kInfinity;
}

bool NavMeshAgent::pathPending() const {
  const Agent* s = state();
  return s && s->pending && s->hasDestination;
}

bool NavMeshAgent::hasPath() const {
  const Agent* s = state();
  return s && !s->pending && s->status != NavPathStatus::None;
}

NavPathStatus NavMeshAgent::pathStatus() const {
  const Agent* s = state();
  return s && !s->pending ? s->status : NavPathStatus::None;
}

Vec3 NavMeshAgent::velocity() const {
  const Agent* s = state();
  return s ? s->velocity : Vec3(0);
}

bool NavMeshAgent::warp(const Vec3& position) {
  if (!requireActive("warp")) return false;
  NavigationWorld& w = engine().service<NavigationWorld>();
  Agent* s = w.stateOf(*this);
  if (!s) return false;
  dtPolyRef ref;
  Vec3 onMesh;
  bool offMesh;
  if (!w.impl_->snapProjected(position, false, ref, onMesh, offMesh)) {
    logError("NavMeshAgent.warp on '" + gameObject().name() + "': no nav mesh within reach of " +
             describe(position) + "; the agent stays where it is");
    return false;
  }
  s->poly = ref;
  s->position = w.impl_->grounded(onMesh);
  s->velocity = Vec3(0);
  s->placed = true;
  s->placementReported = false;
  s->clearPath();
  s->pending = s->hasDestination;
  transform().setPosition(s->position + Vec3(0, baseOffset, 0));
  return true;
}

void NavMeshAgent::resetPath() {
  if (!requireActive("resetPath")) return;
  if (Agent* s = state()) {
    s->hasDestination = false;
    s->pending = false;
    s->clearPath();
  }
}

bool NavMeshAgent::isOnNavMesh() const {
  Agent* s = state();
  if (!s) return false;
  NavigationWorld* w = engine().findService<NavigationWorld>();
  if (!s->placed && w && w->isBuilt()) placeAgent(*w->impl_, *s, const_cast<NavMeshAgent&>(*this));
  return s->placed;
}

struct NavCacheJob::Impl {
  TerrainData terrain;
  std::vector<NavObstacle> obstacles;
  NavBuildSettings settings;
  std::filesystem::path folder;
  bool started = false, finished = false;
  uint64_t key = 0;
  std::filesystem::path file;
  // The serialized tiles, or nothing with the reason. The worker only reads the inputs above and
  // writes its result here: the cache file is written and the log spoken to on the main thread.
  std::future<std::pair<std::optional<std::vector<unsigned char>>, std::string>> work;
};

NavCacheJob::NavCacheJob(TerrainData terrain, std::vector<NavObstacle> obstacles, NavBuildSettings settings,
                         std::filesystem::path cacheFolder)
    : impl_(std::make_unique<Impl>()) {
  impl_->terrain = std::move(terrain);
  impl_->obstacles = std::move(obstacles);
  impl_->settings = settings;
  impl_->folder = std::move(cacheFolder);
}

NavCacheJob::~NavCacheJob() {
  if (impl_->work.valid()) impl_->work.wait();
}

bool NavCacheJob::poll() {
  Impl& j = *impl_;
  if (j.finished) return true;
  if (!j.started) {
    j.started = true;
    const std::string bad = navbuild::validateInputs(j.terrain, j.obstacles, j.settings);
    if (!bad.empty() || j.folder.empty()) {
      logWarning("NavCacheJob: " + (bad.empty() ? std::string("no cache folder was given") : bad) +
                 "; nothing is built ahead");
      return j.finished = true;
    }
    j.key = navbuild::inputKey(j.terrain, j.obstacles, j.settings);
    j.file = navbuild::cacheFile(j.folder, j.key);
    if (navbuild::loadCached(j.file, j.key)) return j.finished = true;
    j.work = std::async(std::launch::async, [&j] {
      std::string error;
      std::optional<navbuild::MeshData> data = navbuild::buildMesh(j.terrain, j.obstacles, j.settings, error);
      return std::pair{data ? std::optional(data->serialize()) : std::nullopt, error};
    });
    return false;
  }
  if (j.work.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
  auto [bytes, error] = j.work.get();
  if (bytes)
    navbuild::storeCached(j.file, j.key, *bytes);
  else
    logWarning("NavCacheJob: the nav mesh could not be built ahead (" + error + "); the scene builds it itself");
  return j.finished = true;
}

}  // namespace hunter
