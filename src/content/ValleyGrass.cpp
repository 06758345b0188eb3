#include "content/ValleyGrass.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/engine.h"
#include "platform/maths.h"

namespace hunter {
namespace {

constexpr float kSpacing = 1.0f;  // metres between candidate tufts on the jittered grid

void blade(Mesh& m, Vec3 root, float angle, float width, float height, float lean, Color base, Color tip) {
  const Vec3 side(std::cos(angle) * width * 0.5f, 0, std::sin(angle) * width * 0.5f);
  const Vec3 bend(-std::sin(angle) * lean, 0, std::cos(angle) * lean);
  const auto first = static_cast<uint32_t>(m.vertices.size());
  for (const auto& [p, c] : {std::pair{root - side, base}, {root + side, base}, {root + bend + Vec3(0, height, 0), tip}}) {
    Mesh::Vertex v;
    v.position = p;
    v.normal = {0, 1, 0};  // lit like the ground it grows from
    v.color = c;
    m.vertices.push_back(v);
  }
  // Both faces, so the blade shows from any side.
  m.indices.insert(m.indices.end(), {first, first + 1, first + 2, first, first + 2, first + 1});
}

}  // namespace

Mesh buildMeadow(const TerrainData& t, const std::vector<StandData>& stands, float density, float waterLevel,
                 uint32_t seed) {
  Mesh m;
  m.name = "meadow";
  if (!t.valid()) return m;
  density = std::clamp(std::isfinite(density) ? density : 0.0f, 0.0f, 1.0f);
  Random rng(0x6a55ull * 977 + seed);
  const Color flowers[] = {{0.95f, 0.85f, 0.25f, 1}, {0.95f, 0.95f, 0.92f, 1}, {0.65f, 0.45f, 0.85f, 1}};
  for (const StandData& s : stands) {
    const int cells = static_cast<int>(kMeadowRadius / kSpacing);
    for (int zi = -cells; zi <= cells; ++zi)
      for (int xi = -cells; xi <= cells; ++xi) {
        // Every candidate draws the same numbers whatever the density, so a thinner meadow is a
        // subset of a fuller one.
        const float jx = rng.range(-0.5f, 0.5f), jz = rng.range(-0.5f, 0.5f), keep = rng.value();
        const float angle = rng.range(0.0f, std::numbers::pi_v<float>), height = rng.range(0.25f, 0.55f);
        const float flower = rng.value(), hue = rng.value();
        const float x = s.x + (static_cast<float>(xi) + jx) * kSpacing, z = s.z + (static_cast<float>(zi) + jz) * kSpacing;
        const float d = std::hypot(x - s.x, z - s.z);
        if (d > kMeadowRadius || d < 2.2f) continue;
        const float near = 1.0f - d / kMeadowRadius;
        if (keep > density * near * near * 1.4f) continue;
        const float ground = t.heightAt(x, z);
        if (ground < waterLevel + 0.3f) continue;
        const Vec3 root(x, ground - 0.03f, z);
        const Color base{0.20f, 0.32f, 0.11f, 1};
        const Color tip{0.52f + 0.1f * hue, 0.62f, 0.26f, 1};
        for (int b = 0; b < 3; ++b)
          blade(m, root, angle + static_cast<float>(b) * 1.05f, 0.15f, height * (0.75f + 0.12f * static_cast<float>(b)),
                0.1f, base, tip);
        if (flower < 0.1f) {
          const Color petal = flowers[static_cast<size_t>(hue * 2.99f)];
          const Vec3 head = root + Vec3(0, height * 1.05f, 0);
          blade(m, head - Vec3(0, 0.06f, 0), angle, 0.14f, 0.1f, 0, petal, petal);
          blade(m, head - Vec3(0, 0.06f, 0), angle + 1.57f, 0.14f, 0.1f, 0, petal, petal);
        }
      }
  }
  return m;
}

void MeadowByQuality::update() {
  const float want = engine().service<QualitySettings>().current().vegetationDensity;
  const Choice* best = nullptr;
  for (const Choice& c : choices)
    if (c.renderer && (!best || std::fabs(c.density - want) < std::fabs(best->density - want))) best = &c;
  for (const Choice& c : choices)
    if (Renderer* r = c.renderer.get(); r && r->enabled() != (&c == best)) r->setEnabled(&c == best);
}

}  // namespace hunter
