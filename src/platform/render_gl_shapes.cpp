// Meshes for the OpenGL backend.
//  - Does: build the unit shapes (box, sphere, cylinder, cone, plane, capsule), the terrain mesh
//    coloured by height and slope, and animals as posed sets of shaded shapes; upload meshes and
//    textures to the GPU.
//  - Does not: decide what is visible or in which order (render.cpp), set GL state or draw the
//    frame (render_gl.cpp).
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/animation.h"
#include "platform/log.h"
#include "platform/render_gl_internal.h"

namespace hunter::gl {
namespace {

constexpr float kPi = 3.14159265f;

Mat4 T(float x, float y, float z) { return glm::translate(Mat4(1), Vec3(x, y, z)); }
Mat4 T(const Vec3& v) { return glm::translate(Mat4(1), v); }
Mat4 S(float x, float y, float z) { return glm::scale(Mat4(1), Vec3(x, y, z)); }
Mat4 S(float s) { return glm::scale(Mat4(1), Vec3(s)); }
Mat4 Rx(float degrees) { return glm::rotate(Mat4(1), glm::radians(degrees), Vec3(1, 0, 0)); }
Mat4 Ry(float degrees) { return glm::rotate(Mat4(1), glm::radians(degrees), Vec3(0, 1, 0)); }
Mat4 Rz(float degrees) { return glm::rotate(Mat4(1), glm::radians(degrees), Vec3(0, 0, 1)); }
// Tilts +z towards +y by `degrees` (a neck rising from the body).
Mat4 pitchUp(float degrees) { return Rx(-degrees); }
// Unit shapes stand along y; this lays them along +z.
const Mat4 kAlongZ = Rx(90);

void addQuad(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
  const uint32_t i0 = m.addVertex({a, n, {0, 0}});
  const uint32_t i1 = m.addVertex({b, n, {1, 0}});
  const uint32_t i2 = m.addVertex({c, n, {1, 1}});
  const uint32_t i3 = m.addVertex({d, n, {0, 1}});
  m.addTriangle(i0, i1, i2);
  m.addTriangle(i0, i2, i3);
}

MeshData box() {
  MeshData m;
  const float h = 0.5f;
  addQuad(m, {h, -h, -h}, {h, -h, h}, {h, h, h}, {h, h, -h}, {1, 0, 0});
  addQuad(m, {-h, -h, h}, {-h, -h, -h}, {-h, h, -h}, {-h, h, h}, {-1, 0, 0});
  addQuad(m, {-h, h, -h}, {h, h, -h}, {h, h, h}, {-h, h, h}, {0, 1, 0});
  addQuad(m, {-h, -h, h}, {h, -h, h}, {h, -h, -h}, {-h, -h, -h}, {0, -1, 0});
  addQuad(m, {h, -h, h}, {-h, -h, h}, {-h, h, h}, {h, h, h}, {0, 0, 1});
  addQuad(m, {-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}, {0, 0, -1});
  return m;
}

// A ring-and-cap surface of revolution about y: `profile` gives (radius, y) from bottom to top,
// normals come from the profile's slope.
MeshData lathe(const std::vector<Vec2>& profile, int segments, bool capBottom, bool capTop) {
  MeshData m;
  const int rings = static_cast<int>(profile.size());
  for (int r = 0; r < rings; ++r) {
    const Vec2 prev = profile[static_cast<size_t>(std::max(r - 1, 0))];
    const Vec2 next = profile[static_cast<size_t>(std::min(r + 1, rings - 1))];
    const Vec2 tangent = next - prev;
    Vec2 n2 = glm::length(tangent) > 0 ? Vec2(tangent.y, -tangent.x) : Vec2(1, 0);
    n2 = glm::normalize(n2);
    for (int s = 0; s <= segments; ++s) {
      const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
      const float c = std::cos(a), si = std::sin(a);
      const Vec2 p = profile[static_cast<size_t>(r)];
      Vertex v;
      v.position = {p.x * c, p.y, p.x * si};
      v.normal = glm::normalize(Vec3(n2.x * c, n2.y, n2.x * si));
      v.uv = {static_cast<float>(s) / static_cast<float>(segments), p.y + 0.5f};
      m.addVertex(v);
    }
  }
  const uint32_t stride = static_cast<uint32_t>(segments + 1);
  for (int r = 0; r + 1 < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      const uint32_t a = static_cast<uint32_t>(r) * stride + static_cast<uint32_t>(s);
      const uint32_t b = a + stride;
      // Skip the degenerate triangles at a pole (radius 0).
      if (profile[static_cast<size_t>(r)].x > 0) m.addTriangle(a, a + 1, b + 1);
      if (profile[static_cast<size_t>(r + 1)].x > 0 || profile[static_cast<size_t>(r)].x <= 0) m.addTriangle(a, b + 1, b);
    }
  auto cap = [&](float y, float radius, float ny) {
    if (radius <= 0) return;
    const uint32_t centre = m.addVertex({{0, y, 0}, {0, ny, 0}, {0.5f, 0.5f}});
    std::vector<uint32_t> rim;
    for (int s = 0; s <= segments; ++s) {
      const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
      rim.push_back(m.addVertex({{radius * std::cos(a), y, radius * std::sin(a)},
                                 {0, ny, 0},
                                 {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)}}));
    }
    for (int s = 0; s < segments; ++s) m.addTriangle(centre, rim[static_cast<size_t>(s)], rim[static_cast<size_t>(s + 1)]);
  };
  if (capBottom) cap(profile.front().y, profile.front().x, -1);
  if (capTop) cap(profile.back().y, profile.back().x, 1);
  return m;
}

MeshData sphere(int segments = 20, int rings = 12) {
  std::vector<Vec2> profile;
  for (int r = 0; r <= rings; ++r) {
    const float a = -kPi / 2 + kPi * static_cast<float>(r) / static_cast<float>(rings);
    profile.push_back({0.5f * std::cos(a), 0.5f * std::sin(a)});
  }
  profile.front().x = 0;
  profile.back().x = 0;
  return lathe(profile, segments, false, false);
}

Vec3 lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }
float smooth(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

}  // namespace

