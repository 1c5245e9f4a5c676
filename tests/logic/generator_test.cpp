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
  for (const Level level :
       {Level::Easy, Level::Medium, Level::Hard, Level::Expert, Level::Extreme}) {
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

// What a progress display reads: the trials go up as the puzzle is made, while the boards of
// the generator's checks, which would show the solution, are never handed over. The puzzle is
// the one made without a control.
TEST(Generator, CountsItsTrialsAndHandsOverNoDigits) {
  GenerateOptions o;
  o.level = Level::Hard;
  o.seed = 42;
  SearchControl control;
  control.wantSnapshot = true;
  const Generated watched = GeneratePuzzle(o, &control);
  ASSERT_TRUE(watched.ok);
  EXPECT_GT(control.trials.load(), 81u);
  EXPECT_TRUE(control.snapshot.empty());
  EXPECT_TRUE(control.shareDigits);  // as it was, for the next search on the same control
  EXPECT_EQ(FormatTextPuzzle(watched.board), FormatTextPuzzle(GeneratePuzzle(o).board));
}

// The table of levels per shape holds what the generator makes: the highest level of a shape
// comes from some seed, the next one from none.
TEST(Generator, ReachableLevelsAreTheOnesItMakes) {
  const struct {
    int w, h;
    Level highest;
    bool neverAbove;  // the next level is never made, not just too rarely to offer
  } shapes[] = {{2, 2, Level::Easy, true},
                {2, 3, Level::Expert, true},
                {3, 2, Level::Expert, true},
                {2, 4, Level::Expert, false},
                {3, 3, Level::Extreme, true}};
  for (const auto& shape : shapes) {
    const std::string label = std::to_string(shape.w) + "x" + std::to_string(shape.h);
    const std::vector<Level> levels = ReachableLevels(shape.w, shape.h);
    ASSERT_FALSE(levels.empty()) << label;
    EXPECT_EQ(levels.front(), Level::Easy) << label;
    EXPECT_EQ(levels.back(), shape.highest) << label;
    EXPECT_EQ(static_cast<int>(levels.size()), static_cast<int>(shape.highest) + 1) << label;
    EXPECT_TRUE(LevelReachable(shape.w, shape.h, DefaultLevel(shape.w, shape.h))) << label;
    auto madeFromSomeSeed = [&](Level level) {
      GenerateOptions o;
      o.boxWidth = shape.w;
      o.boxHeight = shape.h;
      o.level = level;
      o.attempts = 1000;
      for (o.seed = 1; o.seed <= 8; ++o.seed)
        if (GeneratePuzzle(o).ok) return true;
      return false;
    };
    EXPECT_TRUE(madeFromSomeSeed(shape.highest)) << label;
    if (shape.highest != Level::Extreme) {
      const Level above = static_cast<Level>(static_cast<int>(shape.highest) + 1);
      EXPECT_FALSE(LevelReachable(shape.w, shape.h, above)) << label;
      if (shape.neverAbove) {
        EXPECT_FALSE(madeFromSomeSeed(above)) << label;
      }
    }
  }
  // A narrow band on a small board with a symmetry: found within the budget.
  GenerateOptions o;
  o.boxWidth = 3;
  o.boxHeight = 2;
  o.level = Level::Medium;
  o.symmetry = Symmetry::Rotate;
  o.seed = 4242;
  const Generated medium = GeneratePuzzle(o);
  EXPECT_TRUE(medium.ok);
  EXPECT_EQ(medium.rating.level, Level::Medium);
  EXPECT_EQ(DefaultLevel(2, 2), Level::Easy);
  EXPECT_EQ(DefaultLevel(3, 2), Level::Medium);
  EXPECT_EQ(DefaultLevel(5, 5), Level::Medium);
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

std::pair<int, std::string> Cli(std::vector<std::string> args, std::string* err = nullptr,
                                CliEnvironment environment = {}) {
  std::istringstream in;
  std::ostringstream out, e;
  const int code = RunCli(args, in, out, e, environment);
  if (err) *err = e.str();
  return std::pair{code, out.str()};
}

TEST(Generator, CommandLine) {
  const auto run = [](std::vector<std::string> args, std::string* err = nullptr) {
    return Cli(std::move(args), err);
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
                                             {"generate", "--box", "3x3", "-o", "out.sdk"}})
    EXPECT_EQ(run(bad).first, 2) << bad.back();
}

// Levels a shape cannot reach are refused at once, naming those it can; without --level a shape
// gets one it reaches; seeds that would run past the last one are refused.
TEST(Generator, CommandLineRefusesWhatCannotBeMade) {
  const struct {
    std::vector<std::string> args;
    const char* error;  // empty: the puzzles are made
    int puzzles = 0;
  } cases[] = {
      {{"--box", "2x2", "--level", "medium"},
       "no medium puzzle can be made on 4x4 boards, which reach easy only"},
      {{"--box", "3x2", "--level", "extreme"},
       "no extreme puzzle can be made on 6x6 (3x2 boxes) boards, which reach easy to expert"},
      {{"--box", "2x3", "--level", "expert", "--seed", "2"}, "", 1},
      {{"--box", "2x2", "--seed", "5"}, "", 1},
      {{"--box", "2x2", "--seed", "18446744073709551615", "--count", "2"},
       "--seed 18446744073709551615 with --count 2 goes past the last seed, "
       "18446744073709551615"},
      {{"--box", "2x2", "--seed", "18446744073709551614", "--count", "2"}, "", 2},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"generate"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::string err;
    const auto [code, out] = Cli(args, &err);
    const std::string label = c.args[1] + " " + c.args[3];
    if (*c.error) {
      EXPECT_EQ(code, 2) << label;
      EXPECT_EQ(out, "") << label;
      EXPECT_EQ(err, "numquill-cli: " + std::string(c.error) + "\ntry 'numquill-cli --help'\n")
          << label;
    } else {
      EXPECT_EQ(code, 0) << label << ": " << err;
      EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), c.puzzles) << label;
    }
  }
  std::string err;
  Cli({"generate", "--box", "2x2", "--seed", "5"}, &err);
  EXPECT_EQ(err, "numquill-cli: 4x4 easy, seed 5\n");
  Cli({"generate", "--box", "3x3", "--seed", "5"}, &err);
  EXPECT_EQ(err, "numquill-cli: 9x9 medium, seed 5\n");
  const auto [code, help] = Cli({"--help"});
  EXPECT_NE(help.find("4x4 boards come easy\n            only, 6x6 and 8x8 up to expert"),
            std::string::npos);
}

