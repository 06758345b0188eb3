// The terrain is drawn in chunks at three levels of detail: every level's surface lies on the
// height grid's own samples, the chunks tile the whole grid (a ragged last row included), and
// each edge carries a skirt hanging straight down by the depth asked for, so a neighbour drawn
// at another level leaves no gap to see through (the skirts are drawn only there: neighbours at
// one level share their edges exactly). The water's grid over the ground keeps the
// cells the ground does not hide.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/render_gl_internal.h"
#include "platform/terrain.h"

namespace hunter {
namespace {

struct ChunkCase {
  const char* name;
  int x0, z0, step;
  int cellsAcross;  // of the chunk as drawn: 16 inside the grid, fewer at its far edge
};

class TerrainChunks : public ::testing::TestWithParam<ChunkCase> {};

TEST_P(TerrainChunks, LieOnTheGridWithSkirtsAtTheirEdges) {
  const ChunkCase& c = GetParam();
  // 40 cells: two whole chunks of 16 and a last one of 8.
  const TerrainData t = makeHillTerrain(41, 80, 6, 0.05f, {-40, 2, -40});
  const float skirt = 3.5f;
  const gl::MeshData m = gl::buildTerrainChunk(t, -100, c.x0, c.z0, 16, c.step, skirt);
  const int perSide = (c.cellsAcross + c.step - 1) / c.step + 1;
  const size_t grid = static_cast<size_t>(perSide) * perSide;
  ASSERT_EQ(m.vertices.size(), grid + 4u * perSide * 2) << "grid plus an upper and lower row per edge";
  const float cell = t.cellSize();
  for (size_t i = 0; i < grid; ++i) {
    const Vec3 p = m.vertices[i].position;
    const float fx = (p.x - t.origin.x) / cell, fz = (p.z - t.origin.z) / cell;
    ASSERT_NEAR(fx, std::round(fx), 1e-3f) << "vertex " << i << " is not on a sample";
    ASSERT_NEAR(fz, std::round(fz), 1e-3f);
    EXPECT_FLOAT_EQ(p.y, t.origin.y + t.sample(static_cast<int>(std::round(fx)), static_cast<int>(std::round(fz))));
    EXPECT_GE(fx, static_cast<float>(c.x0) - 1e-3f);
    EXPECT_LE(fx, static_cast<float>(c.x0 + c.cellsAcross) + 1e-3f);
  }
  // The skirt: pairs of an edge vertex and the same point `skirt` lower.
  for (size_t i = grid; i + 1 < m.vertices.size(); i += 2) {
    const Vec3 upper = m.vertices[i].position, lower = m.vertices[i + 1].position;
    EXPECT_FLOAT_EQ(upper.x, lower.x);
    EXPECT_FLOAT_EQ(upper.z, lower.z);
    EXPECT_NEAR(upper.y - lower.y, skirt, 1e-4f);
  }
  EXPECT_EQ(m.indices.size(), 3u * (2u * (perSide - 1) * (perSide - 1) + 4u * 2u * (perSide - 1)));
}

// Where each part of a chunk lies in its indices: the grid's triangles first, then each edge's
// skirt in turn; a skirt's triangles all hang from its own edge.
TEST_P(TerrainChunks, IndexCountsFindTheGridAndEachEdgesSkirt) {
  const ChunkCase& c = GetParam();
  const TerrainData t = makeHillTerrain(41, 80, 6, 0.05f, {-40, 2, -40});
  const gl::MeshData m = gl::buildTerrainChunk(t, -100, c.x0, c.z0, 16, c.step, 3.5f);
  const std::array<int, 5> counts = gl::terrainChunkIndexCounts(c.cellsAcross, c.cellsAcross, c.step);
  int total = 0;
  for (int n : counts) total += n;
  ASSERT_EQ(static_cast<size_t>(total), m.indices.size());
  const float cell = t.cellSize();
  const float west = t.origin.x + static_cast<float>(c.x0) * cell, east = west + static_cast<float>(c.cellsAcross) * cell;
  const float south = t.origin.z + static_cast<float>(c.z0) * cell, north = south + static_cast<float>(c.cellsAcross) * cell;
  // On which edge a skirt triangle's corners all stand (x or z fixed at the edge).
  const auto onEdge = [&](size_t first, int edge) {
    for (size_t k = 0; k < 3; ++k) {
      const Vec3 p = m.vertices[m.indices[first + k]].position;
      const float along = edge < 2 ? p.z : p.x, at = edge == 0 ? south : edge == 1 ? north : edge == 2 ? west : east;
      if (std::abs(along - at) > 1e-3f) return false;
    }
    return true;
  };
  size_t first = static_cast<size_t>(counts[0]);
  for (int edge = 0; edge < 4; ++edge) {
    for (size_t i = first; i < first + static_cast<size_t>(counts[edge + 1]); i += 3)
      EXPECT_TRUE(onEdge(i, edge)) << "a triangle of edge " << edge << "'s skirt off that edge";
    first += static_cast<size_t>(counts[edge + 1]);
  }
  for (size_t i = 0; i < static_cast<size_t>(counts[0]); ++i)
    EXPECT_LT(m.indices[i], static_cast<uint32_t>((c.cellsAcross + c.step - 1) / c.step + 1) *
                                static_cast<uint32_t>((c.cellsAcross + c.step - 1) / c.step + 1))
        << "the grid's triangles use the grid's vertices only";
}

INSTANTIATE_TEST_SUITE_P(Chunks, TerrainChunks,
                         ::testing::Values(ChunkCase{"firstAtEverySample", 0, 0, 1, 16},
                                           ChunkCase{"middleAtEverySecond", 16, 16, 2, 16},
                                           ChunkCase{"middleAtEveryFourth", 16, 0, 4, 16},
                                           ChunkCase{"raggedLastAtEveryFourth", 32, 32, 4, 8},
                                           ChunkCase{"raggedLastAtEverySample", 32, 32, 1, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TerrainChunksTile, TheWholeGridAndNothingOutsideIt) {
  const TerrainData t = makeHillTerrain(41, 80, 6);
  double area = 0;
  for (int z0 = 0; z0 < 40; z0 += 16)
    for (int x0 = 0; x0 < 40; x0 += 16) {
      const gl::MeshData m = gl::buildTerrainChunk(t, -100, x0, z0, 16, 2, 0);
      for (size_t i = 0; i < m.indices.size(); i += 3) {
        const Vec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
                   c = m.vertices[m.indices[i + 2]].position;
        area += 0.5 * std::abs((b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z));  // seen from above
      }
    }
  EXPECT_NEAR(area, 80.0 * 80.0, 1e-2);
  EXPECT_TRUE(gl::buildTerrainChunk(t, -100, 40, 0, 16, 1, 1).vertices.empty()) << "a chunk past the grid's end";
}

// Skirts are drawn only along a neighbour drawn at another level; none along a neighbour at the
// same level or past the terrain's edge (-1).
TEST(TerrainSkirts, OnlyAlongNeighboursAtAnotherLevel) {
  struct Case {
    int level, south, north, west, east;
    uint8_t skirts;
  } cases[] = {{0, 0, 0, 0, 0, 0},
               {0, 1, 0, 0, 0, gl::kSouthEdge},
               {1, 0, 2, 1, 1, gl::kSouthEdge | gl::kNorthEdge},
               {2, -1, -1, 2, 1, gl::kEastEdge},
               {1, 2, 0, 2, 0, gl::kSouthEdge | gl::kNorthEdge | gl::kWestEdge | gl::kEastEdge},
               {0, -1, -1, -1, -1, 0}};
  for (const Case& k : cases)
    EXPECT_EQ(gl::terrainSkirtsNeeded(k.level, k.south, k.north, k.west, k.east), k.skirts)
        << "level " << k.level << " among " << k.south << " " << k.north << " " << k.west << " " << k.east;
}

// Neighbours at the same level share their edge exactly (the same points, heights, normals and
// colours), so no crack opens between them where no skirt is drawn.
TEST(TerrainSkirts, NeighboursAtOneLevelShareTheirEdge) {
  const TerrainData t = makeHillTerrain(41, 80, 6, 0.05f, {-40, 2, -40});
  for (int step : {1, 2, 4}) {
    SCOPED_TRACE("every " + std::to_string(step) + " samples");
    const gl::MeshData a = gl::buildTerrainChunk(t, -100, 0, 16, 16, step, 0);
    const gl::MeshData east = gl::buildTerrainChunk(t, -100, 16, 16, 16, step, 0);
    const gl::MeshData north = gl::buildTerrainChunk(t, -100, 0, 32, 16, step, 0);
    const auto edge = [](const gl::MeshData& m, bool alongX, float at) {
      std::vector<std::tuple<float, float, float, float, float, float, float>> out;
      for (const gl::Vertex& v : m.vertices)
        if (std::abs((alongX ? v.position.z : v.position.x) - at) < 1e-4f)
          out.emplace_back(v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y, v.color.r, v.color.g);
      std::sort(out.begin(), out.end());
      return out;
    };
    const float cell = t.cellSize();
    const float x = t.origin.x + 16 * cell, z = t.origin.z + 32 * cell;
    ASSERT_FALSE(edge(a, false, x).empty());
    EXPECT_EQ(edge(a, false, x), edge(east, false, x));
    EXPECT_EQ(edge(a, true, z), edge(north, true, z));
  }
}

// The water's grid over a terrain keeps the cells where the ground comes near the water and no
// others: every point of ground below the water (and the swell's clearance) lies under a kept
// cell, a valley whose hills stand well above the water leaves most cells out, ground all above
// it leaves none, and without ground (or ground all under water) the whole grid is kept.
TEST(WaterGrid, KeepsTheCellsWhereTheGroundComesNearTheWater) {
  const TerrainData t = makeHillTerrain(65, 128, 12, 0.03f, {-64, 0, -64});
  const float level = t.minHeight() + 0.2f * (t.maxHeight() - t.minHeight()), clearance = 0.2f;
  constexpr int cells = 24;
  const gl::MeshData m = gl::buildWaterGrid(cells, &t, level, clearance, 2);
  std::set<std::pair<int, int>> kept;
  for (size_t i = 0; i < m.indices.size(); i += 3) {
    Vec2 centre(0);
    for (int k = 0; k < 3; ++k) centre += Vec2(m.vertices[m.indices[i + k]].position.x, m.vertices[m.indices[i + k]].position.z);
    centre /= 3.0f;
    kept.insert({static_cast<int>(std::floor((centre.x + 0.5f) * cells)), static_cast<int>(std::floor((centre.y + 0.5f) * cells))});
  }
  for (const gl::Vertex& v : m.vertices) {
    EXPECT_EQ(v.position.y, 0);
    EXPECT_EQ(v.normal, Vec3(0, 1, 0));
  }
  ASSERT_FALSE(kept.empty());
  EXPECT_LT(kept.size(), static_cast<size_t>(cells * cells) / 2) << "most of the valley stands above the water";
  EXPECT_EQ(m.indices.size(), kept.size() * 6) << "two triangles a kept cell";
  const float cell = t.cellSize();
  for (int z = 0; z < t.resolution; ++z)
    for (int x = 0; x < t.resolution; ++x) {
      if (t.sample(x, z) > level + clearance) continue;
      // A sample on a cell's edge belongs to the cells on both sides: one of them is enough.
      const float u = static_cast<float>(x) * cell / t.size * cells, v = static_cast<float>(z) * cell / t.size * cells;
      bool covered = false;
      for (int cz : {static_cast<int>(std::floor(v)) - 1, static_cast<int>(std::floor(v))})
        for (int cx : {static_cast<int>(std::floor(u)) - 1, static_cast<int>(std::floor(u))})
          covered = covered || kept.count({std::clamp(cx, 0, cells - 1), std::clamp(cz, 0, cells - 1)});
      EXPECT_TRUE(covered) << "ground below the water at sample " << x << ", " << z << " has no water over it";
    }
  EXPECT_TRUE(gl::buildWaterGrid(cells, &t, t.minHeight() - 1, clearance, 2).indices.empty()) << "all the ground above";
  EXPECT_EQ(gl::buildWaterGrid(cells, &t, t.maxHeight() + 1, clearance, 2).indices.size(), static_cast<size_t>(cells * cells * 6));
  const gl::MeshData open = gl::buildWaterGrid(cells);
  EXPECT_EQ(open.indices.size(), static_cast<size_t>(cells * cells * 6));
  EXPECT_EQ(open.vertices.size(), static_cast<size_t>((cells + 1) * (cells + 1)));
}

}  // namespace
}  // namespace hunter
