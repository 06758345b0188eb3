#include "content/BodyMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/noise.hpp>
#include <meshoptimizer.h>

namespace hunter {
namespace {

constexpr float kPi = 3.14159265f;

// Distance from p to a cone with round ends (radius r1 at a, r2 at b); negative inside.
float roundCone(const Vec3& p, const Vec3& a, const Vec3& b, float r1, float r2) {
  const Vec3 ba = b - a;
  const float l2 = glm::dot(ba, ba);
  const float rr = r1 - r2;
  const float a2 = l2 - rr * rr;
  // One end swallows the other: the larger ball alone.
  if (l2 < 1e-10f || a2 <= 1e-10f) return r1 >= r2 ? glm::length(p - a) - r1 : glm::length(p - b) - r2;
  const float il2 = 1.0f / l2;
  const Vec3 pa = p - a;
  const float y = glm::dot(pa, ba);
  const float z = y - l2;
  const Vec3 xv = pa * l2 - ba * y;
  const float x2 = glm::dot(xv, xv);
  const float y2 = y * y * l2;
  const float z2 = z * z * l2;
  const float k = (rr > 0 ? 1.0f : rr < 0 ? -1.0f : 0.0f) * rr * rr * x2;
  if ((z > 0 ? 1.0f : z < 0 ? -1.0f : 0.0f) * a2 * z2 > k) return std::sqrt(x2 + z2) * il2 - r2;
  if ((y > 0 ? 1.0f : y < 0 ? -1.0f : 0.0f) * a2 * y2 < k) return std::sqrt(x2 + y2) * il2 - r1;
  return (std::sqrt(x2 * a2 * il2) + y * rr) * il2 - r1;
}

// A union that rounds the crease where two pieces meet over `k` metres.
float smoothMin(float a, float b, float k) {
  if (k <= 0) return std::min(a, b);
  const float h = std::max(k - std::abs(a - b), 0.0f) / k;
  return std::min(a, b) - h * h * k * 0.25f;
}

class Field {
 public:
  explicit Field(const BodyPlan& plan) : plan_(plan) {}

  float blobDistance(const BodyBlob& b, const Vec3& p) const {
    const Vec3 mid = (b.a + b.b) * 0.5f;
    const Vec3 q = mid + (p - mid) / b.scale;
    float d = roundCone(q, b.a, b.b, b.ra, b.rb) * std::min(b.scale.x, std::min(b.scale.y, b.scale.z));
    if (b.part == BodyPart::Crest && plan_.bristles > 0) {
      // Tufts standing up along the back: rough across and along, smooth upwards.
      const float n = glm::perlin(Vec3(p.x * 30, p.y * 5, p.z * 34) + Vec3(static_cast<float>(plan_.seed % 97)));
      d -= plan_.bristles * std::abs(n) * 1.6f;
    }
    return d;
  }

  float operator()(const Vec3& p) const {
    float d = 1e9f;
    for (const BodyBlob& b : plan_.blobs) d = smoothMin(d, blobDistance(b, p), b.blend);
    return d;
  }

  Vec3 gradient(const Vec3& p, float e) const {
    const Vec3 g{(*this)(p + Vec3(e, 0, 0)) - (*this)(p - Vec3(e, 0, 0)),
                 (*this)(p + Vec3(0, e, 0)) - (*this)(p - Vec3(0, e, 0)),
                 (*this)(p + Vec3(0, 0, e)) - (*this)(p - Vec3(0, 0, e))};
    const float l = glm::length(g);
    return l > 1e-12f ? g / l : Vec3(0, 1, 0);
  }

