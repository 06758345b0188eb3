// Transforms, lookups, instantiation and handles.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine.h"
#include "platform/layers.h"
#include "platform/log.h"

namespace hunter {
namespace {

// Checks the engine's object layer: transform maths and hierarchy, copying of templates, handles
// that outlive their targets, lookups, scene switches and mass teardown, plus free maths
// functions. Each test that needs objects builds its own Engine, so no objects carry over between
// tests. Destruction and scene switches are requested first and checked only after engine.step().
// Health is the component shared by the copy, handle and lookup tests. Vectors are compared one
// component at a time within a tolerance, since rotations leave rounding errors.
void expectNear(const Vec3& a, const Vec3& b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Transform, ParentChainComposesPoseAndConvertsBothWays) {
  Engine engine;
  GameObject& parent = engine.createObject("parent");
  parent.transform().setPosition({10, 0, 0});
  parent.transform().setEulerAngles({0, 90, 0});  // forward becomes +x
  parent.transform().setLocalScale({2, 2, 2});
  GameObject& child = engine.createObject("child", &parent);
  child.transform().setLocalPosition({0, 0, 1});
  expectNear(parent.transform().forward(), {1, 0, 0});
  // Scale applies first, then rotation, then translation: (0,0,1) doubles to (0,0,2), the 90
  // degree yaw turns it into (2,0,0), and the parent's position makes it (12,0,0).
  expectNear(child.transform().position(), {12, 0, 0});
  expectNear(parent.transform().inverseTransformPoint({12, 0, 0}), {0, 0, 1});
  // Directions take the rotation but not the scale, so the result has length 1, not 2.
  expectNear(child.transform().transformDirection({0, 0, 1}), {1, 0, 0});
  expectNear(child.transform().inverseTransformDirection({1, 0, 0}), {0, 0, 1});
  // A world position is converted back through the parent: the offset (0,4,0) is unchanged by the
  // yaw, then halved by the scale of 2.
  child.transform().setPosition({10, 4, 0});
  expectNear(child.transform().localPosition(), {0, 2, 0});
}

TEST(Transform, SetParentKeepsOrDropsWorldPose) {
  Engine engine;
  GameObject& a = engine.createObject("a");
  a.transform().setPosition({5, 0, 0});
  GameObject& b = engine.createObject("b");
  b.transform().setPosition({1, 1, 1});
  // With true the world pose is kept, so the local x becomes 1 - 5 = -4; with false, below, the
  // local pose is kept and the world x becomes 5 + 1 = 6.
  b.transform().setParent(&a.transform(), true);
  expectNear(b.transform().position(), {1, 1, 1});
  expectNear(b.transform().localPosition(), {-4, 1, 1});
  GameObject& c = engine.createObject("c");
  c.transform().setPosition({1, 1, 1});
  c.transform().setParent(&a.transform(), false);
  expectNear(c.transform().position(), {6, 1, 1});
  LogCapture log;
  a.transform().setParent(&c.transform());  // a cycle: refused
  EXPECT_EQ(a.transform().parent(), nullptr);
  EXPECT_TRUE(log.contains("descendant"));
}

TEST(Transform, RotateAroundLookAtAndEulerRoundTrip) {
  Engine engine;
  GameObject& o = engine.createObject("o");
  o.transform().setPosition({1, 0, 0});
  o.transform().rotateAround({0, 0, 0}, axis::up, 90);
  expectNear(o.transform().position(), {0, 0, -1});
  o.transform().lookAt(Vec3{0, 0, 5});
  expectNear(o.transform().forward(), {0, 0, 1});
  for (Vec3 e : {Vec3{10, 20, 30}, Vec3{350, 45, 0}, Vec3{0, 270, 15}}) {
    Vec3 back = quatToEuler(eulerToQuat(e));
    // Compares the rotations, not the angles, because different triples can describe the same one:
    // 350 and -10 degrees, for instance.
    EXPECT_LT(angleBetween(eulerToQuat(back), eulerToQuat(e)), 0.01f);
  }
  // z first, then x, then y: pitching down then turning right looks down and to the right.
  Vec3 f = eulerToQuat({30, 90, 0}) * axis::forward;
  // Pitching 30 gives (0,-0.5,0.87), and the yaw then swings that to (0.87,-0.5,0). In the
  // opposite order forward would already lie on the x axis when pitched, leaving y at 0.
  EXPECT_GT(f.x, 0.8f);
  EXPECT_LT(f.y, -0.4f);
}

TEST(Transform, ChildrenByIndexAndPath) {
  Engine engine;
  GameObject& root = engine.createObject("root");
  GameObject& a = engine.createObject("a", &root);
  engine.createObject("b", &root);
  GameObject& deep = engine.createObject("deep", &a);
  EXPECT_EQ(root.transform().childCount(), 2);
  EXPECT_EQ(&root.transform().getChild(0)->gameObject(), &a);
  // A path given to a transform starts below it, without its own name; the engine-wide find below
  // starts at the root's name.
  EXPECT_EQ(&root.transform().find("a/deep")->gameObject(), &deep);
  EXPECT_EQ(root.transform().find("a/missing"), nullptr);
  LogCapture log;
  EXPECT_EQ(root.transform().getChild(5), nullptr);
  EXPECT_TRUE(log.contains("out of range"));
  EXPECT_EQ(engine.find("root/a/deep"), &deep);
}

struct Health : BehaviourOf<Health> {
  int hp = 100;
  std::string label = "x";
  ObjectRef head;          // points into its own tree: follows the copy
  ObjectRef outside;       // points elsewhere: stays
  Ref<Health> self;
  // Stays 0 on the template, so a 1 on the copy comes from the copy's own onCreate, run once.
  int created = 0;
  void onCreate() override { ++created; }
};

TEST(Instantiate, CopiesFieldsAndRedirectsHandlesIntoTheCopy) {
  Engine engine;
  GameObject& world = engine.createObject("world");
  GameObject& tmpl = engine.createTemplate("Deer");
  tmpl.setTag("Enemy");
  // The name has to be registered before setLayer can resolve it; the copy is later checked for
  // the number 14.
  ASSERT_TRUE(layers::setName(14, "Herd"));
  tmpl.setLayer("Herd");
  GameObject& head = engine.createObject("Head", &tmpl);
  head.transform().setLocalPosition({0, 1.5f, 0.5f});
  Health& h = tmpl.addComponent<Health>();
  h.hp = 42;
  h.label = "doe";
  h.head = &head;
  h.outside = &world;
  h.self = &h;
  EXPECT_EQ(h.created, 0);                              // templates never run
  EXPECT_EQ(engine.findWithTag("Enemy"), nullptr);      // nor are they found

  GameObject& copy = engine.instantiate(tmpl, {10, 0, 0}, eulerToQuat({0, 90, 0}));
  Health* c = copy.getComponent<Health>();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->hp, 42);
  EXPECT_EQ(c->label, "doe");
  EXPECT_EQ(c->created, 1);
  EXPECT_EQ(copy.tag(), "Enemy");
  EXPECT_EQ(copy.layer(), 14);
  ASSERT_TRUE(c->head);
  EXPECT_NE(c->head.get(), &head);
  EXPECT_EQ(c->head->parentObject(), &copy);
  EXPECT_EQ(c->outside.get(), &world);
  EXPECT_EQ(c->self.get(), c);
  // The yaw turns the head's local z offset of 0.5 into +x, giving 10 + 0.5; its height of 1.5 is
  // unaffected.
  expectNear(c->head->transform().position(), {10.5f, 1.5f, 0});
  EXPECT_EQ(engine.findWithTag("Enemy"), &copy);
  EXPECT_EQ(engine.findObjectOfType<Health>(), c);
}

TEST(Handles, ResolveToNullAfterDestructionAndNeverToASlotReuser) {
  Engine engine;
  GameObject& a = engine.createObject("a");
  Health& h = a.addComponent<Health>();
  ObjectRef ra = &a;
  Ref<Health> rh = &h;
  engine.destroy(a);
  engine.step();
  EXPECT_FALSE(ra);
  EXPECT_FALSE(rh);
  // A handle that remembered only the slot would now resolve to b, or to b's Health.
  GameObject& b = engine.createObject("b");  // likely takes a's slot
  b.addComponent<Health>();
  EXPECT_FALSE(ra);
  EXPECT_FALSE(rh);
}

TEST(Handles, ClassWideHandleSurvivesItsEngine) {
  // Static, so it outlives the first engine. The second engine then fills the same early position
  // with another Health, which the old handle must not pick up.
  static Ref<Health> kept;
  {
    Engine first;
    kept = &first.createObject("a").addComponent<Health>();
    EXPECT_TRUE(kept);
  }
  Engine second;
  second.createObject("b").addComponent<Health>();
  EXPECT_FALSE(kept);
}

TEST(Lookup, FindsOnlyActiveObjects) {
  Engine engine;
  GameObject& a = engine.createObject("Player");
  a.setTag("Player");
  a.addComponent<Health>();
  a.setActive(false);
  EXPECT_EQ(engine.findWithTag("Player"), nullptr);
  EXPECT_EQ(engine.find("Player"), nullptr);
  EXPECT_EQ(engine.findObjectOfType<Health>(), nullptr);
  a.setActive(true);
  EXPECT_EQ(engine.findWithTag("Player"), &a);
  GameObject& child = engine.createObject("kid", &a);
  child.addComponent<Health>();
  // The search includes the starting object: one Health on a and one on kid.
  EXPECT_EQ(a.getComponentsInChildren<Health>().size(), 2u);
  // The upward search also starts at the object itself, so kid's own Health wins over its
  // parent's.
  EXPECT_EQ(child.getComponentInParent<Health>(), child.getComponent<Health>());
}

TEST(SceneSwitch, DestroysAllButSurvivorsThenBuilds) {
  Engine engine;
  GameObject& keep = engine.createObject("keep");
  keep.setSurvivesSceneSwitch(true);
  ObjectRef gone = &engine.createObject("gone");
  // The builder captures engine by reference and must run while it is alive; the single step below
  // both clears the old scene and runs it.
  engine.requestSceneSwitch([&] { engine.createObject("fresh").addComponent<Health>(); });
  engine.step();
  EXPECT_FALSE(gone);
  EXPECT_NE(engine.find("keep"), nullptr);
  ASSERT_NE(engine.find("fresh"), nullptr);
  EXPECT_EQ(engine.find("fresh")->getComponent<Health>()->created, 1);
}

TEST(Maths, EngineConventions) {
  // The shortest signed turn: 10 - 350 = -340, which wraps to 20.
  EXPECT_FLOAT_EQ(deltaAngle(350, 10), 20);
  EXPECT_FLOAT_EQ(deltaAngle(10, 350), -20);
  EXPECT_FLOAT_EQ(lerpClamped(0, 10, 1.5f), 10);
  EXPECT_FLOAT_EQ(lerpClamped(0, 10, -1), 0);
  Random r(7);
  bool sawLow = false, sawHighInt = false;
  for (int i = 0; i < 2000; ++i) {
    int v = r.range(0, 3);
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 3);  // upper end excluded
    // Bounds alone would also pass for a range that never reached its ends, so 0 and 2 must both
    // turn up.
    sawLow |= v == 0;
    sawHighInt |= v == 2;
    float f = r.range(1.0f, 2.0f);
    EXPECT_GE(f, 1.0f);
    EXPECT_LE(f, 2.0f);  // upper end included
  }
  EXPECT_TRUE(sawLow && sawHighInt);
  // An empty integer range returns its lower bound.
  EXPECT_EQ(r.range(5, 5), 5);
  // The fractional stride samples mostly between whole coordinates, where the noise varies.
  for (float x = 0; x < 50; x += 3.3f) {
    float n = perlinNoise(x, x * 0.7f);
    EXPECT_GE(n, 0.0f);
    EXPECT_LE(n, 1.0f);
  }
  Vec3 f = lookRotation({1, 0, 0}) * axis::forward;
  expectNear(f, {1, 0, 0});
  expectNear(lookRotation({0, 0, 1}) * axis::right, {1, 0, 0});
}

