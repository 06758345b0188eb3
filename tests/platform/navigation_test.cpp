// Navigation on a small valley: a 64 m gently hilly terrain with a long wall across the middle
// and a closed ring of walls in one corner. Paths must go around the wall, agents must walk
// their objects there at their speed and stop on time, and misuse must be refused loudly.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <unistd.h>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/navigation.h"

namespace hunter {
namespace {

// Builds nav meshes from generated terrain and box obstacles, queries them for paths and nearby
// points, and lets agents walk on them in a stepped engine. The shared fixture builds its world
// during set-up, so its tests start from a finished mesh, while the build tests create their own
// engine to see the state before and between builds. The cache tests extend the fixture with a
// folder on disk and check when a build is served from it. Many expected figures follow from the
// wall and ring positions below, and heights are read from the same terrain the mesh was built
// from, so a change to that layout shifts them.
constexpr float kInf = std::numeric_limits<float>::infinity();

// The wall runs along z from 20 to 44 at x = 32; the ring encloses a 6 m square around (12, 52).
constexpr float kWallX = 32, kWallZ0 = 20, kWallZ1 = 44;
// The height stays 0 because box() and ground() replace it with the terrain's height at that
// place.
const Vec3 kRingCentre(12, 0, 52);

// Keeps the terrain and obstacles as members so that a test can alter them and build again with
// the rest unchanged.
class NavigationTest : public ::testing::Test {
 protected:
  Engine engine;
  TerrainData terrain = makeHillTerrain(65, 64, 1.5f);
  std::vector<NavObstacle> obstacles;
  // Refers into the engine, so the engine has to be declared first: members are initialised in the
  // order of declaration.
  NavigationWorld& world = engine.service<NavigationWorld>();

  void SetUp() override {
    // Centre z is (20 + 44) / 2 = 32 and the half length 12. With half a metre to either side, the
    // faces lie at x = 31.5 and x = 32.5.
    obstacles.push_back(box(Vec3(kWallX, 0, (kWallZ0 + kWallZ1) / 2), Vec3(0.5f, 2, (kWallZ1 - kWallZ0) / 2)));
    // The ring's walls are centred 3.5 m out and are 1 m thick, so their inner faces lie 3 m from
    // the centre. The half length of 4 m makes them overlap at the corners, which closes the ring.
    obstacles.push_back(box(kRingCentre + Vec3(0, 0, 3.5f), Vec3(4, 2, 0.5f)));
    obstacles.push_back(box(kRingCentre + Vec3(0, 0, -3.5f), Vec3(4, 2, 0.5f)));
    obstacles.push_back(box(kRingCentre + Vec3(3.5f, 0, 0), Vec3(0.5f, 2, 4)));
    obstacles.push_back(box(kRingCentre + Vec3(-3.5f, 0, 0), Vec3(0.5f, 2, 4)));
    // A fatal failure during set-up keeps the test body from running, so no test goes on without a
    // mesh.
    ASSERT_TRUE(world.build(terrain, obstacles));
  }

  // A box standing on the ground, sunk a little so no gap is left under it.
  NavObstacle box(Vec3 at, Vec3 halfExtents) const {
    // The bottom face ends up 0.5 m below the ground at the box's centre. With a half height of 2
    // the centre lies 1.5 m above ground and the box spans -0.5 to 3.5 m.
    at.y = terrain.heightAt(at.x, at.z) + halfExtents.y - 0.5f;
    return {at, halfExtents, identityRotation()};
  }
  Vec3 ground(float x, float z) const { return Vec3(x, terrain.heightAt(x, z), z); }

  // The object is positioned before the agent is attached, because the agent takes its start from
  // the object; moving the transform afterwards is overridden by the agent.
  NavMeshAgent& spawnAgent(float x, float z, const std::string& name = "walker") {
    GameObject& o = engine.createObject(name);
    o.transform().setPosition(ground(x, z));
    return o.addComponent<NavMeshAgent>();
  }

  // Steps until the agent has arrived (path known and within its stopping distance) or the time
  // runs out; calls `each` after every frame.
  template <class Fn>
  bool walk(NavMeshAgent& agent, double seconds, Fn&& each) {
    // Counts frames of 1/60 s, so 40 seconds are 2400 steps.
    for (int frame = 0; frame < seconds * 60; ++frame) {
      engine.step();
      each();
      // The remaining distance is infinite without a known path, so those two checks come first.
      // The speed check matters without auto braking: such an agent crosses the stopping distance
      // at full speed and counts as arrived only once it stands.
      if (!agent.pathPending() && agent.hasPath() && agent.remainingDistance() <= agent.stoppingDistance + 1e-3f &&
          glm::length(agent.velocity()) < 1e-3f)
        return true;
    }
    return false;
  }
  bool walk(NavMeshAgent& agent, double seconds) {
    return walk(agent, seconds, [] {});
  }

