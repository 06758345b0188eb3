// The terrain is drawn in chunks at three levels of detail: every level's surface lies on the
// height grid's own samples, the chunks tile the whole grid (a ragged last row included), and
// each edge carries a skirt hanging straight down by the depth asked for, so a neighbour drawn
// at another level leaves no gap to see through. The water's grid over the ground keeps the
// cells the ground does not hide.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>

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
