// The terrain is drawn in chunks at three levels of detail: every level's surface lies on the
// height grid's own samples, the chunks tile the whole grid (a ragged last row included), and
// each edge carries a skirt hanging straight down by the depth asked for, so a neighbour drawn
// at another level leaves no gap to see through.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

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

}  // namespace
}  // namespace hunter
