/*
 * Scans the alpha of an RGBA picture once, labels the cells of a grid by it, then joins equal
 * neighbours in a row into rectangles. The grid that `of` fills is what the other calls read, so a
 * refused picture, left with no rows, gives no runs and nothing worth cells.
 */
#include "platform/hud_picture_cells.h"

#include <algorithm>

namespace hunter::gl {

PictureCells PictureCells::of(const Image& image, int cellSize) {
  PictureCells out;
  if (image.width < 1 || image.height < 1 || image.channels != 4 || cellSize < 1 ||
      image.pixels.size() < static_cast<size_t>(image.width) * image.height * 4)
    return out;
  out.width_ = image.width;
  out.height_ = image.height;
  out.cellSize_ = cellSize;
  // Rounds up so that a partial cell at the edge counts: 100 texels in cells of 32 give (100 + 31)
  // / 32 = 4 columns, the last 4 texels wide.
  out.columns_ = (image.width + cellSize - 1) / cellSize;
  out.rows_ = (image.height + cellSize - 1) / cellSize;
  out.kinds_.resize(static_cast<size_t>(out.columns_) * out.rows_);
  for (int row = 0; row < out.rows_; ++row)
    for (int column = 0; column < out.columns_; ++column) {
      // The filter of a pixel inside the cell reads up to one texel past it on each side.
      const int x0 = std::max(0, column * cellSize - 1), x1 = std::min(image.width, (column + 1) * cellSize + 1);
      const int y0 = std::max(0, row * cellSize - 1), y1 = std::min(image.height, (row + 1) * cellSize + 1);
      bool clear = true, opaque = true;
      // Stops after the texel row that rules out both kinds, since the cell is then mixed.
      for (int y = y0; y < y1 && (clear || opaque); ++y)
        for (int x = x0; x < x1; ++x) {
          const uint8_t a = image.pixels[(static_cast<size_t>(y) * image.width + x) * 4 + 3];
          clear = clear && a == 0;
          opaque = opaque && a == 255;
        }
      out.kinds_[static_cast<size_t>(row) * out.columns_ + column] = clear ? Kind::Clear : opaque ? Kind::Opaque : Kind::Mixed;
    }
  return out;
}

std::vector<PictureCells::Run> PictureCells::runs() const {
  std::vector<Run> out;
  for (int row = 0; row < rows_; ++row) {
    const int y0 = row * cellSize_, y1 = std::min(height_, y0 + cellSize_);
    for (int column = 0; column < columns_;) {
      const Kind kind = at(column, row);
      int end = column + 1;
      while (end < columns_ && at(end, row) == kind) ++end;
      // `end` may reach past the picture: 4 columns of 32 end at 128, which is cut to a width of
      // 100.
      if (kind != Kind::Clear) out.push_back({column * cellSize_, std::min(width_, end * cellSize_), y0, y1, kind});
      column = end;
    }
  }
  return out;
}

bool PictureCells::worthCells() const {
  return std::any_of(kinds_.begin(), kinds_.end(), [](Kind k) { return k != Kind::Mixed; });
}

}  // namespace hunter::gl
