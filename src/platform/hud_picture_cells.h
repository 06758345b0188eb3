#pragma once
// Inside the HUD layer: which parts of a picture show, on a coarse grid of cells.
//  - Does: sort each cell of a picture's pixels into see-through (every pixel its bilinear filter
//    can read there has alpha 0), opaque (every such pixel has alpha 255) or mixed, and cut each
//    row of cells into runs of one kind, so that a large picture is drawn without shading the
//    pixels that cannot change and without blending the ones that cover what lies below.
//  - Does not: draw, or hold the picture.
#include <cstdint>
#include <vector>

#include "platform/image.h"

namespace hunter::gl {

class PictureCells {
 public:
  enum class Kind : uint8_t { Clear, Opaque, Mixed };
  // Cells of `cellSize` texels, from the picture's first (top) row; the last column and row may
  // be narrower.
  static PictureCells of(const Image& image, int cellSize);

  // A horizontal run of cells of one kind: texel columns [x0, x1) and rows [y0, y1).
  struct Run {
    int x0, x1, y0, y1;
    Kind kind;
  };
  // The runs of opaque and mixed cells, row by row; clear cells are left out.
  std::vector<Run> runs() const;

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  Kind at(int column, int row) const { return kinds_[static_cast<size_t>(row) * columns_ + column]; }
  // Whether any cell is clear or opaque (otherwise drawing by cells gains nothing).
  bool worthCells() const;

 private:
  int width_ = 0, height_ = 0, cellSize_ = 1, columns_ = 0, rows_ = 0;
  std::vector<Kind> kinds_;
};

}  // namespace hunter::gl
