#include "content/BulletMesh.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace hunter {

Mesh buildBulletMesh() {
  Mesh m;
  m.name = "bullet";
  // The profile from the base to the tip: radius and z (metres). The ends close on the axis.
  std::vector<Vec2> profile = {{0.015f, -0.06f}, {0.019f, -0.052f}, {0.02f, -0.042f}, {0.02f, 0.0f}};
  for (int i = 1; i <= 7; ++i) {
    // A tangent ogive from the shank to a fine point.
    const float t = static_cast<float>(i) / 8.0f;
    profile.push_back({0.02f * std::sqrt(1 - t * t) * (1 - 0.1f * t), 0.0f + 0.058f * t});
  }
  constexpr int kSides = 16;
  const Color copper{0.86f, 0.52f, 0.30f, 1}, groove{0.48f, 0.27f, 0.15f, 1};
  const Color base{0.36f, 0.22f, 0.14f, 1};
  auto colourAt = [&](size_t ring, int side) {
    // The grooves run along the shank and the boat tail, so the spin shows from behind as well as
    // from the side; the base is darker, as the powder leaves it.
    if (ring == 0) return base;
    return ring <= 3 && side % 4 == 0 ? groove : copper;
  };
  const auto first = static_cast<uint32_t>(m.vertices.size());
  for (size_t r = 0; r < profile.size(); ++r)
    for (int s = 0; s < kSides; ++s) {
      const float a = 2 * std::numbers::pi_v<float> * static_cast<float>(s) / kSides;
      Mesh::Vertex v;
      v.position = {std::cos(a) * profile[r].x, std::sin(a) * profile[r].x, profile[r].y};
      v.color = colourAt(r, s);
      v.normal = Vec3(0);
      m.vertices.push_back(v);
    }
  auto pole = [&](float z, Color c) {
    Mesh::Vertex v;
    v.position = {0, 0, z};
    v.color = c;
    v.normal = Vec3(0);
    m.vertices.push_back(v);
    return static_cast<uint32_t>(m.vertices.size() - 1);
  };
  const uint32_t bottom = pole(-0.06f, base), tip = pole(0.06f, copper);
  auto at = [&](size_t r, int s) { return first + static_cast<uint32_t>(r * kSides + static_cast<size_t>((s + kSides) % kSides)); };
  // Wound so that cross(b - a, c - a) points away from the axis: the shank's quads run round
  // the axis first, then along it.
  for (size_t r = 0; r + 1 < profile.size(); ++r)
    for (int s = 0; s < kSides; ++s) {
      m.indices.insert(m.indices.end(), {at(r, s), at(r, s + 1), at(r + 1, s)});
      m.indices.insert(m.indices.end(), {at(r, s + 1), at(r + 1, s + 1), at(r + 1, s)});
    }
  const size_t last = profile.size() - 1;
  for (int s = 0; s < kSides; ++s) {
    m.indices.insert(m.indices.end(), {bottom, at(0, s + 1), at(0, s)});
    m.indices.insert(m.indices.end(), {tip, at(last, s), at(last, s + 1)});
  }
  for (size_t i = 0; i < m.indices.size(); i += 3) {
    Mesh::Vertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]], &c = m.vertices[m.indices[i + 2]];
    const Vec3 n = glm::cross(b.position - a.position, c.position - a.position);
    a.normal += n;
    b.normal += n;
    c.normal += n;
  }
  for (Mesh::Vertex& v : m.vertices) v.normal = glm::normalize(v.normal);
  return m;
}

std::shared_ptr<const Mesh> bulletMesh() {
  static const auto mesh = std::make_shared<const Mesh>(buildBulletMesh());
  return mesh;
}

}  // namespace hunter
