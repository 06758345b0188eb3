/*
 * Builds a small outdoor scene and its HUD entirely in code and returns handles to the parts a
 * caller may want to drive. Terrain comes first, because the stand, trees, rocks, animals and
 * camera all read their height from it. The camera comes before the HUD, whose zoom and thermal
 * listeners hold a reference to it. After the build, what the code here still runs is the walker's
 * per-frame update and the HUD listeners. The finished terrain is immutable and shared between its
 * renderer and the walker.
 */
#include "app/render_demo.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/animation.h"
#include "platform/behaviour.h"
#include "platform/engine.h"
#include "platform/layers.h"
#include "platform/render.h"
#include "platform/render_data.h"
#include "platform/terrain.h"

namespace hunter {
namespace {

// Used twice, and the two must agree: makeValley cuts the river bed relative to it, and the ground
// material receives it as _WaterLevel.
constexpr float kWaterLevel = 1.0f;
// The y here is only a placeholder; buildRenderDemo samples the terrain at this x and z and adds
// that height for both the stand and the camera.
const Vec3 kStand{0, 0, -6};

// Walks its animal round a circle on the ground, so the windowed demo has something moving.
class DemoWalker : public BehaviourOf<DemoWalker> {
 public:
  Vec3 centre{0};
  // Must not be zero, since update() divides by it.
  float radius = 6;
  float speed = 1.3f;  // metres per second
  float angle = 0;     // radians round the circle
  // Shared ownership keeps the heights alive as long as the walker. When null, place() stays at
  // the centre's own y.
  std::shared_ptr<const TerrainData> ground;