 private:
  const BodyPlan& plan_;
};

// Where a point of the body sits, for its colour.
struct CoatFrame {
  float torsoY, torsoR, rumpZ, bellyY;
  Vec3 headJoint, headDir;
  float headLength;
  float footY;
};

CoatFrame coatFrameOf(const BodyPlan& plan) {
  CoatFrame f{};
  f.torsoY = plan.body.centre.y;
  f.torsoR = plan.body.size.y * 0.5f;
  f.rumpZ = plan.body.centre.z - plan.body.size.z * 0.5f;
  f.bellyY = plan.body.centre.y - f.torsoR;
  f.headJoint = plan.bone(Bone::Head).joint;
  Vec3 tip = f.headJoint;
  for (const BodyBlob& b : plan.blobs)
    if (b.part == BodyPart::Snout) tip = b.b;
  f.headLength = std::max(glm::length(tip - f.headJoint), 1e-3f);
  f.headDir = (tip - f.headJoint) / f.headLength;
  float foot = 0;
  for (const BodyBlob& b : plan.blobs)
    if (b.part == BodyPart::LowerLeg) foot = std::max(foot, b.rb);
  f.footY = foot * 2.2f;
  return f;
}

float smoothstep(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

Vec3 rgb(const Color& c) { return Vec3(c); }

// How far below a blob's middle line a point is, as a share of the blob's radius there.
float belowAxis(const BodyBlob& b, const Vec3& p) {
  const Vec3 ab = b.b - b.a;
  const float t = std::clamp(glm::dot(p - b.a, ab) / std::max(glm::dot(ab, ab), 1e-8f), 0.0f, 1.0f);
  const Vec3 c = b.a + ab * t;
  return (c.y - p.y) / std::max(glm::mix(b.ra, b.rb, t), 1e-3f);
}

Color coatColour(const BodyPlan& plan, const CoatFrame& f, const BodyBlob& blob, const Vec3& p) {
  const Coat& c = plan.coat;
  const BodyPart part = blob.part;
  const float seedShift = static_cast<float>(plan.seed % 101) * 1.37f;
  Vec3 col = rgb(c.base);
  const float ty = (p.y - f.torsoY) / std::max(f.torsoR, 1e-3f);
  switch (part) {
    case BodyPart::Torso:
    case BodyPart::Hump:
      col = glm::mix(col, rgb(c.back), smoothstep(0.25f, 1.0f, ty));
      col = glm::mix(col, rgb(c.belly), smoothstep(-c.bellyReach, -c.bellyReach - 0.5f, ty));
      break;
    case BodyPart::Crest: col = rgb(c.back) * 0.8f; break;
    case BodyPart::Neck: {
      // Darker along the top, a lighter throat underneath.
      const float below = belowAxis(blob, p);
      col = glm::mix(rgb(c.base), rgb(c.back), smoothstep(0.2f, 0.9f, -below) * 0.6f);
      col = glm::mix(col, rgb(c.belly), smoothstep(0.45f, 0.8f, below) * 0.85f);
      break;
    }
    case BodyPart::UpperLeg: col = glm::mix(rgb(c.legs), col, smoothstep(f.bellyY * 0.6f, f.bellyY * 1.1f, p.y)); break;
    case BodyPart::LowerLeg: col = rgb(c.legs); break;
    case BodyPart::Skull:
    case BodyPart::Snout: {
      // Along the head from the skull to the nose: face, a pale band across the nose (a deer's),
      // then the muzzle.
      const float t = glm::dot(p - f.headJoint, f.headDir) / f.headLength;
      col = rgb(c.face);
      const float top = smoothstep(0.0f, 0.6f, (p.y - f.headJoint.y) / (f.headLength * 0.4f));
      col = glm::mix(col, rgb(c.back), top * 0.35f);
      if (c.band.a > 0) {
        const float half = 0.095f * c.bandWidth;  // about the band's middle at 0.69
        col = glm::mix(col, rgb(c.band), smoothstep(0.69f - half - 0.05f, 0.69f - half + 0.05f, t) *
                                             (1 - smoothstep(0.69f + half - 0.04f, 0.69f + half + 0.04f, t)));
      }
      // A light chin and cheeks under the snout.
      col = glm::mix(col, rgb(c.belly), smoothstep(0.3f, 0.7f, belowAxis(blob, p)) * smoothstep(0.3f, 0.5f, t) * 0.6f);
      col = glm::mix(col, rgb(c.muzzle), smoothstep(0.8f, 0.95f, t));
      break;
    }
    case BodyPart::Tail:
      // The underside of the tail shows the rump's colour (a deer's flag).
      col = glm::mix(rgb(c.back), c.rump.a > 0 ? rgb(c.rump) : rgb(c.back), smoothstep(-0.01f, -0.03f, p.y - f.torsoY - f.torsoR * 0.3f));
      break;
    case BodyPart::Tuft: col = rgb(c.feet); break;
  }
  if (part != BodyPart::Tuft && p.y < f.footY) col = glm::mix(col, rgb(c.feet), smoothstep(f.footY, f.footY * 0.6f, p.y));
  if (c.rump.a > 0 && (part == BodyPart::Torso || part == BodyPart::UpperLeg)) {
    const float r = smoothstep(f.rumpZ + f.torsoR * (0.15f + 0.4f * c.rumpSize), f.rumpZ + f.torsoR * 0.15f, p.z) *
                    smoothstep(-0.9f, -0.3f, ty) * (1 - smoothstep(0.6f, 0.95f, ty));
    col = glm::mix(col, rgb(c.rump), r);
  }
  if (c.patches.a > 0 && part != BodyPart::Snout && part != BodyPart::LowerLeg) {
    const float n = glm::perlin(p * 2.4f + Vec3(seedShift, 0.5f * seedShift, 3.1f));
    // More cover lowers the level the noise must pass to be a blotch.
    const float from = 0.08f + (0.5f - c.patchCover) * 0.3f;
    col = glm::mix(col, rgb(c.patches), smoothstep(from, from + 0.08f, n));
  }
  // Small spots and the lie of the hair.
  const float spots = glm::perlin(p * 11.0f + Vec3(seedShift)) + 0.5f * glm::perlin(p * 27.0f + Vec3(2.0f * seedShift));
  col *= 1.0f + c.mottling * spots;
  return Color(glm::clamp(col, Vec3(0), Vec3(1)), 1);
}

// The surface of the field by surface nets: one vertex per grid cell the surface passes through,
// one quad per grid edge it crosses. Quads are wound so that they face out of the body.
void addFleshSurface(const BodyPlan& plan, float cellsAlong, Mesh& mesh) {
  const Field field(plan);
  Vec3 lo(1e9f), hi(-1e9f);
  for (const BodyBlob& b : plan.blobs) {
    const Vec3 mid = (b.a + b.b) * 0.5f;
    for (int e = 0; e < 2; ++e) {
      const Vec3 q = mid + ((e ? b.b : b.a) - mid) * b.scale;
      const float r = (e ? b.rb : b.ra) + plan.bristles * 2;
      lo = glm::min(lo, q - Vec3(r) * b.scale);
      hi = glm::max(hi, q + Vec3(r) * b.scale);
    }
  }
  const float cell = std::max(std::max(plan.size.x, std::max(plan.size.y, plan.size.z)) / cellsAlong, 0.018f);
  lo -= Vec3(cell * 2);
  hi += Vec3(cell * 2);
  const glm::ivec3 n = glm::ivec3(glm::ceil((hi - lo) / cell)) + 1;
  auto at = [&](int x, int y, int z) { return (static_cast<size_t>(z) * n.y + y) * n.x + x; };
  std::vector<float> value(static_cast<size_t>(n.x) * n.y * n.z);
  for (int z = 0; z < n.z; ++z)
    for (int y = 0; y < n.y; ++y)
      for (int x = 0; x < n.x; ++x) value[at(x, y, z)] = field(lo + Vec3(x, y, z) * cell);

  const CoatFrame frame = coatFrameOf(plan);
  std::vector<int32_t> cellVertex(value.size(), -1);
  static const int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3}, {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  for (int z = 0; z + 1 < n.z; ++z)
    for (int y = 0; y + 1 < n.y; ++y)
      for (int x = 0; x + 1 < n.x; ++x) {
        float v[8];
        Vec3 corner[8];
        int inside = 0;
        for (int i = 0; i < 8; ++i) {
          const int cx = x + (i & 1), cy = y + ((i >> 1) & 1), cz = z + ((i >> 2) & 1);
          v[i] = value[at(cx, cy, cz)];
          corner[i] = lo + Vec3(cx, cy, cz) * cell;
          inside += v[i] < 0;
        }
        if (inside == 0 || inside == 8) continue;
        Vec3 sum(0);
        int crossings = 0;
        for (const auto& e : kEdges) {
          const float a = v[e[0]], b = v[e[1]];
          if ((a < 0) == (b < 0)) continue;
          sum += glm::mix(corner[e[0]], corner[e[1]], a / (a - b));
          ++crossings;
        }
        const Vec3 p = sum / static_cast<float>(crossings);
        Mesh::Vertex vert;
        vert.position = p;
        vert.normal = field.gradient(p, cell * 0.5f);
        // The one or two bones whose pieces are nearest, melting over a few centimetres.
        int best = -1;
        float bestD = 1e9f, secondD = 1e9f;
        int bestBone = 0, secondBone = 0;
        for (size_t i = 0; i < plan.blobs.size(); ++i) {
          const float d = field.blobDistance(plan.blobs[i], p);
          if (d < bestD) {
            if (best >= 0 && boneIndex(plan.blobs[static_cast<size_t>(best)].bone) != boneIndex(plan.blobs[i].bone)) {
              secondD = bestD;
              secondBone = bestBone;
            }
            bestD = d;
            best = static_cast<int>(i);
            bestBone = boneIndex(plan.blobs[i].bone);
          } else if (d < secondD && boneIndex(plan.blobs[i].bone) != bestBone) {
            secondD = d;
            secondBone = boneIndex(plan.blobs[i].bone);
          }
        }
        const float w = secondD >= 1e8f ? 1.0f : 0.5f + 0.5f * smoothstep(0.0f, 0.06f, secondD - bestD);
        vert.bones = {static_cast<float>(bestBone), static_cast<float>(secondBone)};
        vert.weights = {w, 1 - w};
        vert.color = coatColour(plan, frame, plan.blobs[static_cast<size_t>(best)], p);
        cellVertex[at(x, y, z)] = static_cast<int32_t>(mesh.vertices.size());
        mesh.vertices.push_back(vert);
      }

  // Each grid edge with a sign change joins the four cells around it. Axis a with (u, v) the next
  // two axes in turn: the cells (-u-v), (+u-v), (+u+v), (-u+v) run anticlockwise seen from +a.
  for (int z = 1; z + 1 < n.z; ++z)
    for (int y = 1; y + 1 < n.y; ++y)
      for (int x = 1; x + 1 < n.x; ++x) {
        const float v0 = value[at(x, y, z)];
        for (int axis = 0; axis < 3; ++axis) {
          glm::ivec3 next(x, y, z);
          next[axis] += 1;
          if (next[axis] >= n[axis]) continue;
          const float v1 = value[at(next.x, next.y, next.z)];
          if ((v0 < 0) == (v1 < 0)) continue;
          const int u = (axis + 1) % 3, w = (axis + 2) % 3;
          glm::ivec3 c[4] = {{x, y, z}, {x, y, z}, {x, y, z}, {x, y, z}};
          c[0][u] -= 1, c[0][w] -= 1;
          c[1][w] -= 1;
          c[3][u] -= 1;
          int32_t id[4];
          bool ok = true;
          for (int i = 0; i < 4; ++i) {
            id[i] = cellVertex[at(c[i].x, c[i].y, c[i].z)];
            ok = ok && id[i] >= 0;
          }
          if (!ok) continue;
          // Inside at the lower end: the surface faces +a, the anticlockwise order is right.
          if (!(v0 < 0)) std::swap(id[1], id[3]);
          const auto i0 = static_cast<uint32_t>(id[0]), i1 = static_cast<uint32_t>(id[1]),
                     i2 = static_cast<uint32_t>(id[2]), i3 = static_cast<uint32_t>(id[3]);
          mesh.indices.insert(mesh.indices.end(), {i0, i1, i2, i0, i2, i3});
        }
      }
}

float signedVolume(const Mesh& m, size_t firstIndex) {
  float v = 0;
  for (size_t i = firstIndex; i + 2 < m.indices.size(); i += 3) {
    const Vec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
               c = m.vertices[m.indices[i + 2]].position;
    v += glm::dot(a, glm::cross(b, c)) / 6.0f;
  }
  return v;
}

// Turns a closed shell's triangles (from `firstIndex` on) outwards if they were built inwards.
void faceOutwards(Mesh& m, size_t firstIndex) {
  if (signedVolume(m, firstIndex) >= 0) return;
  for (size_t i = firstIndex; i + 2 < m.indices.size(); i += 3) std::swap(m.indices[i + 1], m.indices[i + 2]);
}

Mesh::Vertex shellVertex(const Vec3& p, const Vec3& n, Bone bone, const Color& c) {
  Mesh::Vertex v;
  v.position = p;
  v.normal = glm::normalize(n);
  v.bones = {static_cast<float>(boneIndex(bone)), 0};
  v.weights = {1, 0};
  v.color = c;
  return v;
}

void addEllipsoid(const BodyShell& s, int rings, int segments, Mesh& m) {
  const size_t first = m.indices.size();
  const auto base = static_cast<uint32_t>(m.vertices.size());
  const glm::mat3 normalTurn = glm::inverseTranspose(glm::mat3(s.place));
  auto put = [&](const Vec3& unit) {
    m.vertices.push_back(shellVertex(Vec3(s.place * Vec4(unit, 1)), normalTurn * unit, s.bone, s.color));
  };
  put({0, -1, 0});
  for (int r = 1; r < rings; ++r) {
    const float a = -kPi / 2 + kPi * static_cast<float>(r) / rings;
    for (int k = 0; k < segments; ++k) {
      const float b = 2 * kPi * static_cast<float>(k) / segments;
      put({std::cos(a) * std::cos(b), std::sin(a), std::cos(a) * std::sin(b)});
    }
  }
  put({0, 1, 0});
  const uint32_t top = static_cast<uint32_t>(m.vertices.size() - 1);
  auto ring = [&](int r, int k) { return base + 1 + static_cast<uint32_t>((r - 1) * segments + (k % segments)); };
  for (int k = 0; k < segments; ++k) m.indices.insert(m.indices.end(), {base, ring(1, k + 1), ring(1, k)});
  for (int r = 1; r + 1 < rings; ++r)
    for (int k = 0; k < segments; ++k)
      m.indices.insert(m.indices.end(), {ring(r, k), ring(r, k + 1), ring(r + 1, k + 1), ring(r, k), ring(r + 1, k + 1), ring(r + 1, k)});
  for (int k = 0; k < segments; ++k) m.indices.insert(m.indices.end(), {top, ring(rings - 1, k), ring(rings - 1, k + 1)});
  faceOutwards(m, first);
}

void addTube(const BodyShell& s, int segments, Mesh& m) {
  const size_t count = std::min(s.path.size(), s.radii.size());
  if (count < 2) return;
  const size_t first = m.indices.size();
  const auto base = static_cast<uint32_t>(m.vertices.size());
  std::vector<Vec3> tangent(count);
  for (size_t i = 0; i < count; ++i) {
    const Vec3 d = s.path[std::min(i + 1, count - 1)] - s.path[i == 0 ? 0 : i - 1];
    tangent[i] = glm::length(d) > 1e-6f ? glm::normalize(d) : Vec3(0, 1, 0);
  }
  // Frames carried along the path so the rings do not twist.
  Vec3 normal = std::abs(tangent[0].y) < 0.9f ? glm::normalize(glm::cross(tangent[0], Vec3(0, 1, 0)))
                                               : glm::normalize(glm::cross(tangent[0], Vec3(1, 0, 0)));
  for (size_t i = 0; i < count; ++i) {
    normal = normal - tangent[i] * glm::dot(normal, tangent[i]);
    normal = glm::length(normal) > 1e-6f ? glm::normalize(normal) : Vec3(1, 0, 0);
    const Vec3 binormal = glm::cross(tangent[i], normal);
    for (int k = 0; k < segments; ++k) {
      const float a = 2 * kPi * static_cast<float>(k) / segments;
      const Vec3 out = normal * std::cos(a) + binormal * std::sin(a);
      m.vertices.push_back(shellVertex(s.path[i] + out * s.radii[i], out, s.bone, s.color));
    }
  }
  m.vertices.push_back(shellVertex(s.path.front() - tangent.front() * (s.radii.front() * 0.5f), -tangent.front(), s.bone, s.color));
  m.vertices.push_back(shellVertex(s.path[count - 1] + tangent.back() * (s.radii[count - 1] * 0.8f), tangent.back(), s.bone, s.color));
  const uint32_t startCap = static_cast<uint32_t>(m.vertices.size() - 2), endCap = startCap + 1;
  auto ring = [&](size_t i, int k) { return base + static_cast<uint32_t>(i * segments + static_cast<size_t>(k % segments)); };
  for (size_t i = 0; i + 1 < count; ++i)
    for (int k = 0; k < segments; ++k)
      m.indices.insert(m.indices.end(), {ring(i, k), ring(i, k + 1), ring(i + 1, k + 1), ring(i, k), ring(i + 1, k + 1), ring(i + 1, k)});
  for (int k = 0; k < segments; ++k) {
    m.indices.insert(m.indices.end(), {startCap, ring(0, k + 1), ring(0, k)});
    m.indices.insert(m.indices.end(), {endCap, ring(count - 1, k), ring(count - 1, k + 1)});
  }
  faceOutwards(m, first);
}

// Level 1 strays this share of the animal's largest size (some millimetres for a deer).
constexpr float kFinestLevelShare = 0.002f;
// How high (a share of the animal's largest size) the step from black to white in the coat
// counts when the flesh is simplified: enough to keep a cow's blotches and a deer's rump patch
// through the levels an animal is seen at with its markings still some pixels across.
constexpr float kMarkingReliefShare = 0.0375f;

// Segments around a round section of `radius` whose chords stray at most `error` inwards
// (0: the full mesh's count), kept between `least` and `most`.
int segmentsFor(float radius, float error, int least, int most) {
  if (error <= 0) return most;
  const float share = 1 - std::min(error / std::max(radius, 1e-6f), 1.0f);
  return std::clamp(static_cast<int>(std::ceil(kPi / std::acos(share))), least, most);
}

// The separate pieces (ears, eyes, antlers, tusks, horns) as closed shells with as few segments
// as keep them within `error` of their round shapes (0: as fine as the full mesh draws them).
// Each piece stays whole at every level: a thin tine collapsed into nothing would be missed.
void addShells(const BodyPlan& plan, float error, Mesh& mesh) {
  for (const BodyShell& s : plan.shells) {
    if (s.kind == BodyShell::Kind::Ellipsoid) {
      const float radius = std::max(glm::length(Vec3(s.place[0])), std::max(glm::length(Vec3(s.place[1])), glm::length(Vec3(s.place[2]))));
      const int segments = segmentsFor(radius, error, 4, 10);
      addEllipsoid(s, std::clamp(segments / 2 + 1, 2, 6), segments, mesh);
    } else {
      const float radius = s.radii.empty() ? 0 : *std::max_element(s.radii.begin(), s.radii.end());
      addTube(s, segmentsFor(radius, error, 3, 7), mesh);
    }
  }
}

// Answers whether a point lies within `reach` of a mesh's surface, through a grid whose cells
// list the triangles that come within `reach` of them. Cells a few triangles across keep the
// lists short and each triangle in few of them: the grid is small next to the mesh.
class SurfaceReach {
 public:
  SurfaceReach(const Mesh& mesh, const std::vector<uint32_t>& indices, float reach)
      : mesh_(mesh), indices_(indices), reach_(reach) {
    float across = 0;
    for (size_t i = 0; i + 2 < indices.size(); i += 3) across += glm::length(corner(i, 1) - corner(i, 0));
    cell_ = std::max(2 * reach, 4 * across / std::max<float>(1, static_cast<float>(indices.size() / 3)));
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
      const Vec3 a = corner(i, 0), b = corner(i, 1), c = corner(i, 2);
      const glm::ivec3 lo = cellOf(glm::min(a, glm::min(b, c)) - Vec3(reach)), hi = cellOf(glm::max(a, glm::max(b, c)) + Vec3(reach));
      for (int z = lo.z; z <= hi.z; ++z)
        for (int y = lo.y; y <= hi.y; ++y)
          for (int x = lo.x; x <= hi.x; ++x) cells_.push_back(uint64_t{key({x, y, z})} << 32 | i);
    }
    std::sort(cells_.begin(), cells_.end());
  }

  bool reaches(const Vec3& p) const {
    const uint64_t k = uint64_t{key(cellOf(p))} << 32;
    for (auto it = std::lower_bound(cells_.begin(), cells_.end(), k); it != cells_.end() && (*it >> 32) == (k >> 32); ++it) {
      const auto i = static_cast<size_t>(*it & 0xFFFFFFFFu);
      if (distanceToTriangle(p, corner(i, 0), corner(i, 1), corner(i, 2)) <= reach_) return true;
    }
    return false;
  }

 private:
  Vec3 corner(size_t i, size_t k) const { return mesh_.vertices[indices_[i + k]].position; }
  glm::ivec3 cellOf(const Vec3& p) const { return glm::ivec3(glm::floor(p / cell_)); }
  // Ten bits an axis: cells that far apart share a key, which only adds triangles to look at.
  static uint32_t key(const glm::ivec3& c) {
    return (static_cast<uint32_t>(c.x) & 1023u) | (static_cast<uint32_t>(c.y) & 1023u) << 10 |
           (static_cast<uint32_t>(c.z) & 1023u) << 20;
  }

  const Mesh& mesh_;
  const std::vector<uint32_t>& indices_;
  float reach_, cell_ = 1;
  std::vector<uint64_t> cells_;  // cell key, then the triangle's first index
};

// Whether the simplified triangles stay within `reach` of the full surface both ways (every
// vertex of the full surface near them, the middle of each of them near the full surface) and
// face the way their corners' normals do, as the full surface's triangles all but always do.
bool staysClose(const Mesh& full, const std::vector<uint32_t>& fullIndices, size_t vertexCount,
                const std::vector<uint32_t>& indices, float reach) {
  const SurfaceReach toLevel(full, indices, reach), toFull(full, fullIndices, reach);
  for (size_t v = 0; v < vertexCount; ++v)
    if (!toLevel.reaches(full.vertices[v].position)) return false;
  size_t agree = 0, faces = 0;
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    const Mesh::Vertex &a = full.vertices[indices[i]], &b = full.vertices[indices[i + 1]], &c = full.vertices[indices[i + 2]];
    if (!toFull.reaches((a.position + b.position + c.position) / 3.0f)) return false;
    const Vec3 n = glm::cross(b.position - a.position, c.position - a.position);
    if (glm::length(n) < 1e-12f) continue;
    ++faces;
    agree += glm::dot(n, a.normal + b.normal + c.normal) > 0;
  }
  return agree * 100 >= faces * 99;
}

// The surface (the first `vertexCount` vertices and `indexCount` indices of `full`) with edges
// collapsed until it would stray more than `error` metres from what it was (a jump from dark to
// light counting as a step `markingRelief` metres high), added to `out`
// with only the vertices still used (in the order first used, which keeps neighbouring
// triangles' corners together for the vertex stage). The simplifier's own measure of the error
// misses thin parts collapsing (a tail drawn into the body): each result is checked against the
// full surface, and made again with a smaller target until it holds.
void addSimplified(const Mesh& full, size_t vertexCount, size_t indexCount, float error, float markingRelief, Mesh& out) {
  if (indexCount == 0) return;
  // The simplifier weighs only shape: the coat's markings are lent it as relief, each vertex
  // raised along its normal by its brightness, so that a collapse across a marking's edge costs
  // what a collapse across a ridge that high would. The triangles it keeps use the real places.
  std::vector<Vec3> relief(vertexCount);
  for (size_t v = 0; v < vertexCount; ++v) {
    const Mesh::Vertex& x = full.vertices[v];
    relief[v] = x.position + x.normal * (markingRelief * (0.299f * x.color.r + 0.587f * x.color.g + 0.114f * x.color.b));
  }
  const float* positions = &relief.front().x;
  const float scale = std::max(meshopt_simplifyScale(positions, vertexCount, sizeof(Vec3)), 1e-6f);
  const std::vector<uint32_t> fullIndices(full.indices.begin(), full.indices.begin() + static_cast<std::ptrdiff_t>(indexCount));
  std::vector<uint32_t> indices;
  float target = error;
  for (int attempt = 0; attempt < 8; ++attempt, target *= 0.7f) {
    indices.resize(indexCount);
    indices.resize(meshopt_simplify(indices.data(), full.indices.data(), indexCount, positions, vertexCount,
                                    sizeof(Vec3), 0, target / scale));
    if (staysClose(full, fullIndices, vertexCount, indices, error * kBodyLevelReach)) break;
  }
  std::vector<uint32_t> remap(vertexCount, UINT32_MAX);
  const auto base = static_cast<uint32_t>(out.vertices.size());
  out.indices.reserve(out.indices.size() + indices.size());
  for (uint32_t i : indices) {
    if (remap[i] == UINT32_MAX) {
      remap[i] = static_cast<uint32_t>(out.vertices.size()) - base;
      out.vertices.push_back(full.vertices[i]);
    }
    out.indices.push_back(base + remap[i]);
  }
}

std::string meshName(const BodyPlan& plan) {
  return plan.species + (plan.male ? " male " : " female ") + std::to_string(plan.seed);
}

// A lighter level of the full mesh of `plan`: its flesh simplified, its shells made anew with
// fewer segments.
Mesh lighterLevel(const BodyPlan& plan, const Mesh& full, int level) {
  const float error = bodyLevelError(plan, level);
  // The full mesh is the flesh and then the shells: the flesh is what comes before them.
  Mesh fineShells;
  addShells(plan, 0, fineShells);
  Mesh out;
  out.name = meshName(plan) + " level " + std::to_string(level);
  if (full.vertices.size() < fineShells.vertices.size() || full.indices.size() < fineShells.indices.size()) return out;
  const float largest = std::max(plan.size.x, std::max(plan.size.y, plan.size.z));
  addSimplified(full, full.vertices.size() - fineShells.vertices.size(), full.indices.size() - fineShells.indices.size(),
                error, kMarkingReliefShare * largest, out);
  addShells(plan, error, out);
  return out;
}

}  // namespace

