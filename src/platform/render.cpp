/*
 * Turns the scene's current state into a list of what to draw and hands it to the installed
 * backend. RenderSystem hooks the engine's render pass; each pass calls describeFrame, which reads
 * the render and quality settings, gathers renderers, instanced sets, outlines and bursts once,
 * then culls and sorts them separately for each camera. The description holds raw pointers into
 * the scene, so it has to be consumed before objects can die. Burst paths and vegetation thinning
 * both come from one hash instead of stored state, which is why they repeat from frame to frame.
 */
#include "platform/render.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/log.h"
#include "platform/scenes.h"
#include "platform/ui.h"

namespace hunter {
namespace {

// A well-mixed 32-bit value per (seed, particle, channel): every particle of a burst gets the
// same path each time it is drawn without storing it.
float hashUnit(uint32_t seed, uint32_t index, uint32_t channel) {
  // The seed takes the high 32 bits, while index and channel are spread by large odd multipliers,
  // so neighbouring particles and channels start from very different values.
  uint64_t z = (static_cast<uint64_t>(seed) << 32) ^ (static_cast<uint64_t>(index) * 0x9E3779B97F4A7C15ull) ^
               (static_cast<uint64_t>(channel) * 0xBF58476D1CE4E5B9ull);
  // These three steps are the SplitMix64 finaliser. Changing a constant or shift changes the path
  // of every burst and which plants are thinned out.
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  // The top 24 bits fit a float exactly, so the result lies in 0..1 and never reaches 1.
  // keepsVegetation and the cone formula rely on that range.
  return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
}

float luminance(const Color& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

// The range test comes before the shift because shifting a 32-bit value by a negative amount or by
// 32 or more is undefined. An object on such a layer is seen by no camera.
bool seesLayer(const Camera& camera, const GameObject& object) {
  const int layer = object.layer();
  return layer >= 0 && layer < 32 && (camera.cullingMask & (1u << layer)) != 0;
}

bool isTransparent(const Material* material, const Color& color) {
  if (color.a < 0.999f) return true;
  if (!material) return false;
  const std::string& s = material->shaderName;
  return s.find("Transparent") != std::string::npos || s.find("Particles") != std::string::npos ||
         s.find("Fade") != std::string::npos;
}

// What every camera needs of a renderer, worked out once per frame.
struct Prepared {
  DrawItem item;
  Bounds bounds;
  bool transparent = false;
  bool terrain = false;
  bool thinned = false;  // vegetation left out beyond the full-density range
};

// Returns nothing when the renderer has no geometry to show. Distance and level of detail depend
// on the camera, so they stay at their defaults here for the caller to fill in.
std::optional<Prepared> prepare(const Renderer& r) {
  Prepared p;
  p.item.renderer = &r;
  p.item.material = r.sharedMaterial().get();
  const Material* m = p.item.material;
  p.item.color = (m ? m->color * m->getColor("_TintColor", colors::white) : colors::white) * r.tint;
  p.item.heat = heatOf(r, m, p.item.color);
  p.transparent = isTransparent(m, p.item.color);
  if (r.meshKind == "terrain") {
    if (!r.terrain || !r.terrain->valid()) return std::nullopt;
    const TerrainData& t = *r.terrain;
    // The data is in world units from the object's position; rotation and scale are ignored,
    // as the terrain collider does.
    const Vec3 base = r.transform().position() + t.origin;
    p.item.model = glm::translate(Mat4(1), r.transform().position());
    p.bounds = Bounds::fromMinMax(base + Vec3(0, t.minHeight(), 0), base + Vec3(t.size, t.maxHeight(), t.size));
    p.terrain = true;
    // Terrain goes in the opaque list even when its colour or shader name says otherwise.
    p.transparent = false;
    return p;
  }
  if (r.meshKind == "mesh") {
    // An empty or absent mesh is accepted as long as makeMesh is set; only a renderer with neither
    // is dropped.
    if (!(r.mesh && !r.mesh->indices.empty()) && !r.makeMesh) return std::nullopt;
    p.item.model = r.transform().localToWorldMatrix();
    p.bounds = r.bounds();
    return p;
  }
  const Bounds& lb = r.localBounds;
  // Read right to left: a unit shape is scaled to the box, moved to the box's centre, then placed
  // by the object. The 1e-4 floor keeps a flat box, such as a quad of zero thickness, from giving
  // a matrix that cannot be inverted.
  p.item.model = r.transform().localToWorldMatrix() * glm::translate(Mat4(1), lb.center) *
                 glm::scale(Mat4(1), glm::max(lb.size(), Vec3(1e-4f)));
  p.bounds = r.bounds();
  return p;
}

// Absolute values, so that a mirrored object with scale -2 counts as 2.
float maxAxis(const Vec3& v) { return std::max(std::abs(v.x), std::max(std::abs(v.y), std::abs(v.z))); }

// Zero when the point is inside the box. With extents of 1 around the origin, the point (3, 0, 0)
// gives (2, 0, 0) after the clamp, so 2.
float distanceToBox(const Vec3& point, const Bounds& b) {
  const Vec3 d = glm::max(glm::abs(point - b.center) - b.extents, Vec3(0));
  return glm::length(d);
}

}  // namespace

// ---- particle bursts

void ParticleBurst::onAttached() { restart(); }

void ParticleBurst::onActiveInHierarchyChanged() {
  if (gameObject().activeInHierarchy()) restart();
}

void ParticleBurst::restart() { startTime_ = clock(); }

// restart() and age() must read the same clock: a start time taken in scaled time means nothing
// against real time, so a change of realTime needs a restart() after it.
double ParticleBurst::clock() const { return realTime ? engine().time().realTime() : engine().time().time(); }

// Subtracted as doubles and narrowed afterwards, so a burst started hours into a run still ages in
// fine steps.
float ParticleBurst::age() const { return static_cast<float>(clock() - startTime_); }

std::vector<ParticleBurst::Particle> ParticleBurst::particles() const {
  std::vector<Particle> out;
  // Also protects the fmod and the division by lifetime below.
  if (lifetime <= 0 || count <= 0) return out;
  float t = age();
  // A looping burst wraps its age: 2.0 s with a lifetime of 0.8 s is drawn as 0.4 s.
  if (loop) t = std::fmod(std::max(t, 0.0f), lifetime);
  if (t < 0 || t >= lifetime) return out;
  const float life = t / lifetime;
  const Transform& tr = transform();
  const Vec3 origin = tr.position(), right = tr.right(), up = tr.up(), forward = tr.forward();
  const float maxAngle = glm::radians(std::clamp(spread, 0.0f, 180.0f));
  const int n = std::min(count, kMaxParticles);
  out.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const auto u = static_cast<uint32_t>(i);
    // Uniform over the cone's cap: cos(theta) uniform between cos(maxAngle) and 1.
    const float cosTheta = 1.0f - hashUnit(seed, u, 0) * (1.0f - std::cos(maxAngle));
    // Rounding can push the difference slightly below zero, and the square root would then be NaN.
    const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    const float phi = hashUnit(seed, u, 1) * 6.2831853f;
    const Vec3 dir = right * (sinTheta * std::cos(phi)) + up * (sinTheta * std::sin(phi)) + forward * cosTheta;
    // Variation only slows particles down: speed 3 with variation 0.5 gives speeds above 1.5 and
    // up to 3.
    const float v = speed * (1.0f - clamp01(speedVariation) * hashUnit(seed, u, 2));
    Particle p;
    // Computed from the start each time, with gravity along world down however the object is
    // turned. The origin and axes are the object's present ones, so a spray already in flight
    // moves and turns with it.
    p.position = origin + dir * (v * t) + Vec3(0, -0.5f * gravity * t * t, 0);
    // Sizes spread from 0.6 to 1.4 times the nominal one, and an additive particle shrinks towards
    // half of that by its end.
    p.size = size * (0.6f + 0.8f * hashUnit(seed, u, 3)) * (additive ? 1.0f - 0.5f * life : 1.0f);
    // Squaring keeps particles solid early and fades them late: at half the lifetime 75% of the
    // alpha is left.
    p.alpha = color.a * (1.0f - life * life);
    out.push_back(p);
  }
  return out;
}

// ---- the frame

float heatOf(const Renderer& renderer, const Material* material, const Color& color) {
  // Tested before the terrain case, so a terrain material with its own "_Heat" overrides the cold
  // default.
  if (material && material->floats().count("_Heat")) return clamp01(material->getFloat("_Heat"));
  if (renderer.meshKind == "terrain") return 0.12f;  // cold ground, so that what is alive stands out
  return heatOf(material, color);
}

float heatOf(const Material* material, const Color& color) {
  if (material && material->floats().count("_Heat")) return clamp01(material->getFloat("_Heat"));
  // Black gives 0.06 and white 0.28, so a surface without "_Heat" stays in the cool part of the
  // scale.
  return 0.06f + 0.22f * clamp01(luminance(color));
}

int levelOfDetail(const std::vector<float>& errors, float pixelsPerMetre) {
  int level = 0;
  // Stops at the first level that shows too much, which is why the errors must grow. With errors
  // 0.01, 0.05 and 0.2 at 20 pixels per metre, 0.2 px passes and 1.0 px fails, so level 1 is
  // chosen.
  while (static_cast<size_t>(level) < errors.size() && errors[static_cast<size_t>(level)] * pixelsPerMetre < kLevelOfDetailPixels)
    ++level;
  return level;
}

bool keepsVegetation(const Vec3& centre, float density) {
  if (density >= 1) return true;
  if (density <= 0) return false;
  // Decimetre cells of the ground position: a prop that does not move keeps its answer, and the
  // parts of one tree (stacked on one spot) go or stay together.
  const auto cell = [](float v) { return static_cast<uint32_t>(static_cast<int32_t>(std::floor(v * 10.0f))); };
  // The hash of a cell is fixed, so raising the density only adds plants and never swaps them. The
  // cell goes through a signed integer because converting a negative float straight to unsigned is
  // undefined.
  return hashUnit(cell(centre.x), cell(centre.z), 7) < density;
}

FrameDescription describeFrame(Engine& engine) {
  FrameDescription f;
  RenderSettings& rs = engine.service<RenderSettings>();
  const QualitySettings& quality = engine.service<QualitySettings>();
  f.width = rs.screenWidth();
  f.height = rs.screenHeight();
  f.renderScale = quality.renderScale();
  f.perPixelLighting = quality.current().perPixelLighting;
  f.effects = quality.current().effects;
  f.frame = engine.time().frameCount();
  f.time = engine.time().time();
  f.vegetationDensity = quality.current().vegetationDensity;
  f.impostorDistance = quality.current().impostorDistance;
  f.shadows = quality.current().shadows;
  f.fog = rs.fog;
  f.fogColor = rs.fogColor;
  f.fogDensity = rs.fogDensity;
  f.ambientLight = rs.ambientLight;
  f.skyColor = rs.skyColor;
  // A zero vector cannot be normalised, so the sun then stands straight overhead.
  f.sunDirection = glm::length(rs.sunDirection) > 1e-6f ? glm::normalize(rs.sunDirection) : Vec3(0, 1, 0);
  f.sunColor = rs.sunColor;
  f.cloudCover = clamp01(rs.cloudCover);
  f.fineDetail = quality.qualityLevel() >= 1;
  const float drawDistance = quality.current().drawDistance;
  const bool shadows = quality.current().shadows;
  const float vegetationDensity = quality.current().vegetationDensity;

  // Worked out once and shared by the cameras below; only the culling, distance and level of
  // detail are redone for each.
  std::vector<Prepared> prepared;
  for (const Renderer* r : engine.findObjectsOfType<Renderer>())
    if (r->enabled())
      if (auto p = prepare(*r)) {
        // Only marks the renderer. Whether it is left out depends on its distance from each
        // camera.
        p->thinned = r->vegetation && !keepsVegetation(p->bounds.center, vegetationDensity);
        prepared.push_back(std::move(*p));
      }

  std::vector<const InstancedMeshes*> instanced;
  for (const InstancedMeshes* s : engine.findObjectsOfType<InstancedMeshes>())
    if (s->enabled() && s->mesh && !s->instances().empty()) instanced.push_back(s);

  std::vector<const Outline*> outlines;
  for (const Outline* o : engine.findObjectsOfType<Outline>())
    if (o->enabled()) outlines.push_back(o);
  std::vector<const ParticleBurst*> bursts;
  const bool effects = quality.current().effects;
  for (const ParticleBurst* b : engine.findObjectsOfType<ParticleBurst>())
    if (b->enabled() && !b->finished() && (effects || !b->extra)) bursts.push_back(b);

  std::vector<Camera*> cameras;
  for (Camera* c : engine.findObjectsOfType<Camera>())
    if (c->enabled()) cameras.push_back(c);
  // Stable, so cameras of equal depth keep the order they were found in and do not change places
  // between frames.
  std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });

  for (const Camera* cam : cameras) {
    CameraPass pass;
    pass.camera = cam;
    pass.pixelRect = cam->pixelRect();
    // A camera covering less than one pixel gets no pass at all, so f.cameras can be shorter than
    // the list of enabled cameras.
    if (pass.pixelRect.width < 1 || pass.pixelRect.height < 1) continue;
    pass.view = cam->viewMatrix();
    pass.projection = cam->projectionMatrix();
    const Transform& ct = cam->transform();
    pass.position = ct.position();
    pass.right = ct.right();
    pass.up = ct.up();
    pass.fieldOfView = cam->fieldOfView;
    pass.orthographic = cam->orthographic;
    pass.orthographicSize = cam->orthographicSize;
    pass.clear = cam->clearFlags;
    pass.background = cam->backgroundColor;
    const auto planes = calculateFrustumPlanes(pass.projection * pass.view);
    const float reach = std::min(drawDistance, cam->farClipPlane);
    pass.reach = reach;
    // Pixels of the 3D view a metre spans at a distance: the preset's render scale counts (a
    // smaller view shows less detail) but not dynamic resolution's, whose changes every few
    // frames would switch levels of detail back and forth.
    const float viewPixelsHigh = std::max(pass.pixelRect.height, 1.0f) * quality.current().renderScale;
    // The clamp keeps the tangent finite and above zero, as it is a divisor below.
    const float tanHalf = std::tan(glm::radians(std::clamp(pass.fieldOfView, 0.1f, 179.0f)) * 0.5f);
    // At render scale 1 with a view 1080 pixels high, a 60 degree camera gives about 93.5 pixels
    // per metre at 10 m. An orthographic one of size 5 gives 108 at every distance.
    const auto pixelsPerMetre = [&](float distance) {
      return pass.orthographic ? viewPixelsHigh / std::max(2 * pass.orthographicSize, 1e-3f)
                               : viewPixelsHigh / (2 * std::max(distance, 0.01f) * tanHalf);
    };

    for (const Prepared& p : prepared) {
      const GameObject& object = p.item.renderer->gameObject();
      if (!seesLayer(*cam, object)) continue;
      const float distance = distanceToBox(pass.position, p.bounds);
      // Terrain is exempt from the reach and is dropped only by its layer or the view volume.
      if (!p.terrain && distance > reach) continue;
      if (p.thinned && distance > kVegetationFullDensityRange) continue;
      if (!testPlanesAABB(planes, p.bounds)) continue;
      DrawItem item = p.item;
      // The centre of a large terrain says little about how near its ground is, so the box
      // distance is used; a camera inside the box gets 0, which sorts the terrain to the front.
      item.distance = p.terrain ? distance : glm::length(p.bounds.center - pass.position);
      // Errors are in the mesh's own metres, so an object scaled by 2 shows them twice as large;
      // the largest axis is taken as the worst case.
      if (const Renderer& r = *p.item.renderer; !r.lodErrors.empty())
        item.lod = levelOfDetail(r.lodErrors, pixelsPerMetre(item.distance) * maxAxis(r.transform().lossyScale()));
      (p.transparent ? pass.transparent : pass.opaque).push_back(item);
      if (const Renderer& r = *p.item.renderer; shadows && r.blobShadow > 0 && r.castShadows && !p.transparent)
        pass.shadows.push_back({r.transform().position(), r.blobShadow});
    }
    // Near items first, so the depth test can reject what they hide before it is shaded.
    std::stable_sort(pass.opaque.begin(), pass.opaque.end(),
                     [](const DrawItem& a, const DrawItem& b) { return a.distance < b.distance; });
    // Far items first, because blending needs whatever lies behind to be drawn already.
    std::stable_sort(pass.transparent.begin(), pass.transparent.end(),
                     [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });

    for (const InstancedMeshes* s : instanced) {
      // Grass thinned out to nothing at thinOutAt: a meadow farther off has no tuft to show.
      const float distance = distanceToBox(pass.position, s->bounds());
      // A thinOutAt of zero or less means the set has no thinning limit, leaving only the reach.
      if (seesLayer(*cam, s->gameObject()) && distance <= reach && (s->thinOutAt <= 0 || distance < s->thinOutAt) &&
          testPlanesAABB(planes, s->bounds()))
        pass.instanced.push_back(s);
    }

    // Outlines skip the reach and vegetation tests, so an object too far away to be drawn can
    // still get a ring.
    for (const Outline* o : outlines) {
      if (!seesLayer(*cam, o->gameObject())) continue;
      OutlineDraw draw{o->color, o->width, {}};
      // prepare runs again rather than looking the renderer up in the shared list. The item's
      // distance is left at 0, and items keep the order in which the children were found.
      for (const Renderer* r : o->gameObject().getComponentsInChildren<Renderer>())
        if (r->enabled() && r->meshKind != "terrain" && seesLayer(*cam, r->gameObject()))
          if (auto p = prepare(*r); p && testPlanesAABB(planes, p->bounds)) {
            // The ring goes round the level of detail the body is drawn at.
            if (!r->lodErrors.empty())
              p->item.lod = levelOfDetail(r->lodErrors, pixelsPerMetre(glm::length(p->bounds.center - pass.position)) *
                                                            maxAxis(r->transform().lossyScale()));
            draw.items.push_back(p->item);
          }
      if (!draw.items.empty()) pass.outlines.push_back(std::move(draw));
    }
    // Bursts are matched by layer alone, without a distance or view-volume test.
    for (const ParticleBurst* b : bursts)
      if (seesLayer(*cam, b->gameObject())) pass.particles.push_back(b);
    if (const ColorFilter* filter = cam->getComponent<ColorFilter>(); filter && filter->enabled())
      pass.filter.emplace(*filter);
    f.cameras.push_back(std::move(pass));
  }

  if (const UiSystem* ui = engine.findService<UiSystem>())
    for (const Component* w : ui->widgetsInDrawOrder()) f.widgets.push_back(w);
  return f;
}

