// The HUD's picture cells: a cell is see-through or opaque only when every pixel the bilinear
// filter can read inside it is, one texel past its edges included; runs join neighbours of one kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/hud_picture_cells.h"

namespace hunter::gl {
namespace {

using Kind = PictureCells::Kind;

// A 16 x 8 picture of 4-texel cells: the left half clear, the right half opaque, with one texel
// of `alpha` at (x, y).
Image picture(int x, int y, uint8_t alpha) {
  Image img;
  img.width = 16;
  img.height = 8;
  img.pixels.assign(16 * 8 * 4, 0);
  for (int row = 0; row < 8; ++row)
    for (int column = 8; column < 16; ++column) img.pixels[(row * 16 + column) * 4 + 3] = 255;
  img.pixels[(y * 16 + x) * 4 + 3] = alpha;
  return img;
}

struct CellCase {
  const char* name;
  int x, y;
  uint8_t alpha;
  std::vector<Kind> top, bottom;  // the two rows of four cells
};

class PictureCellsTest : public ::testing::TestWithParam<CellCase> {};

TEST_P(PictureCellsTest, SortsEachCellByWhatItsFilterReads) {
  const CellCase& c = GetParam();
  const PictureCells cells = PictureCells::of(picture(c.x, c.y, c.alpha), 4);
  ASSERT_EQ(cells.columns(), 4);
  ASSERT_EQ(cells.rows(), 2);
  for (int column = 0; column < 4; ++column) {
    EXPECT_EQ(cells.at(column, 0), c.top[column]) << "top row, cell " << column;
    EXPECT_EQ(cells.at(column, 1), c.bottom[column]) << "bottom row, cell " << column;
  }
}

// Along the middle the clear and opaque halves meet: the cells either side read across it.
INSTANTIATE_TEST_SUITE_P(
    Texels, PictureCellsTest,
    ::testing::Values(
        CellCase{"halvesOnly", 0, 0, 0, {Kind::Clear, Kind::Mixed, Kind::Mixed, Kind::Opaque},
                 {Kind::Clear, Kind::Mixed, Kind::Mixed, Kind::Opaque}},
        CellCase{"aFaintTexelInsideACell", 1, 1, 1, {Kind::Mixed, Kind::Mixed, Kind::Mixed, Kind::Opaque},
                 {Kind::Clear, Kind::Mixed, Kind::Mixed, Kind::Opaque}},
        CellCase{"aTexelOnACellsEdgeReachesTheCellBeyond", 1, 3, 9, {Kind::Mixed, Kind::Mixed, Kind::Mixed, Kind::Opaque},
                 {Kind::Mixed, Kind::Mixed, Kind::Mixed, Kind::Opaque}},
        CellCase{"aHoleInTheOpaqueHalf", 14, 1, 254, {Kind::Clear, Kind::Mixed, Kind::Mixed, Kind::Mixed},
                 {Kind::Clear, Kind::Mixed, Kind::Mixed, Kind::Opaque}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PictureCells, RunsJoinNeighboursOfOneKindAndLeaveClearOnesOut) {
  const PictureCells cells = PictureCells::of(picture(0, 0, 0), 4);
  const std::vector<PictureCells::Run> runs = cells.runs();
  ASSERT_EQ(runs.size(), 4u);
  // Each row: the two mixed cells as one run, then the opaque one; rows 4 texels high.
  EXPECT_EQ(runs[0].x0, 4);
  EXPECT_EQ(runs[0].x1, 12);
  EXPECT_EQ(runs[0].kind, Kind::Mixed);
  EXPECT_EQ(runs[1].x0, 12);
  EXPECT_EQ(runs[1].x1, 16);
  EXPECT_EQ(runs[1].kind, Kind::Opaque);
  EXPECT_EQ(runs[2].y0, 4);
  EXPECT_EQ(runs[2].y1, 8);
  EXPECT_TRUE(cells.worthCells());
  EXPECT_FALSE(PictureCells::of(Image{}, 4).worthCells()) << "an empty picture has no cells";
}

}  // namespace
}  // namespace hunter::gl
