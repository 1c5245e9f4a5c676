/*
 * Builds the lookup tables of the box shapes from 2x2 to 5x5 once and hands out shared references
 * to them. The unit list is laid out first, then inverted into each cell's units and positions,
 * while peers come from a direct scan of the board. A separate helper advances the stamps that
 * searches compare with their marks.
 */
#include "solve/shape.h"

#include "board/board.h"

#include <algorithm>
#include <array>
#include <memory>

namespace numquill {

namespace {

std::unique_ptr<Shape> BuildShape(int boxWidth, int boxHeight) {
  auto shape = std::make_unique<Shape>();
  const int n = boxWidth * boxHeight;
  shape->boxWidth = boxWidth;
  shape->boxHeight = boxHeight;
  shape->n = n;
  shape->cells = n * n;
  shape->full = FullMask(n);
  auto index = [n](int x, int y) { return static_cast<std::int16_t>(CellIndex(x, y, n)); };
  // Columns, rows, then boxes: the inversion below reads the kind off as u / n.
  for (int x = 1; x <= n; ++x)
    for (int y = 1; y <= n; ++y) shape->units.push_back(index(x, y));
  for (int y = 1; y <= n; ++y)
    for (int x = 1; x <= n; ++x) shape->units.push_back(index(x, y));
  for (int by = 1; by <= n; by += boxHeight)
    for (int bx = 1; bx <= n; bx += boxWidth)
      for (int x = bx; x < bx + boxWidth; ++x)
        for (int y = by; y < by + boxHeight; ++y) shape->units.push_back(index(x, y));

  shape->unitOf.resize(static_cast<std::size_t>(shape->cells) * 3);
  shape->posIn.resize(static_cast<std::size_t>(shape->cells) * 3);
  for (int u = 0; u < 3 * n; ++u)
    for (int pos = 0; pos < n; ++pos) {
      const int cell = shape->units[static_cast<std::size_t>(u) * n + pos];
      const int kind = u / n;  // 0 column, 1 row, 2 box
      shape->unitOf[static_cast<std::size_t>(cell) * 3 + kind] = static_cast<std::int16_t>(u);
      shape->posIn[static_cast<std::size_t>(cell) * 3 + kind] = static_cast<std::int8_t>(pos);
    }

  // Column and row give n - 1 peers each; the box adds the cells sharing neither. For 3x3 that is
  // 16 + 4 = 20.
  shape->peerCount = 2 * (n - 1) + (n - boxWidth - boxHeight + 1);
  // Cells are visited in index order, so a cell's peers start at cell * peerCount.
  for (int x = 1; x <= n; ++x) {
    for (int y = 1; y <= n; ++y) {
      const int bx = (x - 1) / boxWidth * boxWidth + 1;
      const int by = (y - 1) / boxHeight * boxHeight + 1;
      for (int px = 1; px <= n; ++px) {
        for (int py = 1; py <= n; ++py) {
          if (px == x && py == y) continue;
          const bool inBox = px >= bx && px < bx + boxWidth && py >= by && py < by + boxHeight;
          if (px == x || py == y || inBox) shape->peers.push_back(index(px, py));
        }
      }
    }
  }
  return shape;
}

}  // namespace

void NextStamp(std::uint32_t& stamp, std::vector<std::uint32_t>& marks) {
  if (++stamp != 0) return;
  std::fill(marks.begin(), marks.end(), 0);
  // Cleared marks hold 0, so the stamp resumes at 1 to match none.
  stamp = 1;
}

const Shape& GetShape(int boxWidth, int boxHeight) {
  static const std::array<std::unique_ptr<Shape>, 16> shapes = [] {
    std::array<std::unique_ptr<Shape>, 16> all;
    for (int w = 2; w <= 5; ++w)
      for (int h = 2; h <= 5; ++h) all[(w - 2) * 4 + (h - 2)] = BuildShape(w, h);
    return all;
  }();
  // Both sides must be 2 to 5; 3x3 is entry 1 * 4 + 1 = 5.
  return *shapes[(boxWidth - 2) * 4 + (boxHeight - 2)];
}

}  // namespace numquill
