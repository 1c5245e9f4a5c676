/*
 * Holds the cell cursor's place and line width and draws it over the board without filling the
 * cell.
 */
#include "display/selcell.h"

#include <algorithm>

namespace numquill {

void TSelCell::SetLineWidth(int value) {
  // A side of 30 caps the width at 7; a side under 4 can give 0, and Show then draws nothing.
  FLineWidth = value < 1 ? 1 : std::min(value, FCellWidth / 4);
}

bool TSelCell::Move(int dx, int dy, int gridSize) {
  const int n = gridSize;
  if (dx < 0 || dx > n + 1 || dy < 0 || dy > n + 1) return false;
  auto wrap = [n](int v) { return v == 0 ? n : v == n + 1 ? 1 : v; };
  FPosX = static_cast<std::uint8_t>(wrap(dx));
  FPosY = static_cast<std::uint8_t>(wrap(dy));
  return true;
}

void TSelCell::Show(Canvas& canvas, const BoardGeometry& geometry) const {
  const TColor pen = canvas.PenColor(), brush = canvas.BrushColor();
  canvas.SetPenColor(FColor);
  canvas.SetBrushClear();
  const int gx = geometry.OffsetX + (FPosX - 1) * FCellWidth;
  const int gy = geometry.OffsetY + (FPosY - 1) * FCellWidth;
  // Rectangle excludes its far edge, so with side 30 ring 1 spans gx + 1 to gx + 29, and each
  // further ring lies one pixel inside.
  for (int i = 1; i <= FLineWidth; ++i)
    canvas.Rectangle(gx + i, gy + i, gx + 1 + FCellWidth - i, gy + 1 + FCellWidth - i);
  canvas.SetBrushColor(brush);
  canvas.SetPenColor(pen);
}

TPoint TSelCell::GetPointInCell(const BoardGeometry& geometry) const {
  return {(FPosX - 1) * FCellWidth + geometry.OffsetX, (FPosY - 1) * FCellWidth + geometry.OffsetY};
}

}  // namespace numquill
