#include "content/GunMesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/gtc/noise.hpp>

namespace hunter::gunmesh {
namespace {

constexpr float kTau = 2 * std::numbers::pi_v<float>;

// Halfway between the eye of the hunter holding the gun (above, left and behind it) and a light
// from above, leant little along the gun: most of its parts run along z, and a round part along
// z can only face this way if the direction has almost nothing of z in it.
const Vec3 kSheen = glm::normalize(Vec3(-0.3f, 0.95f, -0.12f));

float sheenOf(const Vec3& normal, float sharpness) { return std::pow(std::max(glm::dot(normal, kSheen), 0.0f), sharpness); }

Color rgb(const Vec3& c) { return Color{std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f), std::clamp(c.b, 0.0f, 1.0f), 1}; }

float signedPow(float v, float e) { return std::copysign(std::pow(std::abs(v), e), v); }

// An axis square to `axis`, and the third one making a right-handed frame with it.
void frameAround(const Vec3& axis, Vec3& u, Vec3& v) {
  const Vec3 reference = std::abs(axis.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
  u = glm::normalize(glm::cross(reference, axis));
  v = glm::cross(axis, u);
}

}  // namespace

Finish steel(const Color& base, float gloss) {
  const Vec3 b(base);
  // Bluing leans the colour a little blue and mirrors the sky on faces turned up; the highlight
  // is the light's own colour, tight on polished steel and broad and faint on a matte coat.
  const Vec3 tint = glm::mix(Vec3(1), Vec3(0.92f, 0.97f, 1.12f), gloss);
  const float sharpness = 5 + 10 * gloss, strength = 0.14f + 0.5f * gloss;
  return [=](const Vec3&, const Vec3& n) {
    const float skyward = std::clamp(n.y, 0.0f, 1.0f);
    return rgb(b * tint + Vec3(0.26f, 0.31f, 0.4f) * (0.1f + 0.3f * gloss) * skyward * skyward +
               Vec3(0.78f, 0.8f, 0.84f) * (strength * sheenOf(n, sharpness)));
  };
}

Finish walnut(const Color& base) {
  const Vec3 b(base);
  return [=](const Vec3& p, const Vec3& n) {
    // Grain runs along the stock (z): its lines wander across the height as the board's growth
    // rings would, and darker figure drifts through in patches.
    const float wander = 1.6f * std::sin(p.z * 11 + p.x * 35) + 1.2f * glm::perlin(Vec3(p.x * 30, p.y * 30, p.z * 6));
    const float line = std::pow(0.5f + 0.5f * std::sin(p.y * 150 + wander * 2.2f), 3.0f);
    const float figure = glm::perlin(Vec3(p.x * 12, p.y * 18, p.z * 5));
    const Vec3 c = b * (1.02f + 0.22f * figure - 0.36f * line);
    return rgb(c + Vec3(0.16f, 0.12f, 0.08f) * sheenOf(n, 10));
  };
}

Finish laminate(const Color& base) {
  const Vec3 b(base);
  // The second tone of the layers: darker and greyer than the first.
  const Vec3 other = glm::mix(b * 0.45f, Vec3(glm::dot(b, Vec3(0.33f))) * 0.5f, 0.4f);
  return [=](const Vec3& p, const Vec3& n) {
    // Layers lie square to x, a little out of true, so the sides show broad bands and the
    // rounded edges fine ones.
    const float layer = std::sin(p.x * 420 + p.y * 28 + p.z * 6 + 1.5f * glm::perlin(Vec3(p.y * 20, p.z * 8, 0.5f)));
    const float t = 0.5f + 0.5f * std::tanh(layer * 2.5f);
    return rgb(glm::mix(other, b, t) + Vec3(0.1f) * sheenOf(n, 12));
  };
}

Finish synthetic(const Color& base) {
  const Vec3 b(base);
  return [=](const Vec3& p, const Vec3&) { return rgb(b * (1 + 0.07f * glm::perlin(p * 70.0f))); };
}

Finish plain(const Color& color) {
  return [=](const Vec3&, const Vec3&) { return color; };
}

std::vector<Section> smoothSections(const std::vector<Section>& keys, int between) {
  if (keys.size() < 2 || between <= 0) return keys;
  // A cubic through every field, each key's slope from its neighbours weighted by how far apart
  // they are, so unevenly spaced keys do not overshoot and fold the surface back on itself.
  const long last = static_cast<long>(keys.size()) - 1;
  auto key = [&](long i) -> const Section& { return keys[static_cast<size_t>(std::clamp(i, 0L, last))]; };
  auto gap = [&](long i) { return glm::length(key(i + 1).centre - key(i).centre) + 1e-6f; };
  // The slope at key i over the span from i to i + 1 (`toNext` true) or from i - 1 to i.
  auto slopeShare = [&](long i, bool toNext) {
    if (i <= 0 || i >= last) return 0.5f;
    return (toNext ? gap(i) : gap(i - 1)) / (gap(i - 1) + gap(i));
  };
  std::vector<Section> out;
  for (long i = 0; i < last; ++i) {
    const Section &a = key(i - 1), &b = key(i), &c = key(i + 1), &d = key(i + 2);
    const float kb = slopeShare(i, true), kc = slopeShare(i + 1, false);
    auto curve = [&](float va, float vb, float vc, float vd, float t) {
      const float mb = (vc - va) * kb, mc = (vd - vb) * kc;
      const float t2 = t * t, t3 = t2 * t;
      return (2 * t3 - 3 * t2 + 1) * vb + (t3 - 2 * t2 + t) * mb + (-2 * t3 + 3 * t2) * vc + (t3 - t2) * mc;
    };
    for (int k = 0; k <= between; ++k) {
      const float t = static_cast<float>(k) / static_cast<float>(between + 1);
      Section s;
      for (int axis = 0; axis < 3; ++axis)
        s.centre[axis] = curve(a.centre[axis], b.centre[axis], c.centre[axis], d.centre[axis], t);
      s.halfWidth = curve(a.halfWidth, b.halfWidth, c.halfWidth, d.halfWidth, t);
      s.above = curve(a.above, b.above, c.above, d.above, t);
      s.below = curve(a.below, b.below, c.below, d.below, t);
      s.square = b.square + (c.square - b.square) * t;
      out.push_back(s);
    }
  }
  out.push_back(keys.back());
  return out;
}

uint32_t Builder::vertex(const Vec3& position, const Vec3& normal, const Color& color) {
  Mesh::Vertex v;
  v.position = position;
  v.normal = normal;
  v.color = color;
  mesh_.vertices.push_back(v);
  return static_cast<uint32_t>(mesh_.vertices.size() - 1);
}

void Builder::triangle(uint32_t a, uint32_t b, uint32_t c) {
  const Mesh::Vertex &va = mesh_.vertices[a], &vb = mesh_.vertices[b], &vc = mesh_.vertices[c];
  const Vec3 face = glm::cross(vb.position - va.position, vc.position - va.position);
  if (glm::dot(face, face) < 1e-22f) return;
  if (glm::dot(face, va.normal + vb.normal + vc.normal) < 0) std::swap(b, c);
  mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
}

void Builder::cap(const Vec3& centre, const std::vector<Vec3>& rim, const Vec3& normal, const Cap& look) {
  const uint32_t middle = vertex(centre, normal, look.centre);
  const auto first = static_cast<uint32_t>(mesh_.vertices.size());
  for (const Vec3& p : rim) vertex(p, normal, look.rim);
  const auto n = static_cast<uint32_t>(rim.size());
  for (uint32_t i = 0; i < n; ++i) triangle(middle, first + i, first + (i + 1) % n);
}

void Builder::recordPart(const std::string& name, size_t firstVertex, size_t firstIndex) {
  Vec3 lo(1e9f), hi(-1e9f);
  for (size_t i = firstVertex; i < mesh_.vertices.size(); ++i) {
    lo = glm::min(lo, mesh_.vertices[i].position);
    hi = glm::max(hi, mesh_.vertices[i].position);
  }
  parts_.push_back({name, Bounds::fromMinMax(lo, hi), firstVertex, mesh_.vertices.size() - firstVertex, firstIndex,
                    mesh_.indices.size() - firstIndex});
}

void Builder::lathe(const std::string& name, const Vec3& origin, const Vec3& axis, const std::vector<Ring>& profile,
                    int segments, const Finish& finish, const Cap* startCap, const Cap* endCap) {
  const size_t first = mesh_.vertices.size(), firstIndex = mesh_.indices.size();
  Vec3 u, v;
  frameAround(axis, u, v);
  const size_t rings = profile.size();
  // Each band's normal in the profile's plane: (outwards, along the axis).
  std::vector<Vec2> bandNormal(rings - 1);
  for (size_t i = 0; i + 1 < rings; ++i) {
    const float dr = profile[i + 1].radius - profile[i].radius, da = profile[i + 1].along - profile[i].along;
    const Vec2 n(da, -dr);
    bandNormal[i] = glm::length(n) > 0 ? glm::normalize(n) : Vec2(1, 0);
  }
  auto place = [&](const Ring& r, int s) {
    const float a = kTau * static_cast<float>(s) / static_cast<float>(segments);
    return std::pair{origin + axis * r.along + (u * std::cos(a) + v * std::sin(a)) * r.radius, u * std::cos(a) + v * std::sin(a)};
  };
  auto row = [&](size_t ring, const Vec2& n) {
    const auto start = static_cast<uint32_t>(mesh_.vertices.size());
    for (int s = 0; s < segments; ++s) {
      const auto [p, out] = place(profile[ring], s);
      const Vec3 normal = glm::normalize(out * n.x + axis * n.y);
      vertex(p, normal, finish(p, normal));
    }
    return start;
  };
  // Rows where each band starts and ends: shared at a soft ring, one per band at a hard one.
  std::vector<uint32_t> bandStart(rings - 1), bandEnd(rings - 1);
  for (size_t i = 0; i < rings; ++i) {
    const bool shared = i > 0 && i + 1 < rings && !profile[i].hard;
    if (shared) {
      bandEnd[i - 1] = bandStart[i] = row(i, glm::normalize(bandNormal[i - 1] + bandNormal[i]));
      continue;
    }
    if (i > 0) bandEnd[i - 1] = row(i, bandNormal[i - 1]);
    if (i + 1 < rings) bandStart[i] = row(i, bandNormal[i]);
  }
  const auto segs = static_cast<uint32_t>(segments);
  for (size_t b = 0; b + 1 < rings; ++b)
    for (uint32_t s = 0; s < segs; ++s) {
      const uint32_t a0 = bandStart[b] + s, a1 = bandStart[b] + (s + 1) % segs;
      const uint32_t b0 = bandEnd[b] + s, b1 = bandEnd[b] + (s + 1) % segs;
      triangle(a0, a1, b0);
      triangle(a1, b1, b0);
    }
  auto close = [&](const Ring& r, float facing, const Cap* look) {
    if (r.radius <= 0) return;
    std::vector<Vec3> rim;
    for (int s = 0; s < segments; ++s) rim.push_back(place(r, s).first);
    const Vec3 centre = origin + axis * r.along;
    const Color c = finish(centre + u * r.radius, axis * facing);
    cap(centre, rim, axis * facing, look ? *look : Cap{c, c});
  };
  close(profile.front(), -1, startCap);
  close(profile.back(), 1, endCap);
  recordPart(name, first, firstIndex);
}

void Builder::sweep(const std::string& name, const std::vector<Section>& sections, const Vec3& upHint, int around,
                    const Finish& finish, const Cap* startCap, const Cap* endCap) {
  const size_t first = mesh_.vertices.size(), firstIndex = mesh_.indices.size();
  const size_t count = sections.size();
  std::vector<Vec3> along(count);
  std::vector<std::vector<Vec3>> grid(count);
  for (size_t i = 0; i < count; ++i) {
    const Vec3 ahead = sections[std::min(i + 1, count - 1)].centre - sections[i > 0 ? i - 1 : 0].centre;
    along[i] = glm::normalize(ahead);
    const Vec3 up = glm::normalize(upHint - along[i] * glm::dot(upHint, along[i]));
    const Vec3 side = glm::cross(up, along[i]);
    const Section& s = sections[i];
    const float e = 2.0f / s.square;
    for (int k = 0; k < around; ++k) {
      const float a = kTau * static_cast<float>(k) / static_cast<float>(around);
      const float x = signedPow(std::cos(a), e), y = signedPow(std::sin(a), e);
      grid[i].push_back(s.centre + side * (s.halfWidth * x) + up * ((y > 0 ? s.above : s.below) * y));
    }
  }
  // Smooth normals from the surface's slopes round and along it, turned to face away from the
  // path.
  const auto n = static_cast<size_t>(around);
  std::vector<uint32_t> rows(count);
  for (size_t i = 0; i < count; ++i) {
    rows[i] = static_cast<uint32_t>(mesh_.vertices.size());
    for (size_t k = 0; k < n; ++k) {
      const Vec3 roundIt = grid[i][(k + 1) % n] - grid[i][(k + n - 1) % n];
      const Vec3 alongIt = grid[std::min(i + 1, count - 1)][k] - grid[i > 0 ? i - 1 : 0][k];
      Vec3 normal = glm::cross(alongIt, roundIt);
      normal = glm::length(normal) > 0 ? glm::normalize(normal) : Vec3(0, 1, 0);
      if (glm::dot(normal, grid[i][k] - sections[i].centre) < 0) normal = -normal;
      vertex(grid[i][k], normal, finish(grid[i][k], normal));
    }
  }
  for (size_t i = 0; i + 1 < count; ++i)
    for (size_t k = 0; k < n; ++k) {
      const auto k1 = static_cast<uint32_t>((k + 1) % n), k0 = static_cast<uint32_t>(k);
      triangle(rows[i] + k0, rows[i] + k1, rows[i + 1] + k0);
      triangle(rows[i] + k1, rows[i + 1] + k1, rows[i + 1] + k0);
    }
  auto close = [&](size_t i, float facing, const Cap* look) {
    const Vec3 normal = along[i] * facing;
    const Color c = finish(sections[i].centre, normal);
    cap(sections[i].centre, grid[i], normal, look ? *look : Cap{c, c});
  };
  close(0, -1, startCap);
  close(count - 1, 1, endCap);
  recordPart(name, first, firstIndex);
}

}  // namespace hunter::gunmesh
