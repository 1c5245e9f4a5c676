// Boards set up for one pattern: a text puzzle, then candidates struck out by hand.
#pragma once

#include <initializer_list>
#include <string>

#include "board/board.h"
#include "logic/grid.h"
#include "logic/step.h"
#include "test_util.h"

namespace numquill::test {

// Marks the digits impossible in the cell at row `row`, column `column` (both from 1) and
// recomputes the candidates.
inline void Strike(Board& b, int row, int column, std::initializer_list<int> digits) {
  for (const int d : digits) b.Cells[column][row].Impossible.Set(d, true);
  b.FindPossibilities();
}

// Leaves the cell with only these candidates.
inline void Keep(Board& b, int row, int column, std::initializer_list<int> digits) {
  std::uint32_t keep = 0;
  for (const int d : digits) keep |= DigitBit(d);
  for (int d = 1; d <= b.GridSize; ++d)
    if (!(keep >> d & 1)) b.Cells[column][row].Impossible.Set(d, true);
  b.FindPossibilities();
}

// The cell index of r<row>c<column> on an N x N board.
inline int At(int row, int column, int n) {
  return CellIndex(column, row, n);
}

inline bool Removes(const Step& s, int cell, int digit) {
  for (const Candidate& c : s.removals)
    if (c.cell == cell && c.digit == digit) return true;
  return false;
}

}  // namespace numquill::test
