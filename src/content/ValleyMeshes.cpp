#include "content/ValleyMeshes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>

#include "platform/maths.h"

namespace hunter {
namespace {

constexpr float kTau = 2.0f * std::numbers::pi_v<float>;

// Builds a mesh piece by piece. Every piece is convex or star-shaped about a point inside it, so
// each triangle is turned to face away from that point; a piece's vertices get smooth normals
// from its own faces only, so a cap keeps a crisp edge against the side it closes.
class MeshBuilder {
 public:
  explicit MeshBuilder(Mesh& m) : m_(m) {}

  void beginPiece() {
    firstVertex_ = static_cast<uint32_t>(m_.vertices.size());
    firstIndex_ = m_.indices.size();
  }
  uint32_t vertex(Vec3 p, Color c) {
    Mesh::Vertex v;
    v.position = p;
    v.color = c;
    v.normal = Vec3(0);
    m_.vertices.push_back(v);
    return static_cast<uint32_t>(m_.vertices.size() - 1);
  }
  void triangle(uint32_t a, uint32_t b, uint32_t c, Vec3 inside) {
    const Vec3 pa = m_.vertices[a].position, pb = m_.vertices[b].position, pc = m_.vertices[c].position;
    const Vec3 n = glm::cross(pb - pa, pc - pa);
    if (glm::dot(n, (pa + pb + pc) / 3.0f - inside) < 0) std::swap(b, c);
    m_.indices.insert(m_.indices.end(), {a, b, c});
  }
  void endPiece() {
    for (size_t i = firstIndex_; i < m_.indices.size(); i += 3) {
      Mesh::Vertex &a = m_.vertices[m_.indices[i]], &b = m_.vertices[m_.indices[i + 1]], &c = m_.vertices[m_.indices[i + 2]];
      const Vec3 n = glm::cross(b.position - a.position, c.position - a.position);
      a.normal += n;
      b.normal += n;
      c.normal += n;
    }
    for (size_t i = firstVertex_; i < m_.vertices.size(); ++i) {
      Vec3& n = m_.vertices[i].normal;
      const float len = glm::length(n);
      n = len > 1e-12f ? n / len : Vec3(0, 1, 0);
    }
  }

