#include "content/Valley.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <glm/gtc/matrix_transform.hpp>

#include "content/ValleyGrass.h"
#include "content/ValleyLook.h"
#include "content/ValleyMeshes.h"
#include "platform/app_services.h"
#include "platform/layers.h"
#include "state/GameLayers.h"
#include "platform/log.h"
#include "platform/instanced_meshes.h"
#include "platform/physics.h"
#include "platform/render_data.h"

namespace hunter {
namespace {

constexpr float kSize = 256.0f;
constexpr float kStandClearing = 14.0f;  // radius kept flat and open around a stand

float smoothstep(float e0, float e1, float x) {
  float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// Distance from (x, z) to the river's centre line, a gentle S across the valley from west to east.
float riverDistance(float x, float z) {
  float centre = 18.0f * std::sin(x * 0.025f) + 10.0f;
  return std::fabs(z - centre);
}

bool inFiringLane(const std::vector<StandData>& stands, float x, float z) {
  for (const StandData& s : stands) {
    float dx = x - s.x, dz = z - s.z;
    float d = std::sqrt(dx * dx + dz * dz);
    if (d < kStandClearing) return true;
    float heading = std::atan2(dx, dz) * 180.0f / 3.14159265f;
    float rel = std::fabs(std::remainder(heading - s.facing, 360.0f));
    if (d < 130.0f && rel < 60.0f) return true;  // keep the view in front of the stand open
  }
  return false;
}

}  // namespace

std::vector<NavObstacle> Valley::obstacles() const {
  std::vector<NavObstacle> out;
  for (const ValleyProp& p : props) out.push_back({p.position + Vec3(0, p.size.y * 0.5f, 0), p.size * 0.5f, eulerToQuat({0, p.yaw, 0})});
  return out;
}

Valley makeValley(const std::vector<StandData>& stands, int resolution) {
  Valley v;
  TerrainData& t = v.terrain;
  t.resolution = resolution;
  t.size = kSize;
  t.origin = Vec3(-kSize / 2, 0, -kSize / 2);
  t.heights.resize(static_cast<size_t>(resolution) * resolution);
  const float cell = t.cellSize();
  for (int zi = 0; zi < resolution; ++zi)
    for (int xi = 0; xi < resolution; ++xi) {
      float x = t.origin.x + xi * cell, z = t.origin.z + zi * cell;
      float h = 14.0f * perlinNoise(x * 0.012f + 3.1f, z * 0.012f + 7.7f) + 4.0f * perlinNoise(x * 0.05f, z * 0.05f);
      // The rim of the valley rises; the river cuts a channel.
      float edge = std::max(std::fabs(x), std::fabs(z)) / (kSize / 2);
      h += 18.0f * smoothstep(0.75f, 1.0f, edge);
      float river = riverDistance(x, z);
      h = h * smoothstep(3.0f, 16.0f, river) + (1.0f - smoothstep(3.0f, 16.0f, river)) * 1.0f;
      // The view from each stand slopes gently down and away, so ridges do not hide its animals.
      for (const StandData& s : stands) {
        float dx = x - s.x, dz = z - s.z;
        float d = std::sqrt(dx * dx + dz * dz);
        float rel = std::fabs(std::remainder(std::atan2(dx, dz) * 180.0f / 3.14159265f - s.facing, 360.0f));
        float inLane = (1.0f - smoothstep(50.0f, 70.0f, rel)) * (1.0f - smoothstep(110.0f, 140.0f, d));
        float lane = 6.0f - d * 0.02f + 0.35f * (h - 6.0f);
        h = h * (1.0f - inLane) + std::min(h, lane) * inLane;
      }
      // Level ground under and around each stand.
      for (const StandData& s : stands) {
        float d = std::hypot(x - s.x, z - s.z);
        float keep = smoothstep(kStandClearing * 0.6f, kStandClearing * 1.6f, d);
        float standHeight = 8.0f;
        h = h * keep + standHeight * (1.0f - keep);
      }
      t.heights[static_cast<size_t>(zi) * resolution + xi] = h;
    }

  // Trees and rocks, scattered by a fixed seed, outside the river, the clearings and the lanes.
  Random rng(20261223);
  for (int i = 0; i < 260 && v.props.size() < 140; ++i) {
    float x = rng.range(-115.0f, 115.0f), z = rng.range(-115.0f, 115.0f);
    if (riverDistance(x, z) < 8.0f || inFiringLane(stands, x, z)) continue;
    bool tree = rng.range(0, 3) != 0;
    Vec3 size = tree ? Vec3(1.2f, rng.range(6.0f, 11.0f), 1.2f) : Vec3(rng.range(1.5f, 3.5f), rng.range(1.0f, 2.2f), rng.range(1.5f, 3.0f));
    v.props.push_back({Vec3(x, t.heightAt(x, z), z), size, rng.range(0.0f, 360.0f), tree});
  }
  return v;
}

namespace {

std::shared_ptr<Material> paint(std::string name, Color colour) {
  auto m = std::make_shared<Material>();
  m->name = std::move(name);
  m->color = colour;
  return m;
}

// Where the valley's navigation mesh is cached: the data folder, so a second start finds it.
std::filesystem::path navCacheFolder(Engine& engine) { return engine.app().dataDir() / "navcache"; }

}  // namespace

void buildValleyObjects(Engine& engine, const Valley& valley, const std::vector<StandData>& stands, ValleyUse use) {
  const bool play = use == ValleyUse::Play;
  GameObject& terrain = engine.createObject("Terrain");
  terrain.setTag("Terrain");
  terrain.setLayer(gameLayers::kTerrain);
  if (play) terrain.addComponent<TerrainCollider>().setTerrainData(valley.terrain);
  auto ground = paint("ground", colors::white);
  constexpr float kWaterLevel = 1.6f;
  ground->setFloat("_WaterLevel", kWaterLevel);  // the river bed lies at 1 m: the renderer floods it
  ground->mainTexture = groundDetailTexture();
  ground->setFloat("_DetailTiles", kGroundDetailTiles);
  auto& groundRenderer = terrain.addComponent<Renderer>("terrain", ground);
  groundRenderer.terrain = valley.drawnTerrain();

  auto scenery = paint("scenery", colors::white);  // the meshes carry their colours
  // The grass of each stand: one set per tuft kind, so a stand's meadow out of view is culled
  // with its box, and the renderer thins the tufts with the distance from the camera.
  for (size_t i = 0; i < stands.size(); ++i) {
    auto& tufts = valley.meadows[i];
    if (!tufts) tufts = std::make_shared<const MeadowTufts>(buildMeadow(valley.terrain, stands[i], kWaterLevel, 7 + static_cast<uint32_t>(i)));
    GameObject& meadow = engine.createObject("Meadow " + std::to_string(i));
    for (size_t k = 0; k < kTuftKinds; ++k) {
      if ((*tufts)[k].empty()) continue;
      auto& set = engine.createObject(k == 0 ? "Grass" : "Flowers", &meadow).addComponent<InstancedMeshes>(tuftMeshes()[k], scenery);
      set.vegetation = false;
      set.thinOutAt = kMeadowRadius;
      set.setInstances((*tufts)[k]);
    }
  }
  // Trees and rocks: one set per kind and variant, drawn in one go; far trees as impostors.
  GameObject& props = engine.createObject("Props");
  std::map<std::pair<SceneryKind, size_t>, std::vector<MeshInstance>> placed;
  for (size_t i = 0; i < valley.props.size(); ++i) {
    const ValleyProp& p = valley.props[i];
    // The collider stands on the ground like the drawn prop.
    if (play) {
      GameObject& o = engine.createObject((p.tree ? "Tree " : "Rock ") + std::to_string(i), &props);
      o.transform().setPosition(p.position);
      o.transform().setEulerAngles({0, p.yaw, 0});
      GameObject& body = engine.createObject("Collider", &o);
      body.transform().setLocalPosition({0, p.size.y * 0.5f, 0});
      body.addComponent<BoxCollider>().setSize(p.size);
    }
    // Scenery meshes are one unit tall (rocks one unit across): each instance is scaled to the
    // prop. The kind and variant follow the prop's number, so the valley looks the same each time.
    const float shade = 0.85f + 0.3f * static_cast<float>(i % 5) / 4.0f;
    const SceneryKind kind = !p.tree ? SceneryKind::Rock : (i * 7 + 3) % 10 < 3 ? SceneryKind::Broadleaf : SceneryKind::Conifer;
    const float h = p.size.y;
    const Vec3 scale = kind == SceneryKind::Rock        ? p.size
                       : kind == SceneryKind::Broadleaf ? Vec3(h * 0.95f, h * 0.85f, h * 0.95f)
                                                        : Vec3(h);
    MeshInstance instance;
    instance.model = glm::translate(Mat4(1), p.position) * glm::mat4_cast(eulerToQuat({0, p.yaw, 0})) * glm::scale(Mat4(1), scale);
    instance.tint = Color{shade, shade, shade, 1};
    instance.blobShadow = kind == SceneryKind::Rock        ? std::max(p.size.x, p.size.z) * 0.6f
                          : kind == SceneryKind::Broadleaf ? h * 0.42f
                                                           : h * 0.3f;
    placed[{kind, (i / 3) % sceneryVariants(kind).size()}].push_back(instance);
  }
  for (auto& [key, instances] : placed) {
    const auto [kind, variant] = key;
    auto& set = engine.createObject(kind == SceneryKind::Rock ? "Rocks" : "Trees", &props)
                    .addComponent<InstancedMeshes>(sceneryVariants(kind)[variant], scenery);
    set.impostor = drawnAsImpostor(kind);
    set.setInstances(std::move(instances));
  }
  // The hunting stands: their frames in one set and the parts around the hunter's head in another,
  // on the player's layer, which the scope does not draw: a rail or a roof post just in front of
  // the lens would fill the scope with a blur. The deck's shadow lies under each stand.
  std::vector<MeshInstance> standPlaces;
  for (const StandData& s : stands) {
    MeshInstance place;
    place.model = glm::translate(Mat4(1), Vec3(s.x, valley.terrain.heightAt(s.x, s.z), s.z)) *
                  glm::mat4_cast(eulerToQuat({0, s.facing, 0}));
    place.blobShadow = 2.6f;
    standPlaces.push_back(place);
  }
  for (StandPart part : {StandPart::Frame, StandPart::AroundTheHunter}) {
    if (standPlaces.empty()) break;
    GameObject& o = engine.createObject(part == StandPart::Frame ? "Hunting stands" : "Hunting stand rails", &props);
    if (part == StandPart::AroundTheHunter) o.setLayer(gameLayers::kPlayer);
    auto& set = o.addComponent<InstancedMeshes>(standMesh(part), scenery);
    set.vegetation = false;
    std::vector<MeshInstance> places = standPlaces;
    if (part == StandPart::AroundTheHunter)
      for (MeshInstance& p : places) p.blobShadow = 0;
    set.setInstances(std::move(places));
  }
  if (play) buildValleyNavigation(engine, valley);
}

bool buildValleyNavigation(Engine& engine, const Valley& valley) {
  auto obstacles = valley.obstacles();
  if (engine.service<NavigationWorld>().build(valley.terrain, obstacles, {}, navCacheFolder(engine))) return true;
  logError("the valley's navigation mesh could not be built; animals will stand still");
  return false;
}

std::unique_ptr<NavCacheJob> valleyNavigationAhead(Engine& engine, const Valley& valley) {
  return std::make_unique<NavCacheJob>(valley.terrain, valley.obstacles(), NavBuildSettings{}, navCacheFolder(engine));
}

std::shared_ptr<const TerrainData> Valley::drawnTerrain() const {
  if (!drawnTerrain_) drawnTerrain_ = std::make_shared<const TerrainData>(terrain);
  return drawnTerrain_;
}

}  // namespace hunter
