// Physics on Bullet: ray casts and overlaps (order, layers, presence), trigger and collision
// events (once per pair, exits on removal, destruction inside a callback), the step (time scale,
// write-back), terrain, ignore pairs and wheels.
#include <gtest/gtest.h>

#include <LinearMath/btAlignedAllocator.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/layers.h"
#include "platform/physics.h"
#include "platform/terrain.h"

namespace hunter {
namespace {

// Two user layers, as a game would name them.
constexpr int kZones = 8;
constexpr int kGround = 9;

// Records the physics events its object receives, and can act on them.
class EventLog : public BehaviourOf<EventLog> {
 public:
  std::vector<std::string> calls;
  int enters = 0, exits = 0, collisions = 0;
  std::vector<ContactPoint> contacts;
  Vec3 relativeVelocity{0};
  std::string collisionWith;
  enum class OnEnter { Nothing, DestroyOther, DestroySelf, DeactivateOther, DisableOtherCollider };
  OnEnter onEnter = OnEnter::Nothing;

  void onTriggerEnter(Collider& other) override {
    ++enters;
    calls.push_back("enter:" + other.gameObject().name());
    switch (onEnter) {
      case OnEnter::Nothing:
        break;
      case OnEnter::DestroyOther:
        engine().destroy(other.gameObject());
        break;
      case OnEnter::DestroySelf:
        engine().destroy(gameObject());
        break;
      case OnEnter::DeactivateOther:
        other.gameObject().setActive(false);
        break;
      case OnEnter::DisableOtherCollider:
        other.setEnabled(false);
        break;
    }
  }
  void onTriggerExit(Collider& other) override {
    ++exits;
    calls.push_back("exit:" + other.gameObject().name());
  }
  void onCollisionEnter(const Collision& c) override {
    ++collisions;
    contacts = c.contacts;
    relativeVelocity = c.relativeVelocity;
    collisionWith = c.gameObject ? c.gameObject->name() : "";
  }
};

class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsWorld& physics() { return engine.service<PhysicsWorld>(); }

  GameObject& box(const std::string& name, const Vec3& pos, const Vec3& size = Vec3(1), int layer = 0,
                  GameObject* parent = nullptr) {
    GameObject& o = engine.createObject(name, parent);
    o.setLayer(layer);
    o.transform().setPosition(pos);
    o.addComponent<BoxCollider>().setSize(size);
    return o;
  }
  GameObject& sphere(const std::string& name, const Vec3& pos, float radius, GameObject* parent = nullptr) {
    GameObject& o = engine.createObject(name, parent);
    o.transform().setPosition(pos);
    o.addComponent<SphereCollider>().setRadius(radius);
    return o;
  }
  std::vector<std::string> names(const std::vector<RaycastHit>& hits) {
    std::vector<std::string> out;
    for (const RaycastHit& h : hits) out.push_back(h.collider->gameObject().name());
    return out;
  }
  std::string nearest(const Vec3& origin, const Vec3& dir, uint32_t mask = layers::kDefaultRaycastMask) {
    RaycastHit hit;
    return physics().raycast(origin, dir, hit, 1000, mask) ? hit.collider->gameObject().name() : "";
  }

