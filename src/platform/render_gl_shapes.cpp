// Meshes for the OpenGL backend.
//  - Does: build the unit shapes (box, sphere, cylinder, cone, plane, capsule) and the terrain
//    mesh coloured by height and slope; upload meshes (also code-made ones with bones) and
//    textures to the GPU.
//  - Does not: decide what is visible or in which order (render.cpp), set GL state or draw the
//    frame (render_gl.cpp).
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/log.h"
#include "platform/render_gl_internal.h"
#include "platform/render_gl_program.h"

namespace hunter::gl {
namespace {

// Single precision is enough for the angles, but the cosine of half of it is not exactly zero, so
// the profiles below set their pole radii by hand.
constexpr float kPi = 3.14159265f;

// Corners go round the edge, and both triangles share the diagonal a to c. Either direction round
// works, because addTriangle turns each triangle to face along n. The four vertices belong to this
// quad alone, so its normal stays flat up to the edges.
void addQuad(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
  const uint32_t i0 = m.addVertex({a, n, {0, 0}});
  const uint32_t i1 = m.addVertex({b, n, {1, 0}});
  const uint32_t i2 = m.addVertex({c, n, {1, 1}});
  const uint32_t i3 = m.addVertex({d, n, {0, 1}});
  m.addTriangle(i0, i1, i2);
  m.addTriangle(i0, i2, i3);
}

// Each face brings its own four vertices, 24 in all with 36 indices. A corner shared by three
// faces is stored three times, since each copy needs a different normal.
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
    // The neighbours are clamped at both ends, so the first and last ring take their slope from
    // one side only.
    const Vec2 prev = profile[static_cast<size_t>(std::max(r - 1, 0))];
    const Vec2 next = profile[static_cast<size_t>(std::min(r + 1, rings - 1))];
    const Vec2 tangent = next - prev;
    // A quarter turn of the upward tangent points away from the axis. For the cone the tangent
    // (-0.5, 1) becomes (1, 0.5), normalized to about (0.89, 0.45). The fallback keeps a profile
    // of coinciding points from normalizing a zero vector.
    Vec2 n2 = glm::length(tangent) > 0 ? Vec2(tangent.y, -tangent.x) : Vec2(1, 0);
    n2 = glm::normalize(n2);
    // The last column repeats the first in position, since one vertex cannot hold both u = 0 and u
    // = 1 at the seam. Each ring therefore has segments + 1 vertices, which is the stride used
    // below.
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
  // A cap has its own rim instead of using the side's ring, because its normals point along y
  // while the side's point outward. With a radius of 0 there is no disc to close and nothing is
  // added.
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

// Latitude runs from -90 to 90 degrees in equal steps, so the profile has rings + 1 points, and
// lathe turns them about y. No caps are needed, as both ends close in a pole.
MeshData sphere(int segments = 20, int rings = 12) {
  std::vector<Vec2> profile;
  for (int r = 0; r <= rings; ++r) {
    const float a = -kPi / 2 + kPi * static_cast<float>(r) / static_cast<float>(rings);
    profile.push_back({0.5f * std::cos(a), 0.5f * std::sin(a)});
  }
  // Rounding leaves the cosine at the poles tiny but not zero. lathe compares the radius with 0 to
  // recognise a pole, so it has to be exact.
  profile.front().x = 0;
  profile.back().x = 0;
  return lathe(profile, segments, false, false);
}

Vec3 lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }
// Rises from 0 at e0 to 1 at e1 with no slope at either end, and stays at 0 or 1 outside. e0 and
// e1 must differ, since their distance is the divisor. Halfway, t = 0.5 gives 0.25 * 2 = 0.5.
float smooth(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

}  // namespace

// The three vertices must already be in the mesh with their normals set, because the summed
// normals decide the winding: when the geometric normal points against them, b and c change
// places. Callers can therefore list corners in either order, but a normal changed later does not
// turn the triangle.
void MeshData::addTriangle(uint32_t a, uint32_t b, uint32_t c) {
  const Vec3 pa = vertices[a].position, pb = vertices[b].position, pc = vertices[c].position;
  const Vec3 n = vertices[a].normal + vertices[b].normal + vertices[c].normal;
  // The backend treats a triangle as facing where cross(b - a, c - a) points.
  if (glm::dot(glm::cross(pb - pa, pc - pa), n) < 0) std::swap(b, c);
  indices.insert(indices.end(), {a, b, c});
}

// Every shape is centred on the origin and fits in the cube from -0.5 to 0.5, so an object's scale
// is directly its size. The return after the switch gives a box for a value outside the
// enumeration.
MeshData buildShape(Shape shape) {
  switch (shape) {
    case Shape::Box: return box();
    case Shape::Sphere: return sphere();
    case Shape::Cylinder: return lathe({{0.5f, -0.5f}, {0.5f, 0.5f}}, 16, true, true);
    // The tip has radius 0 and so needs no cap, only the base does.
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

// aspect is the height divided by the width that the mesh will be scaled to. The ends are
// flattened in advance, so that this scaling makes them round again. With aspect 2 they take y
// from -0.5 to -0.25 and from 0.25 to 0.5, and a scale of (1, 2, 1) turns each into a half sphere
// of radius 0.5. Below 1 the aspect counts as 1, which gives a sphere.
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
  // This loop starts at the full radius, where the first one ended. lathe joins these two rings
  // like any others, and that band is the straight side. With aspect 1 both lie at y = 0 and the
  // band has no height.
  for (int r = 0; r <= capRings; ++r) {
    const float a = (kPi / 2) * static_cast<float>(r) / capRings;
    profile.push_back({0.5f * std::cos(a), 0.5f - capHeight + capHeight * std::sin(a)});
  }
  profile.front().x = 0;
  profile.back().x = 0;
  return lathe(profile, 16, false, false);
}

// Names are compared exactly, including case. An unknown one gives nullopt, so the caller can tell
// it from a box.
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
  // A level set on the material wins over the estimate, even on flat ground.
  if (material && material->floats().count("_WaterLevel")) return material->getFloat("_WaterLevel");
  const float lo = t.minHeight(), hi = t.maxHeight();
  // Ground with less than one unit between its lowest and highest point gets no water. Otherwise
  // the level lies 3.5% up the range: heights from 0 to 20 give 0.7.
  if (hi - lo < 1.0f) return std::nullopt;
  return lo + 0.035f * (hi - lo);
}

namespace {

// A terrain vertex at sample (x, z), coloured by height and slope; its normal spans `step` samples.
Vertex terrainVertex(const TerrainData& t, int x, int z, int step, float waterLevel, float lo, float hi) {
  static const Vec3 grassA{0.27f, 0.42f, 0.15f}, grassB{0.36f, 0.50f, 0.19f}, dryGrass{0.48f, 0.50f, 0.29f};
  static const Vec3 rock{0.46f, 0.44f, 0.41f}, sand{0.58f, 0.53f, 0.40f}, mud{0.28f, 0.27f, 0.22f};
  const float cell = t.cellSize();
  const float h = t.sample(x, z);
  // Height differences across 2 * step samples, which is a distance of 2 * cell * step. That
  // distance as the y part gives the normal without dividing. At the border this asks for samples
  // outside the terrain, so sample has to accept such coordinates.
  const float dx = (t.sample(x + step, z) - t.sample(x - step, z));
  const float dz = (t.sample(x, z + step) - t.sample(x, z - step));
  const Vec3 normal = glm::normalize(Vec3(-dx, 2.0f * cell * static_cast<float>(step), -dz));
  // 0 on level ground, nearing 1 on a vertical wall. A slope of 45 degrees gives 0.29, which the
  // rock blend below turns into about 60% rock.
  const float slope = 1.0f - normal.y;
  // hi must be above lo; both callers of the grid raise it by at least 0.001 so that flat terrain
  // does not divide by zero.
  const float height01 = (h - lo) / (hi - lo);
  const float wx = static_cast<float>(x) * cell, wz = static_cast<float>(z) * cell;
  const float patch = perlinNoise(wx * 0.07f, wz * 0.07f);
  // The layers are laid over one another, so their order matters: rock covers grass, sand covers
  // rock near the water, and mud covers them all beneath it.
  Vec3 c = lerp(grassA, grassB, patch);
  c = lerp(c, dryGrass, smooth(0.55f, 0.95f, height01) * 0.8f);
  c = lerp(c, rock, smooth(0.18f, 0.38f, slope));
  // Full sand up to 0.2 above the water, none from 0.8 above it. Mud starts at the water level and
  // is complete 0.6 below.
  c = lerp(c, sand, 1.0f - smooth(waterLevel + 0.2f, waterLevel + 0.8f, h));
  c = lerp(c, mud, 1.0f - smooth(waterLevel - 0.6f, waterLevel, h));
  c *= 0.92f + 0.16f * perlinNoise(wx * 0.5f + 3.1f, wz * 0.5f + 7.3f);
  Vertex v;
  v.position = t.origin + Vec3(wx, h, wz);
  v.normal = normal;
  v.uv = {wx / t.size, wz / t.size};
  v.color = Vec4(c, 1);
  return v;
}

// The samples from `first` to `last` every `step`, the last one always included.
std::vector<int> samplesBetween(int first, int last, int step) {
  std::vector<int> out;
  for (int i = first; i < last; i += step) out.push_back(i);
  out.push_back(last);
  return out;
}

// A grid of terrain vertices over the given samples, two triangles a cell.
void addTerrainGrid(MeshData& m, const TerrainData& t, const std::vector<int>& xs, const std::vector<int>& zs, int step,
                    float waterLevel, float lo, float hi) {
  // Indices count from the vertices already present, so a grid can be added to a mesh that is not
  // empty. Here step only sets the span of the normals; the spacing comes from xs and zs.
  const auto base = static_cast<uint32_t>(m.vertices.size());
  const auto nx = static_cast<uint32_t>(xs.size());
  m.vertices.reserve(m.vertices.size() + xs.size() * zs.size());
  for (int z : zs)
    for (int x : xs) m.vertices.push_back(terrainVertex(t, x, z, step, waterLevel, lo, hi));
  for (uint32_t zi = 0; zi + 1 < zs.size(); ++zi)
    for (uint32_t xi = 0; xi + 1 < nx; ++xi) {
      // Rows run along x, nx vertices each: a and b are neighbours in one row, c and d lie behind
      // them in the next.
      const uint32_t a = base + zi * nx + xi, b = a + 1, c = a + nx, d = c + 1;
      m.addTriangle(a, b, d);
      m.addTriangle(a, d, c);
    }
}

}  // namespace

// The whole terrain as one mesh without skirts, thinned to at most maxCellsPerSide cells a side
// when that is positive. Invalid terrain gives an empty mesh.
MeshData buildTerrain(const TerrainData& t, float waterLevel, int maxCellsPerSide) {
  MeshData m;
  if (!t.valid()) return m;
  const int cells = t.resolution - 1;
  // Rounded up so that the limit holds: 512 cells with a limit of 200 give step 3 and 171 cells,
  // where step 2 would give 256.
  const int step = std::max(1, (cells + maxCellsPerSide - 1) / std::max(1, maxCellsPerSide));
  const std::vector<int> samples = samplesBetween(0, cells, step);
  const float lo = t.minHeight(), hi = std::max(t.maxHeight(), lo + 1e-3f);
  addTerrainGrid(m, t, samples, samples, step, waterLevel, lo, hi);
  return m;
}

// Index counts in the order buildTerrainChunk writes them: ground, south, north, west, east. The
// two must change together, as the running sums are the start of each part. For 10 by 8 cells at
// step 4 there are 4 by 3 samples, hence 36 for the ground, 18 each for south and north, 12 each
// for west and east. A chunk cut off by the terrain's border needs its shortened sides here.
std::array<int, 5> terrainChunkIndexCounts(int cellsX, int cellsZ, int step) {
  step = std::max(step, 1);
  // Samples along each side: every step-th, the last one always included.
  const int nx = (std::max(cellsX, 0) + step - 1) / step + 1, nz = (std::max(cellsZ, 0) + step - 1) / step + 1;
  return {6 * (nx - 1) * (nz - 1), 6 * (nx - 1), 6 * (nx - 1), 6 * (nz - 1), 6 * (nz - 1)};
}

// A negative neighbour level means there is none on that side. Level 1 with south 2, north 1, west
// -1 and east 0 gives the south and east bits.
uint8_t terrainSkirtsNeeded(int level, int south, int north, int west, int east) {
  const auto differs = [level](int neighbour) { return neighbour >= 0 && neighbour != level; };
  return static_cast<uint8_t>((differs(south) ? kSouthEdge : 0) | (differs(north) ? kNorthEdge : 0) |
                              (differs(west) ? kWestEdge : 0) | (differs(east) ? kEastEdge : 0));
}

MeshData buildTerrainChunk(const TerrainData& t, float waterLevel, int x0, int z0, int cells, int step, float skirt) {
  MeshData m;
  if (!t.valid() || cells < 1 || step < 1) return m;
  const int last = t.resolution - 1;
  // A chunk reaching past the terrain is shortened to it. One that starts outside, or has no cells
  // left, comes back empty.
  const int x1 = std::min(x0 + cells, last), z1 = std::min(z0 + cells, last);
  if (x0 < 0 || z0 < 0 || x0 >= x1 || z0 >= z1) return m;
  // The range of the whole terrain, not of this chunk, so that the colours match where two chunks
  // meet.
  const float lo = t.minHeight(), hi = std::max(t.maxHeight(), lo + 1e-3f);
  const std::vector<int> xs = samplesBetween(x0, x1, step), zs = samplesBetween(z0, z1, step);
  // Normals from the neighbouring samples at every level, so that a sample shades the same in
  // a coarse chunk as in its finer neighbour.
  addTerrainGrid(m, t, xs, zs, 1, waterLevel, lo, hi);
  if (skirt <= 0) return m;
  // Each edge's vertices again, and lowered: a wall under the edge that fills any gap to a
  // neighbour drawn with other samples, facing out, where such a gap would be seen from.
  const auto nx = static_cast<uint32_t>(xs.size()), nz = static_cast<uint32_t>(zs.size());
  // Adds the wall along one edge, with ids naming its ground vertices in order. The wall has its
  // own upper vertices, because their normals point outward while addTriangle picks the winding.
  // The ground's normals are copied in only after that.
  auto edge = [&](const std::vector<uint32_t>& ids, Vec3 outward) {
    std::vector<uint32_t> upper, lower;
    for (uint32_t id : ids) {
      // A copy, since adding vertices can move the array that a reference would point into.
      Vertex v = m.vertices[id];
      v.normal = outward;
      upper.push_back(m.addVertex(v));
      v.position.y -= skirt;
      lower.push_back(m.addVertex(v));
    }
    for (size_t i = 0; i + 1 < ids.size(); ++i) {
      m.addTriangle(upper[i], upper[i + 1], lower[i + 1]);
      m.addTriangle(upper[i], lower[i + 1], lower[i]);
    }
    // Wound by the outward normal; lit like the ground it stands in for.
    for (size_t i = 0; i < ids.size(); ++i) m.vertices[upper[i]].normal = m.vertices[lower[i]].normal = m.vertices[ids[i]].normal;
  };
  // The ground grid was added to an empty mesh, so its vertices start at 0 and these indices
  // follow from row and column alone. The corners belong to two edges.
  std::vector<uint32_t> south, north, west, east;
  for (uint32_t i = 0; i < nx; ++i) {
    south.push_back(i);
    north.push_back((nz - 1) * nx + i);
  }
  for (uint32_t j = 0; j < nz; ++j) {
    west.push_back(j * nx);
    east.push_back(j * nx + nx - 1);
  }
  // This order fixes where each wall's indices lie, and terrainChunkIndexCounts relies on it.
  edge(south, {0, 0, -1});
  edge(north, {0, 0, 1});
  edge(west, {-1, 0, 0});
  edge(east, {1, 0, 0});
  return m;
}

// A flat unit square at y = 0, taken to span the whole terrain, without the cells whose ground
// lies too high above the water to show any. Without valid terrain every cell is kept. If all are
// dropped the mesh is empty, and GpuMesh then creates nothing.
MeshData buildWaterGrid(int cells, const TerrainData* t, float waterLevel, float clearance, int sampleReach) {
  MeshData m;
  cells = std::max(cells, 1);
  const bool overGround = t && t->valid();
  const float samplesPerCell = overGround ? static_cast<float>(t->resolution - 1) / static_cast<float>(cells) : 0;
  // Vertices made as the cells kept first use them, so that neighbours stay together.
  std::vector<int64_t> made(static_cast<size_t>(cells + 1) * (cells + 1), -1);
  const auto vertex = [&](int x, int z) {
    // The index of a grid corner, or -1 until a kept cell first needs it. Corners that only
    // dropped cells touch never become vertices.
    int64_t& id = made[static_cast<size_t>(z) * (cells + 1) + x];
    if (id < 0) {
      const float u = static_cast<float>(x) / static_cast<float>(cells), v = static_cast<float>(z) / static_cast<float>(cells);
      id = m.addVertex({{u - 0.5f, 0, v - 0.5f}, {0, 1, 0}, {u, v}});
    }
    return static_cast<uint32_t>(id);
  };
  for (int z = 0; z < cells; ++z)
    for (int x = 0; x < cells; ++x) {
      if (overGround) {
        // The samples under the cell, rounded outward and widened by sampleReach. With 65 samples,
        // 16 cells and a reach of 1, cell 2 covers samples 8 to 12 and checks 7 to 13.
        const int sx0 = static_cast<int>(std::floor(static_cast<float>(x) * samplesPerCell)) - sampleReach;
        const int sx1 = static_cast<int>(std::ceil(static_cast<float>(x + 1) * samplesPerCell)) + sampleReach;
        const int sz0 = static_cast<int>(std::floor(static_cast<float>(z) * samplesPerCell)) - sampleReach;
        const int sz1 = static_cast<int>(std::ceil(static_cast<float>(z + 1) * samplesPerCell)) + sampleReach;
        float lowest = 1e30f;
        for (int sz = sz0; sz <= sz1; ++sz)
          for (int sx = sx0; sx <= sx1; ++sx) lowest = std::min(lowest, t->sample(sx, sz));
        // One low sample is enough to keep the cell, so the shoreline is not cut away.
        if (lowest > waterLevel + clearance) continue;
      }
      m.addTriangle(vertex(x, z), vertex(x + 1, z), vertex(x + 1, z + 1));
      m.addTriangle(vertex(x, z), vertex(x + 1, z + 1), vertex(x, z + 1));
    }
  return m;
}

// ---- GPU meshes and textures

GpuMesh::GpuMesh(const MeshData& data) {
  if (data.indices.empty()) return;
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  upload(data.vertices.data(), data.vertices.size() * sizeof(Vertex), data.vertices.size(), data.indices);
  attribute(0, 3, stride, offsetof(Vertex, position));
  attribute(1, 3, stride, offsetof(Vertex, normal));
  attribute(2, 2, stride, offsetof(Vertex, uv));
  attribute(3, 4, stride, offsetof(Vertex, color));
  glBindVertexArray(0);
}

// Attribute 2 stays disabled, as this layout has no texture coordinates, and a shader reading it
// gets the constant current value. Bones and weights take 4 and 5, which the other layout leaves
// unused.
GpuMesh::GpuMesh(const Mesh& mesh) {
  if (mesh.indices.empty()) return;
  const auto stride = static_cast<GLsizei>(sizeof(Mesh::Vertex));
  upload(mesh.vertices.data(), mesh.vertices.size() * sizeof(Mesh::Vertex), mesh.vertices.size(), mesh.indices);
  attribute(0, 3, stride, offsetof(Mesh::Vertex, position));
  attribute(1, 3, stride, offsetof(Mesh::Vertex, normal));
  attribute(3, 4, stride, offsetof(Mesh::Vertex, color));
  attribute(4, 2, stride, offsetof(Mesh::Vertex, bones));
  attribute(5, 2, stride, offsetof(Mesh::Vertex, weights));
  glBindVertexArray(0);
}

// Leaves the vertex array and vertex buffer bound for the attribute calls that follow. The index
// buffer is bound after the vertex array because that binding is stored in it.
void GpuMesh::upload(const void* vertices, size_t bytes, size_t vertexCount, const std::vector<uint32_t>& indices) {
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ebo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), vertices, GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
               GL_STATIC_DRAW);
  deviceUploads().buffersUploaded += 2;
  count_ = static_cast<GLsizei>(indices.size());
  vertexCount_ = static_cast<GLsizei>(vertexCount);
}