void MeshData::addTriangle(uint32_t a, uint32_t b, uint32_t c) {
  const Vec3 pa = vertices[a].position, pb = vertices[b].position, pc = vertices[c].position;
  const Vec3 n = vertices[a].normal + vertices[b].normal + vertices[c].normal;
  // The backend treats a triangle as facing where cross(b - a, c - a) points.
  if (glm::dot(glm::cross(pb - pa, pc - pa), n) < 0) std::swap(b, c);
  indices.insert(indices.end(), {a, b, c});
}

MeshData buildShape(Shape shape) {
  switch (shape) {
    case Shape::Box: return box();
    case Shape::Sphere: return sphere();
    case Shape::Cylinder: return lathe({{0.5f, -0.5f}, {0.5f, 0.5f}}, 16, true, true);
    case Shape::Cone: return lathe({{0.5f, -0.5f}, {0.0f, 0.5f}}, 16, true, false);
    case Shape::Plane: {
      MeshData m;
      addQuad(m, {-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, {0, 1, 0});
      return m;
    }
    case Shape::Capsule: return buildCapsule(2);
  }
  return box();
}

MeshData buildCapsule(float aspect) {
  aspect = std::max(aspect, 1.0f);
  // In the unit box the radius across is 0.5; along y the round ends take 0.5 / aspect each.
  const float capHeight = 0.5f / aspect;
  std::vector<Vec2> profile;
  const int capRings = 6;
  for (int r = 0; r <= capRings; ++r) {
    const float a = -kPi / 2 + (kPi / 2) * static_cast<float>(r) / capRings;
    profile.push_back({0.5f * std::cos(a), -0.5f + capHeight + capHeight * std::sin(a)});
  }
  for (int r = 0; r <= capRings; ++r) {
    const float a = (kPi / 2) * static_cast<float>(r) / capRings;
    profile.push_back({0.5f * std::cos(a), 0.5f - capHeight + capHeight * std::sin(a)});
  }
  profile.front().x = 0;
  profile.back().x = 0;
  return lathe(profile, 16, false, false);
}

std::optional<Shape> shapeOfMeshKind(std::string_view kind) {
  if (kind == "box" || kind == "cube") return Shape::Box;
  if (kind == "sphere") return Shape::Sphere;
  if (kind == "cylinder") return Shape::Cylinder;
  if (kind == "cone") return Shape::Cone;
  if (kind == "plane" || kind == "quad") return Shape::Plane;
  if (kind == "capsule") return Shape::Capsule;
  return std::nullopt;
}

// ---- terrain

std::optional<float> terrainWaterLevel(const TerrainData& t, const Material* material) {
  if (material && material->floats().count("_WaterLevel")) return material->getFloat("_WaterLevel");
  const float lo = t.minHeight(), hi = t.maxHeight();
  if (hi - lo < 1.0f) return std::nullopt;
  return lo + 0.035f * (hi - lo);
}

MeshData buildTerrain(const TerrainData& t, float waterLevel, int maxCellsPerSide) {
  MeshData m;
  if (!t.valid()) return m;
  const int cells = t.resolution - 1;
  const int step = std::max(1, (cells + maxCellsPerSide - 1) / std::max(1, maxCellsPerSide));
  std::vector<int> samples;
  for (int i = 0; i < cells; i += step) samples.push_back(i);
  samples.push_back(cells);
  const int n = static_cast<int>(samples.size());
  const float cell = t.cellSize();
  const float lo = t.minHeight(), hi = std::max(t.maxHeight(), lo + 1e-3f);

  const Vec3 grassA{0.27f, 0.42f, 0.15f}, grassB{0.36f, 0.50f, 0.19f}, dryGrass{0.48f, 0.50f, 0.29f};
  const Vec3 rock{0.46f, 0.44f, 0.41f}, sand{0.58f, 0.53f, 0.40f}, mud{0.28f, 0.27f, 0.22f};
  m.vertices.reserve(static_cast<size_t>(n) * n);
  for (int zi = 0; zi < n; ++zi)
    for (int xi = 0; xi < n; ++xi) {
      const int x = samples[static_cast<size_t>(xi)], z = samples[static_cast<size_t>(zi)];
      const float h = t.sample(x, z);
      const float dx = (t.sample(x + step, z) - t.sample(x - step, z));
      const float dz = (t.sample(x, z + step) - t.sample(x, z - step));
      const Vec3 normal = glm::normalize(Vec3(-dx, 2.0f * cell * static_cast<float>(step), -dz));
      const float slope = 1.0f - normal.y;
      const float height01 = (h - lo) / (hi - lo);
      const float wx = static_cast<float>(x) * cell, wz = static_cast<float>(z) * cell;
      const float patch = perlinNoise(wx * 0.07f, wz * 0.07f);
      Vec3 c = lerp(grassA, grassB, patch);
      c = lerp(c, dryGrass, smooth(0.55f, 0.95f, height01) * 0.8f);
      c = lerp(c, rock, smooth(0.18f, 0.38f, slope));
      c = lerp(c, sand, 1.0f - smooth(waterLevel + 0.2f, waterLevel + 0.8f, h));
      c = lerp(c, mud, 1.0f - smooth(waterLevel - 0.6f, waterLevel, h));
      c *= 0.92f + 0.16f * perlinNoise(wx * 0.5f + 3.1f, wz * 0.5f + 7.3f);
      Vertex v;
      v.position = t.origin + Vec3(wx, h, wz);
      v.normal = normal;
      v.uv = {wx / t.size, wz / t.size};
      v.color = Vec4(c, 1);
      m.vertices.push_back(v);
    }
  m.indices.reserve(static_cast<size_t>(n - 1) * (n - 1) * 6);
  for (int zi = 0; zi + 1 < n; ++zi)
    for (int xi = 0; xi + 1 < n; ++xi) {
      const uint32_t a = static_cast<uint32_t>(zi * n + xi), b = a + 1, c = a + static_cast<uint32_t>(n), d = c + 1;
      m.addTriangle(a, b, d);
      m.addTriangle(a, d, c);
    }
  return m;
}

// ---- animals

Gait gaitOfName(std::string_view name) {
  std::string s(name);
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  auto has = [&](const char* w) { return s.find(w) != std::string::npos; };
  if (has("dead") || has("death") || has("die")) return Gait::Dead;
  if (has("attack") || has("bite")) return Gait::Attack;
  if (has("run") || has("flee") || has("gallop") || has("charge")) return Gait::Run;
  if (has("walk") || has("trot")) return Gait::Walk;
  if (has("eat") || has("graze")) return Gait::Graze;
  if (has("fear") || has("alert")) return Gait::Alert;
  return Gait::Stand;
}

AnimalPose animalPoseOf(const GameObject& object) {
  if (const Animator* a = object.getComponentInParent<Animator>(); a && a->enabled() && !a->currentState().empty()) {
    const std::string clip = a->currentClip();
    return {gaitOfName(clip.empty() ? a->currentState() : clip), a->stateTime()};
  }
  if (const LegacyAnimation* l = object.getComponentInParent<LegacyAnimation>(); l && l->enabled()) {
    const std::string clip = l->currentClip();
    if (!clip.empty()) return {gaitOfName(clip), l->poseTime(clip)};
  }
  return {Gait::Stand, static_cast<float>(object.engine().time().time())};
}

namespace {

struct Species {
  float legLength, legWidth;              // of height, of width
  float bodyHeight, bodyWidth, bodyLength;  // of height, width, length
  float neckLength, neckAngle;            // of height; degrees above level
  float headHeight, headLength;           // of height
  float tailLength, tailAngle;            // of length; degrees below level
  bool antlers = false, horns = false, tusks = false, roundEars = false;
  Color tailColor{0, 0, 0, 0};            // zero alpha: the body colour
};

const Species& speciesOf(std::string_view name) {
  static const Species deer{0.50f, 0.13f, 0.26f, 0.72f, 0.60f, 0.30f, 58, 0.13f, 0.15f, 0.08f, -30,
                            true, false, false, false, {0.92f, 0.9f, 0.86f, 1}};
  static const Species doe{0.50f, 0.13f, 0.26f, 0.72f, 0.60f, 0.30f, 58, 0.13f, 0.15f, 0.08f, -30,
                           false, false, false, false, {0.92f, 0.9f, 0.86f, 1}};
  static const Species boar{0.28f, 0.16f, 0.50f, 0.85f, 0.70f, 0.00f, 0, 0.30f, 0.34f, 0.06f, -60,
                            false, false, true, false};
  static const Species bear{0.34f, 0.20f, 0.50f, 0.90f, 0.68f, 0.08f, 18, 0.26f, 0.26f, 0.04f, -50,
                            false, false, false, true};
  static const Species wolf{0.42f, 0.11f, 0.28f, 0.70f, 0.58f, 0.16f, 32, 0.20f, 0.28f, 0.32f, -40,
                            false, false, false, false};
  static const Species cow{0.40f, 0.15f, 0.42f, 0.90f, 0.68f, 0.12f, 22, 0.22f, 0.22f, 0.30f, -80,
                           false, true, false, false};
  if (name == "deer" || name == "stag" || name == "elk" || name == "moose") return deer;
  if (name == "boar" || name == "pig") return boar;
  if (name == "bear") return bear;
  if (name == "wolf" || name == "fox" || name == "dog") return wolf;
  if (name == "cow" || name == "bull" || name == "buffalo" || name == "bison") return cow;
  return doe;
}

Color shade(const Color& c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

}  // namespace

void buildAnimal(std::string_view species, const AnimalPose& pose, Vec3 size, const Color& base,
                 std::vector<ShapePart>& out) {
  const Species& s = speciesOf(species);
  const float W = size.x, H = size.y, L = size.z;
  const float ground = -H * 0.5f;
  const float legLen = s.legLength * H, legW = std::min(s.legWidth * W, 0.25f * legLen);
  const float bodyH = s.bodyHeight * H, bodyW = s.bodyWidth * W, bodyL = s.bodyLength * L;
  const float hipY = ground + legLen;
  const float torsoY = hipY + bodyH * 0.35f;
  const float t = pose.time;
  const float neckLen = s.neckLength * H, neckW = std::max(bodyW * 0.35f, legW * 1.4f);
  const float headH = s.headHeight * H, headL = std::max(s.headLength * H, headH), headW = std::min(headH * 0.85f, bodyW * 0.8f);

  // Legs swing in diagonal pairs when walking and by front/back pairs when running.
  float swing = 0, freq = 0, bounce = 0, pitch = 0, neckAngle = s.neckAngle, headNod = 0, headYaw = 0;
  std::array<float, 4> phase{0, kPi, kPi, 0};  // front-left, front-right, back-left, back-right
  switch (pose.gait) {
    case Gait::Walk:
      swing = 22, freq = 1.6f;
      bounce = 0.012f * H * std::abs(std::sin(t * freq * 2 * kPi));
      headNod = 4 * std::sin(t * freq * 4 * kPi);
      break;
    case Gait::Run:
      swing = 38, freq = 2.8f;
      phase = {0, 0.5f, kPi, kPi + 0.5f};
      bounce = 0.05f * H * std::abs(std::sin(t * freq * kPi));
      pitch = 5 * std::sin(t * freq * 2 * kPi);
      neckAngle = s.neckAngle * 0.7f;
      break;
    case Gait::Graze:
      neckAngle = -45 - 5 * std::sin(t * 2.0f);
      headNod = -10;
      break;
    case Gait::Alert:
      neckAngle = s.neckAngle + 12;
      headYaw = 20 * std::sin(t * 1.3f);
      break;
    case Gait::Attack:
      neckAngle = s.neckAngle * 0.3f - 10 * std::sin(t * 9.0f);
      pitch = -4 + 4 * std::sin(t * 9.0f);
      break;
    case Gait::Dead:
      break;
    case Gait::Stand:
      headYaw = 8 * std::sin(t * 0.6f);
      headNod = 3 * std::sin(t * 0.9f);
      break;
  }

  Mat4 root = T(0, bounce, 0);
  if (pose.gait == Gait::Dead) root = T(0, ground + bodyW * 0.5f, 0) * Rz(84) * T(0, -torsoY, 0);
  const Mat4 torso = root * T(0, torsoY, 0) * Rx(pitch);
  const Color legColor = shade(base, 0.72f), hoof{0.12f, 0.10f, 0.09f, 1}, dark{0.05f, 0.04f, 0.04f, 1};
  out.push_back({Shape::Sphere, torso * S(bodyW, bodyH, bodyL), base});
  // A second, flatter body shape gives the back and belly some form.
  out.push_back({Shape::Sphere, torso * T(0, bodyH * 0.12f, -bodyL * 0.12f) * S(bodyW * 0.9f, bodyH * 0.8f, bodyL * 0.75f),
                 shade(base, 1.06f)});

  const std::array<Vec2, 4> hips{Vec2{-1, 1}, Vec2{1, 1}, Vec2{-1, -1}, Vec2{1, -1}};
  for (size_t i = 0; i < 4; ++i) {
    const float angle = pose.gait == Gait::Dead ? (i < 2 ? 12.0f : -12.0f)
                                                : swing * std::sin(t * freq * 2 * kPi + phase[i]);
    const Vec3 hip{hips[i].x * bodyW * 0.28f, hipY - torsoY + bodyH * 0.1f, hips[i].y * bodyL * 0.32f};
    const float len = legLen + bodyH * 0.1f;
    const Mat4 leg = torso * T(hip) * Rx(angle);
    out.push_back({Shape::Cylinder, leg * T(0, -len * 0.5f, 0) * S(legW, len, legW), legColor});
    out.push_back({Shape::Cylinder, leg * T(0, -len + legW * 0.4f, 0) * S(legW * 1.08f, legW * 0.8f, legW * 1.08f), hoof});
  }

  const Mat4 neckFrame = torso * T(0, bodyH * 0.22f, bodyL * 0.40f) * Ry(headYaw) * pitchUp(neckAngle);
  if (neckLen > 0)
    out.push_back({Shape::Cylinder, neckFrame * T(0, 0, neckLen * 0.5f) * kAlongZ * S(neckW, neckLen + neckW * 0.5f, neckW),
                   shade(base, 0.95f)});
  const Mat4 head = neckFrame * T(0, 0, neckLen) * pitchUp(-neckAngle * 0.85f + headNod);
  const Color headColor = shade(base, 0.92f);
  out.push_back({Shape::Sphere, head * T(0, 0, headL * 0.25f) * S(headW, headH, headL * 0.8f), headColor});
  out.push_back({Shape::Sphere, head * T(0, -headH * 0.12f, headL * 0.62f) * S(headW * 0.62f, headH * 0.6f, headL * 0.55f),
                 shade(base, 0.85f)});
  out.push_back({Shape::Sphere, head * T(0, -headH * 0.08f, headL * 0.88f) * S(headW * 0.3f, headH * 0.25f, headW * 0.18f), dark});
  for (float side : {-1.0f, 1.0f}) {
    out.push_back({Shape::Sphere, head * T(side * headW * 0.40f, headH * 0.14f, headL * 0.42f) * S(headH * 0.13f), dark});
    if (s.roundEars)
      out.push_back({Shape::Sphere, head * T(side * headW * 0.38f, headH * 0.48f, headL * 0.05f) * S(headH * 0.28f), shade(base, 0.8f)});
    else
      out.push_back({Shape::Cone, head * T(side * headW * 0.36f, headH * 0.52f, headL * 0.02f) * Rz(-side * 25) *
                                      S(headW * 0.22f, headH * 0.55f, headW * 0.1f),
                     shade(base, 0.85f)});
    if (s.antlers) {
      const Color bone{0.80f, 0.74f, 0.60f, 1};
      const float beam = headH * 1.6f, thick = headH * 0.09f;
      const Mat4 a = head * T(side * headW * 0.22f, headH * 0.45f, headL * 0.12f) * Rz(-side * 28) * Rx(-18);
      out.push_back({Shape::Cylinder, a * T(0, beam * 0.5f, 0) * S(thick, beam, thick), bone});
      for (float k : {0.35f, 0.7f})
        out.push_back({Shape::Cylinder, a * T(0, beam * k, 0) * Rx(55) * T(0, beam * 0.2f, 0) * S(thick * 0.8f, beam * 0.4f, thick * 0.8f), bone});
    }
    if (s.horns)
      out.push_back({Shape::Cone, head * T(side * headW * 0.5f, headH * 0.42f, headL * 0.1f) * Rz(-side * 70) *
                                      S(headH * 0.16f, headH * 0.5f, headH * 0.16f),
                     Color{0.85f, 0.82f, 0.72f, 1}});
    if (s.tusks)
      out.push_back({Shape::Cone, head * T(side * headW * 0.25f, -headH * 0.2f, headL * 0.78f) * pitchUp(60) * kAlongZ *
                                      S(headH * 0.08f, headH * 0.3f, headH * 0.08f),
                     Color{0.95f, 0.93f, 0.85f, 1}});
  }
  if (s.tailLength > 0) {
    const float tl = s.tailLength * L;
    const float sway = pose.gait == Gait::Run || pose.gait == Gait::Walk ? 10 * std::sin(t * 6) : 0;
    const Mat4 tail = torso * T(0, bodyH * 0.25f, -bodyL * 0.46f) * Ry(180 + sway) * pitchUp(s.tailAngle);
    out.push_back({Shape::Capsule, tail * T(0, 0, tl * 0.5f) * kAlongZ * S(legW * 0.9f, tl, legW * 0.9f),
                   s.tailColor.a > 0 ? s.tailColor : shade(base, 0.9f)});
  }
}

// ---- GPU meshes and textures

GpuMesh::GpuMesh(const MeshData& data) {
  if (data.indices.empty()) return;
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ebo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(Vertex)), data.vertices.data(),
               GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
               data.indices.data(), GL_STATIC_DRAW);
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, color)));
  glBindVertexArray(0);
  count_ = static_cast<GLsizei>(data.indices.size());
}

