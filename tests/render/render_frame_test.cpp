// What the renderer is asked to draw, without a GPU: camera order and viewports, culling by layer,
// view volume and distance, the transparent order, outlines, filters and particles, code-made
// meshes; and the window's input routing (mouse, wheel, keys,
// typing, controller buttons) into Input and the UiSystem.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fixtures/RenderDemo.h"
#include "platform/animation.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/layers.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/render_gl_internal.h"
#include "platform/ui.h"
#include "platform/window_sdl.h"

namespace hunter {
namespace {

// Builds small scenes on an Engine, asks describeFrame what would be drawn, and checks the lists
// of each camera pass, so neither a window nor a GPU is needed. Other tests look straight at
// particle bursts, at the null backend's counters and at the generated shape and terrain meshes.
// The window tests share a fixture that holds the demo scene and sends hand-made SDL events
// through routeSdlEvent, then steps the engine where the effect shows up in a later frame. Frame
// descriptions point at renderers and bursts owned by the engine, so the engine must outlive them.
Camera& addCamera(Engine& e, const std::string& name, float depth, Vec3 position = Vec3(0), Vec3 euler = Vec3(0)) {
  GameObject& o = e.createObject(name);
  o.transform().setPosition(position);
  o.transform().setLocalEulerAngles(euler);
  Camera& c = o.addComponent<Camera>();
  c.depth = depth;
  return c;
}

Renderer& addBox(Engine& e, const std::string& name, Vec3 position, GameObject* parent = nullptr) {
  GameObject& o = e.createObject(name, parent);
  o.transform().setPosition(position);
  // Each box gets a Material of its own, so a test can colour or heat one without touching the
  // others.
  return o.addComponent<Renderer>("box", std::make_shared<Material>());
}

// A spray that falls, as blood does.
ParticleBurst fallingSpray() {
  ParticleBurst b;
  b.count = 32;
  b.speed = 2.5f;
  b.spread = 55;
  // At 60 frames a second this is 54 frames. The tests below count on it: 30 frames in, the spray
  // is still flying, and after 90 it is over.
  b.lifetime = 0.9f;
  b.gravity = 9.81f;
  return b;
}

// Keeps the order of the list, so comparing the result with a literal checks the sorting as well
// as which items are there.
std::vector<std::string> namesOf(const std::vector<DrawItem>& items) {
  std::vector<std::string> out;
  for (const DrawItem& i : items) out.push_back(i.renderer->gameObject().name());
  return out;
}

// Draw counts group a renderer under its top object, without the number or " (Clone)" that
// copies of one thing carry.
TEST(DrawGroups, AreTheTopObjectsNameWithoutCopyMarks) {
  struct Case {
    const char* top;
    const char* child;  // null: the renderer sits on the top object
    const char* group;
  };
  // The marks come off in either order, as "Boar (Clone) 2" and "Tree 7 (Clone)" show. "42" keeps
  // its number, because removing it would leave no name to group under.
  const Case cases[] = {
      {"Props", "Tree 12", "Props"},     {"Meadow 0", "Grass", "Meadow"},    {"Deer (Clone)", nullptr, "Deer"},
      {"Boar (Clone) 2", "Leg", "Boar"}, {"Tree 7 (Clone)", nullptr, "Tree"}, {"42", nullptr, "42"},
      {"Player", "Rifle 3", "Player"},
  };
  Engine engine;
  for (const Case& c : cases) {
    GameObject& top = engine.createObject(c.top);
    // The extra "Mount" puts the drawn object two levels down, so stopping at the direct parent
    // would give the wrong group.
    const GameObject& drawn = c.child ? engine.createObject(c.child, &engine.createObject("Mount", &top)) : top;
    EXPECT_EQ(drawGroupOf(drawn), c.group) << c.top << " / " << (c.child ? c.child : "");
  }
}

TEST(FrameDescription, CamerasInDepthOrderWithPixelViewports) {
  Engine engine;
  // The cameras are created out of depth order, so a pass list in creation order would fail.
  addCamera(engine, "late", 5);
  Camera& first = addCamera(engine, "first", -1);
  // The right half of the screen: 0.5 * 1280 gives both the x and the width of 640 expected below.
  first.rect = {0.5f, 0, 0.5f, 1};
  addCamera(engine, "middle", 2);
  addCamera(engine, "off", 0).setEnabled(false);
  GameObject& hidden = engine.createObject("inactive");
  hidden.addComponent<Camera>();
  hidden.setActive(false);

  const FrameDescription f = describeFrame(engine);
  // Five cameras were made; the disabled one and the one on an inactive object get no pass.
  ASSERT_EQ(f.cameras.size(), 3u);
  EXPECT_EQ(f.cameras[0].camera->gameObject().name(), "first");
  EXPECT_EQ(f.cameras[1].camera->gameObject().name(), "middle");
  EXPECT_EQ(f.cameras[2].camera->gameObject().name(), "late");
  EXPECT_FLOAT_EQ(f.cameras[0].pixelRect.x, 640);
  EXPECT_FLOAT_EQ(f.cameras[0].pixelRect.width, 640);
  EXPECT_FLOAT_EQ(f.cameras[0].pixelRect.height, 720);
  EXPECT_EQ(f.width, 1280);
  EXPECT_EQ(f.height, 720);
}

TEST(FrameDescription, RenderersAreCulledByLayerViewVolumeDistanceAndActivity) {
  struct Case {
    const char* name;
    Vec3 position;
    int layer;
    bool active;
    bool enabled;
    bool expectVisible;
  };
  // Each rejected case differs from "ahead" in one respect, so a failure names the check that
  // broke. The one far to the left is about 200 m away, inside the draw distance, which leaves the
  // view volume alone to reject it.
  const Case cases[] = {
      {"ahead", {0, 0, 10}, layers::kDefault, true, true, true},
      {"behind", {0, 0, -10}, layers::kDefault, true, true, false},
      {"farLeftOutsideTheView", {-200, 0, 10}, layers::kDefault, true, true, false},
      {"layerNotInTheMask", {0, 0, 10}, layers::kUI, true, true, false},
      {"beyondDrawDistance", {0, 0, 320}, layers::kDefault, true, true, false},
      {"inactiveObject", {0, 0, 10}, layers::kDefault, false, true, false},
      {"disabledRenderer", {0, 0, 10}, layers::kDefault, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with an empty scene, so the count of opaque items is about this one box.
    Engine engine;
    engine.service<QualitySettings>().setQualityLevel(0);  // "Low": 250 m
    Camera& cam = addCamera(engine, "cam", 0);
    cam.cullingMask = ~layers::bit(layers::kUI);
    Renderer& r = addBox(engine, "thing", c.position);
    r.gameObject().setLayer(c.layer);
    r.setEnabled(c.enabled);
    r.gameObject().setActive(c.active);
    const FrameDescription f = describeFrame(engine);
    ASSERT_EQ(f.cameras.size(), 1u);
    EXPECT_EQ(f.cameras[0].opaque.size(), c.expectVisible ? 1u : 0u);
  }
}

TEST(FrameDescription, OpaqueFrontToBackTransparentBackToFrontWithColourAndHeat) {
  Engine engine;
  addCamera(engine, "cam", 0);
  addBox(engine, "far", {0, 0, 30});
  addBox(engine, "near", {0, 0, 5});
  Renderer& glassFar = addBox(engine, "glassFar", {0, 0, 40});
  // Transparency can come from the material's alpha, as here, or from the renderer's tint, as on
  // the nearer glass. Both must move the box to the transparent list.
  glassFar.material().color = {1, 1, 1, 0.5f};
  Renderer& glassNear = addBox(engine, "glassNear", {0, 0, 8});
  glassNear.tint = {1, 1, 1, 0.3f};
  // This box and the stove stand equally far from the camera, 2 m to either side, and are expected
  // in the order they were made.
  Renderer& tinted = addBox(engine, "tinted", {2, 0, 12});
  tinted.material().color = {0.5f, 0.4f, 0.3f, 1};
  tinted.material().setColor("_TintColor", {1, 0.5f, 1, 1});
  Renderer& stove = addBox(engine, "stove", {-2, 0, 12});
  stove.material().setFloat("_Heat", 0.8f);

  const FrameDescription f = describeFrame(engine);
  ASSERT_EQ(f.cameras.size(), 1u);
  const CameraPass& pass = f.cameras[0];
  EXPECT_EQ(namesOf(pass.opaque), (std::vector<std::string>{"near", "tinted", "stove", "far"}));
  EXPECT_EQ(namesOf(pass.transparent), (std::vector<std::string>{"glassFar", "glassNear"}));
  const DrawItem& d = pass.opaque[1];
  // Green is 0.4 * 0.5 = 0.2.
  EXPECT_FLOAT_EQ(d.color.g, 0.2f);  // material colour × "_TintColor"
  EXPECT_LT(d.heat, 0.4f);           // nothing glows unless its material says so
  EXPECT_FLOAT_EQ(pass.opaque[2].heat, 0.8f);
  EXPECT_LT(pass.opaque[0].heat, 0.4f);
}

TEST(FrameDescription, OutlineFilterParticlesAndWidgets) {
  Engine engine;
  Camera& cam = addCamera(engine, "cam", 0);
  ColorFilter& filter = cam.gameObject().addComponent<ColorFilter>();
  filter.intensity = 0.6f;
  GameObject& animal = engine.createObject("animal");
  animal.transform().setPosition({0, 0, 10});
  // The outline sits on the parent, which has no renderer itself; its two child boxes must both
  // end up in the one outline.
  animal.addComponent<Outline>().color = {0, 1, 0, 1};
  addBox(engine, "body", {0, 0, 10}, &animal);
  addBox(engine, "head", {0, 1, 11}, &animal);
  GameObject& spray = engine.createObject("spray");
  spray.transform().setPosition({0, 0, 10});
  ParticleBurst& burst = spray.addComponent<ParticleBurst>(fallingSpray());
  GameObject& hud = engine.createObject("hud");
  hud.addComponent<Canvas>();
  engine.createObject("label", &hud).addComponent<Text>("hello");
  engine.step();

  FrameDescription f = describeFrame(engine);
  ASSERT_EQ(f.cameras.size(), 1u);
  ASSERT_EQ(f.cameras[0].outlines.size(), 1u);
  EXPECT_EQ(f.cameras[0].outlines[0].items.size(), 2u);
  EXPECT_EQ(f.cameras[0].outlines[0].color, Color(0, 1, 0, 1));
  ASSERT_TRUE(f.cameras[0].filter.has_value());
  EXPECT_FLOAT_EQ(f.cameras[0].filter->intensity, 0.6f);
  EXPECT_EQ(f.cameras[0].particles.size(), 1u);
  // Just the text counts as a widget; the object that holds the canvas adds nothing.
  EXPECT_EQ(f.widgets.size(), 1u);

  filter.setEnabled(false);
  // 0.9 s at 60 frames a second is 54 frames, and two more put the burst clearly past its end.
  engine.runFrames(static_cast<int>(burst.lifetime * 60) + 2);  // the burst has played out
  f = describeFrame(engine);
  EXPECT_FALSE(f.cameras[0].filter.has_value());
  EXPECT_TRUE(f.cameras[0].particles.empty());
}

TEST(FrameDescription, TerrainIsPlacedByItsDataAndNeverDistanceCulled) {
  Engine engine;
  // The lowest preset has the shortest draw distance, which makes it the strictest one for a
  // terrain that must not be culled by distance.
  engine.service<QualitySettings>().setQualityLevel(0);
  addCamera(engine, "cam", 0, {0, 30, 0}, {20, 0, 0});
  GameObject& t = engine.createObject("terrain");
  Renderer& r = t.addComponent<Renderer>("terrain");
  r.terrain = std::make_shared<const TerrainData>(makeHillTerrain(33, 2000, 10, 0.02f, Vec3(-1000, 0, -1000)));
  GameObject& broken = engine.createObject("broken");
  broken.addComponent<Renderer>("terrain");  // no data: nothing to draw, no crash
  const FrameDescription f = describeFrame(engine);
  // A count of one also shows that the terrain without data was left out.
  ASSERT_EQ(f.cameras[0].opaque.size(), 1u);
  EXPECT_EQ(f.cameras[0].opaque[0].renderer, &r);
  // The offset given to makeHillTerrain stays in the data and must not turn up in the model
  // matrix.
  EXPECT_EQ(f.cameras[0].opaque[0].model, Mat4(1));
}

TEST(FrameDescription, CodeMadeMeshesAreDrawnUnscaledCulledByTheirBoxAndLightWhenSmall) {
  Engine engine;
  Camera& cam = addCamera(engine, "cam", 0);
  auto tri = std::make_shared<Mesh>();
  tri->vertices.resize(3);
  tri->vertices[1].position = {1, 0, 0};
  tri->vertices[2].position = {0, 1, 0};
  tri->indices = {0, 1, 2};
  GameObject& o = engine.createObject("made");
  o.transform().setPosition({0, 0, 10});
  Renderer& r = o.addComponent<Renderer>("mesh");
  r.mesh = tri;
  // A box is given as centre and half size. Culling goes by this box, which need not match the
  // vertices: here it is much larger than the triangle.
  r.localBounds = {{0, 0, 0}, {3, 3, 3}};
  GameObject& empty = engine.createObject("empty");
  empty.transform().setPosition({0, 0, 10});
  empty.addComponent<Renderer>("mesh");  // no mesh: nothing to draw, no crash
  GameObject& aside = engine.createObject("aside");
  aside.transform().setPosition({40, 0, 10});  // outside the view, though its mesh is not
  Renderer& a = aside.addComponent<Renderer>("mesh");
  a.mesh = tri;
  a.localBounds = {{0, 0, 0}, {0.5f, 0.5f, 0.5f}};

  FrameDescription f = describeFrame(engine);
  ASSERT_EQ(namesOf(f.cameras[0].opaque), std::vector<std::string>{"made"});
  // The object's own matrix and nothing more: a mesh made in code gets no extra scale from its
  // bounds.
  EXPECT_EQ(f.cameras[0].opaque[0].model, o.transform().localToWorldMatrix());
  EXPECT_EQ(f.cameras[0].opaque[0].lod, 0) << "no lighter level to draw";

  // A mesh made on first draw: the description of the frame (all a headless run does) never
  // makes it; what draws it asks for the level it draws.
  int made = 0;
  GameObject& lazy = engine.createObject("lazy");
  lazy.transform().setPosition({1, 0, 12});
  Renderer& l = lazy.addComponent<Renderer>("mesh");
  // The counter is captured by reference to tell whether describing the frame calls this function;
  // it must stay in scope for as long as the renderer may call it.
  l.makeMesh = [&made, tri](int) {
    ++made;
    return tri;
  };
  l.localBounds = {{0, 0, 0}, {0.5f, 0.5f, 0.5f}};
  f = describeFrame(engine);
  EXPECT_EQ(namesOf(f.cameras[0].opaque), (std::vector<std::string>{"made", "lazy"}));
  EXPECT_EQ(made, 0);
  EXPECT_EQ(l.meshToDraw(0), tri);
  EXPECT_EQ(made, 1);
  // The loop further down expects a single opaque item, so this object has to be gone before it
  // starts.
  engine.destroy(lazy);
  engine.step();

  // Lighter levels whose error shows under half a pixel of the 3D view: at quality 1 (a view
  // 720 * 0.8 pixels high, 60 degrees) a metre 10 m away spans 49.9 pixels, so an error of
  // 0.01 m becomes small enough from about 10 m on. A narrow (zoomed) view, a larger object and
  // a finer preset keep finer levels; a coarser preset's smaller view takes coarser ones sooner.
  auto level1 = std::make_shared<Mesh>(*tri), level2 = std::make_shared<Mesh>(*tri);
  r.lodMeshes = {level1, level2};
  // Errors for levels 1, 2 and 3, though there are meshes for 1 and 2 only. Level 3 can therefore
  // be chosen and has to fall back to the full mesh.
  r.lodErrors = {0.01f, 0.02f, 0.04f};
  r.localBounds = {{0, 0, 0}, {0.5f, 0.5f, 0.5f}};
  // At quality 1 and 60 degrees the levels begin at about 10, 20 and 40 m, so 9, 15, 30 and 60 m
  // give levels 0 to 3. Doubling the scale doubles the error on screen: at 35 m, 0.02 m then shows
  // as 0.57 pixels, too much, which leaves level 1. At full render scale a metre 22 m away spans
  // 28.3 pixels, so 0.02 m again shows as 0.57 and level 1 stays.
  struct Case {
    float z, fieldOfView;
    int quality;
    float scale;
    int level;
  } cases[] = {{5, 60, 1, 1, 0},  {15, 60, 1, 1, 1}, {30, 60, 1, 1, 2}, {60, 60, 1, 1, 3}, {60, 5, 1, 1, 0},
               {35, 60, 1, 1, 2}, {35, 60, 0, 1, 3}, {22, 60, 1, 1, 2}, {22, 60, 2, 1, 1}, {35, 60, 1, 2, 1},
               {9, 60, 1, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("at " + std::to_string(c.z) + " m, field of view " + std::to_string(c.fieldOfView) + ", quality " +
                 std::to_string(c.quality) + ", scale " + std::to_string(c.scale));
    o.transform().setPosition({0, 0, c.z});
    o.transform().setLocalScale(Vec3(c.scale));
    cam.fieldOfView = c.fieldOfView;
    engine.service<QualitySettings>().setQualityLevel(c.quality);
    f = describeFrame(engine);
    ASSERT_EQ(f.cameras[0].opaque.size(), 1u);
    EXPECT_EQ(f.cameras[0].opaque[0].lod, c.level);
  }
  // A level without a mesh of its own draws the full one; makeMesh is asked for the level.
  EXPECT_EQ(r.meshToDraw(1), level1);
  EXPECT_EQ(r.meshToDraw(2), level2);
  // The description may name a level beyond the last mesh, so the lookup must not run past the end
  // of lodMeshes.
  EXPECT_EQ(r.meshToDraw(3), tri);
  EXPECT_EQ(r.meshToDraw(0), tri);
  Renderer& lazyLevels = engine.createObject("lazy levels").addComponent<Renderer>("mesh");
  lazyLevels.makeMesh = [level1, tri](int level) { return level == 1 ? level1 : tri; };
  EXPECT_EQ(lazyLevels.meshToDraw(1), level1);
  EXPECT_EQ(lazyLevels.meshToDraw(0), tri);
}

TEST(ParticleBurst, FollowsAFixedPathUnderGravityAndEnds) {
  Engine engine;
  GameObject& o = engine.createObject("spray");
  o.transform().setPosition({0, 10, 0});
  ParticleBurst& b = o.addComponent<ParticleBurst>(fallingSpray());
  engine.runFrames(10);
  // Two reads without a frame between them must agree, so reading the particles may not advance
  // the spray or draw new random numbers.
  const auto first = b.particles();
  const auto again = b.particles();
  ASSERT_EQ(first.size(), static_cast<size_t>(b.count));
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i].position, again[i].position);

  // Frame 30 is 0.5 s into a life of 0.9 s, late enough for gravity to show and early enough for
  // the spray to be in the air.
  engine.runFrames(20);
  const auto later = b.particles();
  float spreadEarly = 0, spreadLate = 0, drop = 0;
  // The comparison needs index i to be the same particle in both lists, and the later list to be
  // no longer than the earlier one.
  for (size_t i = 0; i < later.size(); ++i) {
    spreadEarly += glm::length(Vec2(first[i].position.x, first[i].position.z));
    spreadLate += glm::length(Vec2(later[i].position.x, later[i].position.z));
    drop += first[i].position.y - later[i].position.y;
    EXPECT_LE(later[i].alpha, first[i].alpha);
  }
  // Spread and drop are compared as sums over the spray, so a single particle may rise or drift
  // little. Alpha is checked one by one, as none may brighten.
  EXPECT_GT(spreadLate, spreadEarly);
  EXPECT_GT(drop, 0) << "blood should fall";

  // 90 frames in all, 1.5 s, well past the lifetime.
  engine.runFrames(60);
  EXPECT_TRUE(b.finished());
  EXPECT_TRUE(b.particles().empty());
  // Turning on looping revives a burst that has already ended, with no restart needed.
  b.loop = true;
  EXPECT_FALSE(b.finished());
  EXPECT_FALSE(b.particles().empty());
}

// A spray kept hidden until needed (a muzzle flash) plays from its start each time it is shown,
// and a decorative one is left out by a preset without effects while a telling one stays.
TEST(ParticleBurst, StartsWhenShownAndExtrasFollowTheQualityEffects) {
  Engine engine;
  addCamera(engine, "cam", 0);
  GameObject& o = engine.createObject("flash");
  o.transform().setPosition({0, 0, 5});
  ParticleBurst& b = o.addComponent<ParticleBurst>(fallingSpray());
  o.setActive(false);
  // Twice the lifetime passes while the object is hidden. If the burst aged meanwhile, it would be
  // over before it was ever shown.
  engine.runFor(b.lifetime * 2);
  o.setActive(true);
  // Checked without a step in between: showing the object is itself what resets the age.
  EXPECT_FALSE(b.finished());
  EXPECT_NEAR(b.age(), 0, 1e-6);
  ParticleBurst& telling = engine.createObject("dust").addComponent<ParticleBurst>(fallingSpray());
  b.extra = true;
  auto drawn = [&] {
    std::vector<const ParticleBurst*> out;
    // The loop binds to a member of the returned frame, which keeps the whole temporary frame
    // alive until the loop ends. The collected pointers stay good afterwards because they point at
    // components, not into the frame.
    for (const CameraPass& pass : describeFrame(engine).cameras) out.insert(out.end(), pass.particles.begin(), pass.particles.end());
    return out;
  };
  QualitySettings& quality = engine.service<QualitySettings>();
  // No frame runs inside this loop, so neither spray ages and the quality level is the one thing
  // that changes.
  for (int level = 0; level < quality.presetCount(); ++level) {
    quality.setQualityLevel(level);
    const auto sprays = drawn();
    const bool effects = quality.current().effects;
    EXPECT_EQ(std::count(sprays.begin(), sprays.end(), &b), effects ? 1 : 0) << quality.current().name;
    EXPECT_EQ(std::count(sprays.begin(), sprays.end(), &telling), 1) << quality.current().name;
  }
  quality.setQualityLevel(0);
  // The loop compares with the flag alone and would also pass if all presets had effects on. This
  // makes sure the case where the extra spray is left out has really been tried.
  EXPECT_FALSE(quality.current().effects) << "the lowest level is the one that leaves extras out";
}

TEST(RenderSystem, DrawsThroughItsBackendUnlessSuspended) {
  Engine engine;
  RenderSystem& rs = engine.service<RenderSystem>();
  addCamera(engine, "cam", 0);
  addBox(engine, "box", {0, 0, 5});
  engine.runFrames(3);
  ASSERT_NE(rs.nullBackend(), nullptr);
  EXPECT_EQ(rs.nullBackend()->framesRendered(), 3);
  EXPECT_EQ(rs.nullBackend()->lastFrame().cameras, 1);
  EXPECT_EQ(rs.nullBackend()->lastFrame().items, 1);
  // The engine goes on running frames while suspended, but the backend's count must stay at 3.
  rs.setSuspended(true);
  engine.runFrames(2);
  EXPECT_EQ(rs.nullBackend()->framesRendered(), 3);
  LogCapture log;
  // Passing no backend is logged and leaves a null backend in place, so rendering still has
  // something to draw through.
  rs.setBackend(nullptr);
  EXPECT_TRUE(log.contains("no backend given"));
  EXPECT_NE(rs.nullBackend(), nullptr);
}

TEST(Shapes, EveryUnitShapeFitsTheUnitBoxAndFacesOutwards) {
  for (gl::Shape s : {gl::Shape::Box, gl::Shape::Sphere, gl::Shape::Cylinder, gl::Shape::Cone, gl::Shape::Capsule}) {
    const gl::MeshData m = gl::buildShape(s);
    ASSERT_FALSE(m.indices.empty());
    int outward = 0, total = 0;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
      const Vec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
                 c = m.vertices[m.indices[i + 2]].position;
      // The cross product follows the winding of the triangle. The shapes are convex around the
      // origin, so a triangle faces outwards when this normal points the same way as its centre.
      const Vec3 n = glm::cross(b - a, c - a);
      // Triangles without area, as can occur at a pole or a tip, have no direction to check and
      // are left out of both counts.
      if (glm::length(n) < 1e-9f) continue;
      ++total;
      if (glm::dot(n, (a + b + c) / 3.0f) > 0) ++outward;
    }
    EXPECT_EQ(outward, total) << "shape " << static_cast<int>(s);
    // Measures how far a vertex sticks out beyond 0.5 on any axis; inside the box each part is
    // clamped to 0.
    for (const gl::Vertex& v : m.vertices) EXPECT_LE(glm::length(glm::max(glm::abs(v.position) - 0.5f, 0.0f)), 1e-5f);
  }
}

TEST(Shapes, TerrainMeshIsColouredByHeightAndSlope) {
  TerrainData t;
  t.resolution = 33;
  // 33 samples a side make 32 steps, so a size of 64 gives cells 2 wide. The wall climbs 5 per
  // cell between columns 14 and 18, from 0 to 20.
  t.size = 64;
  t.heights.assign(33 * 33, 0.0f);
  // A cliff: flat low ground on the left, a steep wall in the middle, flat high ground beyond.
  for (int z = 0; z < 33; ++z)
    for (int x = 0; x < 33; ++x) t.heights[static_cast<size_t>(z) * 33 + x] = x < 14 ? 0.0f : x > 18 ? 20.0f : (x - 14) * 5.0f;
  const gl::MeshData m = gl::buildTerrain(t, 1.0f);
  ASSERT_EQ(m.vertices.size(), 33u * 33u);
  // Vertices are looked up row by row, like the heights. All three come from row 16, at columns 4,
  // 16 and 28: the low ground, halfway up the wall and the high ground.
  const Vec4 underWater = m.vertices[16 * 33 + 4].color, cliff = m.vertices[16 * 33 + 16].color,
             grass = m.vertices[16 * 33 + 28].color;
  EXPECT_GT(grass.g, grass.r);                // green on the flat top
  EXPECT_LT(std::abs(cliff.r - cliff.g), 0.06f);  // grey rock on the wall
  EXPECT_LT(underWater.g, grass.g);           // dark mud under the water line
  // With no material the level comes from the terrain itself and must lie near its low ground,
  // under 2 where the heights run from 0 to 20.
  const std::optional<float> level = gl::terrainWaterLevel(t, nullptr);
  ASSERT_TRUE(level.has_value());
  EXPECT_LT(*level, 2.0f);
  Material m2;
  m2.setFloat("_WaterLevel", 7);
  // A level set on the material wins over the one worked out from the heights.
  EXPECT_FLOAT_EQ(*gl::terrainWaterLevel(t, &m2), 7);
}

// ---- the window's input routing, on the demo scene (no window needed)

class WindowInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The drag test reads the mouse back as a touch, which depends on this setting.
    engine_.service<Input>().setMouseEmulatesTouch(true);
    engine_.beginBatch();
    demo_ = buildRenderDemo(engine_);
    engine_.endBatch();
    // Steps are summed, so a test sees the net zoom over several events, with opposite steps
    // cancelling out.
    hooks_.zoom = [this](float steps) { zoomSteps_ += steps; };
    engine_.step();
  }

  // SDL mouse coordinates run from the top-left.
  void mouse(Uint32 type, Vec2 screen) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = static_cast<int>(screen.x);
      // Callers give positions as the UI does, with y growing upwards, and the flip uses the
      // screen height of 720: y 600 becomes 120 for SDL.
      e.motion.y = static_cast<int>(720 - screen.y);
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = static_cast<int>(screen.x);
      e.button.y = static_cast<int>(720 - screen.y);
    }
    routeSdlEvent(engine_, e, hooks_);
  }
  void click(Vec2 screen) {
    mouse(SDL_MOUSEBUTTONDOWN, screen);
    // The frame between the two events lets the press be seen on its own before the release
    // arrives.
    engine_.step();
    mouse(SDL_MOUSEBUTTONUP, screen);
    engine_.runFrames(2);
  }
  void key(SDL_Keycode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = code;
    routeSdlEvent(engine_, e, hooks_);
  }

  // Declared first so that it is destroyed last, after the demo's references into it and the
  // hooks.
  Engine engine_;
  RenderDemo demo_;
  WindowHooks hooks_;
  float zoomSteps_ = 0;
};