 private:
  Mesh& m_;
  uint32_t firstVertex_ = 0;
  size_t firstIndex_ = 0;
};

// A small, seedable noise on the unit sphere: a few sine waves with seeded directions and phases.
struct SphereNoise {
  std::array<Vec4, 5> waves;
  explicit SphereNoise(Random& rng) {
    for (Vec4& w : waves) {
      const Vec3 d = glm::normalize(rng.insideUnitSphere() + Vec3(1e-3f));
      w = Vec4(d * rng.range(2.0f, 5.0f), rng.range(0.0f, kTau));
    }
  }
  float at(Vec3 dir) const {
    float s = 0;
    for (const Vec4& w : waves) s += std::sin(glm::dot(Vec3(w), dir) + w.w);
    return s / static_cast<float>(waves.size());  // about -1..1, mostly within -0.6..0.6
  }
};

// An icosahedron split `levels` times, on the unit sphere.
void unitSphere(int levels, std::vector<Vec3>& points, std::vector<std::array<uint32_t, 3>>& faces) {
  const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
  points = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
            {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  for (Vec3& p : points) p = glm::normalize(p);
  faces = {{0, 11, 5}, {0, 5, 1}, {0, 1, 7}, {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
           {11, 10, 2}, {10, 7, 6}, {7, 1, 8}, {3, 9, 4}, {3, 4, 2}, {3, 2, 6}, {3, 6, 8},
           {3, 8, 9}, {4, 9, 5}, {2, 4, 11}, {6, 2, 10}, {8, 6, 7}, {9, 8, 1}};
  for (int l = 0; l < levels; ++l) {
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> middles;
    auto middle = [&](uint32_t a, uint32_t b) {
      const auto key = std::minmax(a, b);
      auto it = middles.find(key);
      if (it != middles.end()) return it->second;
      points.push_back(glm::normalize(points[a] + points[b]));
      const auto i = static_cast<uint32_t>(points.size() - 1);
      middles.emplace(key, i);
      return i;
    };
    std::vector<std::array<uint32_t, 3>> next;
    for (const auto& f : faces) {
      const uint32_t ab = middle(f[0], f[1]), bc = middle(f[1], f[2]), ca = middle(f[2], f[0]);
      next.push_back({f[0], ab, ca});
      next.push_back({f[1], bc, ab});
      next.push_back({f[2], ca, bc});
      next.push_back({ab, bc, ca});
    }
    faces = std::move(next);
  }
}

// A dented ball: the unit sphere pushed in and out by `noise` (by up to `dent` of its radius),
// scaled by `radii` about `centre`. `colour` is asked per point (its direction from the centre).
template <typename ColourOf>
void lumpyBall(MeshBuilder& b, Vec3 centre, Vec3 radii, int levels, const SphereNoise& noise, float dent,
               ColourOf colour) {
  std::vector<Vec3> points;
  std::vector<std::array<uint32_t, 3>> faces;
  unitSphere(levels, points, faces);
  b.beginPiece();
  const auto first = b.vertex(centre + radii * points[0] * (1 + dent * noise.at(points[0])), colour(points[0]));
  for (size_t i = 1; i < points.size(); ++i)
    b.vertex(centre + radii * points[i] * (1 + dent * noise.at(points[i])), colour(points[i]));
  for (const auto& f : faces) b.triangle(first + f[0], first + f[1], first + f[2], centre);
  b.endPiece();
}

// A closed frustum (or cone when `topRadius` is 0) around the y axis, its rim heights and radii
// roughened by `rough` (0 for a clean one).
void frustum(MeshBuilder& b, Vec3 base, float baseRadius, float topRadius, float height, int sides, Color bottom,
             Color top, Random& rng, float rough) {
  std::vector<Vec3> rim(static_cast<size_t>(sides));
  for (int i = 0; i < sides; ++i) {
    const float a = kTau * static_cast<float>(i) / static_cast<float>(sides);
    const float r = baseRadius * (1 + rough * rng.range(-1.0f, 1.0f));
    rim[static_cast<size_t>(i)] = base + Vec3(std::cos(a) * r, -rough * baseRadius * rng.range(0.0f, 1.0f), std::sin(a) * r);
  }
  const Vec3 inside = base + Vec3(0, height * 0.3f, 0);
  const Vec3 apex = base + Vec3(0, height, 0);
  // Side.
  b.beginPiece();
  std::vector<uint32_t> lo, hi;
  for (int i = 0; i < sides; ++i) {
    const Vec3 p = rim[static_cast<size_t>(i)];
    lo.push_back(b.vertex(p, bottom));
    if (topRadius > 0) {
      const Vec3 d = (p - base) * Vec3(1, 0, 1);
      hi.push_back(b.vertex(apex + d * (topRadius / baseRadius), top));
    }
  }
  const uint32_t tip = topRadius > 0 ? 0 : b.vertex(apex, top);
  for (int i = 0; i < sides; ++i) {
    const int j = (i + 1) % sides;
    if (topRadius > 0) {
      b.triangle(lo[static_cast<size_t>(i)], lo[static_cast<size_t>(j)], hi[static_cast<size_t>(j)], inside);
      b.triangle(lo[static_cast<size_t>(i)], hi[static_cast<size_t>(j)], hi[static_cast<size_t>(i)], inside);
    } else {
      b.triangle(lo[static_cast<size_t>(i)], lo[static_cast<size_t>(j)], tip, inside);
    }
  }
  b.endPiece();
  // Caps: the underside (where the rim droops the cap is a shallow cone), and the top of a frustum.
  auto cap = [&](const std::vector<Vec3>& ring, Vec3 middle, Color c) {
    b.beginPiece();
    const uint32_t m = b.vertex(middle, c);
    std::vector<uint32_t> r;
    for (const Vec3& p : ring) r.push_back(b.vertex(p, c));
    for (int i = 0; i < sides; ++i)
      b.triangle(m, r[static_cast<size_t>(i)], r[static_cast<size_t>((i + 1) % sides)], inside);
    b.endPiece();
  };
  cap(rim, base, bottom * Vec4(0.7f, 0.7f, 0.7f, 1));
  if (topRadius > 0) {
    std::vector<Vec3> ring;
    for (const Vec3& p : rim) ring.push_back(apex + (p - base) * Vec3(1, 0, 1) * (topRadius / baseRadius));
    cap(ring, apex, top);
  }
}

Color shadeOf(Vec3 c, float k) { return Color(glm::clamp(c * k, Vec3(0), Vec3(1)), 1); }

Mesh conifer(Random& rng) {
  Mesh m;
  m.name = "conifer";
  MeshBuilder b(m);
  const Vec3 bark{0.30f, 0.21f, 0.13f};
  const Vec3 needles = glm::mix(Vec3(0.10f, 0.24f, 0.11f), Vec3(0.16f, 0.30f, 0.12f), rng.value());
  frustum(b, {0, -0.05f, 0}, 0.035f, 0.02f, 0.35f, 7, shadeOf(bark, 0.8f), shadeOf(bark, 1), rng, 0);
  // Tiers from wide and dark at the bottom to narrow and light at the top, each overlapping the
  // one under it, their rims ragged like branch tips.
  const int tiers = rng.range(4, 6);
  float y = 0.14f + 0.04f * rng.value();
  const float tierHeight = (1.0f - y) / (static_cast<float>(tiers) * 0.72f + 0.28f);
  for (int i = 0; i < tiers; ++i) {
    const float f = static_cast<float>(i) / static_cast<float>(tiers - 1);
    const float radius = (0.30f - 0.19f * f) * rng.range(0.9f, 1.1f);
    const float h = i == tiers - 1 ? 1.0f - y : tierHeight;
    frustum(b, {0, y, 0}, radius, 0, h, 11, shadeOf(needles, 0.55f + 0.25f * f), shadeOf(needles, 1.05f + 0.2f * f), rng,
            0.12f);
    y += tierHeight * 0.72f;
  }
  return m;
}

Mesh broadleaf(Random& rng) {
  Mesh m;
  m.name = "broadleaf";
  MeshBuilder b(m);
  const Vec3 bark{0.34f, 0.27f, 0.20f};
  const Vec3 leaves = glm::mix(Vec3(0.20f, 0.36f, 0.12f), Vec3(0.32f, 0.42f, 0.14f), rng.value());
  frustum(b, {0, -0.05f, 0}, 0.05f, 0.03f, 0.55f, 8, shadeOf(bark, 0.8f), shadeOf(bark, 1), rng, 0);
  // A main crown and a few smaller ones around it, lit from above: dark underneath.
  const int lobes = rng.range(3, 5);
  for (int i = 0; i < lobes; ++i) {
    const float a = kTau * (static_cast<float>(i) / static_cast<float>(lobes) + 0.2f * rng.value());
    const bool main = i == 0;
    const float r = main ? 0.34f : rng.range(0.22f, 0.27f);
    const Vec3 centre = main ? Vec3(0, 0.64f, 0) : Vec3(std::cos(a) * 0.24f, rng.range(0.42f, 0.6f), std::sin(a) * 0.24f);
    const SphereNoise noise(rng);
    const Vec3 tone = leaves * rng.range(0.9f, 1.1f);
    lumpyBall(b, centre, Vec3(r, r * 0.9f, r), 2, noise, 0.2f,
              [&](Vec3 d) { return shadeOf(tone, 0.62f + 0.5f * (d.y * 0.5f + 0.5f)); });
  }
  return m;
}

Mesh rock(Random& rng) {
  Mesh m;
  m.name = "rock";
  MeshBuilder b(m);
  const SphereNoise noise(rng);
  const Vec3 stone = glm::mix(Vec3(0.46f, 0.45f, 0.42f), Vec3(0.55f, 0.52f, 0.47f), rng.value());
  // Flattened and partly sunk, so it sits in the ground rather than on it; mossy on top.
  lumpyBall(b, {0, 0.2f, 0}, {0.5f, 0.42f, 0.5f}, 2, noise, 0.28f, [&](Vec3 d) {
    const Vec3 moss{0.30f, 0.36f, 0.20f};
    const Vec3 c = glm::mix(stone, moss, std::clamp((d.y - 0.55f) * 2.0f, 0.0f, 0.6f));
    return shadeOf(c, 0.75f + 0.3f * (d.y * 0.5f + 0.5f) + 0.15f * noise.at(d * 3.0f));
  });
  return m;
}

// A box of flat faces (each face its own piece, so its normals stay square to it).
void box(MeshBuilder& b, Vec3 centre, Vec3 size, Color c) {
  const Vec3 h = size * 0.5f;
  for (int axis = 0; axis < 3; ++axis)
    for (float side : {-1.0f, 1.0f}) {
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      b.beginPiece();
      std::array<uint32_t, 4> q{};
      size_t k = 0;
      for (float du : {-1.0f, 1.0f})
        for (float dv : {-1.0f, 1.0f}) {
          Vec3 p = centre;
          p[axis] += side * h[axis];
          p[u] += du * h[u];
          p[v] += dv * h[v];
          q[k++] = b.vertex(p, c);
        }
      b.triangle(q[0], q[1], q[3], centre);
      b.triangle(q[0], q[3], q[2], centre);
      b.endPiece();
    }
}

}  // namespace

Mesh buildStandMesh(StandPart part) {
  Mesh m;
  m.name = part == StandPart::Frame ? "stand frame" : "stand rail and roof";
  MeshBuilder b(m);
  const Color wood{0.46f, 0.33f, 0.20f, 1}, weathered{0.37f, 0.27f, 0.17f, 1};
  const float deck = kStandDeckHeight;
  if (part == StandPart::Frame) {
    Random rng(7);  // the legs are clean, unroughened posts: the numbers drawn are not used
    for (float x : {-1.1f, 1.1f})
      for (float z : {-1.1f, 1.1f}) frustum(b, {x, -0.1f, z}, 0.08f, 0.08f, deck + 0.2f, 8, weathered, wood, rng, 0);
    box(b, {0, deck, 0}, {2.7f, 0.15f, 2.7f}, wood);
    for (float x : {-0.33f, 0.33f}) box(b, {x, deck * 0.5f, -1.7f}, {0.07f, deck, 0.07f}, weathered);
    for (int i = 0; i < 8; ++i) box(b, {0, 0.45f + 0.48f * static_cast<float>(i), -1.7f}, {0.6f, 0.05f, 0.06f}, wood);
  } else {
    box(b, {0, deck + 0.95f, 1.3f}, {2.7f, 0.08f, 0.08f}, wood);
    for (float x : {-1.3f, 1.3f}) box(b, {x, deck + 0.95f, 0}, {0.08f, 0.08f, 2.7f}, wood);
    box(b, {0, deck + 2.5f, -0.2f}, {3.0f, 0.1f, 3.2f}, wood * Color(0.8f, 0.8f, 0.8f, 1));
    for (float x : {-1.3f, 1.3f}) box(b, {x, deck + 1.8f, -1.3f}, {0.09f, 1.6f, 0.09f}, wood);
  }
  return m;
}

const std::shared_ptr<const Mesh>& standMesh(StandPart part) {
  static const std::array<std::shared_ptr<const Mesh>, 2> meshes{
      std::make_shared<const Mesh>(buildStandMesh(StandPart::Frame)),
      std::make_shared<const Mesh>(buildStandMesh(StandPart::AroundTheHunter))};
  return meshes[part == StandPart::Frame ? 0 : 1];
}

Mesh buildSceneryMesh(SceneryKind kind, uint32_t seed) {
  Random rng(0x5ce4e000ull + seed * 7919ull + static_cast<uint64_t>(kind));
  switch (kind) {
    case SceneryKind::Conifer: return conifer(rng);
    case SceneryKind::Broadleaf: return broadleaf(rng);
    case SceneryKind::Rock: return rock(rng);
  }
  return {};
}

const std::vector<std::shared_ptr<const Mesh>>& sceneryVariants(SceneryKind kind) {
  static const auto all = [] {
    std::array<std::vector<std::shared_ptr<const Mesh>>, 3> v;
    for (SceneryKind k : {SceneryKind::Conifer, SceneryKind::Broadleaf, SceneryKind::Rock})
      for (uint32_t seed = 1; seed <= 4; ++seed)
        v[static_cast<size_t>(k)].push_back(std::make_shared<const Mesh>(buildSceneryMesh(k, seed)));
    return v;
  }();
  return all[static_cast<size_t>(kind)];
}

}  // namespace hunter
