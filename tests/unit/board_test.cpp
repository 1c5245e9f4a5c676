/*
 * Pins down the editing rules of a board, the candidates worked out from its digits and marks, and
 * the check of symbol sets. Cells are addressed as column, then row, both from 1. Editing calls
 * act with the board's CurrentDigit, where 0 empties a cell. Candidates do not follow a direct
 * write to a cell, so the tests call FindPossibilities before they look at them.
 */
#include <gtest/gtest.h>

#include <utility>

#include "board/board.h"
#include "board/charset.h"
#include "test_util.h"

namespace numquill {
namespace {

using test::Empty;
using test::FromText;

// One board holds a locked 5 with a mark, an unlocked 7 and a mark on an empty cell, so each kind
// of content is seen to stay or go.
TEST(Board, ClearBoardEmptiesEverythingOrKeepsLockedCells) {
  Board b = Empty(3, 3);
  b.CurrentDigit = 5;
  b.FindPossibilities();
  b.EnterDigit(1, 1);  // 5 at (1,1)
  b.ToggleLock(1, 1);
  b.ToggleImpossible(1, 1);
  b.CurrentDigit = 7;
  b.FindPossibilities();
  b.EnterDigit(2, 2);
  b.ToggleImpossible(3, 3);

  // Clearing works on a copy because the full clear below must start from the same filled board.
  Board kept = b;
  kept.ClearBoard(true);
  EXPECT_EQ(kept.Cells[1][1].Value, 5);
  EXPECT_TRUE(kept.Cells[1][1].Locked);
  // The mark on 5 was made on the locked cell and survives with it, while the mark on the unlocked
  // cell (3,3) goes.
  EXPECT_TRUE(kept.Cells[1][1].Impossible[7] == false && kept.Cells[1][1].Impossible[5]);
  EXPECT_EQ(kept.Cells[2][2].Value, 0);
  EXPECT_FALSE(kept.Cells[3][3].Impossible[7]);
  EXPECT_EQ(kept.CurrentDigit, 0);

  b.ClearBoard(false);
  b.FindPossibilities();
  for (int x = 1; x <= 9; ++x)
    for (int y = 1; y <= 9; ++y) {
      EXPECT_EQ(b.Cells[x][y].Value, 0);
      EXPECT_FALSE(b.Cells[x][y].Locked);
      // The bits are compared without a mask, so this also demands that no flag above 9 is set.
      EXPECT_EQ(b.Cells[x][y].Possible.Bits(), FullMask(9));
    }
}

// Cells (3,3) and (4,4) lie inside the 9x9 grid too, but the digit 25 does not fit it. A clear
// that stopped at the smaller grid's digits could let the old mark return with the larger size.
TEST(Board, SizeChangeBringsNothingOfTheLargerBoardBack) {
  Board b = Empty(5, 5);
  b.CurrentDigit = 25;
  b.EnterDigit(3, 3);
  b.ToggleImpossible(4, 4);
  b.SetBoxSize(3, 3);
  b.ClearBoard(false);
  b.SetBoxSize(5, 5);
  b.ClearBoard(false);
  b.FindPossibilities();
  EXPECT_EQ(b.Cells[3][3].Value, 0);
  EXPECT_FALSE(b.Cells[4][4].Impossible[25]);
  EXPECT_EQ(b.Cells[25][25].Possible.Bits(), FullMask(25));
}

TEST(Board, EnterDigitAcceptsOnlyCandidatesOfUnlockedCells) {
  Board b = Empty(3, 3);
  b.CurrentDigit = 4;
  b.EnterDigit(1, 1);
  b.FindPossibilities();
  EXPECT_EQ(b.Cells[1][1].Value, 4);

  b.EnterDigit(1, 1);  // the same digit over itself: no candidate, no change
  b.CurrentDigit = 6;
  b.EnterDigit(1, 1);  // another digit over a filled cell
  EXPECT_EQ(b.Cells[1][1].Value, 4);

  // Column 1, row 1 and the first box each hold the 4 at (1,1), so each of these three cells is
  // refused for a different reason.
  b.CurrentDigit = 4;
  b.EnterDigit(1, 9);  // same column
  b.EnterDigit(9, 1);  // same row
  b.EnterDigit(3, 3);  // same box
  b.ToggleImpossible(5, 5);
  b.FindPossibilities();
  b.EnterDigit(5, 5);  // marked impossible
  // Values are unsigned, so the sum is 0 only if all four cells stayed empty.
  EXPECT_EQ(b.Cells[1][9].Value + b.Cells[9][1].Value + b.Cells[3][3].Value + b.Cells[5][5].Value,
            0);

  b.ToggleLock(1, 1);
  b.CurrentDigit = 0;
  b.EnterDigit(1, 1);  // locked: clearing refused
  EXPECT_EQ(b.Cells[1][1].Value, 4);
  // Once unlocked, the same call with digit 0 empties the cell, which shows that the lock alone
  // held it back.
  b.ToggleLock(1, 1);
  b.EnterDigit(1, 1);
  EXPECT_EQ(b.Cells[1][1].Value, 0);
}

TEST(Board, DigitAboveGridSizeEntersAndMarksNothing) {
  Board b = Empty(2, 2);
  b.CurrentDigit = 9;  // left over from a larger board
  b.EnterDigit(1, 1);
  b.ToggleImpossible(1, 1);
  EXPECT_EQ(b.Cells[1][1].Value, 0);
  // The whole mask must be 0, so a mark stored under flag 9, outside the 4 digits of this grid,
  // would fail as well.
  EXPECT_EQ(b.Cells[1][1].Impossible.Bits(), 0u);
}

// The result of ToggleLock tells whether the cell could be toggled, not whether it is now locked:
// unlocking also returns true.
TEST(Board, LocksApplyToFilledCellsOnly) {
  Board b = Empty(3, 3);
  EXPECT_FALSE(b.ToggleLock(2, 2));
  b.LockAll();
  EXPECT_FALSE(b.Cells[2][2].Locked);

  b.Cells[2][2].Value = 3;
  EXPECT_TRUE(b.ToggleLock(2, 2));
  EXPECT_TRUE(b.Cells[2][2].Locked);
  EXPECT_TRUE(b.ToggleLock(2, 2));
  EXPECT_FALSE(b.Cells[2][2].Locked);
  b.LockAll();
  EXPECT_TRUE(b.Cells[2][2].Locked);
  b.UnlockAll();
  EXPECT_FALSE(b.Cells[2][2].Locked);
  EXPECT_EQ(b.Cells[2][2].Value, 3);

  // A locked empty cell (only a file brings one) stays as it is.
  b.Cells[4][4].Locked = true;
  b.CurrentDigit = 1;
  b.FindPossibilities();
  b.EnterDigit(4, 4);
  EXPECT_FALSE(b.ToggleLock(4, 4));
  b.UnlockAll();
  b.ClearBoard(true);
  EXPECT_TRUE(b.Cells[4][4].Locked);
  EXPECT_EQ(b.Cells[4][4].Value, 0);
  // Only the full clear removes such a lock; toggling, UnlockAll and the clear that keeps locked
  // cells all pass it by.
  b.ClearBoard(false);
  EXPECT_FALSE(b.Cells[4][4].Locked);
}

// The mark is stored while the cell is filled, though a filled cell has no candidates to take it
// from. It shows once the 2 is removed: 2 stays barred and 1 is open.
TEST(Board, MarkOnFilledCellTakesEffectOnceEmptied) {
  Board b = Empty(3, 3);
  b.CurrentDigit = 2;
  b.EnterDigit(5, 5);
  b.ToggleImpossible(5, 5);
  b.FindPossibilities();
  EXPECT_EQ(b.Cells[5][5].Possible.Bits() & FullMask(9), 0u);
  b.CurrentDigit = 0;
  b.EnterDigit(5, 5);
  b.FindPossibilities();
  EXPECT_FALSE(b.Cells[5][5].Possible[2]);
  EXPECT_TRUE(b.Cells[5][5].Possible[1]);
}

TEST(Candidates, DigitLeavesExactlyItsColumnRowAndNonSquareBox) {
  Board b = Empty(2, 3);  // boxes 2 columns wide, 3 rows high
  b.Cells[3][4].Value = 6;
  b.FindPossibilities();
  for (int x = 1; x <= 6; ++x) {
    for (int y = 1; y <= 6; ++y) {
      // The box of (3,4) spans columns 3 to 4 and rows 4 to 6. With width and height swapped it
      // would span columns 1 to 3 and rows 3 to 4, and (1,3) would wrongly lose the 6.
      const bool peer = x == 3 || y == 4 || ((x == 3 || x == 4) && y >= 4);
      if (x == 3 && y == 4) {
        EXPECT_EQ(b.Cells[x][y].Possible.Bits() & FullMask(6), 0u);
      } else {
        EXPECT_EQ(b.Cells[x][y].Possible[6], !peer) << x << "," << y;
        EXPECT_TRUE(b.Cells[x][y].Possible[5]);
      }
    }
  }
}

// Two equal digits repeat exactly where the first one takes the digit from the second's cell.
TEST(Candidates, RepeatedDigitMeansSameColumnRowOrBoxInEveryShape) {
  for (int w = 2; w <= 5; ++w) {
    for (int h = 2; h <= 5; ++h) {
      const int n = w * h;
      // The starting cells are two opposite corners and one cell at a box edge: for boxes 2 wide
      // and 3 high, (3,3) is the first column of its box and the last row.
      for (const auto& [ax, ay] : {std::pair{1, 1}, std::pair{n, n}, std::pair{w + 1, n - h}}) {
        Board b = Empty(w, h);
        b.Cells[ax][ay].Value = 1;
        b.FindPossibilities();
        // The snapshot holds the candidates with only the first digit on the board; the loop then
        // adds one second digit at a time and removes it again.
        const Board candidates = b;
        for (int x = 1; x <= n; ++x) {
          for (int y = 1; y <= n; ++y) {
            if (x == ax && y == ay) continue;
            b.Cells[x][y].Value = 1;
            EXPECT_EQ(b.HasRepeatedDigit(), !candidates.Cells[x][y].Possible[1])
                << w << "x" << h << " (" << ax << "," << ay << ") (" << x << "," << y << ")";
            b.Cells[x][y].Value = 0;
          }
        }
      }
    }
  }
}

TEST(Candidates, MarksAndPeersBothRemoveAndEmptyingRestores) {
  Board b = Empty(3, 3);
  b.Cells[1][1].Impossible.Set(5, true);
  b.Cells[1][5].Value = 7;
  b.Cells[5][1].Value = 7;  // a second holder of 7 among the peers of (1,1)
  b.FindPossibilities();
  EXPECT_FALSE(b.Cells[1][1].Possible[5]);
  EXPECT_FALSE(b.Cells[1][1].Possible[7]);
  b.Cells[1][5].Value = 0;
  b.FindPossibilities();
  EXPECT_FALSE(b.Cells[1][1].Possible[7]);  // still held in row 1
  // Cell (2,5) lost the 7 only to (1,5) in its row and box; (5,1) is no peer of it, so the digit
  // comes back here.
  EXPECT_TRUE(b.Cells[2][5].Possible[7]);
  b.Cells[1][1].Impossible.Set(5, false);
  b.FindPossibilities();
  EXPECT_TRUE(b.Cells[1][1].Possible[5]);

  // An empty cell with all nine digits marked ends up with no candidate at all.
  for (int d = 1; d <= 9; ++d) b.Cells[9][9].Impossible.Set(d, true);
  b.FindPossibilities();
  EXPECT_EQ(b.Cells[9][9].Possible.Bits() & FullMask(9), 0u);
}

// Flag 20 means nothing on a grid of 4, and the refresh rewrites flags 1 to 4 only. Code that
// reads the raw bits has to mask them with FullMask of the grid size.
TEST(Candidates, FlagsAboveGridSizeAreLeftAlone) {
  Board b = Empty(2, 2);
  b.Cells[1][1].Possible.Set(20, true);
  b.FindPossibilities();
  EXPECT_TRUE(b.Cells[1][1].Possible[20]);
  EXPECT_EQ(b.Cells[1][1].Possible.Bits() & FullMask(4), FullMask(4));
}

// A set needs 25 symbols that differ even when case is ignored. The sets with a 0, a space, a
// repeat or a non-ASCII byte do have 25, so only that symbol can fail them.
TEST(CharSet, Validity) {
  struct Case {
    const char* set;
    bool valid;
  } cases[] = {
      {"123456789ABCDEFGHIJKLMNOP", true},     {"123456789abcdefghijklmnop", true},
      {"ABCDEFGHIJKLMNOPQRSTUVWXY", true},     {"123456789ABCDEFGHIJKLMNO", false},  // 24
      {"123456789ABCDEFGHIJKLMNOPQ", false},                                         // 26
      {"023456789ABCDEFGHIJKLMNOP", false},    {"1 3456789ABCDEFGHIJKLMNOP", false},
      {"123456789ABCDEFGHIJKLMNOa", false},  // a repeats A
      {"123456789ABCDEFGHIJKLMNO\xe9", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidCharSet(c.set), c.valid) << c.set;
  // Positions count from 1 and ignore case: A follows nine digits, so it is 10. A symbol not in
  // the set gives 0.
  EXPECT_EQ(SymbolIndex("123456789abcdefghijklmnop", 'A'), 10);
  EXPECT_EQ(SymbolIndex("ABCDEFGHIJKLMNOPQRSTUVWXY", 'a'), 1);
  EXPECT_EQ(SymbolIndex("123456789ABCDEFGHIJKLMNOP", 'Z'), 0);
}

}  // namespace
}  // namespace numquill