  Engine engine;
};

// ---- ray casts

TEST_F(PhysicsTest, RaycastAllSortsByDistanceAndFiltersByLayer) {
  // Boxes along +z every 5 m, alternating Default / PossibleTarget, made far ones first so that
  // neither creation order nor Bullet's order can pass for distance order.
  for (int i = 8; i >= 1; --i)
    box("b" + std::to_string(i * 5), Vec3(0, 0, i * 5.0f), Vec3(1), i % 2 ? layers::kDefault : kZones);
  box("ignored", Vec3(0, 0, 2), Vec3(1), layers::kIgnoreRaycast);

  struct Case {
    uint32_t mask;
    float maxDistance;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {layers::bit(kZones), 1000, {"b10", "b20", "b30", "b40"}},
      {layers::bit(layers::kDefault), 1000, {"b5", "b15", "b25", "b35"}},
      {layers::kDefaultRaycastMask, 1000, {"b5", "b10", "b15", "b20", "b25", "b30", "b35", "b40"}},
      {layers::kAll, 13, {"ignored", "b5", "b10"}},
      {layers::bit(kGround), 1000, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mask " + std::to_string(c.mask));
    EXPECT_EQ(names(physics().raycastAll(Vec3(0, 0, -3), Vec3(0, 0, 1), c.maxDistance, c.mask)), c.expected);
  }

  RaycastHit buffer[3];
  ASSERT_EQ(physics().raycastAllNonAlloc(Vec3(0, 0, -3), Vec3(0, 0, 2), buffer, 1000, layers::kDefaultRaycastMask), 3);
  EXPECT_EQ(buffer[0].collider->gameObject().name(), "b5");
  EXPECT_EQ(buffer[2].collider->gameObject().name(), "b15");
  EXPECT_NEAR(buffer[1].distance, 12.5f, 1e-2f);
}

TEST_F(PhysicsTest, NearestHitGivesPointNormalDistanceAndOwner) {
  box("near", Vec3(0, 0, 10), Vec3(2), kZones);
  box("far", Vec3(0, 0, 20), Vec3(2), kZones);
  GameObject& body = engine.createObject("animal");
  body.transform().setPosition(Vec3(5, 0, 10));
  body.addComponent<Rigidbody>().setIsKinematic(true);
  box("torso", Vec3(5, -1, 10), Vec3(1), kZones, &body);
  GameObject& head = box("head", Vec3(5, 1, 10), Vec3(1), kZones, &body);

  RaycastHit hit;
  ASSERT_TRUE(physics().raycast(Vec3(0, 0, 0), Vec3(0, 0, 3), hit, 100, layers::bit(kZones)));
  EXPECT_EQ(hit.collider->gameObject().name(), "near");
  EXPECT_NEAR(hit.distance, 9.0f, 1e-2f);
  EXPECT_NEAR(hit.point.z, 9.0f, 1e-2f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
  EXPECT_EQ(hit.rigidbody, nullptr);
  EXPECT_EQ(hit.transform(), &hit.collider->transform());
  EXPECT_FALSE(physics().raycast(Vec3(0, 0, 0), Vec3(0, 0, 1), hit, 8.5f));  // too short

  // A zone on a child of a body reports the body, and the body's transform.
  ASSERT_TRUE(physics().raycast(Vec3(5, 1, 0), Vec3(0, 0, 1), hit));
  EXPECT_EQ(&hit.collider->gameObject(), &head);
  EXPECT_EQ(hit.rigidbody, body.getComponent<Rigidbody>());
  EXPECT_EQ(hit.transform(), &body.transform());
  EXPECT_NEAR(hit.distance, 9.5f, 1e-2f);
}

TEST_F(PhysicsTest, PrimitiveShapesAreHitOnTheirSurface) {
  // A capsule lying along z (caps at z = +-1.5), a box turned 45 degrees about y, a sphere.
  GameObject& cap = engine.createObject("capsule");
  auto& capsule = cap.addComponent<CapsuleCollider>();
  capsule.setRadius(0.5f);
  capsule.setHeight(4.0f);
  capsule.setDirection(2);
  GameObject& turned = box("box", Vec3(20, 0, 0), Vec3(2));
  turned.transform().setEulerAngles(Vec3(0, 45, 0));
  sphere("ball", Vec3(0, 0, 20), 1.5f).transform().setLocalScale(Vec3(2));  // radius 3 in the world

  struct Case {
    const char* what;
    Vec3 origin, direction;
    const char* expected;
    float distance;
    Vec3 normal;  // zero: not checked (an edge)
  };
  const float diagonal = std::sqrt(2.0f);
  const Case cases[] = {
      {"capsule cap", Vec3(0, 0, -10), Vec3(0, 0, 1), "capsule", 8.0f, Vec3(0, 0, -1)},
      {"capsule side", Vec3(-10, 0, 0.5f), Vec3(1, 0, 0), "capsule", 9.5f, Vec3(-1, 0, 0)},
      {"capsule top", Vec3(0, 10, 1.2f), Vec3(0, -1, 0), "capsule", 9.5f, Vec3(0, 1, 0)},
      {"turned box edge", Vec3(10, 0, 0), Vec3(1, 0, 0), "box", 10.0f - diagonal, Vec3(0)},
      {"sphere", Vec3(0, 0, 10), Vec3(0, 0, 1), "ball", 7.0f, Vec3(0, 0, -1)},
      {"from inside the capsule", Vec3(0, 0, 0), Vec3(0, 0, 1), "ball", 17.0f, Vec3(0, 0, -1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RaycastHit hit;
    ASSERT_TRUE(physics().raycast(c.origin, c.direction, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), c.expected);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    if (c.normal != Vec3(0)) {
      EXPECT_NEAR(glm::dot(hit.normal, c.normal), 1.0f, 1e-3f);
    }
    EXPECT_NEAR(glm::length(hit.point - (c.origin + glm::normalize(c.direction) * c.distance)), 0.0f, 1e-3f);
  }
}

TEST_F(PhysicsTest, TriggersAreHitUnlessAskedNot) {
  box("volume", Vec3(0, 0, 5), Vec3(2)).getComponent<BoxCollider>()->setIsTrigger(true);
  box("wall", Vec3(0, 0, 10), Vec3(2));
  RaycastHit hit;
  ASSERT_TRUE(physics().raycast(Vec3(0), Vec3(0, 0, 1), hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "volume");
  ASSERT_TRUE(physics().raycast(Vec3(0), Vec3(0, 0, 1), hit, 100, layers::kDefaultRaycastMask, false));
  EXPECT_EQ(hit.collider->gameObject().name(), "wall");
}

TEST_F(PhysicsTest, DisabledColliderAndInactiveObjectAreNotHit) {
  GameObject& parent = engine.createObject("parent");
  GameObject& front = box("front", Vec3(0, 0, 5), Vec3(1), 0, &parent);
  box("back", Vec3(0, 0, 10));
  Collider& c = *front.getComponent<Collider>();
  const Vec3 o(0), d(0, 0, 1);
  EXPECT_EQ(nearest(o, d), "front");

  c.setEnabled(false);
  EXPECT_EQ(nearest(o, d), "back");
  c.setEnabled(true);
  EXPECT_EQ(nearest(o, d), "front");
  front.setActive(false);
  EXPECT_EQ(nearest(o, d), "back");
  front.setActive(true);
  parent.setActive(false);
  EXPECT_EQ(nearest(o, d), "back");
  parent.setActive(true);
  EXPECT_EQ(nearest(o, d), "front");

  // Created inactive: not in the world until activated; a template never.
  GameObject& late = box("late", Vec3(0, 0, 2));
  late.setActive(false);
  GameObject& tmpl = engine.createTemplate("template");
  tmpl.addComponent<BoxCollider>();
  tmpl.transform().setPosition(Vec3(0, 0, 1));
  EXPECT_EQ(nearest(o, d), "front");
  late.setActive(true);
  EXPECT_EQ(nearest(o, d), "late");

  // A copy of the template collides where it is placed, with its own body.
  tmpl.addComponent<Rigidbody>().setIsKinematic(true);
  GameObject& copy = engine.instantiate(tmpl, Vec3(30, 0, 0), identityRotation());
  copy.setName("copy");
  RaycastHit hit;
  ASSERT_TRUE(physics().raycast(Vec3(30, 0, -10), d, hit));
  EXPECT_EQ(&hit.collider->gameObject(), &copy);
  EXPECT_EQ(hit.rigidbody, copy.getComponent<Rigidbody>());
}

TEST_F(PhysicsTest, MovedObjectsAreHitWhereTheyAreInTheSameFrame) {
  GameObject& mover = engine.createObject("mover");
  mover.addComponent<Rigidbody>().setIsKinematic(true);
  box("part", Vec3(0), Vec3(1), 0, &mover);
  GameObject& post = box("post", Vec3(0, 0, 20));
  engine.runFrames(3);  // at least one physics step, which takes everything in

  const uint64_t before = physics().stats().poseSyncs;
  EXPECT_EQ(nearest(Vec3(0, 0, -10), Vec3(0, 0, 1)), "part");
  EXPECT_EQ(nearest(Vec3(0, 0, -10), Vec3(0, 0, 1)), "part");
  EXPECT_EQ(physics().stats().poseSyncs, before);  // nothing moved: no re-sync

  mover.transform().setPosition(Vec3(10, 0, 0));
  post.transform().setPosition(Vec3(10, 0, 20));
  EXPECT_EQ(nearest(Vec3(0, 0, -10), Vec3(0, 0, 1)), "");
  EXPECT_EQ(nearest(Vec3(10, 0, -10), Vec3(0, 0, 1)), "part");
  EXPECT_EQ(nearest(Vec3(10, 0, 15), Vec3(0, 0, 1)), "post");
  EXPECT_EQ(physics().stats().poseSyncs, before + 1);

  // Scale and settings changes reshape the collider.
  mover.transform().setLocalScale(Vec3(4));
  RaycastHit hit;
  ASSERT_TRUE(physics().raycast(Vec3(10, 0, -10), Vec3(0, 0, 1), hit));
  EXPECT_NEAR(hit.distance, 8.0f, 1e-2f);
  mover.transform().setLocalScale(Vec3(1));
  post.getComponent<BoxCollider>()->setSize(Vec3(6));
  ASSERT_TRUE(physics().raycast(Vec3(10, 0, 15), Vec3(0, 0, 1), hit));
  EXPECT_NEAR(hit.distance, 2.0f, 1e-2f);
}

TEST_F(PhysicsTest, RayOnTerrainFindsTheTerrainHeight) {
  GameObject& ground = engine.createObject("Terrain");
  ground.setLayer(kGround);
  TerrainData data = makeHillTerrain(65, 64, 10, 0.05f, Vec3(-32, 2, -32));
  const TerrainData copy = data;
  ground.addComponent<TerrainCollider>().setTerrainData(std::move(data));

  struct Case {
    float x, z, tolerance;
  };
  // Grid points are exact; inside a cell Bullet's two triangles differ a little from the
  // bilinear height.
  const Case cases[] = {{0, 0, 1e-3f}, {-31, 17, 1e-3f}, {12, -5, 1e-3f}, {3.5f, 7.25f, 0.05f}, {-20.3f, -9.8f, 0.05f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.z));
    RaycastHit hit;
    ASSERT_TRUE(physics().raycast(Vec3(c.x, 100, c.z), Vec3(0, -1, 0), hit));
    EXPECT_NEAR(hit.point.y, copy.heightAt(c.x, c.z), c.tolerance);
    EXPECT_GT(hit.normal.y, 0.5f);
    EXPECT_EQ(hit.collider->gameObject().name(), "Terrain");
  }
  RaycastHit hit;
  EXPECT_FALSE(physics().raycast(Vec3(0, 100, 0), Vec3(0, -1, 0), hit, 1000, ~layers::bit(kGround)));
  EXPECT_FALSE(physics().raycast(Vec3(40, 100, 0), Vec3(0, -1, 0), hit));  // beside the terrain
}

// Where a ray first goes under the terrain's surface, found by stepping along it a centimetre at
// a time up to `reach` metres: its distance, or -1 when it leaves the square `halfSize` round the
// terrain's centre (or runs out of reach) without crossing.
float firstCrossingByStepping(const TerrainData& terrain, const Vec3& origin, const Vec3& dir, float reach,
                              float halfSize) {
  for (float t = 0; t < reach; t += 0.01f) {
    const Vec3 at = origin + dir * t;
    if (std::fabs(at.x) > halfSize || std::fabs(at.z) > halfSize) return -1;
    if (at.y < terrain.heightAt(at.x, at.z)) return t;
  }
  return -1;
}

// Slanted rays over hills, the way the aim and the bot's sight look across the valley: the ray
// stops at its first crossing of the surface, found here by stepping along it, and a ray that
// leaves the terrain without crossing it hits nothing.
TEST_F(PhysicsTest, SlantedRayOverHillsStopsAtTheFirstCrossing) {
  GameObject& ground = engine.createObject("Terrain");
  ground.setLayer(kGround);
  TerrainData data = makeHillTerrain(65, 64, 10, 0.05f, Vec3(-32, 2, -32));
  const TerrainData copy = data;
  ground.addComponent<TerrainCollider>().setTerrainData(std::move(data));
  int crossed = 0, missed = 0;
  for (int yaw = 0; yaw < 360; yaw += 20) {
    for (float pitch : {-15.0f, -30.0f}) {
      SCOPED_TRACE("yaw " + std::to_string(yaw) + " pitch " + std::to_string(pitch));
      const float y = glm::radians(static_cast<float>(yaw)), p = glm::radians(pitch);
      const Vec3 origin(-6, 18, 4), dir(std::cos(p) * std::sin(y), std::sin(p), std::cos(p) * std::cos(y));
      const float first = firstCrossingByStepping(copy, origin, dir, 120, 32);
      RaycastHit hit;
      const bool hitSomething = physics().raycast(origin, dir, hit);
      if (first < 0) {
        ++missed;
        EXPECT_FALSE(hitSomething);
        continue;
      }
      ++crossed;
      ASSERT_TRUE(hitSomething);
      EXPECT_NEAR(hit.distance, first, 0.3f);
      EXPECT_NEAR(hit.point.y, copy.heightAt(hit.point.x, hit.point.z), 0.05f);
    }
  }
  EXPECT_GT(crossed, 0);
}

// Long, shallow rays across a valley-sized field of hills, the aim ray's case: the terrain is
// walked a piece at a time and the walk stops after its first crossing. The nearest hit is still
// the first crossing (found by stepping along the ray), also when the ray dips under a hill and
// comes out again; the all-hits cast gives the same crossing and every box on the ray, in front
// of it and behind it.
TEST_F(PhysicsTest, LongShallowRaysAcrossHillsFindTheFirstCrossingAndEveryBoxOnTheWay) {
  GameObject& ground = engine.createObject("Terrain");
  ground.setLayer(kGround);
  TerrainData data = makeHillTerrain(129, 256, 14, 0.03f, Vec3(-128, 0, -128));
  const TerrainData copy = data;
  ground.addComponent<TerrainCollider>().setTerrainData(std::move(data));
  const Vec3 origin(-100, copy.heightAt(-100, -90) + 12, -90);
  int crossed = 0, missed = 0, farCrossings = 0;
  for (int yaw = 0; yaw < 90; yaw += 6) {
    for (float pitch : {-1.0f, -3.0f, -6.0f}) {
      SCOPED_TRACE("yaw " + std::to_string(yaw) + " pitch " + std::to_string(pitch));
      const float y = glm::radians(static_cast<float>(yaw)), p = glm::radians(pitch);
      const Vec3 dir(std::cos(p) * std::sin(y), std::sin(p), std::cos(p) * std::cos(y));
      const float first = firstCrossingByStepping(copy, origin, dir, 400, 128);
      RaycastHit hit;
      const bool hitSomething = physics().raycast(origin, dir, hit, 10000, layers::bit(kGround));
      if (first < 0) {
        ++missed;
        EXPECT_FALSE(hitSomething);
        continue;
      }
      ++crossed;
      if (first > 100) ++farCrossings;
      ASSERT_TRUE(hitSomething);
      EXPECT_NEAR(hit.distance, first, 0.3f);

      // Boxes on the ray (one 2 m before the crossing, one beyond it) and one beside it.
      const float before = std::max(1.0f, first - 2.0f);
      GameObject& front = box("front", origin + dir * before, Vec3(0.5f), kZones);
      GameObject& behind = box("behind", origin + dir * (first + 30), Vec3(0.5f), kZones);
      GameObject& beside = box("beside", origin + dir * before + Vec3(0, 5, 0), Vec3(0.5f), kZones);
      const std::vector<RaycastHit> all =
          physics().raycastAll(origin, dir, 10000, layers::bit(kGround) | layers::bit(kZones));
      std::vector<std::string> names;
      for (const RaycastHit& h : all) {
        names.push_back(h.collider->gameObject().name());
        if (names.back() == "Terrain") {
          EXPECT_NEAR(h.distance, hit.distance, 1e-3f);
        }
      }
      EXPECT_EQ(names, (std::vector<std::string>{"front", "Terrain", "behind"}));
      ASSERT_TRUE(physics().raycast(origin, dir, hit, 10000, layers::bit(kGround) | layers::bit(kZones)));
      EXPECT_EQ(hit.collider->gameObject().name(), "front");
      for (GameObject* o : {&front, &behind, &beside}) engine.destroy(*o);
      engine.step();
    }
  }
  EXPECT_GT(crossed, 10);
  EXPECT_GT(farCrossings, 0);
}

// A lone spike on flat ground, standing on a sample at the corner of four of the blocks the
// terrain walk skips by their highest sample: level rays just under its tip, from every side and
// starting far off, hit its flanks; rays just over it hit nothing.
TEST_F(PhysicsTest, LevelRaysFindALoneSpikeOnABlockCorner) {
  GameObject& ground = engine.createObject("Terrain");
  ground.setLayer(kGround);
  TerrainData data;
  data.resolution = 65;
  data.size = 128;
  data.origin = Vec3(-64, 0, -64);
  data.heights.assign(65 * 65, 0.0f);
  data.heights[32 * 65 + 32] = 6;  // the sample at (0, 0), a corner of four blocks
  ground.addComponent<TerrainCollider>().setTerrainData(std::move(data));
  for (int yaw = 0; yaw < 360; yaw += 45) {
    SCOPED_TRACE("yaw " + std::to_string(yaw));
    const float y = glm::radians(static_cast<float>(yaw));
    const Vec3 dir(std::sin(y), 0, std::cos(y));
    RaycastHit hit;
    ASSERT_TRUE(physics().raycast(Vec3(0, 5, 0) - dir * 60.0f, dir, hit));
    EXPECT_NEAR(hit.distance, 60.0f, 0.5f);  // the flank at 5 m is within a sixth of a cell diagonal of the tip
    EXPECT_FALSE(physics().raycast(Vec3(0, 6.1f, 0) - dir * 60.0f, dir, hit));
  }
}

// ---- overlaps

// Counts Bullet's own allocations while installed (it allocates through btAlignedAlloc).
int g_bulletAllocations = 0;
void* countingAlloc(size_t size) {
  ++g_bulletAllocations;
  return std::malloc(size);
}
void countingFree(void* p) { std::free(p); }

TEST_F(PhysicsTest, OverlapSphereStopsAtTheBufferAndAllocatesNothing) {
  for (int i = 0; i < 5; ++i) sphere("in" + std::to_string(i), Vec3(i - 2.0f, 0, 1), 0.4f);
  sphere("out", Vec3(0, 0, 9), 0.4f);
  box("edge", Vec3(4.2f, 0, 0), Vec3(1)).getComponent<BoxCollider>()->setIsTrigger(true);  // 3.7 m away
  GameObject& animal = engine.createObject("animal");
  animal.addComponent<Rigidbody>().setIsKinematic(true);
  animal.transform().setPosition(Vec3(0, 0, -3));
  sphere("zone", Vec3(0, 0, -3), 0.5f, &animal).setLayer(kZones);

  Collider* results[10] = {};
  EXPECT_EQ(physics().overlapSphereNonAlloc(Vec3(0), 4.0f, std::span<Collider*>(results, 10)), 7);
  EXPECT_EQ(physics().overlapSphereNonAlloc(Vec3(0), 4.0f, results, layers::kAll, false), 6);  // no trigger
  EXPECT_EQ(physics().overlapSphereNonAlloc(Vec3(0), 4.0f, results, layers::bit(kZones)), 1);
  EXPECT_EQ(results[0]->gameObject().name(), "zone");

  Collider* three[3] = {};
  btAlignedAllocSetCustom(countingAlloc, countingFree);
  g_bulletAllocations = 0;
  const int n = physics().overlapSphereNonAlloc(Vec3(0), 4.0f, three, layers::bit(layers::kDefault));
  const int allocations = g_bulletAllocations;
  btAlignedAllocSetCustom(std::malloc, std::free);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(allocations, 0);
  for (Collider* c : three) {
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->gameObject().name().substr(0, 2), "in");
  }
  EXPECT_NE(three[0], three[1]);
  EXPECT_NE(three[1], three[2]);
  EXPECT_NE(three[0], three[2]);
}

// ---- triggers

class TriggerTest : public PhysicsTest {
 protected:
  // A trigger box at the origin; movers are spheres that code moves along +z.
  void SetUp() override {
    GameObject& t = box("trigger", Vec3(0), Vec3(2));
    t.getComponent<BoxCollider>()->setIsTrigger(true);
    triggerLog = &t.addComponent<EventLog>();
  }
  GameObject& makeMover(const std::string& name, bool withBody, float x = 0) {
    GameObject& m = sphere(name, Vec3(x, 0, -4), 0.5f);
    if (withBody) m.addComponent<Rigidbody>().setIsKinematic(true);
    m.addComponent<EventLog>();
    return m;
  }
  static EventLog& logOf(GameObject& o) { return *o.getComponent<EventLog>(); }
  void moveTo(GameObject& m, float z) {
    m.transform().setPosition(Vec3(m.transform().position().x, 0, z));
    engine.step();
  }
  using Calls = std::vector<std::string>;
  EventLog* triggerLog = nullptr;
};

TEST_F(TriggerTest, EnterAndExitFireOncePerPassWhenABodyIsInvolved) {
  GameObject& kinematic = makeMover("kinematic", true, -0.2f);
  GameObject& bodiless = makeMover("static", false, 0.2f);
  for (float z = -4; z <= 4; z += 0.1f) {
    kinematic.transform().setPosition(Vec3(-0.2f, 0, z));
    moveTo(bodiless, z);
  }
  for (int i = 0; i < 5; ++i) engine.step();
  // A static collider moved by code is still static: static against static never reports.
  EXPECT_EQ(triggerLog->calls, (Calls{"enter:kinematic", "exit:kinematic"}));
  EXPECT_EQ(logOf(kinematic).calls, (Calls{"enter:trigger", "exit:trigger"}));
  EXPECT_EQ(logOf(bodiless).calls, Calls{});
}

TEST_F(TriggerTest, EventsNameTheChildColliderAndReachItsRigidbodyOwner) {
  GameObject& car = engine.createObject("car");
  car.transform().setPosition(Vec3(0, 0, -6));
  car.addComponent<Rigidbody>().setIsKinematic(true);
  EventLog& carLog = car.addComponent<EventLog>();
  // Two parts of one compound body; only the front one reaches the trigger.
  GameObject& tail = sphere("tail", Vec3(0, 0, -7.5f), 0.5f, &car);
  GameObject& bumper = sphere("bumper", Vec3(0, 0, -4.5f), 0.5f, &car);
  EventLog& tailLog = tail.addComponent<EventLog>();
  EventLog& bumperLog = bumper.addComponent<EventLog>();
  for (float z = -6; z <= -1.5f; z += 0.25f) moveTo(car, z);
  EXPECT_EQ(triggerLog->calls, Calls{"enter:bumper"});
  EXPECT_EQ(bumperLog.calls, Calls{"enter:trigger"});
  EXPECT_EQ(carLog.calls, Calls{"enter:trigger"});
  EXPECT_EQ(tailLog.calls, Calls{});
}

TEST_F(TriggerTest, TriggerOnABodyMeetsTheTerrain) {
  GameObject& ground = engine.createObject("Terrain");
  // Under the static trigger box too, which must never report the (static) terrain.
  ground.addComponent<TerrainCollider>().setTerrainData(makeHillTerrain(33, 32, 2, 0.05f, Vec3(-16, 0, -16)));
  const TerrainData& data = ground.getComponent<TerrainCollider>()->terrainData();
  // A sphere and a box trigger on kinematic bodies, lowered onto the terrain and lifted again.
  for (bool useBox : {false, true}) {
    SCOPED_TRACE(useBox ? "box" : "sphere");
    GameObject& probe = engine.createObject(useBox ? "boxProbe" : "sphereProbe");
    const Vec3 at(10, 0, 5);
    const float groundY = data.heightAt(at.x, at.z);
    probe.transform().setPosition(at + Vec3(0, groundY + 3, 0));
    probe.addComponent<Rigidbody>().setIsKinematic(true);
    if (useBox) {
      probe.addComponent<BoxCollider>().setSize(Vec3(1));
    } else {
      probe.addComponent<SphereCollider>().setRadius(0.5f);
    }
    probe.getComponent<Collider>()->setIsTrigger(true);
    EventLog& log = probe.addComponent<EventLog>();
    engine.runFrames(5);
    EXPECT_EQ(log.calls, Calls{});
    probe.transform().setPosition(at + Vec3(0, groundY + 0.3f, 0));
    engine.runFrames(5);
    EXPECT_EQ(log.calls, Calls{"enter:Terrain"});
    probe.transform().setPosition(at + Vec3(0, groundY + 3, 0));
    engine.runFrames(5);
    EXPECT_EQ(log.calls, (Calls{"enter:Terrain", "exit:Terrain"}));
    engine.destroy(probe);
    engine.step();
  }
  EXPECT_EQ(triggerLog->calls, Calls{});
}

// A wide slab over flat ground with one tall sample: the answer must come from the triangles
// that reach into the slab, also when the tall sample itself lies beside the slab's footprint.
TEST_F(TriggerTest, ASlabOverTheTerrainMeetsOnlyTheTrianglesThatReachIt) {
  GameObject& ground = engine.createObject("Terrain");
  TerrainData flat = makeHillTerrain(17, 16, 0, 0.05f, Vec3(-8, 0, -8));  // one sample a metre
  flat.heights[13 * 17 + 8] = 2;  // a spike at world (0, 2, 5), clear of the fixture's trigger
  ground.addComponent<TerrainCollider>().setTerrainData(flat);
  struct Case {
    const char* what;
    float x, bottom;
    bool meets;
  };
  const Case cases[] = {
      {"over the spike, below its top", 0, 1.5f, true},
      {"over the spike, above its top", 0, 2.1f, false},
      {"beside the spike, its slope reaching in", 1.4f, 1.0f, true},
      {"beside the spike, over its slope", 1.4f, 1.3f, false},
      {"far from the spike, just over the ground", 5, 0.05f, false},
      {"far from the spike, into the ground", 5, -0.1f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject& slab = engine.createObject("slab");
    slab.transform().setPosition(Vec3(c.x, c.bottom + 0.25f, 5));
    slab.addComponent<Rigidbody>().setIsKinematic(true);
    slab.addComponent<BoxCollider>().setSize(Vec3(2, 0.5f, 2));
    slab.getComponent<Collider>()->setIsTrigger(true);
    EventLog& log = slab.addComponent<EventLog>();
    engine.runFrames(3);
    EXPECT_EQ(log.calls, c.meets ? Calls{"enter:Terrain"} : Calls{});
    engine.destroy(slab);
    engine.step();
  }
}

// Turned and tilted boxes over a ramp, the way a trigger on a turning, climbing animal meets a
// hillside: a box meets the ground just when its lowest corner, measured square to the ramp,
// is under it (here 6 cm either way: Bullet rounds a box's corners by its 4 cm margin).
TEST_F(TriggerTest, ATurnedBoxMeetsARampJustWhenItsLowestCornerIsUnderIt) {
  GameObject& ground = engine.createObject("Terrain");
  TerrainData ramp = makeHillTerrain(17, 16, 0, 0.05f, Vec3(-8, 0, -8));
  for (int z = 0; z < 17; ++z)
    for (int x = 0; x < 17; ++x) ramp.heights[static_cast<size_t>(z * 17 + x)] = 0.25f * static_cast<float>(x - 8);
  ground.addComponent<TerrainCollider>().setTerrainData(ramp);
  const Vec3 up = glm::normalize(Vec3(-0.25f, 1, 0));  // the ramp's normal; the ramp holds the origin
  const Vec3 half(1, 0.25f, 0.75f);
  const Vec3 turns[] = {{0, 45, 0}, {20, 30, 10}, {0, 0, 35}, {60, 0, 0}, {-15, 120, -40}};
  for (const Vec3& turn : turns) {
    for (float gap : {0.06f, -0.06f}) {
      SCOPED_TRACE("turn " + std::to_string(turn.x) + "," + std::to_string(turn.y) + "," + std::to_string(turn.z) +
                   " gap " + std::to_string(gap));
      const Quat q = eulerToQuat(turn);
      float reach = 0;
      for (int a = 0; a < 3; ++a) {
        Vec3 axis(0);
        axis[a] = 1;
        reach += half[a] * std::fabs(glm::dot(up, q * axis));
      }
      // The centre above the point (4, 1, 5) of the ramp (clear of the fixture's trigger), its
      // lowest corner `gap` off it.
      const Vec3 centre = Vec3(4, 1, 5) + up * (reach + gap);
      GameObject& box = engine.createObject("box");
      box.transform().setPositionAndRotation(centre, q);
      box.addComponent<Rigidbody>().setIsKinematic(true);
      box.addComponent<BoxCollider>().setSize(half * 2.0f);
      box.getComponent<Collider>()->setIsTrigger(true);
      EventLog& log = box.addComponent<EventLog>();
      engine.runFrames(3);
      EXPECT_EQ(log.calls, gap < 0 ? Calls{"enter:Terrain"} : Calls{});
      engine.destroy(box);
      engine.step();
    }
  }
}

enum class Leave { DisableCollider, DeactivateObject, Destroy };

class TriggerLeaveTest : public TriggerTest, public ::testing::WithParamInterface<Leave> {};

TEST_P(TriggerLeaveTest, ExitFiresAtOnceWhenTheOtherLeavesTheWorld) {
  GameObject& m = makeMover("mover", true);
  moveTo(m, 0);
  moveTo(m, 0);
  ASSERT_EQ(triggerLog->calls, Calls{"enter:mover"});
  switch (GetParam()) {
    case Leave::DisableCollider:
      m.getComponent<Collider>()->setEnabled(false);
      EXPECT_EQ(triggerLog->calls, (Calls{"enter:mover", "exit:mover"}));
      EXPECT_EQ(logOf(m).calls, (Calls{"enter:trigger", "exit:trigger"}));
      break;
    case Leave::DeactivateObject:
      m.setActive(false);
      EXPECT_EQ(triggerLog->calls, (Calls{"enter:mover", "exit:mover"}));
      break;
    case Leave::Destroy:
      engine.destroy(m);
      engine.step();
      EXPECT_EQ(triggerLog->calls, (Calls{"enter:mover", "exit:mover"}));
      break;
  }
  for (int i = 0; i < 5; ++i) engine.step();
  EXPECT_EQ(triggerLog->exits, 1);
  if (GetParam() == Leave::DisableCollider) {
    // Back in the world inside the trigger: a new pass.
    m.getComponent<Collider>()->setEnabled(true);
    engine.step();
    engine.step();
    EXPECT_EQ(triggerLog->calls, (Calls{"enter:mover", "exit:mover", "enter:mover"}));
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, TriggerLeaveTest,
                         ::testing::Values(Leave::DisableCollider, Leave::DeactivateObject, Leave::Destroy),
                         [](const ::testing::TestParamInfo<Leave>& i) -> std::string {
                           switch (i.param) {
                             case Leave::DisableCollider: return "DisableCollider";
                             case Leave::DeactivateObject: return "DeactivateObject";
                             case Leave::Destroy: return "Destroy";
                           }
                           return "Unknown";
                         });

class TriggerCallbackTest : public TriggerTest, public ::testing::WithParamInterface<EventLog::OnEnter> {};

TEST_P(TriggerCallbackTest, ChangingTheWorldInsideOnTriggerEnterIsSafe) {
  using OnEnter = EventLog::OnEnter;
  const OnEnter action = GetParam();
  triggerLog->onEnter = action;
  // Three movers enter in the same step, so callbacks change the world between deliveries.
  std::vector<GameObject*> movers;
  for (int i = 0; i < 3; ++i) movers.push_back(&makeMover("m" + std::to_string(i), true, i * 0.3f - 0.3f));
  engine.step();
  for (GameObject* m : movers) m->transform().setPosition(Vec3(m->transform().position().x, 0, 0));
  engine.step();
  engine.step();
  switch (action) {
    case OnEnter::DestroyOther:
      // The movers were told of the enter, then destroyed at the end of the frame.
      EXPECT_EQ(triggerLog->calls, (Calls{"enter:m0", "enter:m1", "enter:m2", "exit:m0", "exit:m1", "exit:m2"}));
      EXPECT_EQ(physics().stats().colliders, 1);
      break;
    case OnEnter::DestroySelf:
      // The trigger stays until the end of the frame, then every mover is told it left.
      for (GameObject* m : movers) EXPECT_EQ(logOf(*m).calls, (Calls{"enter:trigger", "exit:trigger"}));
      EXPECT_EQ(physics().stats().colliders, 3);
      break;
    case OnEnter::DeactivateOther:
    case OnEnter::DisableOtherCollider:
      // Each mover leaves while its enter is being delivered: the trigger hears enter then exit,
      // the mover, never told of the enter, hears neither.
      EXPECT_EQ(triggerLog->calls, (Calls{"enter:m0", "exit:m0", "enter:m1", "exit:m1", "enter:m2", "exit:m2"}));
      for (GameObject* m : movers) EXPECT_EQ(logOf(*m).calls, Calls{});
      EXPECT_EQ(physics().stats().colliders, 1);
      break;
    case OnEnter::Nothing:
      break;
  }
  // Later steps stay quiet: no pair outlived its collider.
  const size_t before = triggerLog && action != OnEnter::DestroySelf ? triggerLog->calls.size() : 0;
  for (int i = 0; i < 5; ++i) engine.step();
  if (action != OnEnter::DestroySelf) {
    EXPECT_EQ(triggerLog->calls.size(), before);
  }
}

INSTANTIATE_TEST_SUITE_P(Actions, TriggerCallbackTest,
                         ::testing::Values(EventLog::OnEnter::DestroyOther, EventLog::OnEnter::DestroySelf,
                                           EventLog::OnEnter::DeactivateOther,
                                           EventLog::OnEnter::DisableOtherCollider),
                         [](const ::testing::TestParamInfo<EventLog::OnEnter>& i) -> std::string {
                           using E = EventLog::OnEnter;
                           switch (i.param) {
                             case E::Nothing: return "Nothing";
                             case E::DestroyOther: return "DestroyOther";
                             case E::DestroySelf: return "DestroySelf";
                             case E::DeactivateOther: return "DeactivateOther";
                             case E::DisableOtherCollider: return "DisableOtherCollider";
                           }
                           return "Unknown";
                         });

// ---- collisions and the step

TEST_F(PhysicsTest, FallingBoxLandsOnceWithNormalsPointingAtTheReceiver) {
  GameObject& ground = box("ground", Vec3(0), Vec3(10, 1, 10));
  EventLog& groundLog = ground.addComponent<EventLog>();
  GameObject& crate = box("crate", Vec3(0, 3, 0));
  crate.addComponent<Rigidbody>();
  EventLog& crateLog = crate.addComponent<EventLog>();

  for (int i = 0; i < 180; ++i) engine.step();
  EXPECT_EQ(crateLog.collisions, 1);
  EXPECT_EQ(groundLog.collisions, 1);
  EXPECT_EQ(crateLog.collisionWith, "ground");
  EXPECT_EQ(groundLog.collisionWith, "crate");
  ASSERT_FALSE(crateLog.contacts.empty());
  ASSERT_FALSE(groundLog.contacts.empty());
  for (const ContactPoint& p : crateLog.contacts) {
    EXPECT_GT(p.normal.y, 0.95f);
    EXPECT_NEAR(p.point.y, 0.5f, 0.05f);
  }
  for (const ContactPoint& p : groundLog.contacts) EXPECT_LT(p.normal.y, -0.95f);
  // The ground (at rest) moves up relative to the falling crate.
  EXPECT_GT(crateLog.relativeVelocity.y, 3.0f);
  EXPECT_LT(groundLog.relativeVelocity.y, -3.0f);
  // Written back: resting on the ground.
  EXPECT_NEAR(crate.transform().position().y, 1.0f, 0.05f);
}

TEST_F(PhysicsTest, IgnoredPairDoesNotCollide) {
  for (bool ignore : {false, true}) {
    SCOPED_TRACE(ignore);
    GameObject& ground = box("ground", Vec3(0), Vec3(10, 1, 10));
    GameObject& crate = box("crate", Vec3(0, 2, 0));
    crate.addComponent<Rigidbody>();
    EventLog& log = crate.addComponent<EventLog>();
    engine.step();
    physics().ignoreCollision(*crate.getComponent<Collider>(), *ground.getComponent<Collider>(), ignore);
    EXPECT_EQ(physics().isIgnoringCollision(*ground.getComponent<Collider>(), *crate.getComponent<Collider>()), ignore);
    for (int i = 0; i < 120; ++i) engine.step();
    if (ignore) {
      EXPECT_LT(crate.transform().position().y, -2.0f);
      EXPECT_EQ(log.collisions, 0);
    } else {
      EXPECT_NEAR(crate.transform().position().y, 1.0f, 0.05f);
      EXPECT_EQ(log.collisions, 1);
    }
    engine.destroy(ground);
    engine.destroy(crate);
    engine.step();
  }
}

TEST_F(PhysicsTest, TimeScaleZeroStopsTheSimulation) {
  GameObject& crate = box("crate", Vec3(0, 10, 0));
  crate.addComponent<Rigidbody>();
  engine.step();
  const uint64_t steps = physics().stats().steps;
  const float y = crate.transform().position().y;
  engine.time().setTimeScale(0);
  for (int i = 0; i < 30; ++i) engine.step();
  EXPECT_EQ(physics().stats().steps, steps);
  EXPECT_EQ(crate.transform().position().y, y);
  engine.time().setTimeScale(1);
  for (int i = 0; i < 30; ++i) engine.step();
  EXPECT_LT(crate.transform().position().y, y - 1.0f);
}

TEST_F(PhysicsTest, KinematicBodyFollowsCodeAndMovePositionLandsAtTheStep) {
  GameObject& lift = box("lift", Vec3(0));
  Rigidbody& rb = lift.addComponent<Rigidbody>();
  rb.setIsKinematic(true);
  for (int i = 0; i < 30; ++i) engine.step();
  EXPECT_EQ(lift.transform().position(), Vec3(0));  // no gravity on a kinematic body

  rb.movePosition(Vec3(0, 1, 0));
  EXPECT_EQ(lift.transform().position(), Vec3(0));
  for (int i = 0; i < 3; ++i) engine.step();
  EXPECT_EQ(lift.transform().position(), Vec3(0, 1, 0));

  // Switching to dynamic lets it fall; back to kinematic holds it.
  rb.setIsKinematic(false);
  for (int i = 0; i < 30; ++i) engine.step();
  const float y = lift.transform().position().y;
  EXPECT_LT(y, 0.5f);
  rb.setIsKinematic(true);
  for (int i = 0; i < 30; ++i) engine.step();
  EXPECT_EQ(lift.transform().position().y, y);
}

TEST_F(PhysicsTest, CentreOfMassDecidesWhetherABoxTips) {
  struct Case {
    float comX;
    bool tips;
  };
  for (const Case c : {Case{0.0f, false}, Case{0.3f, false}, Case{0.9f, true}}) {
    SCOPED_TRACE(c.comX);
    GameObject& ground = box("ground", Vec3(0), Vec3(10, 1, 10));
    GameObject& crate = box("crate", Vec3(0, 1.0f, 0));
    Rigidbody& rb = crate.addComponent<Rigidbody>();
    rb.setCenterOfMass(Vec3(c.comX, 0, 0));
    engine.step();
    engine.step();
    EXPECT_NEAR(crate.transform().position().x, 0.0f, 0.01f);  // the object itself does not move
    for (int i = 0; i < 150; ++i) engine.step();
    const float tilt = angleBetween(crate.transform().rotation(), identityRotation());
    if (c.tips) {
      EXPECT_GT(tilt, 20.0f);
      EXPECT_GT(crate.transform().position().x, 0.3f);  // fell towards its heavy side
    } else {
      EXPECT_LT(tilt, 1.0f);
    }
    engine.destroy(ground);
    engine.destroy(crate);
    engine.step();
  }
}

// ---- wheels

TEST_F(PhysicsTest, CarOnWheelsDrivesSteersAndBrakes) {
  box("ground", Vec3(0, -0.5f, 0), Vec3(200, 1, 200));
  GameObject& car = engine.createObject("car");
  car.transform().setPosition(Vec3(0, 1.0f, 0));
  Rigidbody& rb = car.addComponent<Rigidbody>();
  rb.setMass(1200);
  box("chassis", Vec3(0, 1.2f, 0), Vec3(1.8f, 0.6f, 4), 0, &car);
  std::vector<WheelCollider*> wheels;
  for (Vec3 at : {Vec3(-0.9f, 0.8f, 1.4f), Vec3(0.9f, 0.8f, 1.4f), Vec3(-0.9f, 0.8f, -1.4f), Vec3(0.9f, 0.8f, -1.4f)}) {
    GameObject& w = engine.createObject("wheel", &car);
    w.transform().setPosition(at);
    wheels.push_back(&w.addComponent<WheelCollider>());
  }
  for (int i = 0; i < 120; ++i) engine.step();
  for (WheelCollider* w : wheels) {
    EXPECT_TRUE(w->isGrounded());
    Vec3 p;
    Quat q;
    w->getWorldPose(p, q);
    EXPECT_NEAR(p.y, w->radius(), 0.05f);  // the wheel stands on the ground
  }
  EXPECT_GT(car.transform().position().y, 0.5f);

  for (int k : {2, 3}) wheels[static_cast<size_t>(k)]->setMotorTorque(800);
  for (int i = 0; i < 180; ++i) engine.step();
  const Vec3 driven = car.transform().position();
  EXPECT_GT(rb.velocity().z, 2.0f);
  EXPECT_NEAR(driven.x, 0.0f, 0.3f);
  EXPECT_GT(wheels[2]->rpm(), 10.0f);

  for (int k : {0, 1}) wheels[static_cast<size_t>(k)]->setSteerAngle(25);
  for (int i = 0; i < 120; ++i) engine.step();
  EXPECT_GT(car.transform().position().x, driven.x + 0.5f);  // turned right

  for (WheelCollider* w : wheels) {
    w->setMotorTorque(0);
    w->setSteerAngle(0);
    w->setBrakeTorque(3000);
  }
  for (int i = 0; i < 300; ++i) engine.step();
  EXPECT_LT(glm::length(rb.velocity()), 0.2f);
}

}  // namespace
}  // namespace hunter