TEST_F(WindowInputTest, LeftClickPressesTheButtonUnderThePointerOnly) {
  const PixelRect fire = engine_.service<UiSystem>().screenRectOf(*demo_.fire);
  click({640, 600});  // sky: no widget there
  EXPECT_EQ(*demo_.fireClicks, 0);
  // Without this second click the test would also pass if no click ever reached a button.
  click(fire.center());
  EXPECT_EQ(*demo_.fireClicks, 1);
}

TEST_F(WindowInputTest, MouseDragIsFingerZeroAndMovesTheZoomSlider) {
  Input& input = engine_.service<Input>();
  const PixelRect zoom = engine_.service<UiSystem>().screenRectOf(*demo_.zoom);
  // Two pixels above the slider's lower end, so the press lands on the slider and the drag has
  // most of its height to cover.
  mouse(SDL_MOUSEBUTTONDOWN, {zoom.center().x, zoom.y + 2});
  engine_.step();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.getTouch(0).fingerId, 0);
  EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Began);
  mouse(SDL_MOUSEMOTION, {zoom.center().x, zoom.y + zoom.height * 0.75f});
  engine_.step();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Moved);
  // Positive for an upward drag, so the y axis has been flipped back from SDL's; the pointer moved
  // up by three quarters of the height less 2 pixels.
  EXPECT_GT(input.getTouch(0).deltaPosition.y, 100);
  EXPECT_NEAR(demo_.zoom->normalizedValue(), 0.75f, 0.05f);
  // The camera follows the slider in the same step: a zoom of 4 would narrow the view to 15
  // degrees.
  EXPECT_NEAR(demo_.camera->fieldOfView, 60 / demo_.zoom->value(), 1e-3f);
}