TEST(Maths, DistanceToATriangleFromEachOfItsRegions) {
  // The triangle (0,0,0) (2,0,0) (0,2,0): the nearest point is on its face, an edge or a corner.
  const Vec3 a(0, 0, 0), b(2, 0, 0), c(0, 2, 0);
  // Each point's nearest feature is the one named: (2,2,0) projects onto bc at (1,1,0), a distance
  // of sqrt(2), while (3,-1,1) lies past the ends of both edges at b, giving sqrt(3).
  struct Case {
    const char* region;
    Vec3 point;
    float distance;
  } cases[] = {{"face", {0.5f, 0.5f, 3}, 3},      {"corner a", {-1, -1, 0}, std::sqrt(2.0f)},
               {"corner b", {3, -1, 1}, std::sqrt(3.0f)}, {"corner c", {-1, 4, 0}, std::sqrt(5.0f)},
               {"edge ab", {1, -2, 0}, 2},          {"edge ac", {-3, 1, 4}, 5},
               {"edge bc", {2, 2, 0}, std::sqrt(2.0f)}, {"on the face", {0.5f, 1, 0}, 0}};
  for (const Case& k : cases) EXPECT_NEAR(distanceToTriangle(k.point, a, b, c), k.distance, 1e-5f) << k.region;
}

// One by one, each child would scan and shift its parent's list: minutes at this size, past the
// suite's time limit. Taken whole, the teardown is a fraction of a second.
TEST(ObjectTeardown, AParentWithAMillionChildrenGoesInOneLinearPass) {
  Engine engine;
  GameObject& route = engine.createObject("route");
  GameObject& keep = engine.createObject("keep");
  for (int i = 0; i < 1'000'000; ++i) engine.createObject("Route point", &route);
  GameObject& last = engine.find("route")->transform().getChild(999'999)->gameObject();
  // Taken before the destroy, because the reference itself dangles after the step and only the
  // handle may still be tested.
  const ObjectRef lastRef = &last;
  engine.destroy(route);
  engine.step();
  EXPECT_EQ(engine.objectCount(), 1u);
  EXPECT_EQ(engine.find("route"), nullptr);
  EXPECT_FALSE(lastRef);
  EXPECT_EQ(engine.find("keep"), &keep);
}

}  // namespace
}  // namespace hunter