// ---- backends and the system

DrawCounts& DrawCounts::operator+=(const DrawCounts& o) {
  draws += o.draws;
  triangles += o.triangles;
  vertices += o.vertices;
  pixels += o.pixels;
  return *this;
}

// Trims a view of the root's name until a pass removes nothing, so both orders work: "Tree 12
// (Clone)" loses the suffix and then " 12", while "Tree (Clone) 3" loses " 3" first and the suffix
// on the second pass.
std::string drawGroupOf(const GameObject& object) {
  const GameObject* top = &object;
  while (top->parentObject()) top = top->parentObject();
  std::string_view name = top->name();
  constexpr std::string_view kClone = " (Clone)";
  for (bool trimmed = true; trimmed && !name.empty();) {
    trimmed = false;
    if (name.size() >= kClone.size() && name.substr(name.size() - kClone.size()) == kClone) {
      name.remove_suffix(kClone.size());
      trimmed = true;
    }
    while (!name.empty() && ((name.back() >= '0' && name.back() <= '9') || name.back() == ' ')) {
      name.remove_suffix(1);
      trimmed = true;
    }
  }
  // A name made only of digits, such as "12", would trim to nothing, so it is kept whole.
  return name.empty() ? std::string(top->name()) : std::string(name);
}

// The counts add up over cameras, so a renderer seen by two of them counts twice. Particles counts
// bursts, not single particles. The summary is replaced each frame, while frames_ keeps growing.
void NullRenderBackend::render(Engine&, const FrameDescription& frame) {
  ++frames_;
  FrameSummary s;
  s.frame = frame.frame;
  s.width = frame.width;
  s.height = frame.height;
  s.cameras = static_cast<int>(frame.cameras.size());
  for (const CameraPass& c : frame.cameras) {
    s.items += static_cast<int>(c.opaque.size() + c.transparent.size());
    s.outlines += static_cast<int>(c.outlines.size());
    s.particles += static_cast<int>(c.particles.size());
    s.filters += c.filter ? 1 : 0;
    s.instanced += static_cast<int>(c.instanced.size());
  }
  s.widgets = static_cast<int>(frame.widgets.size());
  last_ = s;
}