TEST_F(WindowInputTest, WheelReachesTheZoomHookAndTheScrollAxis) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = 2;
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  routeSdlEvent(engine_, e, hooks_);
  engine_.step();
  EXPECT_FLOAT_EQ(zoomSteps_, 2);
  // A tenth per wheel step on the axis, while the hook above gets the whole number of steps.
  EXPECT_NEAR(engine_.service<Input>().getAxis("Mouse ScrollWheel"), 0.2f, 1e-5f);
}

TEST_F(WindowInputTest, KeysReachInputAndTypingEditsTheFocusedField) {
  Input& input = engine_.service<Input>();
  key(SDLK_ESCAPE, true);
  key(SDLK_d, true);
  engine_.step();
  EXPECT_TRUE(input.getKeyDown(Key::Escape));
  EXPECT_EQ(input.getAxisRaw("Horizontal"), 1);

  // Typing with no field focused goes nowhere.
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::strcpy(text.text.text, "x");
  routeSdlEvent(engine_, text, hooks_);
  // Typing acts as soon as the event is routed, so the text can be checked without a step.
  EXPECT_EQ(demo_.name->text(), "Ranger");

  click(engine_.service<UiSystem>().screenRectOf(*demo_.name).center());
  ASSERT_TRUE(demo_.name->isFocused());
  std::strcpy(text.text.text, "\xC3\xA9");  // é, two bytes
  routeSdlEvent(engine_, text, hooks_);
  EXPECT_EQ(demo_.name->text(), "Ranger\xC3\xA9");
  // Backspace has to remove both bytes of the letter; taking just one would leave broken UTF-8
  // behind.
  key(SDLK_BACKSPACE, true);
  EXPECT_EQ(demo_.name->text(), "Ranger");
  // Released first, so that the next press is a fresh one rather than a held key.
  key(SDLK_BACKSPACE, false);
  key(SDLK_BACKSPACE, true);
  EXPECT_EQ(demo_.name->text(), "Range");
}