void GpuMesh::attribute(GLuint index, GLint size, GLsizei stride, size_t offset) {
  glEnableVertexAttribArray(index);
  glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
}

GpuMesh::~GpuMesh() { release(); }

// The source gives up its names, so its destructor cannot delete objects that now belong here.
GpuMesh::GpuMesh(GpuMesh&& o) noexcept
    : vao_(o.vao_), vbo_(o.vbo_), ebo_(o.ebo_), count_(o.count_), vertexCount_(o.vertexCount_) {
  o.vao_ = o.vbo_ = o.ebo_ = 0;
  o.count_ = o.vertexCount_ = 0;
}

GpuMesh& GpuMesh::operator=(GpuMesh&& o) noexcept {
  if (this != &o) {
    // Frees the old objects first, so the swaps hand zeros to the source. Without the self check,
    // assigning a mesh to itself would delete it.
    release();
    std::swap(vao_, o.vao_);
    std::swap(vbo_, o.vbo_);
    std::swap(ebo_, o.ebo_);
    std::swap(count_, o.count_);
    std::swap(vertexCount_, o.vertexCount_);
  }
  return *this;
}

// Can be called repeatedly, since the names are zeroed. The GL context must be current whenever a
// mesh that holds objects is destroyed.
void GpuMesh::release() {
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (ebo_) glDeleteBuffers(1, &ebo_);
  vao_ = vbo_ = ebo_ = 0;
  count_ = vertexCount_ = 0;
}

