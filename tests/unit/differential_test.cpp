// The solvers against the literal reference on seeded random boards of every box shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

#include "board/textpuzzle.h"
#include "literal.h"
#include "solve/cadicalsearch.h"
#include "solve/engine.h"
#include "solve/engine9.h"
#include "solve/satsearch.h"
#include "solve/solver.h"
#include "test_util.h"

namespace numquill {
namespace {

using test::Empty;

struct Shape {
  int w, h;
};

std::vector<Shape> AllShapes() {
  std::vector<Shape> shapes;
  for (int w = 2; w <= 5; ++w)
    for (int h = 2; h <= 5; ++h) shapes.push_back({w, h});
  return shapes;
}

// Places `count` random candidates one after another: boards with dead ends, with several
// solutions and, now and then, with exactly one.
void PlaceRandomCandidates(Board& b, int count, std::mt19937& rng) {
  const int n = b.GridSize;
  for (int i = 0; i < count; ++i) {
    const int x = static_cast<int>(rng() % n) + 1, y = static_cast<int>(rng() % n) + 1;
    TCell& c = b.Cells[x][y];
    const std::uint32_t cand = c.Value == 0 ? c.Possible.Bits() & FullMask(n) : 0;
    if (cand == 0) continue;
    int pick = static_cast<int>(rng() % std::popcount(cand));
    std::uint32_t m = cand;
    while (pick--) m &= m - 1;
    c.Value = static_cast<std::uint8_t>(std::countr_zero(m));
    b.FindPossibilities();
  }
}

void MarkRandomly(Board& b, int count, std::mt19937& rng) {
  const int n = b.GridSize;
  for (int i = 0; i < count; ++i) {
    const int x = static_cast<int>(rng() % n) + 1, y = static_cast<int>(rng() % n) + 1;
    b.Cells[x][y].Impossible.Toggle(static_cast<int>(rng() % n) + 1);
  }
  b.FindPossibilities();
}

// A solved board: the classic shifted pattern, its digits relabelled at random.
void FillSolved(Board& b, std::mt19937& rng) {
  const int n = b.GridSize, w = b.BoxWidth, h = b.BoxHeight;
  std::vector<int> label(n);
  for (int d = 0; d < n; ++d) label[d] = d + 1;
  std::shuffle(label.begin(), label.end(), rng);
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c)
      b.Cells[c + 1][r + 1].Value = static_cast<std::uint8_t>(label[(r * w + r / h + c) % n]);
  b.FindPossibilities();
}

// Blanks a random share of a board's cells.
void Blank(Board& b, double share, std::mt19937& rng) {
  std::uniform_real_distribution<double> u(0, 1);
  for (int x = 1; x <= b.GridSize; ++x)
    for (int y = 1; y <= b.GridSize; ++y)
      if (u(rng) < share) b.Cells[x][y].Value = 0;
  b.FindPossibilities();
}

struct Tally {
  int boards = 0, findCompared = 0, countCompared = 0, solvable = 0, several = 0;
};

void Compare(const Board& start, long long budget, Tally& tally, const std::string& label) {
  ++tally.boards;
  SilentHost host;
  for (bool single : {true, false}) {
    Board mine = start, ref = start;
    const bool a = SolveSudoku(mine, single, host);
    const bool r = literal::SolveSudoku(ref, single);
    ASSERT_EQ(a, r) << label << " single=" << single;
    ASSERT_TRUE(mine.SameCells(ref)) << label << " single=" << single;
  }
  {
    Board mine = start, ref = start;
    literal::Budget left{budget};
    const int r = literal::SolveBruteForce(ref, false, left);
    if (!left.exhausted) {
      ++tally.findCompared;
      ASSERT_EQ(SolveBruteForce(mine, false), r) << label << " find";
      ASSERT_TRUE(mine.SameCells(ref)) << label << " find";
      tally.solvable += r;
    }
  }
  {
    Board mine = start, ref = start;
    literal::Budget left{budget};
    const int r = literal::SolveBruteForce(ref, true, left);
    if (!left.exhausted) {
      ++tally.countCompared;
      const int a = SolveBruteForce(mine, true);
      ASSERT_EQ(a, std::min(r, 2)) << label << " count";
      ASSERT_TRUE(mine.SameCells(start)) << label << " count";
      if (r <= 1) {
        ASSERT_TRUE(ref.SameCells(start)) << label << " count";
      }
      tally.several += r >= 2;
    }
  }
}

// A board as the learning search takes it: digit and candidates of every cell, in cell order.
void ToCells(const Board& b, std::vector<std::uint8_t>& value, std::vector<std::uint32_t>& cand) {
  const int n = b.GridSize;
  value = ValuesInCellOrder(b);
  cand.assign(value.size(), 0);
  for (int x = 1; x <= n; ++x)
    for (int y = 1; y <= n; ++y) {
      const TCell& c = b.Cells[x][y];
      cand[CellIndex(x, y, n)] = c.Value ? 0 : c.Possible.Bits() & FullMask(n);
    }
}

class Differential : public ::testing::TestWithParam<Shape> {};

TEST_P(Differential, EngineMatchesLiteralSolversOnRandomBoards) {
  const Shape s = GetParam();
  const int n = s.w * s.h;
  // The literal solvers recompute everything after every placement: on big boards only a few
  // trials fit in a test's time, so those boards are mostly dense ones.
  const int boards = n <= 9 ? 400 : n <= 12 ? 150 : n <= 16 ? 100 : 60;
  const long long budget = n <= 9 ? 20000 : n <= 12 ? 300 : n <= 16 ? 40 : 8;
  std::mt19937 rng(static_cast<unsigned>(1000 * s.w + s.h));
  Tally tally;
  for (int i = 0; i < boards; ++i) {
    Board b = Empty(s.w, s.h);
    const int cells = n * n;
    // Alternate: random candidates at any density; a solved board with holes; either one with
    // impossible marks now and then.
    if (i % 2 == 0) {
      const int low = n <= 12 ? 0 : cells / 2;
      PlaceRandomCandidates(b, low + static_cast<int>(rng() % (cells - low + 1)), rng);
    } else {
      FillSolved(b, rng);
      Blank(b, (rng() % 1000) / 1000.0 * (n <= 12 ? 1.0 : 0.3), rng);
    }
    if (i % 3 == 0) MarkRandomly(b, static_cast<int>(rng() % (2 * n)), rng);
    const std::string label =
        std::to_string(s.w) + "x" + std::to_string(s.h) + " #" + std::to_string(i);
    ASSERT_NO_FATAL_FAILURE(Compare(b, budget, tally, label));
  }
  // The comparison must have had real work to do on every shape.
  EXPECT_GT(tally.findCompared, tally.boards / 3);
  EXPECT_GT(tally.solvable, 0);
  EXPECT_GT(tally.countCompared, tally.boards / 3);
}

// Probing rules candidates out and picks branches, the learning search answers whether a
// completion remains (dropping learnt clauses every few conflicts), and in cell order it finds
// the first completion on its own; none of it may change what a search answers. Without the
// literal solvers in the loop this also reaches sparse boards.
TEST_P(Differential, ProbingAndLearningChangeNoResult) {
  const Shape s = GetParam();
  const int n = s.w * s.h;
  const int boards = n <= 9 ? 200 : n <= 16 ? 60 : 16;
  std::mt19937 rng(static_cast<unsigned>(7000 * s.w + s.h));
  int compared = 0;
  for (int i = 0; i < boards; ++i) {
    Board b = Empty(s.w, s.h);
    FillSolved(b, rng);
    Blank(b, (rng() % 1000) / 1000.0 * (n <= 16 ? 0.8 : 0.45), rng);
    if (i % 2 == 0) MarkRandomly(b, static_cast<int>(rng() % (2 * n)), rng);
    if (b.IsFull()) continue;
    const std::string label =
        std::to_string(s.w) + "x" + std::to_string(s.h) + " #" + std::to_string(i);
    const numquill::Shape& shape = GetShape(s.w, s.h);
    auto plain = std::make_unique<SearchEngine>(shape);
    auto probing = std::make_unique<SearchEngine>(shape, EngineOptions{.probeFromStart = true});
    auto learning = std::make_unique<SearchEngine>(
        shape, EngineOptions{.learnFromStart = true, .learner = EngineOptions::Learner::Own});
    auto general = std::make_unique<SearchEngine>(
        shape, EngineOptions{.learnFromStart = true, .learner = EngineOptions::Learner::Cadical});
    auto ordered = std::make_unique<SearchEngine>(
        shape, EngineOptions{.roads = EngineOptions::Roads::InOrder});
    const bool loaded = plain->Load(b);
    ASSERT_EQ(probing->Load(b), loaded) << label;
    ASSERT_EQ(learning->Load(b), loaded) << label;
    ASSERT_EQ(general->Load(b), loaded) << label;
    ASSERT_EQ(ordered->Load(b), loaded) << label;
    if (!loaded) continue;
    const int count = plain->Count(2, nullptr);
    ASSERT_EQ(probing->Count(2, nullptr), count) << label;
    ASSERT_EQ(learning->Count(2, nullptr), count) << label;
    ASSERT_EQ(learning->Count(3, nullptr), plain->Count(3, nullptr)) << label;
    ASSERT_EQ(general->Count(2, nullptr), count) << label;
    ASSERT_EQ(general->Count(3, nullptr), plain->Count(3, nullptr)) << label;
    const int found = plain->FindFirst(nullptr);
    ASSERT_EQ(probing->FindFirst(nullptr), found) << label;
    ASSERT_EQ(probing->Solution(), plain->Solution()) << label;
    ASSERT_EQ(learning->FindFirst(nullptr), found) << label;
    ASSERT_EQ(learning->Solution(), plain->Solution()) << label;
    ASSERT_EQ(general->FindFirst(nullptr), found) << label;
    ASSERT_EQ(general->Solution(), plain->Solution()) << label;
    ASSERT_EQ(ordered->FindFirst(nullptr), found) << label;
    ASSERT_EQ(ordered->Solution(), plain->Solution()) << label;
    ++compared;
  }
  EXPECT_GT(compared, boards / 2);
}

// The learning search against the engine on whether a completion exists, on boards built by
// placing random candidates: many have none, often for reasons far from the last placement.
TEST_P(Differential, LearningSearchAgreesOnWhetherACompletionExists) {
  const Shape s = GetParam();
  const int n = s.w * s.h;
  std::mt19937 rng(static_cast<unsigned>(3000 * s.w + s.h));
  const auto& shape = GetShape(s.w, s.h);
  SearchEngine engine(shape);
  // Ours and CaDiCaL, each twice: one more search keeps the empty board as its question and is
  // asked each board as a limit: what it learns under one limit must hold under all the others.
  SatSearch sat(shape), limited(shape);
  limited.PruneOften(true);
  CadicalSearch general(shape), generalLimited(shape);
  const std::vector<std::uint8_t> noValues(shape.cells, 0);
  const std::vector<std::uint32_t> allDigits(shape.cells, FullMask(n));
  limited.Start(noValues.data(), allDigits.data());
  generalLimited.Start(noValues.data(), allDigits.data());
  const struct {
    LearningSearch *whole, *limited;
    const char* name;
  } searches[] = {{&sat, &limited, "ours"}, {&general, &generalLimited, "CaDiCaL"}};
  int none = 0, some = 0;
  for (int i = 0; i < (n <= 16 ? 150 : 80); ++i) {
    Board b = Empty(s.w, s.h);
    PlaceRandomCandidates(b, n * n / 3 + static_cast<int>(rng() % (n * n / 3)), rng);
    if (i % 2 == 0) MarkRandomly(b, static_cast<int>(rng() % (3 * n)), rng);
    if (b.IsFull() || b.HasRepeatedDigit()) continue;
    std::vector<std::uint8_t> value;
    std::vector<std::uint32_t> cand;
    ToCells(b, value, cand);
    const int expected = engine.Load(b) ? engine.Count(1, nullptr) : 0;
    const std::string label = std::to_string(s.w) + "x" + std::to_string(s.h) + " #" +
                              std::to_string(i) + " " + test::Rows(b);
    auto check = [&](const std::vector<std::uint8_t>& solution) {
      Board solved = b;
      for (int x = 1; x <= n; ++x)
        for (int y = 1; y <= n; ++y) solved.Cells[x][y].Value = solution[CellIndex(x, y, n)];
      ASSERT_TRUE(solved.IsFull() && !solved.HasRepeatedDigit()) << label;
      for (int x = 1; x <= n; ++x)
        for (int y = 1; y <= n; ++y) {
          const TCell& c = b.Cells[x][y];
          ASSERT_TRUE(c.Value ? solved.Cells[x][y].Value == c.Value
                              : !c.Impossible[solved.Cells[x][y].Value])
              << label;
        }
    };
    for (const auto& search : searches) {
      std::vector<std::uint8_t> solution;
      search.whole->Start(value.data(), cand.data());
      ASSERT_EQ(search.whole->Run(-1, nullptr, solution), expected) << search.name << " " << label;
      if (expected == 1) check(solution);
      search.limited->Limit(value.data(), cand.data());
      ASSERT_EQ(search.limited->Run(-1, nullptr, solution), expected)
          << search.name << " limited " << label;
      if (expected == 1) check(solution);
    }
    if (expected == 1) {
      // Branching first on the first cells in cell order, smallest digit first, finds the first
      // completion's digits there, however many completions the board has.
      ASSERT_EQ(engine.FindFirst(nullptr), 1);
      const std::vector<std::uint8_t>& first = engine.Solution();
      for (SatSearch* search : {&sat, &limited}) {
        // Up to two columns' worth, as the walk asks (more can take as long as a search in
        // cell order of the whole board).
        const int cells = 1 + (7 * i) % (2 * n);
        if (search == &sat)
          sat.Start(value.data(), cand.data());
        else
          limited.Limit(value.data(), cand.data());
        ASSERT_TRUE(search->DecideFirst(0, cells));
        std::vector<std::uint8_t> solution;
        ASSERT_EQ(search->Run(-1, nullptr, solution), 1) << label;
        ASSERT_TRUE(std::equal(first.begin(), first.begin() + cells, solution.begin()))
            << cells << " cells, " << label;
      }
    }
    (expected ? some : none)++;
  }
  EXPECT_GT(none, 5);
  EXPECT_GT(some, 5);
}

// The 9x9 engine against the general one, from full boards down to nearly empty ones, where the
// literal solvers cannot follow.
TEST(Engine9, MatchesTheGeneralEngine) {
  std::mt19937 rng(99);
  SearchEngine general(GetShape(3, 3));
  Engine9 nine;
  int several = 0, unique = 0, none = 0;
  for (int i = 0; i < 3000; ++i) {
    Board b = Empty(3, 3);
    if (i % 3 == 0) {
      PlaceRandomCandidates(b, static_cast<int>(rng() % 40), rng);
    } else {
      FillSolved(b, rng);
      Blank(b, 0.5 + (rng() % 500) / 1000.0, rng);
    }
    if (i % 4 == 0) MarkRandomly(b, static_cast<int>(rng() % 30), rng);
    if (b.IsFull() || b.HasRepeatedDigit()) continue;
    const std::string label = "#" + std::to_string(i) + " " + test::Rows(b);
    const bool loaded = general.Load(b);
    if (!nine.Load(b)) {
      // Counting alone may see it; otherwise the search must find nothing.
      if (loaded) {
        ASSERT_EQ(general.Count(2, nullptr), 0) << label;
      }
      ++none;
      continue;
    }
    if (!loaded) {
      ASSERT_EQ(nine.Count(2, nullptr), 0) << label;
      ++none;
      continue;
    }
    const int count = general.Count(2, nullptr);
    ASSERT_EQ(nine.Count(2, nullptr), count) << label;
    ASSERT_EQ(nine.FindFirst(nullptr), general.FindFirst(nullptr)) << label;
    if (count > 0) {
      ASSERT_EQ(nine.Solution(), general.Solution()) << label;
    }
    none += count == 0;
    unique += count == 1;
    several += count == 2;
  }
  EXPECT_GT(none, 100);
  EXPECT_GT(unique, 100);
  EXPECT_GT(several, 1000);
}

// The 9x9 engine is trusted to turn down a repeated digit itself: every pair of cells that share
// a row, column or box, given the same digit, on an empty board and among other givens.
TEST(Engine9, RepeatedDigitsNeverLoad) {
  std::mt19937 rng(5);
  Engine9 nine;
  for (int first = 0; first < 81; ++first)
    for (int second = first + 1; second < 81; ++second) {
      const int x1 = first / 9 + 1, y1 = first % 9 + 1, x2 = second / 9 + 1, y2 = second % 9 + 1;
      if (x1 != x2 && y1 != y2 && ((x1 - 1) / 3 != (x2 - 1) / 3 || (y1 - 1) / 3 != (y2 - 1) / 3))
        continue;
      for (const bool among : {false, true}) {
        Board b = Empty(3, 3);
        if (among) {
          FillSolved(b, rng);
          Blank(b, 0.6, rng);
        }
        const int d = among && b.Cells[x1][y1].Value ? b.Cells[x1][y1].Value : 1 + rng() % 9;
        b.Cells[x1][y1].Value = b.Cells[x2][y2].Value = static_cast<std::uint8_t>(d);
        b.FindPossibilities();
        ASSERT_TRUE(b.HasRepeatedDigit());
        EXPECT_FALSE(nine.Load(b)) << test::Rows(b);
      }
    }
}

// Hard puzzles with givens taken away have many completions and deep searches in cell order,
// where the 9x9 engine looks ahead on cells of two before branching: the first completion must
// still be the general engine's.
TEST(Engine9, FirstCompletionOfHardBoardsWithGivensTakenAway) {
  const auto lines = test::ReadLines("forum-hardest-1106.txt");
  std::mt19937 rng(7);
  SearchEngine general(GetShape(3, 3));
  Engine9 nine;
  for (std::size_t i = 0; i < lines.size(); i += 8) {
    Board b = test::FromText(lines[i], 3, 3);
    for (int taken = 1 + static_cast<int>(rng() % 3); taken > 0;) {
      TCell& cell = b.Cells[1 + rng() % 9][1 + rng() % 9];
      if (cell.Value == 0) continue;
      cell.Value = 0;
      --taken;
    }
    b.FindPossibilities();
    const std::string label = "forum-hardest line " + std::to_string(i + 1) + " " + test::Rows(b);
    ASSERT_TRUE(general.Load(b) && nine.Load(b)) << label;
    ASSERT_EQ(nine.FindFirst(nullptr), general.FindFirst(nullptr)) << label;
    ASSERT_EQ(nine.Solution(), general.Solution()) << label;
  }
}

INSTANTIATE_TEST_SUITE_P(AllBoxShapes, Differential, ::testing::ValuesIn(AllShapes()),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                           return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

// On sparse public 25x25 boards find mode takes two roads at once, one of them on a thread of
// its own; on line 791 the learning search in cell order ends first, on line 931 the walk. Each
// road alone must give the same completion, also on an engine that has just taken the others
// (the thread's stop signal from the last search must not stop the next one).
TEST(FindRoads, BothAloneAndTogetherAgree) {
  const auto lines = test::ReadLines("lewis-25x25.txt");
  for (int line : {791, 931}) {
    const Board b = test::FromText(lines[line - 1], 5, 5);
    const std::string label = "lewis-25x25 line " + std::to_string(line);
    std::vector<std::uint8_t> first;
    SearchEngine engine(GetShape(5, 5));
    for (auto roads :
         {EngineOptions::Roads::Both, EngineOptions::Roads::Walk, EngineOptions::Roads::InOrder}) {
      engine.SetOptions({.roads = roads});
      ASSERT_TRUE(engine.Load(b)) << label;
      ASSERT_EQ(engine.FindFirst(nullptr), 1) << label;
      if (first.empty()) first = engine.Solution();
      EXPECT_EQ(engine.Solution(), first) << label << " road " << static_cast<int>(roads);
    }
  }
}

// Line 801 is one where the walk takes the digits the other road holds for the first cells
// (Leap), columns at a time; the first completion is the one the walk alone finds in seconds.
TEST(FindRoads, TakingTheOtherRoadsDigitsKeepsTheFirstCompletion) {
  const auto lines = test::ReadLines("lewis-25x25.txt");
  Board b = test::FromText(lines[801 - 1], 5, 5);
  ASSERT_EQ(SolveBruteForce(b, false), 1);
  EXPECT_EQ(FormatTextPuzzle(b),
            "1372N489OGADE56CMFBLHKJIPEBGH5C7DAMO13K82JNIPF6L949FAMOPENH6I7LJC345K82BDG1"
            "6K4L8FJI31B9PN2HEADGO75MCDIJCPKB2L5F4MGH167O9NEA834NH6L93J1BDKO87GAM5CPIEF2"
            "3OM7K2IH6C5B1APD8ELFJ94NGG1F8AOD7E4HJNC39IP2KMLB652DCP9G5MNL6IF4EBO1J7AHK38"
            "BJ5EI8APFK2M9LG4H6N31DCO75461239K7AGHIMJOLCEBDF8PNA78DC1FOB23NKP9JG4MIE5HL6"
            "JE3GHIN8MD7LCOAPFK65421B9L9PKB6G45J1E8DF7N2HA3OICMIMNOFLHCPE4256B89D31KAG7J"
            "FLB3M5168IEC72OAKJ4NGP9DHK5197A2LJOMPG34ID8FH6CNEBC6DAJ7MFKHL5B9NE1GPO8432I"
            "82INGEP349JFDHK6BLCM517AOHPO4EBCGDN86AI153972LMFJKM8E51NKA27CG6BDFP394IJOHL"
            "NAKJ6MO1IP93HF5L7B8ECG24DPC9F4H6BG8KOJELN2I1D73M5AOG2I3DL59FP847MKCHAJBN61E"
            "7HLBDJ4EC3NA21IM5OG698PKF");
}

// Cancelling stops both roads, and the engine answers again afterwards.
TEST(FindRoads, CancelStopsBoth) {
  const auto lines = test::ReadLines("lewis-25x25.txt");
  const Board hard = test::FromText(lines[801 - 1], 5, 5);
  SearchEngine engine(GetShape(5, 5));
  ASSERT_TRUE(engine.Load(hard));
  SearchControl control;
  std::thread canceller([&] {
    while (control.trials < 20000) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    control.cancel = true;
  });
  EXPECT_EQ(engine.FindFirst(&control), SearchCancelled);
  canceller.join();
  const Board easy = test::FromText(lines[791 - 1], 5, 5);
  SearchEngine walk(GetShape(5, 5), {.roads = EngineOptions::Roads::Walk});
  ASSERT_TRUE(engine.Load(easy) && walk.Load(easy));
  ASSERT_EQ(engine.FindFirst(nullptr), 1);
  ASSERT_EQ(walk.FindFirst(nullptr), 1);
  EXPECT_EQ(engine.Solution(), walk.Solution());
  // The road that ended first stopped the other; nothing of that may stop the next search.
  EXPECT_EQ(engine.Count(2, nullptr), 2);
}

// Count mode's learning search runs beside backtracking on a thread of its own on hard boards:
// a cancel stops both, and the same engine then proves a minimal public puzzle unique.
TEST(CountSide, CancelThenUniqueness) {
  const auto lines = test::ReadLines("minimal-25x25.txt");
  SearchEngine engine(GetShape(5, 5));
  ASSERT_TRUE(engine.Load(test::FromText(lines[0], 5, 5)));  // beyond any test's patience
  SearchControl control;
  std::thread canceller([&] {
    while (control.trials < 20000) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    control.cancel = true;
  });
  EXPECT_EQ(engine.Count(2, &control), SearchCancelled);
  canceller.join();
  ASSERT_TRUE(engine.Load(test::FromText(lines[2], 5, 5)));
  EXPECT_EQ(engine.Count(2, nullptr), 1);
}

// What count mode's backtracking hands the learning search as searched through must hold no
// completion, also where the search goes on past completions: minimal-25x25 boards with one
// given taken away, which then have a few dozen completions or fewer. Each such board is checked
// by a learning search of its own, and the count against the learning search alone.
TEST(CountSide, SearchedThroughBoardsHaveNoCompletion) {
  const auto lines = test::ReadLines("minimal-25x25.txt");
  const numquill::Shape& shape = GetShape(5, 5);
  int checked = 0;
  for (const auto& [line, given] : {std::pair{18, 5}, {17, 30}, {18, 30}}) {
    Board board = test::FromText(lines[line - 1], 5, 5);
    for (int i = 0, seen = 0; i < shape.cells; ++i) {
      std::uint8_t& v = board.Cells[i / 25 + 1][i % 25 + 1].Value;
      if (v != 0 && ++seen == given) v = 0;
    }
    board.FindPossibilities();
    const std::string label =
        "line " + std::to_string(line) + " without given " + std::to_string(given);
    std::vector<std::vector<int>> refuted;
    // Ours beside backtracking all the way: CaDiCaL, once it has the question, works alone.
    SearchEngine engine(shape, {.learner = EngineOptions::Learner::Own, .refutedLog = &refuted});
    SearchEngine learning(shape, {.learnFromStart = true});
    // As the window runs it: CaDiCaL takes over midway, told the completions found before.
    SearchEngine automatic(shape);
    ASSERT_TRUE(engine.Load(board) && learning.Load(board) && automatic.Load(board)) << label;
    const int count = engine.Count(1000, nullptr);
    EXPECT_GT(count, 1) << label;
    EXPECT_LT(count, 1000) << label;
    EXPECT_EQ(learning.Count(1000, nullptr), count) << label;
    EXPECT_EQ(automatic.Count(1000, nullptr), count) << label;
    for (const auto& digits : refuted) {
      Board narrowed = board;
      for (const int v : digits)
        narrowed.Cells[CellColumn(CellOf(v), 25)][CellRow(CellOf(v), 25)].Value =
            static_cast<std::uint8_t>(DigitOf(v));
      narrowed.FindPossibilities();
      std::vector<std::uint8_t> value;
      std::vector<std::uint32_t> cand;
      ToCells(narrowed, value, cand);
      SatSearch check(shape);
      check.Start(value.data(), cand.data());
      std::vector<std::uint8_t> completion;
      ASSERT_EQ(check.Run(-1, nullptr, completion), 0) << label;
      ++checked;
    }
  }
  EXPECT_GT(checked, 100);
}

// CaDiCaL keeps quiet whatever it is asked: numquill-cli prints its boards on standard output,
// where a line of CaDiCaL's would pass for one of them.
TEST(CadicalSearch, WritesNothingToStandardOutputOrError) {
  const struct {
    const char* name;
    std::string board;
    int completions;  // up to 100
  } cases[] = {
      // Its one completion found at the root, then ruled out: CaDiCaL used to say "c found
      // falsified original clause".
      {"one completion, forced", "." + std::string("234341221434321"), 1},
      {"several completions", std::string(16, '.'), 100},
      {"a cell without candidates", "123....4" + std::string(8, '.'), 0},
  };
  const numquill::Shape& shape = GetShape(2, 2);
  for (const auto& c : cases) {
    std::vector<std::uint8_t> value, solution;
    std::vector<std::uint32_t> cand;
    ToCells(test::FromText(c.board, 2, 2), value, cand);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    CadicalSearch search(shape);
    search.Start(value.data(), cand.data());
    // Every completion in turn, each ruled out once found, until none is left.
    int found = 0;
    while (found < 100 && search.Run(-1, nullptr, solution) == 1) {
      search.Exclude(solution);
      ++found;
    }
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "") << c.name;
    EXPECT_EQ(err, "") << c.name;
    EXPECT_EQ(found, c.completions) << c.name;
  }
}

TEST(CountPossValueDifferential, MatchesOnRandomCells) {
  std::mt19937 rng(7);
  for (const Shape s : AllShapes()) {
    const int n = s.w * s.h;
    for (int i = 0; i < 30; ++i) {
      Board b = Empty(s.w, s.h);
      PlaceRandomCandidates(b, static_cast<int>(rng() % (n * n)), rng);
      MarkRandomly(b, n, rng);
      for (int k = 0; k < 50; ++k) {
        const int x = static_cast<int>(rng() % n) + 1, y = static_cast<int>(rng() % n) + 1;
        const int d = static_cast<int>(rng() % n) + 1;
        ASSERT_EQ(CountPossValue(b, d, x, y), literal::CountPossValue(b, d, x, y));
      }
    }
  }
}

}  // namespace
}  // namespace numquill
