// The cell cursor: nested 1-pixel rectangles inside the current cell.
#pragma once

#include <cstdint>

#include "display/canvas.h"

namespace numquill {

struct TPoint {
  int X = 0, Y = 0;
  friend bool operator==(TPoint, TPoint) = default;
};

// Where the board sits in the window: cell side and top-left corner, in pixels.
struct BoardGeometry {
  int CellWidth = 0;
  int OffsetX = 8;
  int OffsetY = 8;
};

class TSelCell {
 public:
  explicit TSelCell(int width) : FCellWidth(width) {}

  int FCellWidth;
  int FLineWidth = 1;
  std::uint8_t FPosX = 1;
  std::uint8_t FPosY = 1;
  TColor FColor = clRed;

  int LineWidth() const { return FLineWidth; }
  // Clamped to 1 .. a quarter of the cell side (which may be 0 on tiny cells).
  void SetLineWidth(int value);
  // Absolute position; 0 and N + 1 wrap around, anything further out is ignored. Returns whether
  // the cursor moved (the caller then draws it).
  bool Move(int dx, int dy, int gridSize);
  void Show(Canvas& canvas, const BoardGeometry& geometry) const;
  TPoint GetPos() const { return {FPosX, FPosY}; }
  TPoint GetPointInCell(const BoardGeometry& geometry) const;
};

}  // namespace numquill
