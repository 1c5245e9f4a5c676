// The rater on the players' scale: ER/EP/ED of rated puzzles, each producer on a small board of
// its own, and every step of whole walks checked against the solution on public sets.
#include "logic/scale.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "logic_util.h"
#include "solve/solver.h"

namespace numquill {
namespace {

using test::At;
using test::FromText;
using test::Keep;
using test::Strike;

struct Rated {
  const char* puzzle;
  double er, ep, ed;
  const char* hardest;
};

// The worked examples of the scale, then puzzles serate rated, one per technique, its figures
// copied from its output.
const Rated kRated[] = {
    {"..1.3...67...19...26.........31..89........3.....7....68..........2.358......5.19", 2.0, 1.2,
     1.2, "Direct Hidden Pair"},
    {".3.8.....4.61.....2....491...7....3...3...8.494.............4837....9..6.6.....2.", 1.5, 1.2,
     1.2, "Hidden Single"},
    {"...826..57.3.1..........4..1.24....3.....27...........3...4..1..5.7......2.35...4", 1.7, 1.2,
     1.2, "Direct Pointing"},
    {"5..97..6.......7..92...65.3.........492....3...5.4....3.12..6.4.4.....29.6.7..3..", 2.3, 1.2,
     1.2, "Naked Single"},
    {"8.2...........2...7.......44...1...32.65.7..85.7....6.6..7..45......83..3....17.2", 2.5, 1.2,
     1.2, "Direct Hidden Triplet"},
    {"9...31...54.7....9.6..5..3.4.....9......9..27.....4.......7....21..6.7.563......2", 2.6, 1.2,
     1.2, "Pointing"},
    {"42.7......17.3..4..89..6......3...27.7...9.64..32..91..3...17...9.............6..", 2.8, 1.2,
     1.2, "Claiming"},
    {".........416......57.4.......8..4.5..6...71.33...9.46..8.73...59...5.......8.....", 3.0, 1.2,
     1.2, "Naked Pair"},
    {"5.......8......6....457..9.61842.....4...91......6......769...22....7....8....9.1", 3.2, 1.2,
     1.2, "X-Wing"},
    {"...7.21........8.2.974..5.....1.....321..7.4.5.4.9....1...23..9.3.........8......", 3.4, 1.2,
     1.2, "Hidden Pair"},
    {".8..1......5....3.......4.....6.5.7.89....2.....3.....2.....1.9..67........4.....", 4.0, 1.5,
     1.5, "Hidden Triplet"},
    {"2.5.8........4....8....3....3.47...895.2..6....4....53..........9.75..2...2.9..84", 4.2, 1.2,
     1.2, "XY-Wing"},
    {".2...7..5.8.......3...5..716.9..2....32.1.......5......9.2.8...2.8.7..1..5......3", 4.4, 1.2,
     1.2, "XYZ-Wing"},
    {"76.19..3...2.4...........7.2..7...94..1.2.....8.4....3.1...87..9.52..........5...", 6.6, 1.2,
     1.2, "Turbot Fish"},
    {"..317.8.....8..2.3......47...7.9.....4.2..7.898.4....2.........6.8..29.7312......", 6.7, 1.2,
     1.2, "Forcing X-Chain"},
    {".416.......6937..17..5...6.1......9......4.........53...9..6...465....1...312..5.", 6.9, 1.2,
     1.2, "Bidirectional Y-Cycle"},
    {".3.....79...2..853.......4.4.9....2138.......7.5...9.....1.2....715..4..8...73...", 7.1, 1.2,
     1.2, "Forcing Chain"},
    {"..247..58..............1.4.....2...9528.9.4....9...1.........3.3....75..685..2...", 7.8, 1.2,
     1.2, "Nishio Forcing Chains"},
    {"......51...78.2.....9.5...2.1..6.9.5.56..8.....2..7.....8.....9271.8.....9.....3.", 7.6, 1.2,
     1.2, "Nishio Forcing Chains"},
    {"647.......5.9.7...1..2..6..42....31.9..........1..3.......3156....7......16.25.4.", 7.5, 1.2,
     1.2, "Aligned Triplet Exclusion"},
    // The triplet found once the chains find nothing lies in no one house: r5c7, r7c8, r9c8.
    {"7.......4...29....6...8..5....7..8...8...1.9...4.3.2...2.3....6176....2.4........", 7.5, 1.2,
     1.2, "Aligned Triplet Exclusion"},
    // Two pairs of cells that share no house, r1c7 with r2c4 and with r2c6, lose a candidate
    // each by Aligned Pair Exclusion; without them the walk comes to triplets and rates 7.5.
    {"94..3...5.2..4..3....7.6......26..1.........6.5...7.9.......8....56.134...1..5.79", 7.3, 1.2,
     1.2, "Forcing Chain"},
    {"......1.92...3..5...8.7..3......4..115..2.4.8..67....3.2..1....6....82....1...98.", 8.2, 1.2,
     1.2, "Region Forcing Chains"},
    // Only cells that see all three exclude: counting a pair of values seen by two of them
    // finds a triplet exclusion here and rates it 7.5.
    {".......2.......8...15.6.3..1.2.9.5....9.....44...5......45...7....8.6.1..3...2.5.", 8.3, 1.2,
     1.2, "Region Forcing Chains"},
    // serate names a Region Forcing Chain here; ours finds a cell forcing chain of the same
    // rating first.
    {"..4.7.18..7..5...9.....26....1......4....7.9..95.8.2.71....4.6...........5..217.4", 8.3, 1.2,
     1.2, nullptr},
    {"5..8....7..8.2463.....7.....9..8.......93...63.4.............686...4.1...72..1...", 8.9, 1.2,
     1.2, "Dynamic Cell Forcing Chains"},
    // Two of the forum's hardest, whose branches take in static chains (+ Forcing Chains), and
    // also cell and region chains (+ Multiple Forcing Chains).
    {"........8..3...4...9..2..6.....79.......612...6.5.2.7...8...5...1.....2.4.5.....3", 10.3, 1.2,
     1.2, "Dynamic Region Forcing Chains (+ Forcing Chains)"},
    {"...4.67....7..........7..15.94.6.5.........98..591.6..3.............2.6...6.4.1..", 11.1, 1.2,
     1.2, "Dynamic Contradiction Forcing Chains (+ Multiple Forcing Chains)"},
    // Loops through nodes next to their start: an X-cycle; an 18-node Y-cycle (6.5 + 0.4) that
    // beats a 7.1 chain; 6- and 8-node cycles of the X+Y pass.
    {"................12..3..4..5.....36...2........7..8.9......7......5...4....612....", 6.5, 1.2,
     1.2, "Bidirectional X-Cycle"},
    {"7..........5.8.7.....5...1...96.1.27..7....5..6.3....8.73.921.......64..2..1.....", 6.9, 1.2,
     1.2, "Bidirectional Y-Cycle"},
    {"9..8..3..1.2.9...7...5....4.6...8..2..321.4.6......71.34...9...6..3.......5.6....", 7.0, 1.2,
     1.2, "Bidirectional Cycle"},
    {"...52.....9...3..4......7...1.....4..8..453..6...1...87.2........8....32.4..8..1.", 7.1, 1.2,
     1.2, "Bidirectional Cycle"},
    // BUG+3 whose extras, 8 and 9, act as one cell of a naked pair in their row; BUG+2 with two
    // extras in a row whose common pattern digit is locked there.
    {"..............1..2..3....45..........56.4....7.....12......8......63.7..24.......", 5.8, 1.2,
     1.2, "BUG type 3"},
    {"................12..3.45........65...1.......62.3........2...6...5...4...7...8...", 5.7, 1.2,
     1.2, "BUG type 4"},
};

TEST(ScaleRating, RatedPuzzles) {
  for (const Rated& r : kRated) {
    const Rating rating = RateOnScale(FromText(r.puzzle));
    EXPECT_TRUE(rating.finished) << r.puzzle;
    EXPECT_DOUBLE_EQ(rating.er, r.er) << r.puzzle;
    EXPECT_DOUBLE_EQ(rating.ep, r.ep) << r.puzzle;
    EXPECT_DOUBLE_EQ(rating.ed, r.ed) << r.puzzle;
    if (r.hardest) {
      EXPECT_EQ(rating.hardest, r.hardest) << r.puzzle;
    }
  }
}

// The chains the worked examples name: the first step of the walk at that technique removes
// the named candidate with the named node count.
TEST(ScaleRating, WorkedExampleChains) {
  const struct {
    const char* puzzle;
    const char* name;
    int row, column, digit, complexity;
  } table[] = {
      {"76.19..3...2.4...........7.2..7...94..1.2.....8.4....3.1...87..9.52..........5...",
       "Turbot Fish", 3, 5, 8, 6},
      {"..247..58..............1.4.....2...9528.9.4....9...1.........3.3....75..685..2...",
       "Nishio Forcing Chains", 4, 7, 3, 11},
      {"5..8....7..8.2463.....7.....9..8.......93...63.4.............686...4.1...72..1...",
       "Dynamic Cell Forcing Chains", 7, 7, 3, 15},
  };
  for (const auto& row : table) {
    Grid g(FromText(row.puzzle));
    ScaleStep step;
    bool found = false;
    while (!found && NextScaleStep(g, true, step)) {
      found = step.name == row.name;
      if (!found) ApplyScaleStep(g, step);
    }
    ASSERT_TRUE(found) << row.name;
    EXPECT_EQ(step.removals, (std::vector<Candidate>{{At(row.row, row.column, 9), row.digit}}))
        << row.name;
    EXPECT_EQ(step.complexity, row.complexity) << row.name;
  }
}

TEST(ScaleRating, ChainLengthTermByComplexity) {
  const struct {
    int complexity;
    double added;
  } table[] = {{4, 0},     {6, 0},     {7, 0.1},   {8, 0.1},  {9, 0.2},  {10, 0.2}, {11, 0.3},
               {14, 0.3},  {15, 0.4},  {18, 0.4},  {19, 0.5}, {26, 0.5}, {27, 0.6}, {34, 0.6},
               {35, 0.7},  {50, 0.7},  {51, 0.8},  {66, 0.8}, {67, 0.9}, {98, 0.9}, {99, 1.0},
               {130, 1.0}, {131, 1.1}, {194, 1.1}, {195, 1.2}};
  for (const auto& row : table)
    EXPECT_DOUBLE_EQ(RoundScale(ChainLengthTerm(row.complexity)), row.added) << row.complexity;
}

TEST(ScaleRating, PuzzlesWithoutOneSolutionAreNotRated) {
  const Rating several = RateOnScale(test::Empty(2, 2));
  EXPECT_FALSE(several.finished);
  EXPECT_EQ(several.faultKind, RatingFault::SeveralSolutions);
  // Two 1s in row 1.
  const Rating none = RateOnScale(FromText("1..1" + std::string(12, '.'), 2, 2));
  EXPECT_FALSE(none.finished);
  EXPECT_EQ(none.faultKind, RatingFault::NoSolution);
  // A solved board needs no step.
  const Rating solved = RateOnScale(FromText("1234341221434321", 2, 2));
  EXPECT_TRUE(solved.finished);
  EXPECT_EQ(solved.steps, 0);
}

TEST(ScaleRating, CancelledBetweenSteps) {
  SearchControl control;
  control.cancel = true;
  EXPECT_TRUE(RateOnScale(FromText(kRated[0].puzzle), &control).cancelled);
}

TEST(ScaleRating, StruckCandidatesAreNoPartOfThePuzzle) {
  // Digits the player marked impossible change the window's candidates, not the puzzle.
  Board b = FromText(kRated[0].puzzle);
  const Rating plain = RateOnScale(b);
  Strike(b, 1, 1, {4, 5});
  Strike(b, 2, 2, {3});
  const Rating struck = RateOnScale(b);
  EXPECT_DOUBLE_EQ(struck.er, plain.er);
  EXPECT_EQ(struck.steps, plain.steps);
}

// 9x9 rows, top to bottom.
Board Empty9() {
  return test::Empty(3, 3);
}

struct Found {
  std::string name;
  double difficulty;
  std::vector<Candidate> placements, removals;
};

Found Produce(bool (*producer)(const Grid&, ScaleStep&), const Board& b) {
  ScaleStep step;
  if (!producer(Grid(b), step)) return {"none", 0, {}, {}};
  return {step.name, step.difficulty, step.placements, step.removals};
}

bool Has(const std::vector<Candidate>& list, Candidate c) {
  for (const Candidate& x : list)
    if (x == c) return true;
  return false;
}

TEST(ScaleSingles, FullHouseBoxAndLine) {
  // Full house on 4x4, hidden single in a box on 9x9, then in a row where the box has room.
  const Found full = Produce(ScaleHiddenSingle, FromText("123." + std::string(12, '.'), 2, 2));
  EXPECT_EQ(full.placements, (std::vector<Candidate>{{At(1, 4, 4), 4}}));
  EXPECT_DOUBLE_EQ(full.difficulty, 1.0);

  const Found box = Produce(ScaleHiddenSingle,
                            FromText(std::string("...7.....") + std::string(27, '.') + "7........" +
                                     "........7" + std::string(18, '.') + "....7...."));
  EXPECT_EQ(box.placements, (std::vector<Candidate>{{At(4, 6, 9), 7}}));
  EXPECT_DOUBLE_EQ(box.difficulty, 1.2);

  Board row = Empty9();
  for (int c = 1; c <= 8; ++c) Strike(row, 1, c, {5});
  const Found line = Produce(ScaleHiddenSingle, row);
  EXPECT_EQ(line.placements, (std::vector<Candidate>{{At(1, 9, 9), 5}}));
  EXPECT_DOUBLE_EQ(line.difficulty, 1.5);
  EXPECT_EQ(line.name, "Hidden Single");

  // A naked single on 6x6 (3x2 boxes): r1c2 sees 1..5.
  const Found naked = Produce(
      ScaleNakedSingle,
      FromText(std::string("1..3..") + "..2..." + ".5...." + "......" + ".4...." + "......", 3, 2));
  EXPECT_EQ(naked.placements, (std::vector<Candidate>{{At(1, 2, 6), 6}}));
  EXPECT_DOUBLE_EQ(naked.difficulty, 2.3);
}

TEST(ScaleIntersections, DirectAndPlainPointingAndClaiming) {
  // Box 1's 5s lie in row 2; box 2 then keeps 5 only at r3c6.
  Board pointing = Empty9();
  for (const int r : {1, 3})
    for (int c = 1; c <= 3; ++c) Strike(pointing, r, c, {5});
  for (const auto& [r, c] : {std::pair{1, 4}, {1, 5}, {1, 6}, {3, 4}, {3, 5}, {2, 6}})
    Strike(pointing, r, c, {5});
  const Found direct = Produce(ScaleDirectIntersection, pointing);
  EXPECT_EQ(direct.name, "Direct Pointing");
  EXPECT_DOUBLE_EQ(direct.difficulty, 1.7);
  EXPECT_EQ(direct.placements, (std::vector<Candidate>{{At(3, 6, 9), 5}}));
  EXPECT_TRUE(direct.removals.empty());
  const Found plain = Produce(ScaleIntersection, pointing);
  EXPECT_EQ(plain.name, "Pointing");
  EXPECT_DOUBLE_EQ(plain.difficulty, 2.6);
  EXPECT_TRUE(Has(plain.removals, {At(2, 4, 9), 5}));
  EXPECT_TRUE(Has(plain.removals, {At(2, 9, 9), 5}));
  EXPECT_FALSE(Has(plain.removals, {At(2, 1, 9), 5}));

  // Row 1's 5s lie in box 1, so r2c1 loses 5 and row 2 keeps it only at r2c5; a given 5 at
  // r3c8 leaves no pointing to find first.
  Board claiming = FromText(std::string(18, '.') + ".......5." + std::string(54, '.'));
  for (int c = 3; c <= 9; ++c) Strike(claiming, 1, c, {5});
  for (const int c : {2, 3, 4, 6, 7, 8, 9}) Strike(claiming, 2, c, {5});
  const Found claim = Produce(ScaleDirectIntersection, claiming);
  EXPECT_EQ(claim.name, "Direct Claiming");
  EXPECT_DOUBLE_EQ(claim.difficulty, 1.9);
  EXPECT_EQ(claim.placements, (std::vector<Candidate>{{At(2, 5, 9), 5}}));
  const Found plainClaim = Produce(ScaleIntersection, claiming);
  EXPECT_EQ(plainClaim.name, "Claiming");
  EXPECT_EQ(plainClaim.removals, (std::vector<Candidate>{{At(2, 1, 9), 5}}));

  // On 12x12 (4x3 boxes) box 1's 7s lie in column 2: the rest of column 2 loses 7.
  Board wide = test::Empty(4, 3);
  for (int r = 1; r <= 3; ++r)
    for (const int c : {1, 3, 4}) Strike(wide, r, c, {7});
  const Found column = Produce(ScaleIntersection, wide);
  EXPECT_EQ(column.name, "Pointing");
  EXPECT_EQ(column.removals.size(), 9u);
  EXPECT_TRUE(Has(column.removals, {At(12, 2, 12), 7}));
}

TEST(ScaleSubsets, NakedAndHiddenSetsWithTheirGates) {
  // 6x6: r1c1 and r1c4 hold only 1 and 2, so the rest of row 1 loses them.
  Board six = test::Empty(3, 2);
  Keep(six, 1, 1, {1, 2});
  Keep(six, 1, 4, {1, 2});
  const Found pair =
      Produce([](const Grid& g, ScaleStep& s) { return ScaleNakedSet(g, 2, s); }, six);
  EXPECT_EQ(pair.name, "Naked Pair");
  EXPECT_DOUBLE_EQ(pair.difficulty, 3.0);
  EXPECT_TRUE(Has(pair.removals, {At(1, 2, 6), 1}));
  EXPECT_TRUE(Has(pair.removals, {At(1, 6, 6), 2}));
  EXPECT_FALSE(Has(pair.removals, {At(2, 1, 6), 1}));

  // 4x4: 1 and 2 lie only in r1c1 and r1c2, but every house has 4 empty cells, so the scale
  // sees the naked pair {3,4} of r1c3 and r1c4 instead (box 2 first) of a hidden pair.
  Board four = test::Empty(2, 2);
  Strike(four, 1, 3, {1, 2});
  Strike(four, 1, 4, {1, 2});
  const Found hidden =
      Produce([](const Grid& g, ScaleStep& s) { return ScaleHiddenSet(g, 2, s); }, four);
  EXPECT_EQ(hidden.name, "none");
  const Found naked =
      Produce([](const Grid& g, ScaleStep& s) { return ScaleNakedSet(g, 2, s); }, four);
  EXPECT_EQ(naked.name, "Naked Pair");
  EXPECT_TRUE(Has(naked.removals, {At(2, 3, 4), 3}));

  // 9x9: 1, 2 and 3 lie only in r1c1..r1c3 of row 1 (box 1 has room for them elsewhere).
  Board nine = Empty9();
  for (int c = 4; c <= 9; ++c) Strike(nine, 1, c, {1, 2, 3});
  const Found triplet =
      Produce([](const Grid& g, ScaleStep& s) { return ScaleHiddenSet(g, 3, s); }, nine);
  EXPECT_EQ(triplet.name, "Hidden Triplet");
  EXPECT_DOUBLE_EQ(triplet.difficulty, 4.0);
  EXPECT_EQ(triplet.removals.size(), 18u);  // 4..9 from three cells
  // Box 1 keeps 1..3 in rows 2 and 3 as well, so only row 1 makes the set; a direct one needs
  // another digit left with one place, which this board has not.
  ScaleStep none;
  EXPECT_FALSE(ScaleDirectHiddenSet(Grid(nine), 3, none));
  // With 4 struck from row 1 but r1c1 and r1c9, it has: 4 goes to r1c9.
  for (int c = 2; c <= 8; ++c) Strike(nine, 1, c, {4});
  const Found direct =
      Produce([](const Grid& g, ScaleStep& s) { return ScaleDirectHiddenSet(g, 3, s); }, nine);
  EXPECT_EQ(direct.name, "Direct Hidden Triplet");
  EXPECT_EQ(direct.placements, (std::vector<Candidate>{{At(1, 9, 9), 4}}));
}

TEST(ScaleFishAndWings, FishOfEachSizeAndTheWings) {
  // 12x12: 7 only in columns 3 and 10 of rows 2 and 9: an X-Wing.
  Board wide = test::Empty(4, 3);
  for (const int r : {2, 9})
    for (int c = 1; c <= 12; ++c)
      if (c != 3 && c != 10) Strike(wide, r, c, {7});
  const Found xwing = Produce([](const Grid& g, ScaleStep& s) { return ScaleFish(g, 2, s); }, wide);
  EXPECT_EQ(xwing.name, "X-Wing");
  EXPECT_EQ(xwing.removals.size(), 20u);
  EXPECT_TRUE(Has(xwing.removals, {At(1, 3, 12), 7}));
  EXPECT_FALSE(Has(xwing.removals, {At(2, 3, 12), 7}));

  // 9x9: 4 in rows 1, 5 and 9 only in columns 1, 5 and 9 (two each): a Swordfish; with row 3
  // too and column 3, a Jellyfish.
  Board fish = Empty9();
  const int keep[][2] = {{1, 1}, {1, 5}, {5, 5}, {5, 9}, {9, 1}, {9, 9}};
  for (const int r : {1, 5, 9})
    for (int c = 1; c <= 9; ++c) {
      bool kept = false;
      for (const auto& k : keep) kept |= k[0] == r && k[1] == c;
      if (!kept) Strike(fish, r, c, {4});
    }
  const Found sword = Produce([](const Grid& g, ScaleStep& s) { return ScaleFish(g, 3, s); }, fish);
  EXPECT_EQ(sword.name, "Swordfish");
  EXPECT_DOUBLE_EQ(sword.difficulty, 3.8);
  EXPECT_EQ(sword.removals.size(), 18u);
  Found smaller = Produce([](const Grid& g, ScaleStep& s) { return ScaleFish(g, 2, s); }, fish);
  EXPECT_EQ(smaller.name, "none");
  for (int c = 1; c <= 9; ++c)
    if (c != 3 && c != 9) Strike(fish, 3, c, {4});
  const Found jelly = Produce([](const Grid& g, ScaleStep& s) { return ScaleFish(g, 4, s); }, fish);
  EXPECT_EQ(jelly.name, "Jellyfish");
  EXPECT_DOUBLE_EQ(jelly.difficulty, 5.2);
  EXPECT_TRUE(Has(jelly.removals, {At(2, 3, 9), 4}));

  // XY-Wing: pivot r1c1 {1,2}, pincers r1c5 {1,3} and r5c1 {2,3}: r5c5 loses 3.
  Board xy = Empty9();
  Keep(xy, 1, 1, {1, 2});
  Keep(xy, 1, 5, {1, 3});
  Keep(xy, 5, 1, {2, 3});
  const Found wing = Produce(ScaleXYWing, xy);
  EXPECT_EQ(wing.name, "XY-Wing");
  EXPECT_EQ(wing.removals, (std::vector<Candidate>{{At(5, 5, 9), 3}}));

  // XYZ-Wing: pivot r1c1 {1,2,3}, pincers r1c5 {1,3} and r2c2 {2,3}: r1c2 and r1c3 lose 3.
  Board xyz = Empty9();
  Keep(xyz, 1, 1, {1, 2, 3});
  Keep(xyz, 1, 5, {1, 3});
  Keep(xyz, 2, 2, {2, 3});
  const Found wingz = Produce(ScaleXYZWing, xyz);
  EXPECT_EQ(wingz.name, "XYZ-Wing");
  EXPECT_DOUBLE_EQ(wingz.difficulty, 4.4);
  EXPECT_EQ(wingz.removals.size(), 2u);
  EXPECT_TRUE(Has(wingz.removals, {At(1, 2, 9), 3}));
  EXPECT_TRUE(Has(wingz.removals, {At(1, 3, 9), 3}));
}

TEST(ScaleUniqueness, LoopsOnOtherShapesAndOnlyForOneSolution) {
  // 6x6 (3x2 boxes): {1,2} on r1c1, r1c4, r2c1 and r2c4, which also holds 3: it must be 3.
  Board six = test::Empty(3, 2);
  Keep(six, 1, 1, {1, 2});
  Keep(six, 1, 4, {1, 2});
  Keep(six, 2, 1, {1, 2});
  Keep(six, 2, 4, {1, 2, 3});
  const Found rect = Produce(ScaleUniqueLoop, six);
  EXPECT_EQ(rect.name, "Unique Rectangle type 1");
  EXPECT_DOUBLE_EQ(rect.difficulty, 4.5);
  EXPECT_EQ(rect.removals, (std::vector<Candidate>{{At(2, 4, 6), 1}, {At(2, 4, 6), 2}}));
  // The same four cells spread over four boxes are no deadly pattern.
  Board spread = test::Empty(3, 2);
  for (const auto& [r, c] : {std::pair{1, 1}, {1, 4}, {3, 1}}) Keep(spread, r, c, {1, 2});
  Keep(spread, 3, 4, {1, 2, 3});
  EXPECT_EQ(Produce(ScaleUniqueLoop, spread).name, "none");

  // Only the loop and BUG rest on uniqueness, and the loop asks for it.
  for (const ScaleProducerEntry& p : ScaleProducers())
    EXPECT_EQ(p.needsUnique, std::string(p.what) == "unique loop" || std::string(p.what) == "bug")
        << p.what;
}

TEST(ScaleChains, TurbotFishAndAlignedPairs) {
  // 5 in column 1 only at r2 and r6, in column 4 only at r3 and r6: one of r2c1 and r3c4 holds
  // it, so the cells seeing both lose it, each by a chain of six nodes.
  Board fish = Empty9();
  for (int r = 1; r <= 9; ++r) {
    if (r != 2 && r != 6) Strike(fish, r, 1, {5});
    if (r != 3 && r != 6) Strike(fish, r, 4, {5});
  }
  ScaleStep step;
  ASSERT_TRUE(ScaleForcingChainsAndCycles(Grid(fish), step));
  EXPECT_EQ(step.name, "Turbot Fish");
  EXPECT_DOUBLE_EQ(step.difficulty, 6.6);
  EXPECT_EQ(step.chain.size(), 6u);
  ASSERT_EQ(step.removals.size(), 1u);
  const Candidate removed = step.removals[0];
  EXPECT_EQ(removed.digit, 5);
  const int row = CellRow(removed.cell, 9), column = CellColumn(removed.cell, 9);
  EXPECT_TRUE((row == 2 && column >= 4 && column <= 6) || (row == 3 && column <= 3))
      << Grid(fish).CellName(removed.cell);
  // The chain starts and ends on the removed candidate, on then off.
  EXPECT_EQ(step.chain.front(), (ScaleNode{removed, true}));
  EXPECT_EQ(step.chain.back(), (ScaleNode{removed, false}));

  // 6x6: r1c3 {1,2} sees r1c1 {1,2} and r1c2. r1c2 at 1 leaves r1c1 only 2 and empties r1c3,
  // and so for 2: the pair r1c1, r1c2, the first in reading order, takes 1 and 2 from r1c2.
  Board six = test::Empty(3, 2);
  Keep(six, 1, 1, {1, 2});
  Keep(six, 1, 3, {1, 2});
  ScaleStep ape;
  ASSERT_TRUE(ScaleAlignedPairExclusion(Grid(six), ape));
  EXPECT_EQ(ape.name, "Aligned Pair Exclusion");
  EXPECT_DOUBLE_EQ(ape.difficulty, 6.2);
  EXPECT_EQ(ape.removals, (std::vector<Candidate>{{At(1, 2, 6), 1}, {At(1, 2, 6), 2}}));
}

TEST(ScaleChains, NishioOnFourByFour) {
  // 4x4: 1 only in columns 1 and 2 of rows 1 and 3. Taking r2c1 as 1 strikes r1c1 (column)
  // and r1c2 (box), leaving row 1 no place: five nodes, 7.5.
  Board four = test::Empty(2, 2);
  for (const int r : {1, 3})
    for (const int c : {3, 4}) Strike(four, r, c, {1});
  ScaleStep step;
  ASSERT_TRUE(ScaleNishio(Grid(four), step));
  EXPECT_EQ(step.name, "Nishio Forcing Chains");
  EXPECT_EQ(step.complexity, 5);
  EXPECT_DOUBLE_EQ(step.difficulty, 7.5);
  ASSERT_EQ(step.removals.size(), 1u);
  EXPECT_EQ(step.removals[0].digit, 1);
  const int row = CellRow(step.removals[0].cell, 4), column = CellColumn(step.removals[0].cell, 4);
  EXPECT_TRUE((row == 2 || row == 4) && column <= 2) << Grid(four).CellName(step.removals[0].cell);
  // The dynamic chains see it too, at their own base.
  ScaleStep dynamic;
  ASSERT_TRUE(ScaleDynamicChains(Grid(four), 0, dynamic));
  EXPECT_GE(dynamic.difficulty, 8.5);
}

struct Sample {
  const char* file;
  int boxWidth, boxHeight;
  int every;  // every k-th puzzle of the set
};

// Every step of a walk, placements and removals, against the one solution; false for a puzzle
// of several solutions. The walk remembers its passes, as the rating does, and each step must be
// the one a search of the whole grid finds.
bool WalkAgainstSolution(const std::string& line, int boxWidth, int boxHeight) {
  const Board board = FromText(line, boxWidth, boxHeight);
  auto solved = std::make_unique<Board>(board);
  if (SolveBruteForce(*solved, true) != 1) return false;
  SolveBruteForce(*solved, false);
  const std::vector<std::uint8_t> solution = ValuesInCellOrder(*solved);
  Grid g(board);
  ScaleStep step, whole;
  ScaleMemory memory;
  while (g.EmptyCells() > 0 && NextScaleStep(g, true, step, 1e9, &memory)) {
    EXPECT_TRUE(NextScaleStep(g, true, whole)) << line;
    EXPECT_EQ(whole.name, step.name) << line;
    EXPECT_EQ(whole.placements, step.placements) << step.name << " in " << line;
    EXPECT_EQ(whole.removals, step.removals) << step.name << " in " << line;
    for (const Candidate& p : step.placements)
      EXPECT_EQ(solution[p.cell], p.digit) << step.name << " places wrongly in " << line;
    for (const Candidate& r : step.removals)
      EXPECT_NE(solution[r.cell], r.digit) << step.name << " removes wrongly in " << line;
    if (::testing::Test::HasFailure()) break;
    ApplyScaleStep(g, step);
  }
  return true;
}

TEST(ScaleSoundness, StepsAgreeWithTheSolution) {
  const Sample samples[] = {
      {"top95.txt", 3, 3, 10},
      {"top1465.txt", 3, 3, 150},
      {"mixed-9x9.txt", 3, 3, 3},
      {"aco-6x6-box3x2.txt", 3, 2, 21},
      {"aco-12x12-box4x3.txt", 4, 3, 35},
      {"janko-16x16.txt", 4, 4, 1},
      {"forum-hardest-1106.txt", 3, 3, 1000},  // its first: nested chains at level 2
  };
  for (const Sample& sample : samples) {
    int walked = 0, index = 0;
    for (const std::string& line : test::ReadLines(sample.file)) {
      if (index++ % sample.every != 0) continue;
      walked += WalkAgainstSolution(line, sample.boxWidth, sample.boxHeight);
      ASSERT_FALSE(HasFailure());
    }
    EXPECT_GT(walked, 0) << sample.file;
  }
  // Puzzles of top1465 whose walks take aligned pair or triplet exclusions on the way.
  for (const char* line :
       {"........5.4.....7..761.43...85.6...........51.6.2.......2.....9...4.8.....37...1.",
        ".1...57.4...7...9...8.....58.4...1...2.14.....9...8.........273..3.8.......5.6...",
        "...7.....12.....84....8.....945.....3....2..67....45........16.6.1..73.5....5...7",
        "....6...4..6.3....1..4..5.77.....8.5...8.....6.8....9...2.9....4....32....97..1..",
        ".237....68...6.59.9.....7......4.97.3.7.96..2.........5..47.........2....8.......",
        "7.......4...29....6...8..5....7..8...8...1.9...4.3.2...2.3....6176....2.4........"}) {
    EXPECT_TRUE(WalkAgainstSolution(line, 3, 3)) << line;
    ASSERT_FALSE(HasFailure());
  }
}

}  // namespace
}  // namespace numquill
