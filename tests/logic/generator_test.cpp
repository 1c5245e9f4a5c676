// The generator: one solution always, the level asked, the symmetry kept, the same puzzle for
// the same seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>

#include "cli/cli.h"
#include "logic/generator.h"
#include "solve/solver.h"
#include "test_util.h"

namespace numquill {
namespace {

int Solutions(const Board& b) {
  auto copy = std::make_unique<Board>(b);
  return SolveBruteForce(*copy, true);
}

// Givens lie where the symmetry puts their partners.
bool Symmetric(const Board& b, Symmetry symmetry) {
  const int n = b.GridSize;
  for (int x = 1; x <= n; ++x)
    for (int y = 1; y <= n; ++y) {
      int px = x, py = y;
      if (symmetry == Symmetry::Rotate) px = n + 1 - x, py = n + 1 - y;
      if (symmetry == Symmetry::Mirror) px = n + 1 - x;
      if (symmetry == Symmetry::Diagonal) px = y, py = x;
      if ((b.Cells[x][y].Value != 0) != (b.Cells[px][py].Value != 0)) return false;
    }
  return true;
}

TEST(Generator, EachLevelOnNineByNine) {
  for (const Level level : {Level::Easy, Level::Medium, Level::Hard, Level::Expert}) {
    GenerateOptions o;
    o.level = level;
    o.seed = 42;
    const Generated g = GeneratePuzzle(o);
    ASSERT_TRUE(g.ok) << LevelName(level);
    EXPECT_EQ(Solutions(g.board), 1) << LevelName(level);
    EXPECT_EQ(RatePuzzle(g.board).level, level) << LevelName(level);
    EXPECT_EQ(g.rating.level, level);
    for (int x = 1; x <= 9; ++x)
      for (int y = 1; y <= 9; ++y)
        EXPECT_EQ(g.board.Cells[x][y].Locked, g.board.Cells[x][y].Value != 0);
  }
}

TEST(Generator, EveryShapeAndSymmetry) {
  struct Case {
    int w, h;
    Symmetry symmetry;
  } cases[] = {{2, 2, Symmetry::None},   {3, 2, Symmetry::Rotate}, {2, 3, Symmetry::Mirror},
               {4, 3, Symmetry::Rotate}, {2, 5, Symmetry::None},   {3, 3, Symmetry::Diagonal},
               {4, 4, Symmetry::Mirror}, {5, 3, Symmetry::Rotate}};
  for (const Case& c : cases) {
    GenerateOptions o;
    o.boxWidth = c.w;
    o.boxHeight = c.h;
    o.symmetry = c.symmetry;
    o.level = c.w * c.h <= 6 ? Level::Easy : Level::Medium;
    o.seed = 7;
    const Generated g = GeneratePuzzle(o);
    const std::string label = PuzzleLabel(o);
    ASSERT_TRUE(g.ok) << label;
    EXPECT_EQ(g.board.BoxWidth, c.w) << label;
    EXPECT_EQ(g.board.BoxHeight, c.h) << label;
    EXPECT_EQ(Solutions(g.board), 1) << label;
    EXPECT_TRUE(Symmetric(g.board, c.symmetry)) << label;
    EXPECT_EQ(g.rating.level, o.level) << label;
  }
}

TEST(Generator, SameSeedSamePuzzleAndMinimalMeansNoGivenCanGo) {
  GenerateOptions o;
  o.level = Level::Hard;
  o.seed = 1234567;
  const Generated a = GeneratePuzzle(o), b = GeneratePuzzle(o);
  ASSERT_TRUE(a.ok);
  EXPECT_EQ(FormatTextPuzzle(a.board), FormatTextPuzzle(b.board));
  o.seed = 1234568;
  EXPECT_NE(FormatTextPuzzle(GeneratePuzzle(o).board), FormatTextPuzzle(a.board));
  EXPECT_EQ(PuzzleLabel(o), "9x9 hard, seed 1234568");

  o.minimal = true;
  o.level = Level::Medium;
  const Generated m = GeneratePuzzle(o);
  ASSERT_TRUE(m.ok);
  for (int x = 1; x <= 9; ++x)
    for (int y = 1; y <= 9; ++y) {
      if (m.board.Cells[x][y].Value == 0) continue;
      Board less = m.board;
      less.Cells[x][y].Value = 0;
      less.FindPossibilities();
      EXPECT_EQ(Solutions(less), 2) << "r" << y << "c" << x << " could go";
    }
}

TEST(Generator, CancelStopsIt) {
  SearchControl control;
  control.cancel = true;
  GenerateOptions o;
  o.boxWidth = o.boxHeight = 5;
  const Generated g = GeneratePuzzle(o, &control);
  EXPECT_TRUE(g.cancelled);
  EXPECT_FALSE(g.ok);
}

TEST(Generator, CommandLine) {
  auto run = [](std::vector<std::string> args, std::string* err = nullptr) {
    std::istringstream in;
    std::ostringstream out, e;
    const int code = RunCli(args, in, out, e);
    if (err) *err = e.str();
    return std::pair{code, out.str()};
  };
  std::string err;
  const auto [code, out] = run({"generate", "--box", "3x2", "--level", "easy", "--symmetry",
                                "rotate", "--seed", "10", "--count", "3"},
                               &err);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 3);
  EXPECT_EQ(err,
            "numquill-cli: 6x6 (3x2 boxes) easy, rotate, seed 10\n"
            "numquill-cli: 6x6 (3x2 boxes) easy, rotate, seed 11\n"
            "numquill-cli: 6x6 (3x2 boxes) easy, rotate, seed 12\n");
  // The second puzzle again, from its own seed.
  const auto again =
      run({"generate", "--box", "3x2", "--level", "easy", "--symmetry", "rotate", "--seed", "11"});
  EXPECT_EQ(again.second, out.substr(out.find('\n') + 1, 37));
  for (const auto& bad :
       std::vector<std::vector<std::string>>{{"generate"},
                                             {"generate", "--box", "3x3", "--level", "tough"},
                                             {"generate", "--box", "3x2", "--symmetry", "diagonal"},
                                             {"generate", "--box", "3x3", "--seed", "-1"},
                                             {"generate", "--box", "3x3", "--count", "0"},
                                             {"generate", "--box", "3x3", "file.txt"},
                                             {"generate", "--box", "3x3", "-o", "out.sdk"},
                                             {"generate", "--box", "3x3", "--timeout", "5"}})
    EXPECT_EQ(run(bad).first, 2) << bad.back();
}

}  // namespace
}  // namespace numquill