// A puzzle that takes long (this one ran past ten minutes) is given up after --timeout, as the
// searches of the other commands are, and the next one is made; on a terminal its progress
// shows, counting trials.
TEST(Generator, CommandLineTimeout) {
  std::string err;
  const auto [code, out] = Cli(
      {"generate", "--box", "5x5", "--minimal", "--seed", "1", "--count", "2", "--timeout", "0.2"},
      &err);
  EXPECT_EQ(code, 3);
  EXPECT_EQ(out, "timeout\ntimeout\n");
  EXPECT_EQ(err,
            "numquill-cli: 25x25 medium, minimal, seed 1: no puzzle within 0.2 s\n"
            "numquill-cli: 25x25 medium, minimal, seed 2: no puzzle within 0.2 s\n");

  const auto shown =
      Cli({"generate", "--box", "5x5", "--minimal", "--seed", "1", "--timeout", "1.3"}, &err,
          {.progressOnErr = true});
  EXPECT_EQ(shown.first, 3);
  const std::string line = "\r25x25 medium, minimal, seed 1: Making a new puzzle... ";
  const std::size_t at = err.find(line);
  ASSERT_NE(at, std::string::npos) << err;
  const std::string progress =
      err.substr(at + line.size(), err.find('\r', at + 1) - at - line.size());
  EXPECT_TRUE(progress.ends_with(" trials, 1 s")) << progress;
  EXPECT_GT(std::stoull(progress), 0u) << progress;
}

}  // namespace
}  // namespace numquill
