// Find mode gives the first completion in column order also where the literal solvers cannot
// finish: empty big boards and sparse public ones, checked by an independent search.
#include <gtest/gtest.h>

#include "lexcheck.h"
#include "solve/solver.h"
#include "test_util.h"

namespace numquill {
namespace {

std::vector<int> Digits(const Board& b) {
  std::vector<int> digits;
  for (int x = 1; x <= b.GridSize; ++x)
    for (int y = 1; y <= b.GridSize; ++y) digits.push_back(b.Cells[x][y].Value);
  return digits;
}

// Solves in find mode and checks the answer; returns the check's tally.
lexcheck::Result FindAndCheck(const Board& start, long long budget, const std::string& label) {
  Board b = start;
  EXPECT_EQ(SolveBruteForce(b, false), 1) << label;
  const lexcheck::Result r = lexcheck::Check(start, Digits(b), budget);
  EXPECT_TRUE(r.valid) << label;
  EXPECT_EQ(r.counterexamples, 0) << label;
  return r;
}

TEST(LexCheck, CatchesACompletionThatIsNotTheFirst) {
  Board empty = test::Empty(3, 3);
  // The classic shifted pattern with its digits reversed is a completion, but not the first.
  std::vector<int> reversed;
  for (int x = 0; x < 9; ++x)
    for (int y = 0; y < 9; ++y) reversed.push_back(9 - (y * 3 + y / 3 + x) % 9);
  const lexcheck::Result r = lexcheck::Check(empty, reversed, 10000);
  EXPECT_TRUE(r.valid);
  EXPECT_GT(r.counterexamples, 0);
  reversed[0] = reversed[1];  // a repeated digit in a column: no completion at all
  EXPECT_FALSE(lexcheck::Check(empty, reversed, 10000).valid);
}

TEST(LexCheck, EmptyBoardsTheLiteralSolversCannotFinish) {
  struct Shape {
    int w, h;
  } shapes[] = {{3, 5}, {5, 3}, {4, 4}, {4, 5}, {5, 4}, {5, 5}};
  int earlier = 0;
  for (const Shape& s : shapes) {
    const std::string label = std::to_string(s.w) + "x" + std::to_string(s.h);
    const lexcheck::Result r = FindAndCheck(test::Empty(s.w, s.h), 3000, label);
    earlier += r.earlier;
  }
  EXPECT_GT(earlier, 0);  // smaller digits were really ruled out, not only seen to clash
}

TEST(LexCheck, SparsePublicBoards) {
  // lewis-16x16 from 5% to 25% given, and lewis-25x25 boards from its hard band (file lines).
  const auto lines16 = test::ReadLines("lewis-16x16.txt");
  const auto lines25 = test::ReadLines("lewis-25x25.txt");
  int earlier = 0, undecided = 0;
  for (int line : {120, 180, 240, 300, 360, 420, 480, 540}) {
    const lexcheck::Result r = FindAndCheck(test::FromText(lines16[line - 1], 4, 4), 2000,
                                            "lewis-16x16 line " + std::to_string(line));
    earlier += r.earlier;
    undecided += r.undecided;
  }
  for (int line : {621, 741, 861, 1001}) {
    const lexcheck::Result r = FindAndCheck(test::FromText(lines25[line - 1], 5, 5), 1500,
                                            "lewis-25x25 line " + std::to_string(line));
    earlier += r.earlier;
    undecided += r.undecided;
  }
  // Most smaller digits must really be decided, not left to the budget.
  EXPECT_GT(earlier, 2 * undecided);
  RecordProperty("ruled_out", earlier);
  RecordProperty("undecided", undecided);
}

}  // namespace
}  // namespace numquill