  // Horizontal clearance between a point and the wall's faces (0 inside it).
  static float wallClearance(const Vec3& p) {
    // Half the thickness is taken off so that the distance runs from the face. At (30, 32) dx is
    // 1.5 and dz is 0, giving 1.5; beyond the wall's end at (32, 46) dx is 0 and dz is 2, giving
    // 2.
    float dx = std::max(std::abs(p.x - kWallX) - 0.5f, 0.0f);
    float dz = std::max({kWallZ0 - p.z, p.z - kWallZ1, 0.0f});
    return std::hypot(dx, dz);
  }
};

// Leaves height out, so hills and an agent's base offset do not count as distance.
float horizontalDistance(const Vec3& a, const Vec3& b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

// ---- paths

TEST_F(NavigationTest, PathAcrossTheWallGoesAroundIt) {
  NavPath path;
  // Both points lie level with the middle of the wall, 12 m to either side of it, so the straight
  // line is blocked and neither end of the wall is nearer.
  Vec3 from = ground(20, 32), to = ground(44, 32);
  ASSERT_TRUE(world.calculatePath(from, to, path));
  EXPECT_TRUE(path.complete);
  // Start and end alone would be a straight line; a detour needs at least one corner between them.
  ASSERT_GE(path.corners.size(), 3u);
  EXPECT_LT(horizontalDistance(path.corners.front(), from), 0.1f);
  EXPECT_LT(horizontalDistance(path.corners.back(), to), 0.1f);
  // Around the end of the wall (12 m away from the straight line) and back.
  EXPECT_GT(path.length(), 2 * std::hypot(12.0f, 12.0f) - 1);
  // Each leg is sampled in steps of 2 % of its length, because two corners clear of the wall do
  // not prove that the line between them is clear too.
  for (size_t i = 1; i < path.corners.size(); ++i)
    for (float t = 0; t <= 1; t += 0.02f) {
      Vec3 p = glm::mix(path.corners[i - 1], path.corners[i], t);
      // Most of the agent radius is kept; outline simplification may cut a corner a little.
      EXPECT_GT(wallClearance(p), 0.35f) << "leg " << i << " passes the wall at " << p.x << ", " << p.z;
    }
  // The corners lie on the ground, not on the voxel tops above it.
  for (const Vec3& c : path.corners) EXPECT_NEAR(c.y, terrain.heightAt(c.x, c.z), 0.01f);
}

TEST_F(NavigationTest, EveryPartitionAndTilingRoutesAroundTheWall) {
  NavPath reference;
  // Comes from the mesh built with default settings during set-up, before the loop replaces it.
  ASSERT_TRUE(world.calculatePath(ground(20, 32), ground(44, 32), reference));
  struct Case {
    const char* what;
    NavPartition partition;
    float tileSize;
  };
  const Case cases[] = {
      {"monotone", NavPartition::Monotone, 32},
      {"layers", NavPartition::Layers, 32},
      {"one tile", NavPartition::Watershed, 0},
      {"small tiles (many seams on the way)", NavPartition::Watershed, 10},
  };
  for (const Case& c : cases) {
    NavBuildSettings settings;
    settings.partition = c.partition;
    settings.tileSize = c.tileSize;
    // Replaces the mesh in the same world, so each query below is answered with the settings of
    // its case.
    ASSERT_TRUE(world.build(terrain, obstacles, settings)) << c.what;
    NavPath path;
    ASSERT_TRUE(world.calculatePath(ground(20, 32), ground(44, 32), path)) << c.what;
    // Partition and tiling move the corners a little, so the length may differ by 5 %; cutting
    // through the wall would shorten the route far more.
    EXPECT_NEAR(path.length(), reference.length(), 0.05f * reference.length()) << c.what;
    NavPath ring;
    // The ring must stay closed under each setting, tile seams included.
    EXPECT_FALSE(world.calculatePath(ground(20, 32), ground(kRingCentre.x, kRingCentre.z), ring)) << c.what;
  }
}

TEST_F(NavigationTest, UnreachableTargetsGiveNoPath) {
  struct Case {
    const char* what;
    Vec3 target;
  };
  // The targets fail for different reasons: one is cut off by walls, one has no mesh around it,
  // and one is over walkable ground but 30 m too high.
  const Case cases[] = {
      {"inside the closed ring", ground(kRingCentre.x, kRingCentre.z)},
      {"far outside the mesh", Vec3(200, 0, 200)},
      {"high above the mesh", ground(10, 10) + Vec3(0, 30, 0)},
  };
  for (const Case& c : cases) {
    NavPath path;
    EXPECT_FALSE(world.calculatePath(ground(20, 32), c.target, path)) << c.what;
    EXPECT_FALSE(path.complete) << c.what;
  }
  // The ring's inside is walkable ground of its own, so a path inside it is found.
  NavPath inside;
  EXPECT_TRUE(world.calculatePath(ground(11, 51), ground(13, 53), inside));
  // A target in the thin wall is within reach of the ground beside it: the path ends there.
  NavPath toWall;
  EXPECT_TRUE(world.calculatePath(ground(20, 32), ground(kWallX, 32), toWall));
  EXPECT_LE(horizontalDistance(toWall.corners.back(), ground(kWallX, 32)), NavigationWorld::kQueryReachHorizontal);
  // The start is at x = 20, so the path has to end on that side of the wall, short of its near
  // face at 31.5.
  EXPECT_LT(toWall.corners.back().x, kWallX - 0.5f);
}

TEST_F(NavigationTest, SamplePositionFindsTheGroundNearby) {
  Vec3 onMesh;
  // The query point floats 0.8 m over the ground, within the 1 m reach, and the result has to come
  // down onto the surface.
  ASSERT_TRUE(world.samplePosition(ground(10, 10) + Vec3(0, 0.8f, 0), 1.0f, onMesh));
  EXPECT_LT(horizontalDistance(onMesh, ground(10, 10)), 0.05f);
  EXPECT_NEAR(onMesh.y, terrain.heightAt(10, 10), 0.01f);
  // The middle of the wall is more than its half thickness plus the agent radius from any mesh.
  EXPECT_FALSE(world.samplePosition(ground(kWallX, 32), 0.5f, onMesh));
  // The same point with a wider reach: 2 m from the middle of the wall takes in the ground beside
  // it.
  EXPECT_TRUE(world.samplePosition(ground(kWallX, 32), 2.0f, onMesh));
  // Height counts towards the reach: the point is over the terrain, but far more than 5 m above
  // it.
  EXPECT_FALSE(world.samplePosition(Vec3(10, 50, 10), 5.0f, onMesh));
}

// ---- building

TEST(NavigationBuild, BadInputIsRefusedAndTheOldMeshStays) {
  Engine engine;
  LogCapture log;
  auto& world = engine.service<NavigationWorld>();
  TerrainData broken;
  broken.resolution = 5;
  broken.size = 10;  // no heights
  EXPECT_FALSE(world.build(broken, {}));
  EXPECT_FALSE(world.isBuilt());
  EXPECT_TRUE(log.contains("NavigationWorld::build"));

  TerrainData good = makeHillTerrain(33, 32, 1);
  ASSERT_TRUE(world.build(good, {}));
  // The negative half extent makes this box invalid. The refusal has to name it by its index in
  // the list, here 0.
  NavObstacle bad{Vec3(5, 0, 5), Vec3(-1, 1, 1), identityRotation()};
  EXPECT_FALSE(world.build(good, std::span<const NavObstacle>(&bad, 1)));
  EXPECT_TRUE(log.contains("obstacle 0"));
  NavPath path;
  EXPECT_TRUE(world.isBuilt());
  // A path across the terrain still has to be found, which shows that the refused build left the
  // earlier mesh in use.
  EXPECT_TRUE(world.calculatePath(Vec3(4, good.heightAt(4, 4), 4), Vec3(28, good.heightAt(28, 28), 28), path));
}

TEST(NavigationBuild, ObstacleVolumesCarveTheGroundTheyStandOn) {
  // Flat ground at y = 0; each case puts one box on it and probes the ground at one point.
  struct Case {
    const char* what;
    NavObstacle box;
    Vec3 probe;
    bool walkable;
  };
  // The turned wall is probed 4 m along its length, inside its half length of 6 m. Probing the
  // same distance along x, where the wall would lie unturned, shows that the rotation is applied.
  const Quat turned = angleAxis(45, axis::up);
  const Vec3 centre(16, 0, 16);
  // The roofs are slabs 0.2 m thick. Centred at 3.1 m the underside is at 3.0 m, centred at 1.1 m
  // it is at 1.0 m, so those two cases differ only in headroom.
  const Case cases[] = {
      {"inside a big box (solid, not a hollow shell)", {centre + Vec3(0, 1.5f, 0), Vec3(5, 2, 5), identityRotation()},
       centre, false},
      {"along a wall turned 45 degrees", {centre + Vec3(0, 1.5f, 0), Vec3(6, 2, 0.5f), turned},
       centre + turned * Vec3(4, 0, 0), false},
      {"where that wall would lie unturned", {centre + Vec3(0, 1.5f, 0), Vec3(6, 2, 0.5f), turned},
       centre + Vec3(4, 0, 0), true},
      {"under a roof with headroom", {centre + Vec3(0, 3.1f, 0), Vec3(3, 0.1f, 3), identityRotation()}, centre, true},
      {"under a roof too low to pass", {centre + Vec3(0, 1.1f, 0), Vec3(3, 0.1f, 3), identityRotation()}, centre,
       false},
      {"beside a box, past the agent radius", {centre + Vec3(0, 1.5f, 0), Vec3(2, 2, 2), identityRotation()},
       centre + Vec3(3.2f, 0, 0), true},
      {"within the agent radius of a box", {centre + Vec3(0, 1.5f, 0), Vec3(2, 2, 2), identityRotation()},
       centre + Vec3(2.2f, 0, 0), false},
  };
  TerrainData flat = makeHillTerrain(33, 32, 0);
  for (const Case& c : cases) {
    // A new engine for each case keeps the mesh of the previous one from answering.
    Engine engine;
    auto& world = engine.service<NavigationWorld>();
    ASSERT_TRUE(world.build(flat, std::span<const NavObstacle>(&c.box, 1))) << c.what;
    Vec3 onMesh;
    // The reach is kept small so that the probe itself has to be on the mesh; a wide one would
    // find the ground beside the obstacle. The last two probes lie 1.2 m and 0.2 m from the box's
    // face.
    bool found = world.samplePosition(c.probe, 0.2f, onMesh);
    EXPECT_EQ(found, c.walkable) << c.what;
    if (found) {
      EXPECT_NEAR(onMesh.y, 0, 0.01f) << c.what;
    }
  }
}

// The same questions asked again, in turn and after rebuilds of the one world: the answers follow
// the mesh of the moment, never an earlier one.
TEST(NavigationBuild, RepeatedQueriesFollowTheMeshOfTheMoment) {
  Engine engine;
  auto& world = engine.service<NavigationWorld>();
  const TerrainData flat = makeHillTerrain(33, 32, 0);
  // The block spans 13 to 19 m on both axes, so it hides the first point and stays well clear of
  // the second.
  const Vec3 covered(16, 0, 16), open(6, 0, 6);
  const NavObstacle block{covered + Vec3(0, 1.5f, 0), Vec3(3, 2, 3), identityRotation()};
  const struct {
    bool withBlock;
    bool coveredWalkable;
  } builds[] = {{false, true}, {true, false}, {false, true}};
  // Goes from no block to a block and back, so an outdated answer would be noticed both when the
  // ground is covered and when it is freed.
  for (const auto& b : builds) {
    SCOPED_TRACE(b.withBlock ? "with the block" : "without it");
    ASSERT_TRUE(world.build(flat, b.withBlock ? std::span<const NavObstacle>(&block, 1) : std::span<const NavObstacle>()));
    // Few enough different questions that every one is asked again while still remembered.
    for (int round = 0; round < 3; ++round) {
      Vec3 onMesh;
      EXPECT_EQ(world.samplePosition(covered, 0.2f, onMesh), b.coveredWalkable);
      NavPath path;
      // With the block in place the target lies 3 m from each side face. Unlike the thin wall,
      // where the path ends beside it, no path is expected here.
      EXPECT_EQ(world.calculatePath(open, covered, path), b.coveredWalkable);
      if (b.coveredWalkable) {
        EXPECT_LE(horizontalDistance(path.corners.back(), covered), NavigationWorld::kQueryReachHorizontal);
      }
    }
  }
}

TEST(NavigationBuild, QueriesBeforeABuildAreRefused) {
  Engine engine;
  LogCapture log;
  auto& world = engine.service<NavigationWorld>();
  NavPath path;
  EXPECT_FALSE(world.calculatePath(Vec3(0), Vec3(1), path));
  GameObject& o = engine.createObject("early");
  NavMeshAgent& agent = o.addComponent<NavMeshAgent>();
  EXPECT_FALSE(agent.setDestination(Vec3(3, 0, 3)));
  EXPECT_TRUE(log.contains("no nav mesh has been built"));
  // Infinity stands for "not known", which keeps it apart from 0, the value at arrival.
  EXPECT_EQ(agent.remainingDistance(), kInf);
}

TEST(NavigationBuild, TooSteepTerrainIsReported) {
  Engine engine;
  LogCapture log;
  TerrainData cliffs = makeHillTerrain(33, 32, 200, 0.3f);
  // A terrain without any walkable part makes the build fail instead of leaving an empty mesh that
  // answers nothing.
  EXPECT_FALSE(engine.service<NavigationWorld>().build(cliffs, {}));
  EXPECT_TRUE(log.contains("no walkable surface"));
}

class NavigationCacheTest : public NavigationTest {
 protected:
  // The process id in the name keeps test runs going on at the same time out of each other's
  // folder.
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("hunter-navcache-test-" + std::to_string(::getpid()));
  void SetUp() override {
    // The base set-up has to be called explicitly, since this override replaces it. It builds
    // without a cache folder, so it leaves no file that could disturb the counts.
    NavigationTest::SetUp();
    std::filesystem::remove_all(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  // Returns the single cache file and records a failure if there is not exactly one. Iterating
  // over a missing folder throws, so a build with the cache has to come first.
  std::filesystem::path onlyFile() const {
    std::filesystem::path found;
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(folder)) {
      found = e.path();
      ++files;
    }
    EXPECT_EQ(files, 1);
    return found;
  }
  NavPath pathAcross() const {
    NavPath p;
    world.calculatePath(ground(20, 32), ground(44, 32), p);
    return p;
  }
};

// Built ahead on a worker thread while frames go on: the later build loads it from the cache, and
// a job for inputs already cached finishes at its first poll.
TEST_F(NavigationCacheTest, AJobBuildsTheMeshAheadIntoTheCache) {
  {
    // The inner scope ends the job before the world builds from the same folder.
    NavCacheJob job(terrain, obstacles, {}, folder);
    // Limits the polling to 30 s. The steady clock is used because it is not affected by changes
    // to the system time.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool done = false;
    while (!(done = job.poll()) && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(done) << "the worker never finished";
  }
  ASSERT_TRUE(world.build(terrain, obstacles, {}, folder));
  // Terrain, obstacles, settings and folder match those of the job, so its file has to be found.
  EXPECT_TRUE(world.buildInfo().loadedFromCache);
  EXPECT_GT(world.buildInfo().polygons, 0);
  NavCacheJob again(terrain, obstacles, {}, folder);
  EXPECT_TRUE(again.poll());
  // Dropped while its worker runs: it waits for it rather than leave it writing into freed inputs.
  NavBuildSettings wider;
  // With another radius nothing suitable is cached, so the worker has real work to do and the
  // first poll is expected to find it unfinished.
  wider.agentRadius = 1.0f;
  { NavCacheJob dropped(terrain, obstacles, wider, folder); EXPECT_FALSE(dropped.poll()); }
}

TEST_F(NavigationCacheTest, SecondBuildLoadsTheSameMeshFromDisk) {
  ASSERT_TRUE(world.build(terrain, obstacles, {}, folder));
  EXPECT_FALSE(world.buildInfo().loadedFromCache);
  NavPath fresh = pathAcross();
  int polygons = world.buildInfo().polygons;

  // A second engine holds no mesh of its own, so what it answers with has to come from the folder.
  Engine other;
  auto& again = other.service<NavigationWorld>();
  ASSERT_TRUE(again.build(terrain, obstacles, {}, folder));
  EXPECT_TRUE(again.buildInfo().loadedFromCache);
  EXPECT_EQ(again.buildInfo().polygons, polygons);
  NavPath cached;
  ASSERT_TRUE(again.calculatePath(ground(20, 32), ground(44, 32), cached));
  ASSERT_EQ(cached.corners.size(), fresh.corners.size());
  // The corners are compared exactly, without a tolerance: a loaded mesh must give the same
  // answers as the built one.
  for (size_t i = 0; i < cached.corners.size(); ++i) EXPECT_EQ(cached.corners[i], fresh.corners[i]);

  // Other inputs or settings are not served from that file.
  NavBuildSettings wider;
  wider.agentRadius = 1.0f;
  ASSERT_TRUE(again.build(terrain, obstacles, wider, folder));
  EXPECT_FALSE(again.buildInfo().loadedFromCache);
  // With the settings back at their defaults, the missing obstacle is the only difference from the
  // first build.
  obstacles.pop_back();
  ASSERT_TRUE(again.build(terrain, obstacles, {}, folder));
  EXPECT_FALSE(again.buildInfo().loadedFromCache);
}

TEST_F(NavigationCacheTest, DamagedCacheFileIsRebuiltWithOneWarning) {
  struct Damage {
    const char* what;
    void (*apply)(std::string& bytes);
  };
  const Damage damages[] = {
      {"truncated", [](std::string& b) { b.resize(b.size() / 2); }},
      {"one byte flipped in the mesh", [](std::string& b) { b[b.size() - 100] ^= 0x40; }},
      {"header only", [](std::string& b) { b.resize(40); }},
      {"not a cache file", [](std::string& b) { b = "hello, I am not a nav mesh"; }},
      {"empty", [](std::string& b) { b.clear(); }},
  };
  for (const Damage& d : damages) {
    // Each case starts from one newly written file, which onlyFile() relies on.
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(world.build(terrain, obstacles, {}, folder));
    std::filesystem::path file = onlyFile();
    std::string bytes;
    {
      // Binary mode keeps the bytes as they are, and the enclosing scope closes the file before it
      // is rewritten.
      std::ifstream in(file, std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    d.apply(bytes);
    // The temporary stream is closed at the end of the statement, so the damaged bytes are written
    // out before the next build reads them.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;

    // Capturing starts after the intact build, so the single expected line can only concern the
    // damaged file.
    LogCapture log;
    ASSERT_TRUE(world.build(terrain, obstacles, {}, folder)) << d.what;
    EXPECT_FALSE(world.buildInfo().loadedFromCache) << d.what;
    EXPECT_EQ(log.lines().size(), 1u) << d.what;
    EXPECT_EQ(log.count("damaged"), 1) << d.what;
    EXPECT_TRUE(pathAcross().complete) << d.what;
    // The rebuild replaced the damaged file.
    ASSERT_TRUE(world.build(terrain, obstacles, {}, folder));
    EXPECT_TRUE(world.buildInfo().loadedFromCache) << d.what;
  }
}

// ---- agents

TEST_F(NavigationTest, PathIsPendingUntilTheNextAgentUpdate) {
  NavMeshAgent& agent = spawnAgent(20, 32);
  engine.step();
  EXPECT_FALSE(agent.pathPending());
  EXPECT_FALSE(agent.hasPath());
  EXPECT_EQ(agent.remainingDistance(), kInf);

  ASSERT_TRUE(agent.setDestination(ground(44, 32)));
  EXPECT_TRUE(agent.pathPending());
  // While the path is pending the distance stays infinite, so a caller that waits for a small
  // value cannot take the request itself for an arrival.
  EXPECT_EQ(agent.remainingDistance(), kInf);
  EXPECT_FALSE(agent.hasPath());

  // Read after the first step, because placing the agent on the mesh may have shifted it slightly
  // from where it was spawned.
  Vec3 start = agent.transform().position();
  engine.step();
  EXPECT_FALSE(agent.pathPending());
  EXPECT_TRUE(agent.hasPath());
  EXPECT_EQ(agent.pathStatus(), NavPathStatus::Complete);
  NavPath expected;
  ASSERT_TRUE(world.calculatePath(start, ground(44, 32), expected));
  // One frame of walking has been done already.
  EXPECT_NEAR(agent.remainingDistance(), expected.length(), 0.1f);
  // Strictly shorter, which shows that the path is planned and the first stretch walked in the
  // same frame.
  EXPECT_LT(agent.remainingDistance(), expected.length());
}

TEST_F(NavigationTest, AgentWalksAroundTheWallToItsDestination) {
  struct Case {
    float stoppingDistance;
    bool autoBraking;
    float baseOffset;
  };
  // Varies braking with and without a stopping distance. The second case adds a base offset, which
  // must raise the object without affecting its route.
  const Case cases[] = {{0, true, 0}, {0, false, 0.5f}, {2, true, 0}, {2, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("stoppingDistance " + std::to_string(c.stoppingDistance) + ", autoBraking " +
                 std::to_string(c.autoBraking));
    NavMeshAgent& agent = spawnAgent(20, 32);
    agent.stoppingDistance = c.stoppingDistance;
    agent.autoBraking = c.autoBraking;
    agent.baseOffset = c.baseOffset;
    Vec3 target = ground(44, 32);
    ASSERT_TRUE(agent.setDestination(target));
    float widest = 0;
    float closest = kInf;
    ASSERT_TRUE(walk(agent, 40, [&] {
      Vec3 p = agent.transform().position();
      // The straight line runs along z = 32 and the wall's ends are 12 m away from it, so a
      // deviation of more than 12 m proves that the agent went round.
      widest = std::max(widest, std::abs(p.z - 32));
      closest = std::min(closest, wallClearance(p));
    }));
    Vec3 end = agent.transform().position();
    EXPECT_GT(closest, 0.35f);
    EXPECT_GT(widest, 12.0f) << "went around the end of the wall";
    EXPECT_LE(agent.remainingDistance(), c.stoppingDistance + 1e-3f);
    // The object follows the terrain's height at its own place plus the offset, not the height at
    // the target.
    EXPECT_NEAR(end.y, terrain.heightAt(end.x, end.z) + c.baseOffset, 0.02f);
    if (c.stoppingDistance == 0) {
      EXPECT_LT(horizontalDistance(end, target), 0.05f);
    } else if (c.autoBraking) {
      // Braking aims at the stopping distance itself.
      EXPECT_NEAR(agent.remainingDistance(), c.stoppingDistance, 0.25f);
    } else {
      // Without braking it enters the stopping distance at full speed and then stops.
      EXPECT_GT(agent.remainingDistance(), 0.5f);
    }
    // It stays put once there.
    engine.runFrames(30);
    // Thirty more frames must not move it, whether it braked in time or stopped after entering the
    // stopping distance.
    EXPECT_LT(horizontalDistance(agent.transform().position(), end), 1e-3f);
    engine.destroy(agent.gameObject());
    // Destruction takes effect at the end of a frame, so this step clears the agent away before
    // the next case spawns one at the same place.
    engine.step();
  }
}

TEST_F(NavigationTest, AgentKeepsToItsSpeedAndAcceleration) {
  for (float speed : {1.0f, 3.5f, 6.0f}) {
    SCOPED_TRACE("speed " + std::to_string(speed));
    NavMeshAgent& agent = spawnAgent(4, 8);
    agent.speed = speed;
    agent.acceleration = 8;
    engine.step();
    // The line along z = 8 passes well short of the wall, which begins at z = 20, so speed can be
    // measured on a nearly straight walk.
    ASSERT_TRUE(agent.setDestination(ground(60, 8)));
    std::vector<Vec3> perFrame;
    // The recorded positions are what is judged here; arriving is not required, so the result is
    // left unchecked.
    walk(agent, 60, [&] { perFrame.push_back(agent.transform().position()); });
    // Makes sure the fixed indices and the window of 60 frames below stay inside the list.
    ASSERT_GT(perFrame.size(), 120u);
    // From rest it can gain at most acceleration x time: after 0.25 s, at most 2 m/s.
    float early = horizontalDistance(perFrame[15], perFrame[14]) * 60;
    EXPECT_LE(early, std::min(speed, 8 * 16 / 60.0f) + 0.05f);
    float fastest = 0;
    // The distance over 60 frames is the speed over a whole second, which evens out the small
    // differences between single frames.
    for (size_t i = 60; i < perFrame.size(); ++i)
      fastest = std::max(fastest, horizontalDistance(perFrame[i], perFrame[i - 60]));
    EXPECT_LE(fastest, speed + 0.05f);
    EXPECT_GE(fastest, speed * 0.95f) << "it should reach its speed on a 56 m straight walk";
    engine.destroy(agent.gameObject());
    engine.step();
  }
}

TEST_F(NavigationTest, AgentTurnsTowardsItsVelocityAtItsAngularSpeed) {
  NavMeshAgent& agent = spawnAgent(4, 8);
  agent.angularSpeed = 120;
  engine.step();
  ASSERT_TRUE(agent.setDestination(ground(60, 8)));  // along +x; the object faces +z
  engine.runFrames(15);
  float turned = angleBetween(agent.transform().forward(), axis::forward);
  EXPECT_GT(turned, 5.0f);
  // 15 frames are 0.25 s, so at 120 degrees per second it may have turned 30 degrees, plus half a
  // degree of tolerance.
  EXPECT_LE(turned, 120 * 15 / 60.0f + 0.5f);
  // With these, 75 frames have passed, enough for 150 degrees, while the turn from +z to +x needs
  // 90.
  engine.runFrames(60);
  EXPECT_LT(angleBetween(agent.transform().forward(), axis::right), 2.0f);
}

TEST_F(NavigationTest, TimeScaleZeroFreezesAgents) {
  NavMeshAgent& agent = spawnAgent(4, 8);
  engine.step();
  ASSERT_TRUE(agent.setDestination(ground(60, 8)));
  engine.runFrames(60);
  engine.time().setTimeScale(0);
  // One step at scale 0 comes before the snapshot, so the values below are those of an agent
  // already frozen.
  engine.step();
  Vec3 frozen = agent.transform().position();
  float remaining = agent.remainingDistance();
  engine.runFrames(120);
  // Compared exactly: with no time passing, not even a tiny drift is accepted.
  EXPECT_EQ(agent.transform().position(), frozen);
  EXPECT_EQ(agent.remainingDistance(), remaining);

  // A destination asked for while frozen is still planned; walking waits for time to run.
  ASSERT_TRUE(agent.setDestination(ground(60, 4)));
  engine.step();
  EXPECT_FALSE(agent.pathPending());
  EXPECT_EQ(agent.transform().position(), frozen);

  engine.time().setTimeScale(1);
  engine.runFrames(30);
  EXPECT_GT(horizontalDistance(agent.transform().position(), frozen), 0.5f);
}

TEST_F(NavigationTest, DisabledAgentDoesNotMoveAndRefusesDestinations) {
  NavMeshAgent& agent = spawnAgent(4, 8);
  engine.step();
  ASSERT_TRUE(agent.setDestination(ground(60, 8)));
  engine.runFrames(30);
  ASSERT_TRUE(agent.hasPath());

  // The second round starts with the agent walking along a path again, because the end of the
  // first switches it on and sends it off.
  for (bool byObject : {false, true}) {
    SCOPED_TRACE(byObject ? "object inactive" : "component disabled");
    if (byObject)
      agent.gameObject().setActive(false);
    else
      agent.setEnabled(false);
    // The agent leaves the count with the switch itself, without a step in between.
    EXPECT_EQ(world.agentCount(), 0);
    Vec3 before = agent.transform().position();
    LogCapture log;
    EXPECT_FALSE(agent.setDestination(ground(10, 10)));
    EXPECT_EQ(log.count("disabled"), 1);
    EXPECT_FALSE(agent.hasPath());
    EXPECT_EQ(agent.remainingDistance(), kInf);
    engine.runFrames(60);
    EXPECT_EQ(agent.transform().position(), before);

    // Back on, it starts where its object is, with no path until it is given one.
    if (byObject)
      agent.gameObject().setActive(true);
    else
      agent.setEnabled(true);
    EXPECT_EQ(world.agentCount(), 1);
    engine.step();
    EXPECT_FALSE(agent.hasPath());
    // Switching it on again must not continue the old walk: it keeps its place until a new
    // destination is set.
    EXPECT_EQ(agent.transform().position(), before);
    ASSERT_TRUE(agent.setDestination(ground(60, 8)));
    engine.runFrames(30);
    EXPECT_GT(horizontalDistance(agent.transform().position(), before), 0.5f);
  }
}

TEST_F(NavigationTest, AgentPositionIsTheAuthorityAndWarpTeleports) {
  NavMeshAgent& agent = spawnAgent(10, 10);
  engine.step();
  Vec3 placed = agent.transform().position();
  agent.transform().setPosition(ground(14, 10));
  // The agent writes its own position back to the object, so the 4 m move made directly on the
  // transform is undone.
  engine.step();
  EXPECT_LT(horizontalDistance(agent.transform().position(), placed), 1e-4f);

  ASSERT_TRUE(agent.setDestination(ground(10, 4)));
  engine.runFrames(10);
  // The point lies 3 m above the ground; warp has to accept it and put the agent on the surface
  // below.
  ASSERT_TRUE(agent.warp(ground(4, 14) + Vec3(0, 3, 0)));
  EXPECT_LT(horizontalDistance(agent.transform().position(), ground(4, 14)), 1e-3f);
  EXPECT_NEAR(agent.transform().position().y, terrain.heightAt(4, 14), 0.02f);
  EXPECT_TRUE(agent.pathPending()) << "it re-plans towards the same destination";
  EXPECT_TRUE(walk(agent, 20));
  EXPECT_LT(horizontalDistance(agent.transform().position(), ground(10, 4)), 0.05f);

  LogCapture log;
  // The point comes to (142, 82), outside the 64 m terrain, so there is no mesh to land on and the
  // warp is refused.
  EXPECT_FALSE(agent.warp(ground(kRingCentre.x + 30, kRingCentre.z + 30) + Vec3(100, 0, 0)));
  EXPECT_TRUE(log.contains("warp"));
}

TEST_F(NavigationTest, DestinationSetEveryFrameIsReachedWithRemainingDistanceKnown) {
  // The way the game's animals run to a place: the destination is set again every frame and the
  // remaining distance read before that, looking for 0 < remaining < 1 to count the arrival.
  struct Runner : BehaviourOf<Runner> {
    Vec3 target{0};
    bool arrived = false;
    int infiniteReads = 0;
    void update() override {
      NavMeshAgent* agent = getComponent<NavMeshAgent>();
      // Read ahead of the new request, so it shows what the agent's last update left behind.
      // Setting the same destination again must not turn the known distance back into infinity.
      float r = agent->remainingDistance();
      if (std::isinf(r)) ++infiniteReads;
      if (r > 0 && r < 1) arrived = true;
      if (!arrived) agent->setDestination(target);
    }
  };
  NavMeshAgent& agent = spawnAgent(20, 32);
  agent.autoBraking = false;
  agent.speed = 2;
  Runner& runner = agent.gameObject().addComponent<Runner>();
  runner.target = ground(44, 32);
  // The detour is about 2 * 17 = 34 m, or 17 s at 2 m/s, so the limit of 40 s leaves ample room.
  for (int i = 0; i < 60 * 40 && !runner.arrived; ++i) engine.step();
  EXPECT_TRUE(runner.arrived);
  EXPECT_LE(runner.infiniteReads, 1) << "only the very first read comes before any path";
  EXPECT_LT(horizontalDistance(agent.transform().position(), runner.target), 1.0f);
}

TEST_F(NavigationTest, DestinationOffTheMeshIsWalkedToItsNearestPoint) {
  NavMeshAgent& agent = spawnAgent(10, 10);
  engine.step();
  // Given at y = 0 under a hill: the destination is taken straight above, on the ground.
  ASSERT_TRUE(agent.setDestination(Vec3(16, -20, 16)));
  // destination() returns the corrected point on the ground, not the one passed in.
  EXPECT_NEAR(agent.destination().y, terrain.heightAt(16, 16), 0.02f);
  EXPECT_TRUE(walk(agent, 20));
  EXPECT_EQ(agent.pathStatus(), NavPathStatus::Complete);

  // Inside the closed ring: it walks up to the ring and reports a partial path.
  ASSERT_TRUE(agent.setDestination(ground(kRingCentre.x, kRingCentre.z)));
  // Arrival is measured to the end of the partial path, so the walk counts as finished although
  // the requested point was not reached.
  EXPECT_TRUE(walk(agent, 40));
  EXPECT_EQ(agent.pathStatus(), NavPathStatus::Partial);
  // The ring's outer faces are 4 m from the centre and its outer corners about 5.7 m, so 6 m means
  // that the agent came right up to it.
  EXPECT_LT(horizontalDistance(agent.transform().position(), kRingCentre), 6.0f);

  LogCapture log;
  EXPECT_FALSE(agent.setDestination(Vec3(500, 0, 500)));
  // Unlike disabling the agent, a refused request leaves its current path in place.
  EXPECT_TRUE(agent.hasPath()) << "the previous path stays";
}

TEST_F(NavigationTest, StoppedAgentWaitsAndResetPathDropsThePath) {
  NavMeshAgent& agent = spawnAgent(4, 8);
  engine.step();
  ASSERT_TRUE(agent.setDestination(ground(60, 8)));
  engine.runFrames(60);
  agent.setIsStopped(true);
  engine.runFrames(60);  // it brakes to a stand
  Vec3 stood = agent.transform().position();
  engine.runFrames(30);
  EXPECT_EQ(agent.transform().position(), stood);
  EXPECT_TRUE(agent.hasPath());
  // Resuming needs no new destination, because stopping kept the path.
  agent.setIsStopped(false);
  engine.runFrames(30);
  EXPECT_GT(horizontalDistance(agent.transform().position(), stood), 0.5f);

  agent.resetPath();
  EXPECT_FALSE(agent.hasPath());
  EXPECT_EQ(agent.remainingDistance(), kInf);
  // The agent still has speed when its path is dropped, so it gets a second to come to rest before
  // its position is compared.
  engine.runFrames(60);
  Vec3 coasted = agent.transform().position();
  engine.runFrames(30);
  EXPECT_EQ(agent.transform().position(), coasted);
}

TEST_F(NavigationTest, RebuildPlacesAgentsAgainAndTheyCarryOn) {
  NavMeshAgent& agent = spawnAgent(20, 32);
  engine.step();
  ASSERT_TRUE(agent.setDestination(ground(44, 32)));
  engine.runFrames(60);
  // The wall goes away: the agent re-plans, and straight across is now the way.
  obstacles.erase(obstacles.begin());
  ASSERT_TRUE(world.build(terrain, obstacles));
  // The build itself marks the path for planning again; no step has run yet.
  EXPECT_TRUE(agent.pathPending());
  // Measuring starts after a second of walking towards the wall's end, so some deviation is
  // already there. The limit of 6 m is half of what the wall would have demanded.
  float widest = 0;
  ASSERT_TRUE(walk(agent, 20, [&] { widest = std::max(widest, std::abs(agent.transform().position().z - 32)); }));
  EXPECT_LT(horizontalDistance(agent.transform().position(), ground(44, 32)), 0.05f);
  EXPECT_LT(widest, 6.0f);
}

TEST_F(NavigationTest, InstantiatedAgentsStartAtTheirCopyAndAreIndependent) {
  GameObject& prefab = engine.createTemplate("deer");
  NavMeshAgent& original = prefab.addComponent<NavMeshAgent>();
  // Set on the template before it is copied, so that both copies can be checked for the values.
  original.speed = 2;
  original.autoBraking = false;
  EXPECT_EQ(world.agentCount(), 0) << "templates take no part in the simulation";

  GameObject& a = engine.instantiate(prefab, ground(10, 10), identityRotation());
  GameObject& b = engine.instantiate(prefab, ground(50, 10), identityRotation());
  NavMeshAgent& agentA = *a.getComponent<NavMeshAgent>();
  NavMeshAgent& agentB = *b.getComponent<NavMeshAgent>();
  EXPECT_EQ(agentA.speed, 2);
  EXPECT_FALSE(agentA.autoBraking);
  // Both copies count as soon as they are instantiated, before any step.
  EXPECT_EQ(world.agentCount(), 2);
  ASSERT_TRUE(agentA.setDestination(ground(10, 16)));
  // Two seconds at 2 m/s allow at most 4 m, so the 3 m expected below leave room for gaining
  // speed.
  engine.runFrames(120);
  EXPECT_GT(horizontalDistance(a.transform().position(), ground(10, 10)), 3.0f);
  EXPECT_LT(horizontalDistance(b.transform().position(), ground(50, 10)), 1e-3f);
  EXPECT_FALSE(agentB.hasPath());

  engine.destroy(a);
  engine.step();
  EXPECT_EQ(world.agentCount(), 1);
  // The remaining agent must still accept a destination and walk after the other one has left the
  // world.
  ASSERT_TRUE(agentB.setDestination(ground(50, 16)));
  engine.runFrames(60);
  EXPECT_GT(horizontalDistance(b.transform().position(), ground(50, 10)), 1.0f);
}

TEST_F(NavigationTest, AgentOffTheMeshReportsOnceAndStaysPut) {
  // Capturing begins before the agent is attached, so the message is caught whether it comes on
  // attaching or in the first frame.
  LogCapture log;
  GameObject& o = engine.createObject("lost");
  o.transform().setPosition(Vec3(300, 0, 300));
  NavMeshAgent& agent = o.addComponent<NavMeshAgent>();
  // Thirty frames give the message many chances to repeat, yet it must appear once.
  engine.runFrames(30);
  EXPECT_FALSE(agent.isOnNavMesh());
  EXPECT_EQ(log.count("no nav mesh within reach"), 1);
  EXPECT_FALSE(agent.setDestination(ground(10, 10)));
  EXPECT_EQ(o.transform().position(), Vec3(300, 0, 300));
  // Warping onto the mesh is how a lost agent recovers: it needs no earlier place there.
  ASSERT_TRUE(agent.warp(ground(10, 10)));
  EXPECT_TRUE(agent.isOnNavMesh());
}

}  // namespace
}  // namespace hunter
