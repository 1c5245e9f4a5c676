/*
 * Solves a board by counting forced digits and, where that stalls, by recursive trials. All
 * progress is kept in the board passed in, and both solvers read its candidates before refreshing
 * them, so FindPossibilities must have run first. One budget is shared by all levels of the
 * recursion.
 */
#include "literal.h"

#include <memory>

using numquill::Board;
using numquill::TCell;

namespace literal {

void FindPossibilities(Board& b) {
  const int n = b.GridSize;
  for (int x = 1; x <= n; ++x) {
    for (int y = 1; y <= n; ++y) {
      TCell& c = b.Cells[x][y];
      if (c.Value != 0) {
        for (int d = 1; d <= n; ++d) c.Possible.Set(d, false);
        continue;
      }
      for (int d = 1; d <= n; ++d) c.Possible.Set(d, !c.Impossible[d]);
      for (int k = 1; k <= n; ++k) {
        if (b.Cells[x][k].Value != 0) c.Possible.Set(b.Cells[x][k].Value, false);
        if (b.Cells[k][y].Value != 0) c.Possible.Set(b.Cells[k][y].Value, false);
      }
      // Integer division finds the first column of the box: with boxes 3 wide, x = 5 gives 4 / 3 *
      // 3 + 1 = 4.
      const int bx = (x - 1) / b.BoxWidth * b.BoxWidth + 1;
      const int by = (y - 1) / b.BoxHeight * b.BoxHeight + 1;
      for (int i = bx; i < bx + b.BoxWidth; ++i)
        for (int j = by; j < by + b.BoxHeight; ++j)
          if (b.Cells[i][j].Value != 0) c.Possible.Set(b.Cells[i][j].Value, false);
    }
  }
}

// Tests only that no cell is empty; it does not look for repeated digits.
bool Check(const Board& b) {
  for (int x = 1; x <= b.GridSize; ++x)
    for (int y = 1; y <= b.GridSize; ++y)
      if (b.Cells[x][y].Value == 0) return false;
  return true;
}

// A lone candidate in the cell gives 1 whatever `value` is, so the caller must first test that
// `value` is a candidate here. If neither row nor column gives 1, the count for the box is
// returned.
std::uint8_t CountPossValue(const Board& b, int value, int x, int y) {
  const int n = b.GridSize;
  int count = 0;
  if (b.Cells[x][y].Value == 0)
    for (int d = 1; d <= n; ++d) count += b.Cells[x][y].Possible[d];
  if (count == 1) return 1;
  count = 0;
  for (int i = 1; i <= n; ++i) count += b.Cells[i][y].Value == 0 && b.Cells[i][y].Possible[value];
  if (count == 1) return 1;
  count = 0;
  for (int j = 1; j <= n; ++j) count += b.Cells[x][j].Value == 0 && b.Cells[x][j].Possible[value];
  if (count == 1) return 1;
  count = 0;
  const int bx = (x - 1) / b.BoxWidth * b.BoxWidth + 1;
  const int by = (y - 1) / b.BoxHeight * b.BoxHeight + 1;
  for (int i = bx; i <= bx + b.BoxWidth - 1; ++i)
    for (int j = by; j <= by + b.BoxHeight - 1; ++j)
      count += b.Cells[i][j].Value == 0 && b.Cells[i][j].Possible[value];
  return static_cast<std::uint8_t>(count);
}

bool SolveSudoku(Board& b, bool singleCell) {
  const int n = b.GridSize;
  bool placed;
  do {
    placed = false;
    for (int x = 1; x <= n; ++x) {
      for (int y = 1; y <= n; ++y) {
        if (b.Cells[x][y].Value != 0) continue;
        for (int d = 1; d <= n; ++d) {
          if (b.Cells[x][y].Possible[d] && CountPossValue(b, d, x, y) == 1) {
            b.Cells[x][y].Value = static_cast<std::uint8_t>(d);
            // The refresh also empties this cell's candidates, so the digit loop places nothing
            // more here.
            FindPossibilities(b);
            placed = true;
            if (singleCell) return true;
          }
        }
      }
    }
  } while (placed);
  return Check(b);
}

int SolveBruteForce(Board& b, bool checkUniqueness, Budget& budget) {
  const int n = b.GridSize;
  int result = 0;
  int cx = 0, cy = 0;
  for (int x = 1; x <= n && cx == 0; ++x)
    for (int y = 1; y <= n; ++y)
      if (b.Cells[x][y].Value == 0) {
        cx = x;
        cy = y;
        break;
      }
  if (cx == 0) return 0;
  auto copy = std::make_unique<numquill::BoardCopy>();
  for (int d = 1; d <= n; ++d) {
    if (!b.Cells[cx][cy].Possible[d]) continue;
    // A budget of 1 allows one trial: 1 drops to 0 and runs, the next drops to -1 and gives up.
    // The 0 returned then is no answer; callers must look at `exhausted`.
    if (budget.exhausted || --budget.trials < 0) {
      budget.exhausted = true;
      return 0;
    }
    copy->Save(b);
    b.Cells[cx][cy].Value = static_cast<std::uint8_t>(d);
    FindPossibilities(b);
    SolveSudoku(b, false);
    const bool full = Check(b);
    if (!checkUniqueness) {
      if (full) return 1;
      // Success skips the restore, which leaves the completion in the board.
      if (SolveBruteForce(b, false, budget) == 1) return 1;
      copy->Restore(b);
    } else {
      result += full ? 1 : SolveBruteForce(b, true, budget);
      // Returns without restoring, so the trial digits stay in the board. The sum can pass 2: 1
      // from an earlier digit plus 2 from a deeper level makes 3.
      if (result > 1) return result;
      copy->Restore(b);
    }
  }
  return result;
}

}  // namespace literal
