#include "content/ValleyGrass.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/maths.h"

namespace hunter {
namespace {

constexpr float kSpacing = 1.0f;     // metres between candidate tufts on the jittered grid
constexpr float kTuftHeight = 0.4f;  // as built; instances are scaled from it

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

Mesh tuft(size_t kind) {
  Mesh m;
  m.name = kind == 0 ? "grass tuft" : "flowering tuft";
  const Color base{0.20f, 0.32f, 0.11f, 1};
  const Color tip{0.57f, 0.62f, 0.26f, 1};
  for (int b = 0; b < 3; ++b)
    blade(m, Vec3(0), static_cast<float>(b) * 1.05f, 0.15f, kTuftHeight * (0.75f + 0.12f * static_cast<float>(b)), 0.1f,
          base, tip);
  if (kind > 0) {
    const Color petals[] = {{0.95f, 0.85f, 0.25f, 1}, {0.95f, 0.95f, 0.92f, 1}, {0.65f, 0.45f, 0.85f, 1}};
    const Color petal = petals[kind - 1];
    const Vec3 head(0, kTuftHeight * 1.05f - 0.06f, 0);
    blade(m, head, 0, 0.14f, 0.1f, 0, petal, petal);
    blade(m, head, 1.57f, 0.14f, 0.1f, 0, petal, petal);
  }
  return m;
}

}  // namespace

const std::array<std::shared_ptr<const Mesh>, kTuftKinds>& tuftMeshes() {
  static const auto meshes = [] {
    std::array<std::shared_ptr<const Mesh>, kTuftKinds> out;
    for (size_t k = 0; k < kTuftKinds; ++k) out[k] = std::make_shared<const Mesh>(tuft(k));
    return out;
  }();
  return meshes;
}

MeadowTufts buildMeadow(const TerrainData& t, const StandData& s, float waterLevel, uint32_t seed) {
  MeadowTufts out;
  if (!t.valid()) return out;
  Random rng(0x6a55ull * 977 + seed);
  const int cells = static_cast<int>(kMeadowRadius / kSpacing);
  for (int zi = -cells; zi <= cells; ++zi)
    for (int xi = -cells; xi <= cells; ++xi) {
      // Every candidate draws the same numbers whether it is kept or not, so one tuft's place
      // does not depend on another's.
      const float jx = rng.range(-0.5f, 0.5f), jz = rng.range(-0.5f, 0.5f);
      const float angle = rng.range(0.0f, std::numbers::pi_v<float>), height = rng.range(0.25f, 0.55f);
      const float flower = rng.value(), hue = rng.value();
      const float x = s.x + (static_cast<float>(xi) + jx) * kSpacing, z = s.z + (static_cast<float>(zi) + jz) * kSpacing;
      const float d = std::hypot(x - s.x, z - s.z);
      if (d > kMeadowRadius || d < 2.2f) continue;
      const float ground = t.heightAt(x, z);
      if (ground < waterLevel + 0.3f) continue;
      const size_t kind = flower < 0.1f ? 1 + std::min<size_t>(2, static_cast<size_t>(hue * 3)) : 0;
      MeshInstance i;
      const float scale = height / kTuftHeight;
      i.model = glm::translate(Mat4(1), Vec3(x, ground - 0.03f, z)) * glm::mat4_cast(angleAxis(glm::degrees(angle), axis::up)) *
                glm::scale(Mat4(1), Vec3(scale));
      // Tips from green to yellower, as the old grass and the new stand mixed.
      i.tint = Color(0.92f + 0.16f * hue, 1.0f, 0.95f + 0.05f * hue, 1);
      out[kind].push_back(i);
    }
  // Kept with the valley for every later hunt: without the room left by growing the lists.
  for (auto& tufts : out) tufts.shrink_to_fit();
  return out;
}

}  // namespace hunter