  void update() override {
    // Dividing by the radius turns metres per second into radians per second, so the walking pace
    // stays the same on any circle. The deer, at 1.3 m/s on a radius of 4, turns 0.325 radians a
    // second and needs about 19 seconds for a lap.
    angle += speed / radius * engine().time().deltaTime();
    place();
  }
  // Kept apart from update() so that buildAnimals can put the animal on its circle before any time
  // has passed.
  void place() {
    Vec3 p = centre + Vec3(std::cos(angle) * radius, 0, std::sin(angle) * radius);
    if (ground) p.y = ground->heightAt(p.x, p.z);
    // The facing is the derivative of the position on the circle, (-sin, cos), so the animal looks
    // along its path. At angle 0 it stands at +x from the centre and faces +z.
    transform().setPositionAndRotation(p, lookRotation(Vec3(-std::sin(angle), 0, std::cos(angle))));
  }
};

// The river's centre line swings between x = 14 and x = 38. makeValley carves along it and
// buildTrees keeps trees away from it, so changing it moves both together.
float riverX(float z) { return 26 + 12 * std::sin(z * 0.03f); }

// Rolling hills rising to both sides of a valley along z, with a river cut along its floor.
std::shared_ptr<const TerrainData> makeValley() {
  // The origin of -200 centres the 400 wide terrain on x = 0, which lets the wx * wx term below
  // raise both sides alike.
  TerrainData t = makeHillTerrain(129, 400, 12, 0.012f, Vec3(-200, 0, -200));
  const float cell = t.cellSize();
  for (int z = 0; z < t.resolution; ++z)
    for (int x = 0; x < t.resolution; ++x) {
      const float wx = t.origin.x + static_cast<float>(x) * cell, wz = t.origin.z + static_cast<float>(z) * cell;
      float& h = t.heights[static_cast<size_t>(z) * static_cast<size_t>(t.resolution) + static_cast<size_t>(x)];
      // Lifts the sides into a valley: 9 m extra at 100 m from the middle, 36 m at 200 m. This has
      // to come before the river cut; applied afterwards at x = 26 it would raise the bed by about
      // 2.6 m, above the water.
      h += 2 + 0.0009f * wx * wx;
      const float d = std::abs(wx - riverX(wz));
      // 0 within 5 m of the river's centre line, 1 from 30 m outwards. The next line smooths this
      // ramp so the bank meets both the bed and the hills without a crease.
      const float bank = std::clamp((d - 5) / 25, 0.0f, 1.0f);
      const float s = bank * bank * (3 - 2 * bank);
      // Blends from the bed, 1.5 below the water level, to the untouched hill. Up to 5 m from the
      // centre line the height is exactly -0.5, at 17.5 m it is halfway between bed and hill, and
      // from 30 m on it is unchanged.
      h = (kWaterLevel - 1.5f) + (h - (kWaterLevel - 1.5f)) * s;
    }
  return std::make_shared<const TerrainData>(std::move(t));
}

std::shared_ptr<Material> material(std::string name, Color color) {
  auto m = std::make_shared<Material>();
  m->name = std::move(name);
  m->color = color;
  return m;
}

// Places a shape through its renderer's bounds, not its transform: centre and size are relative to
// the parent object, and the full size is halved because the bounds take half extents.
GameObject& shape(Engine& e, GameObject& parent, const std::string& name, const char* kind,
                  const std::shared_ptr<Material>& mat, Vec3 centre, Vec3 size, Color tint = colors::white) {
  GameObject& o = e.createObject(name, &parent);
  Renderer& r = o.addComponent<Renderer>(kind, mat);
  r.localBounds = {centre, size * 0.5f};
  r.tint = tint;
  return o;
}

// Paints a strip running from yellow (250, 210, 60) on the left to red (250, 40, 20) on the right,
// with five rows brightened by 15 percent. The cap at 255 matters for those rows: 250 * 1.15 is
// 287.5, which does not fit a byte.
std::shared_ptr<Texture> gaugeTexture() {
  Image img;
  img.width = 128;
  img.height = 16;
  img.pixels.resize(static_cast<size_t>(img.width) * img.height * 4);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const float t = static_cast<float>(x) / static_cast<float>(img.width - 1);
      const float shine = y < 5 ? 1.15f : 1.0f;
      uint8_t* p = &img.pixels[(static_cast<size_t>(y) * img.width + x) * 4];
      p[0] = static_cast<uint8_t>(std::min(255.0f, 250 * shine));
      p[1] = static_cast<uint8_t>(std::min(255.0f, (210 - 170 * t) * shine));
      p[2] = static_cast<uint8_t>(std::min(255.0f, (60 - 40 * t) * shine));
      p[3] = 255;
    }
  auto tex = std::make_shared<Texture>(std::move(img));
  tex->name = "gauge";
  return tex;
}

UiRect& placed(GameObject& o, Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivot) {
  UiRect& r = o.addComponent<UiRect>();
  r.place(anchor, position, size, pivot);
  return r;
}

// All parts hang under one object set at ground height, so their y values count from the ground.
// The deck height drives the rest, but buildRenderDemo repeats the 4.2 for the camera, so the two
// must change together.
void buildStand(Engine& e, GameObject& root, float ground) {
  auto wood = material("wood", {0.46f, 0.33f, 0.20f, 1});
  GameObject& stand = e.createObject("HuntingStand", &root);
  stand.transform().setPosition(kStand + Vec3(0, ground, 0));
  const float deck = 4.2f;
  for (float x : {-1.1f, 1.1f})
    for (float z : {-1.1f, 1.1f})
      shape(e, stand, "Leg", "cylinder", wood, {x * 1.05f, deck * 0.5f, z * 1.05f}, {0.16f, deck + 0.2f, 0.16f});
  shape(e, stand, "Deck", "box", wood, {0, deck, 0}, {2.7f, 0.15f, 2.7f});
  for (float x : {-1.3f, 1.3f})
    for (float z : {-1.3f, 1.3f}) shape(e, stand, "Post", "box", wood, {x, deck + 0.5f, z}, {0.09f, 1.0f, 0.09f});
  shape(e, stand, "RailFront", "box", wood, {0, deck + 0.95f, 1.3f}, {2.7f, 0.08f, 0.08f}, {0.9f, 0.9f, 0.9f, 1});
  shape(e, stand, "RailLeft", "box", wood, {-1.3f, deck + 0.95f, 0}, {0.08f, 0.08f, 2.7f});
  shape(e, stand, "RailRight", "box", wood, {1.3f, deck + 0.95f, 0}, {0.08f, 0.08f, 2.7f});
  for (float x : {-0.3f, 0.3f})
    shape(e, stand, "LadderRail", "box", wood, {x, deck * 0.5f, -1.7f}, {0.07f, deck + 0.4f, 0.07f});
  for (int i = 0; i < 9; ++i)
    shape(e, stand, "Rung", "box", wood, {0, 0.4f + 0.45f * static_cast<float>(i), -1.7f}, {0.6f, 0.05f, 0.06f});
  shape(e, stand, "Roof", "box", wood, {0, deck + 2.6f, 0}, {3.0f, 0.1f, 3.0f}, {0.8f, 0.8f, 0.8f, 1});
  // Only the two rear corners carry the roof, so no post crosses the view towards +z. Each starts
  // at 5.2, where the deck post ends, and reaches the roof at 6.8.
  for (float x : {-1.3f, 1.3f}) shape(e, stand, "RoofPost", "box", wood, {x, deck + 1.8f, -1.3f}, {0.09f, 1.6f, 0.09f});
}

void buildTrees(Engine& e, GameObject& root, const TerrainData& ground) {
  auto bark = material("bark", {0.33f, 0.24f, 0.15f, 1});
  auto needles = material("needles", {0.15f, 0.31f, 0.14f, 1});
  auto stone = material("stone", {0.52f, 0.51f, 0.48f, 1});
  // Every position, size and tint below draws from this one stream, so adding, removing or
  // reordering a draw changes everything placed after it.
  Random& rnd = e.random();
  int placedTrees = 0;
  // The attempt limit ends the loop even if too many positions are rejected, so 70 trees is a
  // ceiling and not a promise.
  for (int attempt = 0; attempt < 400 && placedTrees < 70; ++attempt) {
    const float x = rnd.range(-160.0f, 160.0f), z = rnd.range(-20.0f, 190.0f);
    if (std::abs(x - riverX(z)) < 14) continue;
    if (std::abs(x) < 22 && z < 60) continue;  // keep the view from the stand open
    GameObject& tree = e.createObject("Tree", &root);
    // Sunk by 0.2 so that the flat foot of the trunk does not hover on sloping ground.
    tree.transform().setPosition({x, ground.heightAt(x, z) - 0.2f, z});
    const float s = rnd.range(0.8f, 1.5f);
    const Color tint{rnd.range(0.8f, 1.15f), rnd.range(0.85f, 1.15f), rnd.range(0.8f, 1.1f), 1};
    shape(e, tree, "Trunk", "cylinder", bark, {0, 1.6f * s, 0}, Vec3(0.38f, 3.2f, 0.38f) * s);
    // The crown spans 2.0 to 5.8 times s and the top 4.1 to 7.1, so the trunk, which ends at 3.2,
    // and both cones overlap into one tree.
    shape(e, tree, "Crown", "cone", needles, {0, 3.9f * s, 0}, Vec3(3.0f, 3.8f, 3.0f) * s, tint);
    shape(e, tree, "Top", "cone", needles, {0, 5.6f * s, 0}, Vec3(2.1f, 3.0f, 2.1f) * s, tint);
    ++placedTrees;
  }
  for (int i = 0; i < 24; ++i) {
    const float x = rnd.range(-120.0f, 120.0f), z = rnd.range(0.0f, 160.0f);
    // A rejected rock is not retried, so 24 is the upper limit.
    if (std::abs(x) < 10 && z < 40) continue;
    GameObject& rock = e.createObject("Rock", &root);
    rock.transform().setPosition({x, ground.heightAt(x, z), z});
    rock.transform().setLocalEulerAngles({0, rnd.range(0.0f, 360.0f), 0});
    const Vec3 size{rnd.range(1.0f, 2.6f), rnd.range(0.6f, 1.4f), rnd.range(0.9f, 2.2f)};
    // Centring at a quarter of the height buries the lowest quarter: a stone 1.2 high reaches from
    // -0.3 to 0.9.
    shape(e, rock, "Stone", "sphere", stone, {0, size.y * 0.25f, 0}, size, {rnd.range(0.85f, 1.1f), 1, 1, 1});
  }
}

// Ignores position.y and takes the height from the terrain. The bounds start at the object's
// origin and go up, so the origin is at the feet.
GameObject& animal(Engine& e, GameObject& root, const std::string& name, const char* species, Color color, Vec3 size,
                   Vec3 position, float yaw, const TerrainData& ground) {
  GameObject& o = e.createObject(name, &root);
  o.setLayer(layers::kPossibleTarget);
  o.transform().setPosition({position.x, ground.heightAt(position.x, position.z), position.z});
  o.transform().setLocalEulerAngles({0, yaw, 0});
  Renderer& r = o.addComponent<Renderer>(std::string("animal:") + species, material(name, color));
  r.localBounds = {{0, size.y * 0.5f, 0}, size * 0.5f};
  return o;
}

void buildAnimals(Engine& e, GameObject& root, const std::shared_ptr<const TerrainData>& ground, RenderDemo& demo) {
  GameObject& deer = animal(e, root, "Deer", "deer", {0.55f, 0.38f, 0.22f, 1}, {0.55f, 1.9f, 1.8f}, {3, 0, 17}, 0, *ground);
  Animator& a = deer.addComponent<Animator>();
  for (const char* s : {"Idle", "Walk", "Run", "Dead"}) a.addState(s, s);
  a.play("Walk");
  DemoWalker& w = deer.addComponent<DemoWalker>();
  w.centre = {1, 0, 17};
  w.radius = 4;
  w.ground = ground;
  // Moves the deer at once from the spot given above to its circle, x = 5 and z = 17, so a picture
  // taken before the first update already shows it there.
  w.place();
  deer.addComponent<Outline>();

  GameObject& doe = animal(e, root, "Doe", "doe", {0.64f, 0.46f, 0.29f, 1}, {0.5f, 1.55f, 1.6f}, {-6, 0, 21}, 120, *ground);
  LegacyAnimation& eat = doe.addComponent<LegacyAnimation>();
  eat.addClip({"eat", 2.0f, WrapMode::Loop});
  eat.defaultClip = "eat";

  GameObject& boar = animal(e, root, "Boar", "boar", {0.30f, 0.23f, 0.19f, 1}, {0.65f, 0.95f, 1.35f}, {8, 0, 27}, -70, *ground);
  Animator& b = boar.addComponent<Animator>();
  b.addState("Idle", "Idle");
  // A child of the boar, so its offset and angles are relative to the animal.
  GameObject& spray = e.createObject("Blood", &boar);
  spray.transform().setLocalPosition({0.25f, 0.6f, 0.1f});
  spray.transform().setLocalEulerAngles({-70, 90, 0});
  ParticleBurst& blood = spray.addComponent<ParticleBurst>(ParticleBurst::blood());
  blood.loop = true;
  blood.lifetime = 1.2f;

  GameObject& bear = animal(e, root, "Bear", "bear", {0.32f, 0.21f, 0.13f, 1}, {1.0f, 1.5f, 2.1f}, {-15, 0, 42}, 200, *ground);
  bear.addComponent<Animator>().addState("Idle", "Idle");
  GameObject& wolf = animal(e, root, "Wolf", "wolf", {0.52f, 0.51f, 0.49f, 1}, {0.42f, 0.9f, 1.35f}, {10, 0, 13}, 250, *ground);
  Animator& wa = wolf.addComponent<Animator>();
  wa.addState("Idle", "Idle");
  wa.addState("Run", "Run");
  wa.play("Run");
  // Callers that index demo.animals depend on this order.
  for (GameObject* o : {&deer, &doe, &boar, &bear, &wolf}) demo.animals.emplace_back(o);
}

void buildHud(Engine& e, RenderDemo& demo, Camera& camera) {
  GameObject& hud = e.createObject("HUD");
  hud.setLayer(layers::kUI);
  demo.hud = &hud.addComponent<Canvas>();

  GameObject& title = e.createObject("Title", &hud);
  // Anchor and pivot name the same corner, so the offset is the margin from that screen corner; a
  // negative y goes down from the top.
  placed(title, {0, 1}, {24, -20}, {620, 48}, {0, 1});
  Text& label = title.addComponent<Text>("Hunter - the valley at dawn");
  label.fontSize = 34;
  label.bold = true;
  label.alignment = TextAlignment::UpperLeft;
  label.raycastTarget = false;
  demo.label = &label;

  GameObject& gaugeBack = e.createObject("GaugeBack", &hud);
  placed(gaugeBack, {0, 0}, {20, 20}, {308, 36}, {0, 0});
  gaugeBack.addComponent<UiImage>().color = {0, 0, 0, 0.55f};
  GameObject& gauge = e.createObject("Gauge", &gaugeBack);
  gauge.addComponent<UiRect>().stretch(4);
  UiImage& fill = gauge.addComponent<UiImage>();
  fill.sprite = Sprite::create(gaugeTexture());
  fill.fillMethod = FillMethod::Horizontal;
  fill.setFillAmount(0.65f);
  demo.gauge = &fill;

  GameObject& timer = e.createObject("Timer", &hud);
  placed(timer, {1, 1}, {-24, -20}, {76, 76}, {1, 1});
  UiImage& clock = timer.addComponent<UiImage>();
  clock.color = {1.0f, 0.8f, 0.2f, 0.9f};
  clock.fillMethod = FillMethod::Radial360;
  clock.setFillAmount(0.7f);
  demo.timer = &clock;
  GameObject& seconds = e.createObject("Seconds", &timer);
  seconds.addComponent<UiRect>().stretch();
  Text& secondsText = seconds.addComponent<Text>("42");
  secondsText.fontSize = 30;
  secondsText.bold = true;
  secondsText.color = {0.1f, 0.08f, 0.05f, 1};

  GameObject& zoom = e.createObject("ZoomSlider", &hud);
  placed(zoom, {0, 0.5f}, {44, 0}, {28, 320}, {0.5f, 0.5f});
  Slider& slider = zoom.addComponent<Slider>();
  slider.direction = SliderDirection::BottomToTop;
  slider.setRange(1, 8);
  // Set before the listener is attached; the value 1 matches the field of view of 60 that
  // buildRenderDemo has already given the camera.
  slider.setValue(1);
  // The listeners keep this reference and check it at each call, so they do nothing to a camera
  // that is gone.
  Ref<Camera> cam(&camera);
  slider.onValueChanged.addListener([cam](float v) {
    // A value of 2 gives 30 degrees and 8 gives 7.5. The lower bound of 1 rules out a division by
    // zero and a view wider than 60.
    if (Camera* c = cam.get()) c->fieldOfView = 60 / std::max(v, 1.0f);
  });
  demo.zoom = &slider;

  GameObject& thermal = e.createObject("ThermalToggle", &hud);
  placed(thermal, {1, 1}, {-24, -112}, {210, 36}, {1, 1});
  Toggle& toggle = thermal.addComponent<Toggle>();
  // Holds the engine by reference, so the engine must outlive the toggle. The filter is looked up
  // on the camera's object at each change, while the fog switches even when no camera or filter is
  // found.
  toggle.onValueChanged.addListener([cam, &e](bool on) {
    if (Camera* c = cam.get())
      if (ColorFilter* f = c->getComponent<ColorFilter>()) f->setEnabled(on);
    e.service<RenderSettings>().fog = !on;
  });
  demo.thermal = &toggle;
  GameObject& thermalLabel = e.createObject("Label", &thermal);
  UiRect& lr = thermalLabel.addComponent<UiRect>();
  lr.stretch();
  // Moves only the left edge in, leaving the first 46 units of the toggle free of text.
  lr.offsetMin.x = 46;
  Text& tl = thermalLabel.addComponent<Text>("Thermal view");
  tl.fontSize = 24;
  tl.alignment = TextAlignment::MiddleLeft;

  GameObject& name = e.createObject("NameField", &hud);
  placed(name, {1, 1}, {-24, -160}, {210, 40}, {1, 1});
  InputField& field = name.addComponent<InputField>();
  field.setCharacterLimit(16);
  field.setText("Ranger");
  demo.name = &field;

  GameObject& fire = e.createObject("FireButton", &hud);
  placed(fire, {1, 0}, {-40, 40}, {190, 96}, {1, 0});
  fire.addComponent<UiImage>().color = {0.72f, 0.14f, 0.10f, 0.88f};
  Button& button = fire.addComponent<Button>();
  // The listener shares ownership of the counter. Capturing demo itself would leave a dangling
  // reference, because it is a local of buildRenderDemo.
  auto clicks = demo.fireClicks;
  button.onClick.addListener([clicks] { ++*clicks; });
  demo.fire = &button;
  GameObject& fireText = e.createObject("Label", &fire);
  fireText.addComponent<UiRect>().stretch();
  Text& ft = fireText.addComponent<Text>("FIRE");
  ft.fontSize = 40;
  ft.bold = true;
  ft.raycastTarget = false;
}

}  // namespace

