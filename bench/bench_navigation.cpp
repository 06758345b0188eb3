// Navigation costs on a 256 m valley with 50 rocks and trees: building the nav mesh (fresh and
// from the cache), one path across the map, and one frame of 100 agents walking to random
// destinations.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/navigation.h"

namespace hunter {
namespace {

const TerrainData& valley() {
  // Built on the first call and then shared, so every benchmark here works on the same terrain and
  // can keep references to it.
  static const TerrainData terrain = makeHillTerrain(257, 256, 20);
  return terrain;
}

// Rocks (low wide boxes) and trees (tall thin trunks) scattered with a fixed seed.
const std::vector<NavObstacle>& scatter() {
  // The lambda runs once, on the first call; later calls return the same list, so fresh builds,
  // cached builds and path searches all face identical obstacles.
  static const std::vector<NavObstacle> obstacles = [] {
    std::vector<NavObstacle> out;
    Random random(7);
    for (int i = 0; i < 50; ++i) {
      // The range keeps obstacle centres at least 16 m inside the edges of the 256 m map.
      float x = random.range(16.0f, 240.0f), z = random.range(16.0f, 240.0f);
      NavObstacle o;
      bool tree = i % 2 == 0;
      // Half extents, so a tree is 0.6 m wide and 8 m tall, while a rock is 2 m tall and 1.6 to 5
      // m wide.
      o.halfExtents = tree ? Vec3(0.3f, 4.0f, 0.3f) : Vec3(random.range(0.8f, 2.5f), 1.0f, random.range(0.8f, 2.0f));
      // Raises the centre by half the height less 0.3 m, which sinks the base 0.3 m into the
      // ground. A tree's centre sits 3.7 m above the terrain and its bottom at -0.3 m, which helps
      // close gaps on slopes.
      o.center = Vec3(x, valley().heightAt(x, z) + o.halfExtents.y - 0.3f, z);
      // Turns about the vertical axis only, so trunks and rocks stay upright.
      o.rotation = angleAxis(random.range(0.0f, 360.0f), axis::up);
      out.push_back(o);
    }
    return out;
  }();
  return obstacles;
}

std::filesystem::path freshFolder(const char* name) {
  // The process id keeps two runs at the same time from sharing a folder. Only the path is
  // returned; nothing is created here, and removing a folder that does not exist is harmless.
  auto dir = std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  return dir;
}

void BM_NavMeshBuild(benchmark::State& state) {
  Engine engine;
  NavBuildSettings settings;
  // The argument is cast straight to the enum, so the numbers given at registration must follow
  // the enum's order.
  settings.partition = static_cast<NavPartition>(state.range(0));
  settings.buildThreads = static_cast<int>(state.range(1));
  auto& world = engine.service<NavigationWorld>();
  // No cache folder is passed, so each iteration does the full build, again and again into the
  // same world.
  for (auto _ : state)
    if (!world.build(valley(), scatter(), settings)) state.SkipWithError("build failed");
  // Read after the loop, so the counts describe the last build.
  state.counters["polygons"] = world.buildInfo().polygons;
  state.counters["vertices"] = world.buildInfo().vertices;
  state.SetLabel(std::string(settings.partition == NavPartition::Watershed  ? "watershed"
                             : settings.partition == NavPartition::Monotone ? "monotone"
                                                                             : "layers") +
                 (settings.buildThreads == 1 ? ", one thread" : ", all cores"));
}
// Arguments: partition (0 watershed, 1 monotone, 2 layers), build threads (0: all cores).
BENCHMARK(BM_NavMeshBuild)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_NavMeshBuildFromCache(benchmark::State& state) {
  Engine engine;
  auto folder = freshFolder("hunter-navcache-bench");
  auto& world = engine.service<NavigationWorld>();
  // This untimed build fills the empty folder. The loop passes the same terrain, obstacles and
  // default settings, so its builds can be served from that entry.
  if (!world.build(valley(), scatter(), {}, folder)) state.SkipWithError("first build failed");
  for (auto _ : state) {
    // The build result is tested first, so the cache flag is read only after a success. Without
    // the flag check, a silent rebuild would be timed as a cache load.
    if (!world.build(valley(), scatter(), {}, folder) || !world.buildInfo().loadedFromCache)
      state.SkipWithError("cache was not used");
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_NavMeshBuildFromCache)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PathAcrossMap(benchmark::State& state) {
  Engine engine;
  auto& world = engine.service<NavigationWorld>();
  world.build(valley(), scatter());
  // Corner to corner: the longest walk the valley has.
  Vec3 from(12, valley().heightAt(12, 12), 12), to(244, valley().heightAt(244, 244), 244);
  // One path object is reused by every iteration and still holds the last result when the counters
  // are read.
  NavPath path;
  for (auto _ : state) benchmark::DoNotOptimize(world.calculatePath(from, to, path));
  state.counters["corners"] = static_cast<double>(path.corners.size());
  state.counters["metres"] = path.length();
  // A search that stops short of the far corner costs a different amount of work, so its time is
  // rejected.
  if (!path.complete) state.SkipWithError("no path across the map");
}
BENCHMARK(BM_PathAcrossMap)->Unit(benchmark::kMicrosecond);

// Picks a new random destination whenever it has arrived (or has none).
struct Wanderer : BehaviourOf<Wanderer> {
  NavMeshAgent* agent = nullptr;
  // Looked up once and used unchecked in update, so the object needs a NavMeshAgent before its
  // first run.
  void onFirstRun() override { agent = getComponent<NavMeshAgent>(); }
  void update() override {
    // A pending plan is left alone, since a new destination every frame would keep replacing it.
    // With a path, anything within 0.5 m of the end counts as arrived; with none, a new spot is
    // picked at once.
    if (agent->pathPending() || (agent->hasPath() && agent->remainingDistance() > 0.5f)) return;
    float x = engine().random().range(8.0f, 248.0f), z = engine().random().range(8.0f, 248.0f);
    agent->setDestination(Vec3(x, 0, z));
  }
};

void BM_HundredAgentsFrame(benchmark::State& state) {
  Engine engine;
  auto& world = engine.service<NavigationWorld>();
  world.build(valley(), scatter());
  for (int i = 0; i < 100; ++i) {
    float x = engine.random().range(8.0f, 248.0f), z = engine.random().range(8.0f, 248.0f);
    GameObject& o = engine.createObject("walker" + std::to_string(i));
    o.transform().setPosition(Vec3(x, valley().heightAt(x, z), z));
    o.addComponent<NavMeshAgent>().autoBraking = false;
    o.addComponent<Wanderer>();
  }
  engine.runFrames(3);  // first runs and first plans out of the way
  for (auto _ : state) engine.step();
  int walking = 0;
  // Each comparison adds 0 or 1, so this counts the agents moving faster than 0.1 m/s at the
  // moment the last frame ended.
  for (NavMeshAgent* a : engine.findObjectsOfType<NavMeshAgent>()) walking += glm::length(a->velocity()) > 0.1f;
  state.counters["agents"] = world.agentCount();
  state.counters["walking"] = walking;
}
BENCHMARK(BM_HundredAgentsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace hunter

BENCHMARK_MAIN();