void GpuMesh::draw() const {
  if (!vao_) return;
  glBindVertexArray(vao_);
  glDrawElements(GL_TRIANGLES, count_, GL_UNSIGNED_INT, nullptr);
}

// Draws several parts of the index buffer in one call; counts and firsts are in indices. GL wants
// byte offsets, so a first of 36 becomes 144. At most eight ranges are drawn, the size of the
// fixed array.
void GpuMesh::drawRanges(const GLsizei* counts, const GLsizei* firsts, GLsizei ranges) const {
  if (!vao_ || ranges <= 0) return;
  std::array<const void*, 8> offsets{};
  ranges = std::min<GLsizei>(ranges, static_cast<GLsizei>(offsets.size()));
  for (GLsizei i = 0; i < ranges; ++i)
    offsets[static_cast<size_t>(i)] = reinterpret_cast<const void*>(static_cast<uintptr_t>(firsts[i]) * sizeof(uint32_t));
  glBindVertexArray(vao_);
  glMultiDrawElements(GL_TRIANGLES, counts, GL_UNSIGNED_INT, offsets.data(), ranges);
}

// Does not bind vao_, unlike draw: the caller must have bound a vertex array with this mesh's
// index buffer.
void GpuMesh::drawInstanced(GLsizei instances) const {
  if (!vao_ || instances <= 0) return;
  glDrawElementsInstanced(GL_TRIANGLES, count_, GL_UNSIGNED_INT, nullptr, instances);
}

