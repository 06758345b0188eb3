#pragma once
// Navigation: a nav mesh built from the scene's terrain and static obstacles (Recast), path
// queries over it (Detour), and NavMeshAgent components that walk their objects along it.
//
// The mesh is built once at scene build (a NavCacheJob can build it ahead, on a worker thread, into
// the cache that build() then loads from). Agents are simulated in the after-update hook of the
// frame on scaled time, so a time scale of 0 stops them. Each agent follows the string-pulled
// corner path of its destination with the speed, acceleration, stopping distance and automatic
// braking of its component; agents do not steer around each other.
//
// Points handed to queries need not lie exactly on the mesh: they are matched to the nearest
// mesh point within kQueryReachHorizontal metres sideways and kQueryReachVertical metres up or
// down. Agent placement and destinations also accept points straight above or below the mesh
// at any height, because scene data gives some of them at y = 0 instead of on the ground.
// Heights handed back (path corners, samples, agent positions) are the terrain's own wherever the
// mesh lies on the terrain, since the voxelised mesh floats a little above slopes.
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "platform/engine.h"
#include "platform/maths.h"
#include "platform/object.h"
#include "platform/terrain.h"

namespace hunter {

// A static box that agents walk around (a rock, a tree trunk, a hut): its volume is carved out
// of the walkable surface.
struct NavObstacle {
  Vec3 center{0};
  Vec3 halfExtents{0.5f};
  Quat rotation{1, 0, 0, 0};
};

// How regions are carved before polygons are made. Watershed gives the best polygons and is the
// slowest; monotone is the fastest and makes long thin polygons; layers sits in between.
enum class NavPartition { Watershed, Monotone, Layers };

struct NavBuildSettings {
  float agentRadius = 0.5f;  // walkable area keeps this clearance from walls and obstacles
  float agentHeight = 2.0f;  // headroom needed to walk under an overhang
  float maxClimb = 0.6f;     // highest step that is walked up
  float maxSlopeDegrees = 45.0f;
  float cellSize = 0.5f;     // horizontal voxel size
  float cellHeight = 0.2f;   // vertical voxel size
  float maxEdgeLength = 12.0f;           // metres; long border edges are split
  float maxSimplificationError = 1.0f;   // cells; how far border outlines may stray from the voxels
  float minRegionArea = 8.0f;            // square metres; smaller islands are dropped
  float mergeRegionArea = 100.0f;        // square metres; smaller regions merge into neighbours
  float detailSampleDistance = 3.0f;     // metres between height samples on the surface mesh
  float detailSampleMaxError = 0.25f;    // metres the surface mesh may stray from the voxels
  NavPartition partition = NavPartition::Watershed;
  // The mesh is built in square tiles of this many metres. Tiles bound the size of polygons,
  // which keeps the surface detail (and so the agents' height) close to the ground, and they
  // are built in parallel.
  float tileSize = 32.0f;
  int buildThreads = 0;  // 0: one per core, at most 8; does not change the result
};

// What the last successful build produced.
struct NavBuildInfo {
  bool loadedFromCache = false;
  int polygons = 0;
  int vertices = 0;
  double milliseconds = 0;  // wall time of build(), cache load included
};

struct NavPath {
  std::vector<Vec3> corners;  // from the start to the end of the path, on the mesh
  bool complete = false;
  float length() const;
};

enum class NavPathStatus { None, Complete, Partial };

class NavMeshAgent;
namespace navdetail {
struct World;  // the mesh, its query and the agent table (navigation.cpp)
struct Agent;  // one agent's simulation state
}  // namespace navdetail

class NavigationWorld : public EngineService {
 public:
  static constexpr float kQueryReachHorizontal = 1.5f;
  static constexpr float kQueryReachVertical = 10.0f;

  explicit NavigationWorld(Engine& engine);
  ~NavigationWorld() override;
  NavigationWorld(const NavigationWorld&) = delete;
  NavigationWorld& operator=(const NavigationWorld&) = delete;

  // Builds the nav mesh from the terrain's triangles and the obstacle boxes. With a cache folder,
  // a mesh built before from the same inputs and settings is loaded from there instead, and a
  // fresh build is stored there; a damaged cache file is reported once and rebuilt. On failure
  // (invalid input, or Recast gives up) the error is logged and the previous mesh stays.
  // Agents already in the scene are placed on the new mesh again and re-plan their paths.
  bool build(const TerrainData& terrain, std::span<const NavObstacle> obstacles,
             const NavBuildSettings& settings = {}, const std::filesystem::path& cacheFolder = {});
  bool isBuilt() const;
  const NavBuildInfo& buildInfo() const;
  const NavBuildSettings& buildSettings() const;