GpuMesh::~GpuMesh() { release(); }

GpuMesh::GpuMesh(GpuMesh&& o) noexcept : vao_(o.vao_), vbo_(o.vbo_), ebo_(o.ebo_), count_(o.count_) {
  o.vao_ = o.vbo_ = o.ebo_ = 0;
  o.count_ = 0;
}

GpuMesh& GpuMesh::operator=(GpuMesh&& o) noexcept {
  if (this != &o) {
    release();
    std::swap(vao_, o.vao_);
    std::swap(vbo_, o.vbo_);
    std::swap(ebo_, o.ebo_);
    std::swap(count_, o.count_);
  }
  return *this;
}

void GpuMesh::release() {
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (ebo_) glDeleteBuffers(1, &ebo_);
  vao_ = vbo_ = ebo_ = 0;
  count_ = 0;
}

void GpuMesh::draw() const {
  if (!vao_) return;
  glBindVertexArray(vao_);
  glDrawElements(GL_TRIANGLES, count_, GL_UNSIGNED_INT, nullptr);
}

TextureCache::~TextureCache() {
  for (auto& [key, e] : entries_) glDeleteTextures(1, &e.id);
}

GLuint TextureCache::get(const std::shared_ptr<Texture>& texture) {
  if (!texture) return 0;
  Entry& e = entries_[texture.get()];
  // A texture freed and another made at the same address must not reuse the old upload.
  if (e.id && (e.owner.expired() || e.owner.lock() != texture)) e.revision = 0;
  if (e.id && e.revision == texture->revision()) return e.id;
  if (!e.id) glGenTextures(1, &e.id);
  e.owner = texture;
  e.revision = texture->revision();
  const Image& img = texture->image();
  glBindTexture(GL_TEXTURE_2D, e.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenerateMipmap(GL_TEXTURE_2D);
  return e.id;
}

void TextureCache::prune() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.owner.expired()) {
      glDeleteTextures(1, &it->second.id);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace hunter::gl
