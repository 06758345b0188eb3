// The five spawners: when they make instances, where, and when they stop.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "animals/EnemyInstentiator.h"
#include "animals/GetClosestPoints.h"
#include "animals/MoveBetweenPoints.h"
#include "animals/SingleEnemySpawn.h"
#include "animals/SmartEnemySpawner.h"
#include "animals/SpawnEnemieswithPoints.h"
#include "fixtures/AnimalFixture.h"

namespace hunter::testing {
namespace {

// Checks the spawners by letting simulated time pass and counting what has appeared. A test fills
// in a component's public fields, runs the engine to just before and just after a spawn is due,
// and reads live() or the spawner's own counter. Instances are recognised by the tag of their
// template, while the template itself does not count. ClosestPointsTest further down adds markers
// on a layer of their own and counts walkers by component instead of by tag.
class SpawnerTest : public AnimalFixture {
 protected:
  // Instances take over the tag given here, and that is how live() finds them. Each call makes a
  // new template, even for the same tag.
  GameObject& plainTemplate(const std::string& tag = "Enemy") {
    GameObject& t = engine.createTemplate("Wolf");
    t.setTag(tag);
    return t;
  }
  // Looks at the tags as they are now, so an animal drops out of the count as soon as its tag
  // changes.
  int live(const std::string& tag = "Enemy") const { return static_cast<int>(engine.findAllWithTag(tag).size()); }
};

TEST_F(SpawnerTest, SmartSpawnerKeepsTwoAliveAndStopsAfterTheFifth) {
  GameObject& s = engine.createObject("Spawner");
  auto& spawner = s.addComponent<SmartEnemySpawner>();
  spawner.ObjectToSpawn = plainTemplate();
  engine.step();  // first run: the cycle starts now
  // Spawn times are measured from here, so the frame used for the first run does not shift them.
  const double start = engine.time().time();

  std::vector<double> madeAt;
  int lastCount = 0;
  // 3600 frames are a minute at 60 a second, far past the last spawn at 23 s, so a sixth one would
  // be recorded.
  for (int f = 0; f < 60 * 60; ++f) {
    engine.step();
    // Looking at the counter once a frame places each spawn to within about 0.017 s, inside the
    // 0.05 s allowed below.
    if (spawner.enemiesCounter != lastCount) {
      lastCount = spawner.enemiesCounter;
      madeAt.push_back(engine.time().time() - start);
      // Each kill retags its animal "Dead", which the live count no longer sees.
      if (madeAt.size() >= 2)
        for (GameObject* o : engine.findAllWithTag("Enemy")) o->setTag("Dead");
    }
  }
  // The next lines read madeAt[0] to madeAt[4], so a shorter list has to stop the test.
  ASSERT_EQ(madeAt.size(), 5u);
  // A round takes 5 s: 3 s from check to spawn, then 2 s to the next check. Checks at 0, 5, 10, 15
  // and 20 s give spawns at 3, 8, 13, 18 and 23 s.
  EXPECT_NEAR(madeAt[0], 3, 0.05);
  EXPECT_NEAR(madeAt[1], 8, 0.05);
  // With both lost at 8 s: check at 10 s finds none, the third comes 3 s later, and so on.
  EXPECT_NEAR(madeAt[2], 13, 0.05);
  EXPECT_NEAR(madeAt[3], 18, 0.05);
  EXPECT_NEAR(madeAt[4], 23, 0.05);
  EXPECT_EQ(spawner.enemiesCounter, 5);
  // None is left alive at this point, so it is the total of five that ended the cycle and not a
  // full scene.
  EXPECT_EQ(spawner.runningSequences("CheckCycle"), 0);
  EXPECT_EQ(live("Dead"), 5);
  EXPECT_EQ(live(), 0);
}

TEST_F(SpawnerTest, SmartSpawnerCountsHandPlacedAnimalsWithTheTemplateTag) {
  GameObject& s = engine.createObject("Spawner");
  auto& spawner = s.addComponent<SmartEnemySpawner>();
  spawner.ObjectToSpawn = plainTemplate();
  // The two placed objects carry the template's tag and fill both places, although the spawner
  // made neither.
  engine.createObject("Placed1").setTag("Enemy");
  engine.createObject("Placed2").setTag("Enemy");
  engine.runFor(20);
  EXPECT_EQ(spawner.enemiesCounter, 0);
  // The cycle is still running: two alive make the spawner wait, not finish.
  EXPECT_EQ(spawner.runningSequences("CheckCycle"), 1);
}

TEST_F(SpawnerTest, SmartSpawnerPlacesOneUnitAboveTheTerrainAtIntegerOffsets) {
  buildGround();
  GameObject& s = engine.createObject("Spawner");
  s.transform().setPosition(Vec3(32, 1, 32));
  auto& spawner = s.addComponent<SmartEnemySpawner>();
  spawner.ObjectToSpawn = plainTemplate();
  // Offsets are whole numbers from -radiun up to, but not including, radiun, so 1 allows just -1
  // and 0.
  spawner.radiun = 1;
  std::set<int> xs, zs;
  // Forty draws make it practically certain that both values turn up on both axes; with even odds,
  // a given one is missed about once in 2 to the 40th.
  for (int i = 0; i < 40; ++i) {
    GameObject* o = spawner.SpawnOne();
    ASSERT_NE(o, nullptr);
    const Vec3 p = o->transform().position();
    // Taking off the spawner's 32 leaves the offset. Rounding is needed because a plain cast would
    // turn -0.9999 into 0.
    xs.insert(static_cast<int>(std::lround(p.x - 32)));
    zs.insert(static_cast<int>(std::lround(p.z - 32)));
    // The ground height is taken under the instance itself, not under the spawner.
    EXPECT_NEAR(p.y, terrain.heightAt(p.x, p.z) + 1, 0.05f);
    EXPECT_EQ(o->transform().rotation(), Quat(1, 0, 0, 0));
  }
  EXPECT_EQ(xs, (std::set<int>{-1, 0}));
  EXPECT_EQ(zs, (std::set<int>{-1, 0}));
}

TEST_F(SpawnerTest, SmartSpawnerWithoutTerrainPlacesHighAboveTheCandidate) {
  GameObject& s = engine.createObject("Spawner");
  s.transform().setPosition(Vec3(5, 2, 5));
  s.addComponent<Renderer>();
  auto& spawner = s.addComponent<SmartEnemySpawner>();
  spawner.ObjectToSpawn = plainTemplate();
  // Leaves no room for an offset, so x and z must come out as exactly 5.
  spawner.radiun = 0;
  // Just past the first spawn, which is due 3 s after the start.
  engine.runFor(3.1);
  ASSERT_EQ(live(), 1);
  EXPECT_EQ(engine.findWithTag("Enemy")->transform().position(), Vec3(5, 2 + 2 + 101, 5));
  EXPECT_FALSE(s.getComponent<Renderer>()->enabled());
}

TEST_F(SpawnerTest, PointSpawnerMakesOneAtEachPointInTurn) {
  GameObject& s = engine.createObject("Spawner");
  auto& spawner = s.addComponent<SpawnEnemieswithPoints>();
  spawner.ObjectToSpawn = plainTemplate();
  spawner.timeSpawn = 1;
  for (int i = 0; i < 3; ++i) {
    GameObject& p = engine.createObject("Point" + std::to_string(i));
    p.transform().setPosition(Vec3(10.0f * i, 0, 3));
    spawner.SpawnPoints.push_back(&p);
  }
  // Spawns are due at 1, 2 and 3 s, and the first four samples lie 0.1 s away from them. The
  // sample at 10 s shows that nothing follows once the points are used up.
  const struct {
    double at;
    int count;
  } timeline[] = {{0.9, 0}, {1.1, 1}, {2.1, 2}, {3.1, 3}, {10, 3}};
  double now = 0;
  for (const auto& t : timeline) {
    // runFor takes a span and not a moment, so the time already run is subtracted: 1.1 - 0.9 gives
    // 0.2 s.
    engine.runFor(t.at - now);
    now = t.at;
    EXPECT_EQ(live(), t.count) << "at " << t.at << " s";
  }
  auto made = engine.findAllWithTag("Enemy");
  // Matches instance i with point i, which relies on the tag search returning instances in the
  // order they were made.
  for (size_t i = 0; i < made.size(); ++i) EXPECT_EQ(made[i]->transform().position(), Vec3(10.0f * i, 0, 3));
  EXPECT_EQ(spawner.runningSequences("SpawnEnemies"), 0);
}

TEST_F(SpawnerTest, SingleSpawnerMakesOneAtItsOwnPosition) {
  GameObject& s = engine.createObject("Spawner");
  s.transform().setPosition(Vec3(4, 5, 6));
  auto& spawner = s.addComponent<SingleEnemySpawn>();
  spawner.ObjectToSpawn = plainTemplate();
  spawner.timeSpawn = 2;
  engine.runFor(1.9);
  EXPECT_EQ(live(), 0);
  // Brings the total to 6.9 s, enough for two more spawns at 4 and 6 s if the spawner repeated
  // itself.
  engine.runFor(5);
  ASSERT_EQ(live(), 1);
  EXPECT_EQ(engine.findWithTag("Enemy")->transform().position(), Vec3(4, 5, 6));
}

TEST_F(SpawnerTest, InstantiatorPairsFollowAndAttackAtSharedPositions) {
  GameObject& s = engine.createObject("Spawner");
  auto& spawner = s.addComponent<EnemyInstentiator>();
  GameObject& parent = engine.createObject("Enemies");
  spawner.enemyParent = parent;
  // The lists differ in length on purpose: three follow templates and one attack template share
  // two positions.
  spawner.FollowEnemy = {&plainTemplate("Follow"), &plainTemplate("Follow"), &plainTemplate("Follow")};
  spawner.AttackEnemy = {&plainTemplate("Attack")};
  for (int i = 0; i < 2; ++i) {
    GameObject& p = engine.createObject("Pos" + std::to_string(i));
    p.transform().setPosition(Vec3(0, 0, 7.0f * (i + 1)));
    spawner.level1Pos.push_back(&p);
  }
  LogCapture log;
  engine.runFor(0.9);
  EXPECT_EQ(parent.children().size(), 0u);
  engine.runFor(0.2);
  // The third follow template has no position and is skipped with a message.
  EXPECT_EQ(live("Follow"), 2);
  EXPECT_EQ(live("Attack"), 1);
  EXPECT_EQ(parent.children().size(), 3u);
  EXPECT_TRUE(log.contains("FollowEnemy[2]"));
  // Both lists start from the first position, so the attack instance stands where the first follow
  // instance does.
  EXPECT_EQ(engine.findWithTag("Attack")->transform().position(), engine.findWithTag("Follow")->transform().position());
}

// Scene for GetClosestPoints: markers that can be searched for, a spawner with its centre on the
// same spot, and a walker template whose points the spawner fills in.
class ClosestPointsTest : public AnimalFixture {
 protected:
  static constexpr int kMarkerLayer = 12;
  // The search needs both the layer and a collider to find a marker. The collider is a trigger, so
  // it does not stand in a walker's way.
  GameObject& pathMarker(const std::string& name, float x, float z) {
    GameObject& m = marker(name, x, z);
    m.setLayer(kMarkerLayer);
    auto& c = m.addComponent<SphereCollider>();
    c.setIsTrigger(true);
    c.setRadius(0.3f);
    return m;
  }
  // The search reaches 1.25 times currentRadius, so 8 covers markers up to about 10 units away.
  GetClosestPoints& spawnerAt(float x, float z, int walkers) {
    GameObject& s = marker("Navigators", x, z);
    auto& g = s.addComponent<GetClosestPoints>();
    g.center = marker("Centre", x, z);
    g.currentRadius = 8;
    g.LayerMask = kMarkerLayer;
    g.ClosestObjcount = 4;
    GameObject& walker = makeWalkerTemplate(engine, animalLooks::cow(), 6);
    // One entry for each walker wanted, all the same template, so the list is as long as
    // totalNavigators.
    for (int i = 0; i < walkers; ++i) g.MoveingObj.push_back(walker);
    g.totalNavigators = walkers;
    return g;
  }
  int walkers() const { return static_cast<int>(engine.findObjectsOfType<MoveBetweenPoints>().size()); }
};

TEST_F(ClosestPointsTest, WalkerGetsTheNearestMarkersInOrderThenOnePer20Seconds) {
  buildGround();
  // Created as far, near, mid, which are 6, 2 and 4 units away, so the expected order can come
  // only from sorting by distance.
  GameObject& far = pathMarker("Far", 32 + 6, 32);
  GameObject& near = pathMarker("Near", 32, 32 + 2);
  GameObject& mid = pathMarker("Mid", 32 - 4, 32);
  pathMarker("OutOfReach", 32 + 15, 32);  // beyond 1.25 x 8
  // Only 1 unit from the centre; without the layer filter it would be the first point.
  marker("OtherLayer", 32, 33).addComponent<SphereCollider>();
  GetClosestPoints& g = spawnerAt(32, 32, 2);
  engine.step();
  GameObject* first = g.NewNavigator.get();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(walkers(), 1);
  auto& m = *first->getComponent<MoveBetweenPoints>();
  ASSERT_EQ(m.points.size(), 6u);
  EXPECT_EQ(m.points[0].get(), &near);
  EXPECT_EQ(m.points[1].get(), &mid);
  EXPECT_EQ(m.points[2].get(), &far);
  EXPECT_FALSE(m.points[3]) << "slots past the markers found keep the template's value";
  // The walker starts at its nearest marker, (32, 34), and not at the centre.
  EXPECT_LT(glm::distance(Vec2(first->transform().position().x, first->transform().position().z), Vec2(32, 34)),
            0.5f);

  // The first walker came in the step above, so this ends shortly before the 20 s are over and the
  // next span passes them.
  engine.runFor(19.8);
  EXPECT_EQ(walkers(), 1);
  engine.runFor(0.4);
  EXPECT_EQ(walkers(), 2);
  engine.runFor(30);
  EXPECT_EQ(walkers(), 2) << "totalNavigators reached";
  EXPECT_EQ(g.index, 2);
}

TEST_F(ClosestPointsTest, NoMarkerInRangeMakesNothingAndStaysIdle) {
  buildGround();
  pathMarker("TooFar", 32 + 20, 32);
  GetClosestPoints& g = spawnerAt(32, 32, 3);
  // Long enough for walkers at 0, 20 and 40 s, had a marker been in range.
  engine.runFor(45);
  EXPECT_EQ(walkers(), 0);
  EXPECT_FALSE(g.spawn);
  EXPECT_EQ(g.index, 0);
  // The array keeps the length given by ClosestObjcount even when the search finds nothing.
  EXPECT_EQ(g.hitColliders.size(), 4u);
}

TEST_F(ClosestPointsTest, CentreOutOfRangeAtTheCheckEndsTheSpawning) {
  buildGround();
  pathMarker("Near", 32, 33);
  GetClosestPoints& g = spawnerAt(32, 32, 3);
  // Puts the centre 18 units from the spawner for the one frame in which the check is made.
  g.center->transform().setPosition(ground(32, 50));
  engine.step();
  // Back in range, where a second check would find the marker, so zero walkers after 45 s shows
  // that the check is not repeated.
  g.center->transform().setPosition(ground(32, 32));
  engine.runFor(45);
  EXPECT_EQ(walkers(), 0);
  EXPECT_FALSE(g.spawn);
}

}  // namespace
}  // namespace hunter::testing