TEST_F(WindowInputTest, ControllerButtonsBecomeKeysAndZoomSteps) {
  Input& input = engine_.service<Input>();
  auto button = [&](Uint8 b, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = b;
    routeSdlEvent(engine_, e, hooks_);
  };
  button(SDL_CONTROLLER_BUTTON_B, true);
  button(SDL_CONTROLLER_BUTTON_A, true);
  // The right shoulder adds one step and its release adds none. The left one then takes one off
  // for each of its two presses, even with no release between them: 1 - 1 - 1 = -1.
  button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
  button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, false);
  button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
  button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
  engine_.step();
  // B and A were not released, so both keys still count as held after the step.
  EXPECT_TRUE(input.getKey(Key::Escape));
  EXPECT_TRUE(input.getKey(Key::Return));
  EXPECT_FLOAT_EQ(zoomSteps_, -1);
}

TEST(FrameDescription, BlobShadowsLieUnderTheirCastersWhereThePresetDrawsShadows) {
  Engine engine;
  addCamera(engine, "Main", 0, {0, 2, -10});
  Renderer& tree = addBox(engine, "Tree", {1, 0, 0});
  // Centre at 3 with a half height of 3 puts the bottom of the box at 0, level with the object. A
  // shadow placed at the centre of the box would hang at 3.
  tree.localBounds = Bounds{{0, 3, 0}, {0.5f, 3, 0.5f}};
  tree.blobShadow = 2;
  Renderer& hidden = addBox(engine, "Hidden caster", {-1, 1, 0});
  hidden.blobShadow = 1;
  // A blob radius is not enough by itself; a renderer that casts no shadows must not get a blob
  // either.
  hidden.castShadows = false;
  addBox(engine, "No shadow", {0, 1, 3});
  auto& quality = engine.service<QualitySettings>();
  for (int level = 0; level < quality.presetCount(); ++level) {
    SCOPED_TRACE("quality " + std::to_string(level));
    quality.setQualityLevel(level);
    const FrameDescription f = describeFrame(engine);
    ASSERT_EQ(f.cameras.size(), 1u);
    const auto& shadows = f.cameras[0].shadows;
    if (!quality.current().shadows) {
      EXPECT_TRUE(shadows.empty());
      continue;
    }
    // Three boxes are in the scene: one has casting turned off and one has no blob radius set,
    // which leaves the tree's shadow.
    ASSERT_EQ(shadows.size(), 1u);
    EXPECT_NEAR(shadows[0].centre.x, 1, 1e-4f);
    EXPECT_NEAR(shadows[0].centre.y, 0, 1e-4f) << "where the caster stands";
    EXPECT_NEAR(shadows[0].centre.z, 0, 1e-4f);
    EXPECT_FLOAT_EQ(shadows[0].radius, 2);
  }
}

}  // namespace
}  // namespace hunter