// A null counts means nobody is counting. The name becomes a string only when its group is first
// seen.
void addDrawCounts(FrameDrawCounts* counts, std::string_view group, const DrawCounts& drawn) {
  if (!counts) return;
  auto it = counts->find(group);
  if (it == counts->end()) it = counts->emplace(std::string(group), DrawCounts{}).first;
  it->second += drawn;
}

TextureCache::~TextureCache() {
  for (auto& [key, e] : entries_) glDeleteTextures(1, &e.id);
}

// Returns the GL name for the texture, uploading it when it is new or its revision has changed. It
// is bound only on an upload, so the caller has to bind the result. A null texture gives 0.
GLuint TextureCache::get(const std::shared_ptr<Texture>& texture) {
  if (!texture) return 0;
  Entry& e = entries_[texture.get()];
  // A texture freed and another made at the same address must not reuse the old upload.
  if (e.id && (e.owner.expired() || e.owner.lock() != texture)) e.revision = 0;
  if (e.id && e.revision == texture->revision()) return e.id;
  if (!e.id) glGenTextures(1, &e.id);
  // The entry only watches the texture and does not keep it alive, which lets prune find those
  // that are gone.
  e.owner = texture;
  e.revision = texture->revision();
  const Image& img = texture->image();
  glBindTexture(GL_TEXTURE_2D, e.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
  ++deviceUploads().texturesUploaded;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Has to follow the upload of level 0. The minifying filter reads the smaller levels, and
  // without them the texture would be incomplete.
  glGenerateMipmap(GL_TEXTURE_2D);
  return e.id;
}

// Deletes the GL textures whose owners are gone. Entries otherwise stay until their address is
// used again or the cache is destroyed.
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

// Reuses the target while the size stays the same, and then leaves the filter as it was. A new
// size gives the same GL names new storage. The filter must not be a mipmapped one, as only level
// 0 exists. After a rebuild the framebuffer is left bound.
bool RenderTarget::ensure(int w, int h, GLint filter, std::string& error) {
  if (fbo && w == width && h == height) return true;
  if (!fbo) glGenFramebuffers(1, &fbo);
  if (!color) glGenTextures(1, &color);
  if (!depth) glGenRenderbuffers(1, &depth);
  glBindTexture(GL_TEXTURE_2D, color);
  // Unsized, with a BGRA layout: the driver keeps the layout asked for (B8G8R8A8), the one Mesa's
  // llvmpipe samples on its fast path when the target is copied into the frame.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    error = "the offscreen target of " + std::to_string(w) + "x" + std::to_string(h) + " is not usable (status " +
            std::to_string(status) + ")";
    // Forgetting the size makes the next call try again instead of taking the early return.
    width = height = 0;
    return false;
  }
  width = w;
  height = h;
  return true;
}

// Zeroed names and sizes let a later ensure build the target anew.
void RenderTarget::release() {
  if (fbo) glDeleteFramebuffers(1, &fbo);
  if (color) glDeleteTextures(1, &color);
  if (depth) glDeleteRenderbuffers(1, &depth);
  fbo = color = depth = 0;
  width = height = 0;
}

}  // namespace hunter::gl