float bodyLevelError(const BodyPlan& plan, int level) {
  if (level <= 0) return 0;
  const float largest = std::max(plan.size.x, std::max(plan.size.y, plan.size.z));
  return kFinestLevelShare * largest * static_cast<float>(1 << (std::min(level, kBodyLevels - 1) - 1));
}

std::vector<float> bodyLevelErrors(const BodyPlan& plan) {
  std::vector<float> errors;
  for (int level = 1; level < kBodyLevels; ++level) errors.push_back(bodyLevelError(plan, level));
  return errors;
}

Mesh buildBodyMesh(const BodyPlan& plan, int level) {
  Mesh mesh;
  mesh.name = meshName(plan);
  addFleshSurface(plan, 60.0f, mesh);
  addShells(plan, 0, mesh);
  if (level <= 0) return mesh;
  return lighterLevel(plan, mesh, std::min(level, kBodyLevels - 1));
}

std::shared_ptr<const Mesh> bodyMeshFor(const BodyPlan& plan, int level) {
  level = std::clamp(level, 0, kBodyLevels - 1);
  static std::map<std::tuple<std::string, uint32_t, bool, int>, std::shared_ptr<const Mesh>> built;
  auto& slot = built[{plan.species, plan.seed, plan.male, level}];
  if (!slot) {
    Mesh mesh = level == 0 ? buildBodyMesh(plan) : lighterLevel(plan, *bodyMeshFor(plan, 0), level);
    // Kept for the process: without the room left by growing the arrays (a third on average).
    mesh.vertices.shrink_to_fit();
    mesh.indices.shrink_to_fit();
    slot = std::make_shared<const Mesh>(std::move(mesh));
  }
  return slot;
}

}  // namespace hunter