RenderSystem::RenderSystem(Engine& engine) : engine_(engine), backend_(std::make_unique<NullRenderBackend>()) {
  hook_ = engine_.addHook(FrameHook::Render, [this] { renderPass(); });
}

// The hook's callback captures this, so it must be removed before the object goes.
RenderSystem::~RenderSystem() { engine_.removeHook(hook_); }

// backend_ is never null: the constructor installs one and a null argument is refused here, which
// is what lets the other methods use it unchecked.
void RenderSystem::setBackend(std::unique_ptr<RenderBackend> backend) {
  if (!backend) {
    logError("RenderSystem::setBackend: no backend given; keeping the '" + std::string(backend_->name()) + "' one");
    return;
  }
  backend_ = std::move(backend);
  // The listener is added once, with the first real backend, so later swaps do not stack up
  // listeners and a headless run adds none.
  if (!preparesNewScenes_ && !nullBackend()) {
    // Found through the engine when called, so that a listener left behind by a render system
    // that has gone does nothing.
    preparesNewScenes_ = true;
    engine_.service<SceneManager>().addSceneLoadedListener([&engine = engine_](const std::string&, int) {
      if (RenderSystem* render = engine.findService<RenderSystem>()) render->prepareNewScene();
    });
  }
}

void RenderSystem::prepareNewScene() {
  if (suspended_ || nullBackend()) return;
  backend_->prepare(describeFrame(engine_));
}

void RenderSystem::renderPass() {
  // A suspended pass skips the scene walk as well, and framesRendered_ does not advance.
  if (suspended_) return;
  const FrameDescription frame = describeFrame(engine_);
  backend_->render(engine_, frame);
  ++framesRendered_;
}

}  // namespace hunter
