// The wanted target's route walker on a real nav mesh.
#include "fixtures/AnimalFixture.h"
#include "mission/navemeshmanager.h"

namespace hunter {
namespace {

using RouteWalker = testing::AnimalFixture;

TEST_F(RouteWalker, WalksTheLoopAndTurnsBackToTheFirstPoint) {
  buildGround();
  engine.beginBatch();
  auto& walker = addAnimal<navemeshmanager>("Wanted target", ground(10, 10));
  walker.WayPonints = {&marker("P0", 10, 10), &marker("P1", 30, 10), &marker("P2", 30, 30)};
  engine.endBatch();
  NavMeshAgent* agent = walker.getComponent<NavMeshAgent>();
  agent->speed = 6;
  std::vector<int> visited;
  for (int i = 0; i < 60 * 40; ++i) {
    engine.step();
    if (visited.empty() || visited.back() != walker.index) visited.push_back(walker.index);
    if (visited.size() >= 5) break;
  }
  // 0 is reached at once (the walker starts on it), then 1, 2, and from the last point back to 0.
  ASSERT_GE(visited.size(), 5u);
  EXPECT_EQ(visited[0], 1);
  EXPECT_EQ(visited[1], 2);
  EXPECT_EQ(visited[2], 0);
  EXPECT_EQ(visited[3], 1);
}

TEST_F(RouteWalker, SinglePointRouteKeepsTheWalkerThere) {
  buildGround();
  engine.beginBatch();
  auto& walker = addAnimal<navemeshmanager>("Wanted target", ground(20, 20));
  walker.WayPonints = {&marker("P0", 24, 20)};
  engine.endBatch();
  engine.runFor(8);
  EXPECT_EQ(walker.index, 0);
  EXPECT_LT(glm::distance(walker.transform().position(), ground(24, 20)), 2.5f);
}

// A wanted target walks its route until the player fires; then its flight to the escape point
// steers the agent, and it gets away.
TEST_F(RouteWalker, TheFlightAfterAShotWinsOverTheRoute) {
  buildGround();
  engine.beginBatch();
  // The walker comes after the animal's own behaviour, as on the wanted targets of the play scene.
  Patrol& target = addAnimal<Patrol>("Wanted target", ground(20, 30));
  auto& walker = target.gameObject().addComponent<navemeshmanager>();
  walker.WayPonints = {&marker("P0", 20, 30), &marker("P1", 30, 30), &marker("P2", 30, 40)};
  target.Runner = true;
  target.EscapePoint = &marker("Escape", 55, 55);
  engine.endBatch();
  engine.runFor(3);
  const Vec3 escape = target.EscapePoint->transform().position();
  const float before = glm::distance(walker.transform().position(), escape);
  gm().IsFired = true;
  engine.runFor(25);  // about 40 m at the flight speed
  EXPECT_LT(glm::distance(walker.transform().position(), escape), 3.0f) << "started " << before << " m away";
}

}  // namespace
}  // namespace hunter
