// Public puzzle sets with known answer classes: the engine's count class must match, and every
// solution it leaves must be a completion of the puzzle (checked here independently).
#include <gtest/gtest.h>

#include "solve/solver.h"
#include "test_util.h"

namespace numquill {
namespace {

// A full board whose rows, columns and boxes hold every digit once, keeping the puzzle's givens.
::testing::AssertionResult IsCompletionOf(const Board& solved, const Board& puzzle) {
  const int n = solved.GridSize;
  for (int x = 1; x <= n; ++x)
    for (int y = 1; y <= n; ++y) {
      const int v = solved.Cells[x][y].Value;
      if (v < 1 || v > n) return ::testing::AssertionFailure() << "cell not filled";
      if (puzzle.Cells[x][y].Value != 0 && puzzle.Cells[x][y].Value != v)
        return ::testing::AssertionFailure() << "a given changed";
    }
  for (int u = 0; u < n; ++u) {
    std::uint32_t row = 0, column = 0, box = 0;
    const int bx = u % solved.BoxHeight * solved.BoxWidth,
              by = u / solved.BoxHeight * solved.BoxHeight;
    for (int k = 0; k < n; ++k) {
      column |= DigitBit(solved.Cells[u + 1][k + 1].Value);
      row |= DigitBit(solved.Cells[k + 1][u + 1].Value);
      box |=
          DigitBit(solved.Cells[bx + k % solved.BoxWidth + 1][by + k / solved.BoxWidth + 1].Value);
    }
    if (row != FullMask(n) || column != FullMask(n) || box != FullMask(n))
      return ::testing::AssertionFailure() << "unit " << u << " repeats a digit";
  }
  return ::testing::AssertionSuccess();
}

struct Known {
  std::string puzzle;
  int count;             // capped at 2
  std::string solution;  // the only one when count is 1, if known
};

std::vector<Known> Load(const std::string& set) {
  std::vector<Known> known;
  const auto puzzles = test::ReadLines(set + ".txt");
  std::vector<std::string> sides;
  try {
    sides = test::ReadLines(set + ".count2.txt");
  } catch (const std::exception&) {
  }
  for (std::size_t i = 0; i < puzzles.size(); ++i) {
    if (sides.empty()) {
      known.push_back({puzzles[i], 1, ""});
      continue;
    }
    const std::string& line = sides[i];
    const auto colon = line.find(':');
    known.push_back({puzzles[i], std::stoi(line.substr(0, colon)), line.substr(colon + 1)});
  }
  return known;
}

std::vector<Known> LoadExpected(const std::string& file) {
  std::vector<Known> known;
  for (const std::string& line : test::ReadLines(file)) {
    const auto a = line.find(':'), b = line.find(':', a + 1);
    const std::string rest = b == std::string::npos ? "" : line.substr(b + 1);
    const std::string field = line.substr(a + 1, b - a - 1);  // a number, or ">=100000"
    const int count = field.rfind(">=", 0) == 0 ? 2 : std::stoi(field);
    known.push_back(
        {line.substr(0, a), std::min(count, 2), count == 1 && rest.size() == a ? rest : ""});
  }
  return known;
}

void Verify(const std::vector<Known>& set, int boxWidth, int boxHeight, std::size_t stride,
            const std::string& name, std::size_t findFrom = 0) {
  for (std::size_t i = 0; i < set.size(); i += stride) {
    const Known& k = set[i];
    const Board puzzle = test::FromText(k.puzzle, boxWidth, boxHeight);
    const std::string where = name + " line " + std::to_string(i + 1);
    Board counted = puzzle;
    const int expected = puzzle.IsFull() ? 0 : k.count;  // a full board counts 0 by definition
    ASSERT_EQ(SolveBruteForce(counted, true), expected) << where;
    if (i < findFrom) continue;
    Board solved = puzzle;
    const int found = SolveBruteForce(solved, false);
    ASSERT_EQ(found, expected > 0 ? 1 : 0) << where;
    if (found == 1) {
      ASSERT_TRUE(IsCompletionOf(solved, puzzle)) << where;
      if (k.count == 1 && !k.solution.empty()) {
        ASSERT_EQ(FormatTextPuzzle(solved), k.solution) << where;
      }
    }
  }
}

TEST(Collections, Hard9x9) {
  Verify(Load("top95"), 3, 3, 1, "top95");
  Verify(Load("hardest-11"), 3, 3, 1, "hardest-11");
  Verify(Load("top1465"), 3, 3, 1, "top1465");
  Verify(Load("forum-hardest-1106"), 3, 3, 1, "forum-hardest-1106");
}

TEST(Collections, ClassicTestCases) {
  Verify(LoadExpected("mixed-9x9.expected.txt"), 3, 3, 1, "mixed-9x9");
  Verify(LoadExpected("sudopedia.expected.txt"), 3, 3, 1, "sudopedia");
}

TEST(Collections, AllFillLevels) {
  Verify(Load("lewis-9x9"), 3, 3, 1, "lewis-9x9");
  Verify(Load("aco-6x6-box3x2"), 3, 2, 1, "aco-6x6-box3x2");
  Verify(Load("aco-12x12-box4x3"), 4, 3, 1, "aco-12x12-box4x3");
  Verify(Load("janko-16x16"), 4, 4, 1, "janko-16x16");
  // Find mode on the sparsest 16x16 boards is still too slow for a unit test (seconds each):
  // count mode covers them all, find mode the boards from 30% given on.
  Verify(Load("lewis-16x16"), 4, 4, 1, "lewis-16x16", 600);
}

}  // namespace
}  // namespace numquill
