// The step finder: singles, intersections, subsets, faults, uniqueness, chains and the rater,
// each on a small board; and every step checked against the solution on public sets.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "logic/reasoning.h"
#include "logic/scale.h"
#include "logic/techniques.h"
#include "logic_util.h"
#include "solve/solver.h"

namespace numquill {
namespace {

using test::At;
using test::FromText;
using test::Keep;
using test::Removes;
using test::Strike;

// 9x9 rows, top to bottom, '.' for empty.
std::string Rows9(std::initializer_list<const char*> rows) {
  std::string text;
  for (const char* r : rows) text += r;
  return text;
}

TEST(StepsSingles, FullHouseNakedAndHiddenSingle) {
  {
    const Grid g(FromText("123." + std::string(12, '.'), 2, 2));
    Step s;
    ASSERT_TRUE(FindFullHouse(g, s));
    EXPECT_EQ(s.text, "Full house: r1c4 is the last empty cell in row 1, so it takes 4.");
    EXPECT_EQ(s.placements, (std::vector<Candidate>{{At(1, 4, 4), 4}}));
  }
  {
    // r2c2 on 6x6 (3x2 boxes) sees 1..5 in its row, column and box.
    Board b = FromText(
        "1..3.."
        "..2..."
        ".5...."
        "......"
        ".4...."
        "......",
        3, 2);
    const Grid g(b);
    Step s;
    ASSERT_TRUE(FindNakedSingle(g, s));
    EXPECT_EQ(s.text, "Naked single: r1c2 can only be 6.");
  }
  {
    const Grid g(FromText(Rows9({"...7.....", ".........", ".........", ".........", "7........",
                                 "........7", ".........", ".........", "....7...."})));
    Step s;
    ASSERT_TRUE(FindHiddenSingle(g, s));
    EXPECT_EQ(s.text, "Hidden single: in box 5, 7 fits only r4c6.");
    EXPECT_DOUBLE_EQ(s.difficulty, 1.2);
    Step none;
    EXPECT_FALSE(FindNakedSingle(g, none));
    EXPECT_FALSE(FindFullHouse(g, none));
  }
}

TEST(StepsIntersections, PointingAndClaiming) {
  // Box 1 of 9x9: 5 struck from its first and third rows, so it lies only in row 2.
  Board b = test::Empty(3, 3);
  for (const int row : {1, 3})
    for (int col = 1; col <= 3; ++col) Strike(b, row, col, {5});
  Step s;
  ASSERT_TRUE(FindPointing(Grid(b), s));
  EXPECT_EQ(s.technique, Technique::Pointing);
  EXPECT_TRUE(
      s.text.starts_with("Pointing: in box 1, 5 lies only in row 2, so it goes from the "
                         "rest of row 2; r2c4 loses 5"))
      << s.text;
  EXPECT_FALSE(Removes(s, At(2, 1, 9), 5));
  // Claiming on a 6x6 with 2-row boxes: in row 1, 6 lies only in box 1 (columns 4..6 hold 6s
  // further down), so box 1's second row loses it.
  Board six = FromText(
      "......"
      "......"
      "...6.."
      "....6."
      ".....6"
      "......",
      3, 2);
  Step c;
  ASSERT_TRUE(FindClaiming(Grid(six), c));
  EXPECT_EQ(c.technique, Technique::Claiming);
  EXPECT_TRUE(c.text.starts_with("Claiming: in row 1, 6 lies only in box 1")) << c.text;
  EXPECT_TRUE(Removes(c, At(2, 1, 6), 6));
  EXPECT_FALSE(Removes(c, At(1, 1, 6), 6));
  // Nothing to take: no intersection step on an empty board.
  Step none;
  EXPECT_FALSE(FindPointing(Grid(test::Empty(3, 3)), none));
  EXPECT_FALSE(FindClaiming(Grid(test::Empty(2, 3)), none));
}

TEST(StepsSubsets, NakedAndHiddenPairAndTriple) {
  Board b = test::Empty(3, 3);
  Keep(b, 1, 1, {2, 7});
  Keep(b, 1, 5, {2, 7});
  Step s;
  ASSERT_TRUE(FindNakedSubset(Grid(b), 2, s));
  EXPECT_TRUE(
      s.text.starts_with("Naked pair: in row 1, r1c1 and r1c5 hold only 2 and 7, so those "
                         "digits go from the rest of row 1; r1c2 loses 2 and 7"))
      << s.text;
  EXPECT_FALSE(FindNakedSubset(Grid(b), 3, s));  // a pair is no triple

  Board h = test::Empty(3, 3);
  // In column 2 only r4c2 and r7c2 may hold 3 and 8.
  for (int row = 1; row <= 9; ++row)
    if (row != 4 && row != 7) Strike(h, row, 2, {3, 8});
  Step hs;
  ASSERT_TRUE(FindHiddenSubset(Grid(h), 2, hs));
  EXPECT_TRUE(
      hs.text.starts_with("Hidden pair: in column 2, 3 and 8 fit only r4c2 and r7c2, so "
                          "those cells hold nothing else; r4c2 loses 1, 2, 4, 5, 6, 7 and 9"))
      << hs.text;

  // A naked triple on 16x16 (4x4 boxes): r1c1..r1c3 share 1, 2 and 3.
  Board t = test::Empty(4, 4);
  Keep(t, 1, 1, {1, 2});
  Keep(t, 1, 2, {2, 3});
  Keep(t, 1, 3, {1, 3});
  Step ts;
  ASSERT_TRUE(FindNakedSubset(Grid(t), 3, ts));
  EXPECT_EQ(ts.technique, Technique::NakedTriple);
  EXPECT_TRUE(Removes(ts, At(1, 16, 16), 2));
}

TEST(StepsFaults, EachFaultNamedWithItsCells) {
  struct Case {
    std::string text;
    const char* fault;
  } cases[] = {
      {"11" + std::string(14, '.'), "Fault: 1 appears twice in row 1 (r1c1 and r1c2)."},
      // r1c4 sees 1, 2 and 3 in its row and 4 below it.
      {"123."
       "...4" +
           std::string(8, '.'),
       "Fault: r1c4 has no candidate left."},
  };
  for (const Case& c : cases) {
    Step s;
    ASSERT_TRUE(FindFault(Grid(FromText(c.text, 2, 2)), s)) << c.fault;
    EXPECT_EQ(s.text, c.fault);
    EXPECT_EQ(s.technique, Technique::Fault);
  }
  // 1 has no place left in row 1: struck out by hand in every cell.
  Board b = test::Empty(2, 2);
  for (int col = 1; col <= 4; ++col) Strike(b, 1, col, {1});
  Step s;
  ASSERT_TRUE(FindFault(Grid(b), s));
  EXPECT_EQ(s.text, "Fault: 1 has no place left in row 1.");
  // Every cell has a candidate and every digit a place, yet box 2 cannot be filled: r1c3, r1c4
  // and r2c3 all hold only 3 and 4. The board's own step tells it has no solution.
  Board none = FromText("12.." + std::string(12, '.'), 2, 2);
  Strike(none, 2, 3, {1, 2});
  EXPECT_FALSE(FindFault(Grid(none), s));
  EXPECT_EQ(NextStep(none).text, "Fault: the puzzle has no solution as it stands.");
}

TEST(StepsUniqueness, RectangleOnlyWhenTheSolutionIsUnique) {
  Board b = test::Empty(3, 3);
  // r1c1, r1c4, r2c1 hold only 1 and 2; r2c4 holds them and more: it cannot be either.
  Keep(b, 1, 1, {1, 2});
  Keep(b, 1, 4, {1, 2});
  Keep(b, 2, 1, {1, 2});
  Keep(b, 2, 4, {1, 2, 5});
  Step s;
  ASSERT_TRUE(FindUniqueRectangle(Grid(b), s));
  EXPECT_TRUE(Removes(s, At(2, 4, 9), 1));
  EXPECT_TRUE(Removes(s, At(2, 4, 9), 2));
  EXPECT_EQ(s.removals.size(), 2u);
  // The same four cells in four boxes are no rectangle of this kind.
  Board far = test::Empty(3, 3);
  Keep(far, 1, 1, {1, 2});
  Keep(far, 1, 4, {1, 2});
  Keep(far, 4, 1, {1, 2});
  Keep(far, 4, 4, {1, 2, 5});
  Step none;
  EXPECT_FALSE(FindUniqueRectangle(Grid(far), none));
  // The finder leaves it out unless told the solution is unique.
  EXPECT_NE(NextStep(Grid(b), false).technique, Technique::UniqueRectangle);
}

TEST(StepsChains, XYChainTakesTheEndsDigitFromWhatSeesBoth) {
  Board b = test::Empty(3, 3);
  Keep(b, 1, 1, {1, 2});
  Keep(b, 1, 5, {2, 3});
  Keep(b, 5, 5, {3, 4});
  Keep(b, 5, 9, {4, 1});
  Step s;
  ASSERT_TRUE(FindXYChain(Grid(b), s));
  EXPECT_EQ(s.removals, (std::vector<Candidate>{{At(5, 1, 9), 1}, {At(1, 9, 9), 1}}));
  EXPECT_EQ(s.cells.size(), 4u);
  EXPECT_TRUE(s.text.starts_with("XY-Chain: if r1c1 is not 1, then r1c1 is 2, r1c5 is not 2, "))
      << s.text;
  EXPECT_TRUE(s.text.ends_with("so r1c1 is 1 or r5c9 is 1, and r5c1 loses 1, r1c9 loses 1."))
      << s.text;
  // One link broken: no chain.
  Board broken = b;
  Keep(broken, 5, 5, {3, 5});
  Step none;
  EXPECT_FALSE(FindXYChain(Grid(broken), none));
}

// The state just before the first step of `technique` on a public puzzle, found by taking the
// finder's steps; false when the puzzle never needs it.
bool StateBefore(const Board& puzzle, Technique technique, Grid& g) {
  g = Grid(puzzle);
  for (int guard = 0; guard < 2000; ++guard) {
    const Step s = NextStep(g, true);
    if (s.technique == technique) return true;
    if (!s.Changes()) return false;
    ApplyStep(g, s);
  }
  return false;
}

TEST(StepsChains, AlternatingAndForcingChainsOnPuzzlesThatNeedThem) {
  const auto lines = test::ReadLines("top1465.txt");
  for (const Technique t : {Technique::AlternatingChain, Technique::ForcingChain}) {
    bool met = false;
    for (std::size_t k = 0; k < lines.size() && !met; ++k) {
      const Board puzzle = FromText(lines[k]);
      Grid g(puzzle);
      if (!StateBefore(puzzle, t, g)) continue;
      met = true;
      auto solved = std::make_unique<Board>(puzzle);
      ASSERT_EQ(SolveBruteForce(*solved, false), 1);
      Step s;
      ASSERT_TRUE(t == Technique::AlternatingChain ? FindAlternatingChain(g, s)
                                                   : FindForcingChain(g, s));
      EXPECT_EQ(s.technique, t);
      EXPECT_TRUE(s.text.starts_with(TechniqueName(t))) << s.text;
      EXPECT_FALSE(s.pattern.empty());
      for (const Candidate& r : s.removals)
        EXPECT_NE(r.digit, solved->Cells[CellColumn(r.cell, 9)][CellRow(r.cell, 9)].Value)
            << s.text;
      for (const Candidate& p : s.placements)
        EXPECT_EQ(p.digit, solved->Cells[CellColumn(p.cell, 9)][CellRow(p.cell, 9)].Value)
            << s.text;
    }
    EXPECT_TRUE(met) << TechniqueName(t);
  }
  // An empty board has no either-or of two to four ways and no strong link: neither fires.
  const Grid empty(test::Empty(3, 3));
  Step none;
  EXPECT_FALSE(FindAlternatingChain(empty, none));
  EXPECT_FALSE(FindForcingChain(empty, none));
}

// Takes every step the finder gives and checks it against the solution: a placement must be the
// solution's digit, a removal never the solution's digit. Returns the rating-like tally.
struct Walked {
  bool solved = false;
  std::vector<Technique> used;
};
Walked WalkSteps(const Board& puzzle, const std::string& label) {
  auto solved = std::make_unique<Board>(puzzle);
  EXPECT_EQ(SolveBruteForce(*solved, true), 1) << label;
  EXPECT_EQ(SolveBruteForce(*solved, false), 1) << label;
  const int n = puzzle.GridSize;
  auto solution = [&](int cell) {
    return solved->Cells[CellColumn(cell, n)][CellRow(cell, n)].Value;
  };
  Grid g(puzzle);
  Walked w;
  for (int guard = 0; guard < 10 * g.cells(); ++guard) {
    const Step s = NextStep(g, true);
    if (s.technique == Technique::Solved) {
      w.solved = true;
      break;
    }
    if (s.technique == Technique::Stuck) break;
    EXPECT_NE(s.technique, Technique::Fault) << label << ": " << s.text;
    if (s.technique == Technique::Fault) break;
    EXPECT_TRUE(s.Changes()) << label;
    for (const Candidate& p : s.placements)
      EXPECT_EQ(p.digit, solution(p.cell)) << label << ": " << s.text;
    for (const Candidate& r : s.removals)
      EXPECT_NE(r.digit, solution(r.cell)) << label << ": " << s.text;
    w.used.push_back(s.technique);
    ApplyStep(g, s);
  }
  return w;
}

TEST(StepsSoundness, EveryStepAgreesWithTheSolution) {
  struct Set {
    const char* file;
    int w, h, stride;
  } sets[] = {{"top95.txt", 3, 3, 5},
              {"top1465.txt", 3, 3, 61},
              {"forum-hardest-1106.txt", 3, 3, 47},
              {"aco-6x6-box3x2.txt", 3, 2, 211},
              {"janko-16x16.txt", 4, 4, 11},
              {"aco-12x12-box4x3.txt", 4, 3, 301}};
  std::array<int, static_cast<int>(Technique::Solved) + 1> seen{};
  for (const Set& set : sets) {
    const auto lines = test::ReadLines(set.file);
    for (std::size_t k = 0; k < lines.size(); k += set.stride) {
      Board b = FromText(lines[k], set.w, set.h);
      auto copy = std::make_unique<Board>(b);
      if (SolveBruteForce(*copy, true) != 1) continue;
      const Walked w = WalkSteps(b, std::string(set.file) + ":" + std::to_string(k + 1));
      for (const Technique t : w.used) ++seen[static_cast<int>(t)];
    }
  }
  // The sample needs the harder tiers too, so they are checked, not only the singles.
  for (const Technique t :
       {Technique::Pointing, Technique::NakedPair, Technique::XWing, Technique::XYChain,
        Technique::AlternatingChain, Technique::ForcingChain})
    EXPECT_GT(seen[static_cast<int>(t)], 0) << TechniqueName(t);
}

// Explain shows the scale's simplest step: each step of a walk is rated as the scale rates its
// own next step there, our finders' steps where theirs are as simple, the scale's otherwise,
// named as players name the pattern and saying where the scale puts it.
TEST(StepsExplain, TheSimplestStepOnTheScaleNamedAsPlayersKnowIt) {
  const struct {
    const char* puzzle;
    const char* name;  // the first step shown past hidden quads, and what it does
    std::vector<Candidate> removals, placements;
    const char* rated;
    const char* says = "";
  } table[] = {
      // Box 3: 1 and 3 only in r3c7 and r3c9, so 8 has one place left there, r2c9.
      {"..1.3...67...19...26.........31..89........3.....7....68..........2.358......5.19",
       "Direct Hidden Pair",
       {},
       {{At(2, 9, 9), 8}},
       " Rated 2.0."},
      {"76.19..3...2.4...........7.2..7...94..1.2.....8.4....3.1...87..9.52..........5...",
       "Skyscraper",
       {{At(3, 5, 9), 8}},
       {},
       " Rated as a Turbot Fish, 6.6."},
      // A forcing chain says where its branches start and where they meet.
      {"5..8....7..8.2463.....7.....9..8.......93...63.4.............686...4.1...72..1...",
       "Dynamic Cell Forcing Chains",
       {{At(7, 7, 9), 3}},
       {},
       " Rated 8.9.",
       "whichever digit r8c4 takes (2, 3 or 7), r7c7 is not 3; r7c7 loses 3."},
  };
  for (const auto& row : table) {
    Grid g(FromText(row.puzzle));
    bool found = false;
    while (!found && g.EmptyCells() > 0) {
      const Step step = StepFor(g, 1);
      ASSERT_TRUE(step.Changes()) << row.name;
      ScaleStep scale;
      ASSERT_TRUE(NextScaleStep(g, true, scale));
      EXPECT_NEAR(step.difficulty, scale.difficulty, 1e-9) << StepName(step);
      found = StepName(step) == row.name;
      if (!found) {
        ApplyStep(g, step);
        continue;
      }
      EXPECT_TRUE(step.text.ends_with(row.rated)) << step.text;
      EXPECT_NE(step.text.find(row.says), std::string::npos) << step.text;
      EXPECT_EQ(step.removals, row.removals) << row.name;
      EXPECT_EQ(step.placements, row.placements) << row.name;
    }
    EXPECT_TRUE(found) << row.name;
  }
  // The Skyscraper's links: weak and strong in turn, from the removed candidate and back.
  Grid g(FromText(table[1].puzzle));
  Step step;
  for (step = StepFor(g, 1); StepName(step) != "Skyscraper"; step = StepFor(g, 1))
    ApplyStep(g, step);
  ASSERT_EQ(step.links.size(), 5u);
  for (std::size_t i = 0; i < step.links.size(); ++i) EXPECT_EQ(step.links[i].strong, i % 2 == 1);
  EXPECT_EQ(step.links.front().from, step.links.back().to);
}

TEST(StepsRating, LevelsFollowTheHardestStep) {
  // Singles only.
  const Rating easy = RatePuzzle(FromText(
      "53..7....6..195....98....6.8...6...34..8.3..17...2...6.6....28....419..5....8..79"));
  EXPECT_TRUE(easy.finished);
  EXPECT_EQ(easy.level, Level::Easy);
  EXPECT_LE(easy.er, 2.5);
  ASSERT_FALSE(easy.used.empty());
  EXPECT_EQ(easy.used[0].name, "Hidden Single");
  // A board that breaks a rule, has no solution or has several is told so, not rated: logic
  // cannot finish a puzzle with several solutions, which is no sign of its being hard.
  const struct {
    std::string board;
    RatingFault kind;
    const char* text;
  } faults[] = {
      {"11" + std::string(14, '.'), RatingFault::BrokenRule,
       "Fault: 1 appears twice in row 1 (r1c1 and r1c2)."},
      {"..12.1..1....43.", RatingFault::NoSolution,
       "Fault: the puzzle has no solution as it stands."},
      {std::string(16, '.'), RatingFault::SeveralSolutions,
       "Fault: the puzzle has several solutions, so logic alone cannot finish it."},
      {"1234" + std::string(12, '.'), RatingFault::SeveralSolutions,
       "Fault: the puzzle has several solutions, so logic alone cannot finish it."},
  };
  for (const auto& f : faults) {
    const Rating fault = RatePuzzle(FromText(f.board, 2, 2));
    EXPECT_TRUE(fault.fault) << f.board;
    EXPECT_EQ(fault.faultKind, f.kind) << f.board;
    EXPECT_EQ(fault.faultText, f.text) << f.board;
  }
  // With several solutions the steps that hold in all of them are still shown; where they run
  // out, the step says why.
  const Step stuck = NextStep(FromText(std::string(16, '.'), 2, 2));
  EXPECT_EQ(stuck.technique, Technique::Stuck);
  EXPECT_NE(stuck.text.find("the puzzle has several solutions"), std::string::npos) << stuck.text;
  const Step single = NextStep(FromText("123." + std::string(12, '.'), 2, 2));
  EXPECT_EQ(single.technique, Technique::FullHouse);
  // The bands of ER, at their edges.
  const struct {
    double er;
    Level level;
  } bands[] = {{1.0, Level::Easy},     {2.5, Level::Easy},    {2.6, Level::Medium},
               {4.0, Level::Medium},   {4.2, Level::Hard},    {6.5, Level::Hard},
               {6.6, Level::Expert},   {8.4, Level::Expert},  {8.5, Level::Extreme},
               {11.1, Level::Extreme}, {20.0, Level::Extreme}};
  for (const auto& b : bands) EXPECT_EQ(LevelOf(b.er), b.level) << b.er;
}

}  // namespace
}  // namespace numquill