  // Finds a path from `from` to `to`. Returns true only for a complete path: one that reaches the
  // mesh polygon under `to` and ends within kQueryReachHorizontal of it sideways. When the target
  // cannot be reached (walled off, off the mesh), `path` holds the partial path to the closest
  // reachable point (or nothing), `complete` is false and the call returns false.
  bool calculatePath(const Vec3& from, const Vec3& to, NavPath& path) const;
  // The mesh point nearest to `near`, if one lies within maxDistance of it.
  bool samplePosition(const Vec3& near, float maxDistance, Vec3& onMesh) const;

  int agentCount() const;

 private:
  friend class NavMeshAgent;
  void update();
  int addAgent(NavMeshAgent& agent);
  void removeAgent(int index);
  navdetail::Agent* stateOf(const NavMeshAgent& agent) const;

  Engine& engine_;
  int hookId_ = 0;
  std::unique_ptr<navdetail::World> impl_;
};

// Walks its object over the nav mesh. The agent's own position is the authority: each frame the
// object is put where the agent is (on the mesh surface, raised by baseOffset) and turned towards
// its velocity, so moving the object by code does not move the agent; warp() does.
// Disabling the component or deactivating its object takes the agent out of the simulation and
// drops its path; enabling it again places it afresh at the object's position.
class NavMeshAgent : public Clonable<NavMeshAgent, Component> {
 public:
  float speed = 3.5f;          // metres per second, measured along the ground plane
  float acceleration = 8.0f;   // metres per second squared, for speeding up, turning and braking
  float angularSpeed = 120.0f; // degrees per second the object turns towards the velocity
  float stoppingDistance = 0.0f;
  bool autoBraking = true;     // slow down so as to stop at the destination
  float radius = 0.5f;         // informational: the mesh is built for NavBuildSettings::agentRadius
  float height = 2.0f;
  float baseOffset = 0.0f;     // height of the object's origin above the mesh surface

  NavMeshAgent() = default;
  // Copies the settings only; the copy joins the simulation when its object is active.
  NavMeshAgent(const NavMeshAgent& other);

  // Asks for a path to `target`; it is computed at the next agent update, so pathPending() is
  // true until then. Returns false (with an error) when the agent is disabled or not on a
  // mesh, and false when no mesh lies near the target; the previous path stays in both cases.
  bool setDestination(const Vec3& target);
  // The destination on the mesh; the agent's position when it has none.
  Vec3 destination() const;
  // Length of the path still to walk; infinite while the path is pending or there is none.
  float remainingDistance() const;
  bool pathPending() const;
  bool hasPath() const;
  NavPathStatus pathStatus() const;
  bool isStopped() const { return isStopped_; }
  // A stopped agent brakes and stands; its path stays and it walks on once released.
  void setIsStopped(bool stopped) { isStopped_ = stopped; }
  Vec3 velocity() const;
  // Moves the agent (and its object) to the mesh point at `position` at once; it keeps its
  // destination and plans a fresh path from there. False (with an error) off the mesh.
  bool warp(const Vec3& position);
  void resetPath();
  bool isOnNavMesh() const;

 protected:
  void onAttached() override { syncRegistration(); }
  void onEnabledChanged() override { syncRegistration(); }
  void onActiveInHierarchyChanged() override { syncRegistration(); }
  void onDetached() override;

 private:
  friend class NavigationWorld;
  void syncRegistration();
  navdetail::Agent* state() const;
  bool requireActive(const char* operation) const;

  int agentIndex_ = -1;  // slot in the NavigationWorld, -1 while out of the simulation
  bool isStopped_ = false;
};

// The nav mesh of these inputs built on a worker thread into a cache folder, for a loading screen
// that polls it once a frame and keeps drawing meanwhile: build() with the same inputs and folder
// then loads it from there instead of building it in the frame that asks. A folder that holds it
// already costs only the check.
class NavCacheJob {
 public:
  NavCacheJob(TerrainData terrain, std::vector<NavObstacle> obstacles, NavBuildSettings settings,
              std::filesystem::path cacheFolder);
  // Waits for the worker if it still runs.
  ~NavCacheJob();
  NavCacheJob(const NavCacheJob&) = delete;
  NavCacheJob& operator=(const NavCacheJob&) = delete;

  // Starts the work at the first call. True once the cache holds the mesh, or once it is known
  // that it cannot (said in the log; build() then builds it itself).
  bool poll();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace hunter