RenderDemo buildRenderDemo(Engine& engine) {
  RenderDemo demo;
  RenderSettings& settings = engine.service<RenderSettings>();
  settings.fog = true;
  settings.fogDensity = 0.0055f;

  auto valley = makeValley();
  GameObject& world = engine.createObject("Valley");
  GameObject& terrain = engine.createObject("Terrain", &world);
  terrain.setLayer(layers::kTerrain);
  auto groundMaterial = material("ground", colors::white);
  groundMaterial->setFloat("_WaterLevel", kWaterLevel);
  Renderer& tr = terrain.addComponent<Renderer>("terrain", groundMaterial);
  tr.terrain = valley;

  const float standGround = valley->heightAt(kStand.x, kStand.z);
  buildStand(engine, world, standGround);
  buildTrees(engine, world, *valley);
  buildAnimals(engine, world, valley, demo);

  GameObject& eye = engine.createObject("Main Camera");
  eye.setTag("MainCamera");
  // Eye height is 1.65 above the deck: over the front rail and under the roof.
  eye.transform().setPosition(kStand + Vec3(0, standGround + 4.2f + 1.65f, 0));
  eye.transform().setLocalEulerAngles({6, 2, 0});
  Camera& camera = eye.addComponent<Camera>();
  camera.fieldOfView = 60;
  camera.farClipPlane = 900;
  // Takes the HUD's layer out of the 3D view.
  camera.cullingMask &= ~layers::bit(layers::kUI);
  ColorFilter& filter = eye.addComponent<ColorFilter>();
  // Starts disabled, with the fog on, which is the state the thermal listener restores when
  // switched off.
  filter.setEnabled(false);
  demo.camera = &camera;

  buildHud(engine, demo, camera);
  return demo;
}

}  // namespace hunter
