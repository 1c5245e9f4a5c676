/*
 * Runs the solver's entry points on boards built from text and compares the return value, the
 * cells and the calls made on a recording host. Check and SolveSudoku report through that host,
 * while SolveBruteForce answers by its result alone. Cells are indexed column first, then row,
 * both from 1. Tests that set Impossible marks call FindPossibilities afterwards, so that the
 * candidates take the marks into account.
 */
#include <gtest/gtest.h>

#include "solve/solver.h"
#include "test_util.h"

namespace numquill {
namespace {

using test::Empty;
using test::FromText;
using test::RecordingHost;
using test::Rows;

// Row by row; also the answer to the puzzle in the first SolveSudoku test, whose top row 53..7....
// becomes 534678912.
constexpr const char* Solution9 =
    "534678912672195348198342567859761423426853791713924856961537284287419635345286179";

TEST(Check, FullBoardIsSolvedAndRepaintsBeforeTheMessage) {
  Board b = FromText(Solution9);
  RecordingHost host;
  // The silent call goes first on the same host, so the one message and one repaint counted below
  // belong to the second call.
  EXPECT_TRUE(Check(b, false, host));
  EXPECT_TRUE(host.shown.empty());
  EXPECT_EQ(host.repaints, 0);
  EXPECT_TRUE(Check(b, true, host));
  ASSERT_EQ(host.shown.size(), 1u);
  EXPECT_EQ(host.shown[0], (test::Shown{MsgType::Information, msg::Solved}));
  EXPECT_EQ(host.repaints, 1);
}

TEST(Check, DeadEndsWarnOnceAndIncompleteBoardsStaySilent) {
  Board b = Empty(3, 3);
  RecordingHost host;
  EXPECT_FALSE(Check(b, true, host));
  EXPECT_TRUE(host.shown.empty());

  // Ruling out all nine digits leaves a cell with no candidate. Two such cells must still give one
  // warning, not one each.
  for (int d = 1; d <= 9; ++d) {
    b.Cells[2][2].Impossible.Set(d, true);
    b.Cells[7][7].Impossible.Set(d, true);
  }
  b.FindPossibilities();
  EXPECT_FALSE(Check(b, true, host));
  ASSERT_EQ(host.shown.size(), 1u);
  EXPECT_EQ(host.shown[0], (test::Shown{MsgType::Warning, msg::DeadEnd}));
  EXPECT_EQ(host.repaints, 0);
}

TEST(Check, RepeatedDigitIsReportedInsteadOfSolved) {
  std::string twice = Solution9;
  std::swap(twice[0], twice[1]);  // row 1 still fine, but columns 1 and 2 now repeat
  Board b = FromText(twice);
  RecordingHost host;
  // True means the board is full, not that it is right; only the message tells the two apart.
  EXPECT_TRUE(Check(b, false, host));
  EXPECT_TRUE(Check(b, true, host));
  ASSERT_EQ(host.shown.size(), 1u);
  EXPECT_EQ(host.shown[0], (test::Shown{MsgType::Warning, msg::RepeatedDigit}));
}

TEST(CountPossValue, EachOfTheFourCounts) {
  // Row 1 of a 4x4 board: 1 2 . . ; column 3 holds 3 further down, so (3,1) can only take 4
  // and (4,1) takes 3 or 4.
  Board b = FromText(
      "12.."
      "...."
      "..3."
      "....");
  // Arguments are digit, column, row, and the smallest count is returned. For 3 at (4,1) the cell
  // has two candidates and its box has two places, but row 1 has one, so the result is 1.
  EXPECT_EQ(CountPossValue(b, 4, 3, 1), 1);  // own: 4 is the only candidate
  EXPECT_EQ(CountPossValue(b, 3, 4, 1), 1);  // row: 3 fits only (4,1) in row 1
  EXPECT_EQ(CountPossValue(b, 1, 1, 1), 0);  // a filled cell: own count 0, others counted
  // In the empty 4x4 board every digit goes in two places of each box: the box count.
  Board e = Empty(2, 2);
  EXPECT_EQ(CountPossValue(e, 1, 1, 1), 4);
  // Column count: digit 2 fits (1,3) only in column 1, though twice in row 3.
  Board c = FromText(
      "..2."
      "3..."
      "...."
      "...2");
  EXPECT_EQ(CountPossValue(c, 2, 1, 3), 1);
}

TEST(SolveSudoku, SingleCellFillsTheFirstForcedCellWithoutRepaint) {
  Board b = FromText(
      "53..7...."
      "6..195..."
      ".98....6."
      "8...6...3"
      "4..8.3..1"
      "7...2...6"
      ".6....28."
      "...419..5"
      "....8..79");
  Board expected = b;
  RecordingHost host;
  EXPECT_TRUE(SolveSudoku(b, true, host));
  EXPECT_EQ(host.repaints, 0);
  int changed = 0;
  for (int x = 1; x <= 9; ++x)
    for (int y = 1; y <= 9; ++y) changed += b.Cells[x][y].Value != expected.Cells[x][y].Value;
  EXPECT_EQ(changed, 1);

  // The single-cell call left the repaint count at 0, so 1 here means one repaint for the whole
  // run, not one per filled cell.
  EXPECT_TRUE(SolveSudoku(b, false, host));
  EXPECT_EQ(host.repaints, 1);
  EXPECT_EQ(FormatTextPuzzle(b), Solution9);
}

TEST(SolveSudoku, NothingForcedLeavesBoardAndRepaints) {
  Board b = Empty(3, 3);
  RecordingHost host;
  // Finding nothing does repaint in single-cell mode, unlike the success in the test above.
  EXPECT_FALSE(SolveSudoku(b, true, host));
  EXPECT_EQ(host.repaints, 1);
  EXPECT_TRUE(b.SameCells(Empty(3, 3)));
}

TEST(SolveSudoku, ImpossibleMarkForcesTheOtherPlace) {
  // Row 1 is "2 3 . .": 1 and 4 each fit both open cells, so nothing is forced until 1 is
  // ruled out at (3,1); then 4 goes there and 1 to (4,1).
  Board b = FromText(
      "23.."
      "...."
      "...."
      "....");
  RecordingHost host;
  Board unmarked = b;
  SolveSudoku(unmarked, false, host);
  EXPECT_EQ(unmarked.Cells[3][1].Value, 0);

  b.Cells[3][1].Impossible.Set(1, true);
  b.FindPossibilities();
  SolveSudoku(b, false, host);
  EXPECT_EQ(b.Cells[3][1].Value, 4);
  EXPECT_EQ(b.Cells[4][1].Value, 1);
}

TEST(SolveBruteForce, EmptyBoardsGiveTheKnownFirstSolution) {
  Board b4 = Empty(2, 2);
  // Counting stops at 2, which stands for more than one: this board has 288 solutions. The cells
  // stay empty, so the same board can be solved next.
  EXPECT_EQ(SolveBruteForce(b4, true), 2);
  EXPECT_TRUE(b4.SameCells(Empty(2, 2)));
  EXPECT_EQ(SolveBruteForce(b4, false), 1);
  // Column 1 reads 1 2 3 4 downwards and column 2 reads 3 4 1 2: going down the columns, each cell
  // has the lowest digit that fits.
  EXPECT_EQ(Rows(b4), "1 3 2 4; 2 4 1 3; 3 1 4 2; 4 2 3 1");

  Board b9 = Empty(3, 3);
  EXPECT_EQ(SolveBruteForce(b9, false), 1);
  EXPECT_EQ(Rows(b9),
            "1 4 7 2 3 8 5 6 9; 2 5 8 1 6 9 3 4 7; 3 6 9 4 5 7 1 2 8; 4 7 1 3 8 2 6 9 5; "
            "5 8 2 6 9 1 4 7 3; 6 9 3 5 7 4 2 8 1; 7 1 4 8 2 3 9 5 6; 8 2 5 9 1 6 7 3 4; "
            "9 3 6 7 4 5 8 1 2");
  for (int x = 1; x <= 9; ++x)
    for (int y = 1; y <= 9; ++y) EXPECT_EQ(b9.Cells[x][y].Possible.Bits() & FullMask(9), 0u);
}

TEST(SolveBruteForce, BoardsWithoutASolutionAreLeftAsTheyWere) {
  struct Case {
    const char* name;
    Board board;
  };
  // A result of 0 covers a full, correct board as well as boards that cannot be solved, so 0 alone
  // does not mean that there is no solution.
  Board fullBoard = FromText(Solution9);
  Board firstDead = Empty(3, 3);
  for (int d = 1; d <= 9; ++d) firstDead.Cells[1][1].Impossible.Set(d, true);
  firstDead.FindPossibilities();
  Board laterDead = Empty(3, 3);
  for (int d = 1; d <= 9; ++d) laterDead.Cells[9][9].Impossible.Set(d, true);
  laterDead.FindPossibilities();
  std::string twice = "11" + std::string(79, '.');
  Board repeated = FromText(twice);

  Case cases[] = {{"full", fullBoard},
                  {"first empty cell dead", firstDead},
                  {"later cell dead", laterDead},
                  {"repeated digit", repeated}};
  for (Case& c : cases) {
    for (bool count : {false, true}) {
      Board b = c.board;
      EXPECT_EQ(SolveBruteForce(b, count), 0) << c.name << " count=" << count;
      EXPECT_TRUE(b.SameCells(c.board)) << c.name;
    }
  }
}

TEST(SolveBruteForce, UniquePuzzleCountsOneAndKeepsEveryField) {
  Board b =
      FromText("4.....8.5.3..........7......2.....6.....8.4......1.......6.3.7.5..2.....1.4......");
  b.Cells[9][9].Impossible.Set(1, true);  // a mark the solution does not contradict (3 at 9,9)
  b.FindPossibilities();
  const Board before = b;
  EXPECT_EQ(SolveBruteForce(b, true), 1);
  EXPECT_TRUE(b.SameCells(before));
  EXPECT_EQ(SolveBruteForce(b, false), 1);
  EXPECT_EQ(FormatTextPuzzle(b),
            "417369825632158947958724316825437169791586432346912758289643571573291684164875293");
}

TEST(SolveBruteForce, CancelLeavesTheBoardAsItWas) {
  Board b = Empty(5, 5);
  const Board before = b;
  SearchControl control;
  // The flag is set before the search starts, so the outcome does not depend on timing.
  control.cancel = true;
  EXPECT_EQ(SolveBruteForce(b, true, &control), SearchCancelled);
  EXPECT_TRUE(b.SameCells(before));
}

}  // namespace
}  // namespace numquill
