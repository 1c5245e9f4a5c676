// Fish, Skyscraper, 2-String Kite, simple colouring and the wings, each on a board made for it,
// then all of them on public puzzles with every removal checked against the solution.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <iterator>
#include <string>
#include <vector>

#include "logic/grid.h"
#include "logic/step.h"
#include "logic/techniques.h"
#include "logic_util.h"
#include "solve/solver.h"

namespace numquill {
namespace {

using test::At;
using test::Keep;

// Written row first, like the r2c3 names in the step texts, while Board::Cells is indexed column
// first. The helpers below swap the two, so the tables can be read against the texts.
struct RC {
  int row, column;
};

// The digit stays a candidate only in these cells.
void OnlyIn(Board& b, int digit, const std::vector<RC>& places) {
  // x runs over columns and y over rows. Cells of `places` are left as they are, not given the
  // digit, so it stays there only if the board still allows it; on the empty boards used here it
  // does.
  for (int x = 1; x <= b.GridSize; ++x)
    for (int y = 1; y <= b.GridSize; ++y) {
      const bool keep = std::any_of(places.begin(), places.end(),
                                    [&](RC p) { return p.row == y && p.column == x; });
      if (!keep) b.Cells[x][y].Impossible.Set(digit, true);
    }
  // One recount after all the marks is enough, and it must come before a Grid is built, or the
  // finders would see the old candidates.
  b.FindPossibilities();
}

// The digit leaves rows r1..r2 x columns c1..c2, but for the cells in `keep`.
void StrikeExcept(Board& b, int digit, RC from, RC to, const std::vector<RC>& keep) {
  // Both corners are inclusive and cells outside the rectangle keep the digit. {3, 1} to {4, 3} is
  // rows 3 and 4, columns 1 to 3, which is box 3 on a 6x6 board with 3x2 boxes; a whole row or
  // column is a rectangle one cell wide.
  for (int x = from.column; x <= to.column; ++x)
    for (int y = from.row; y <= to.row; ++y) {
      const bool kept =
          std::any_of(keep.begin(), keep.end(), [&](RC p) { return p.row == y && p.column == x; });
      if (!kept) b.Cells[x][y].Impossible.Set(digit, true);
    }
  b.FindPossibilities();
}

using Finder = bool (*)(const Grid&, Step&);

// FindFish takes the number of base lines as an extra argument. These three wrappers fix it at 2,
// 3 and 4 so that each size fits the Finder type and can stand in the tables and in kAll.
bool XWing(const Grid& g, Step& s) {
  return FindFish(g, 2, s);
}
bool Swordfish(const Grid& g, Step& s) {
  return FindFish(g, 3, s);
}
bool Jellyfish(const Grid& g, Step& s) {
  return FindFish(g, 4, s);
}

// One board and the whole step expected from it. There is a single `digit` for all removals, so a
// pattern that removes two different digits cannot be described here. `setup` is a plain function
// pointer, so its lambda may not capture anything.
struct Case {
  const char* name;
  int boxWidth, boxHeight;
  void (*setup)(Board&);
  Finder find;
  Technique technique;
  int digit;                // the digit the step removes
  std::vector<RC> cells;    // the pattern's cells
  std::vector<RC> removed;  // where the digit goes
  std::string text;
};

// A near miss: the board looks like the pattern but proves nothing.
struct Miss {
  const char* name;
  int boxWidth, boxHeight;
  void (*setup)(Board&);
  Finder find;
};

// Sorting lets the tables list cells in whatever order explains the pattern best; the caller has
// to sort the finder's cells too before comparing.
std::vector<int> Cells(const std::vector<RC>& at, int n) {
  std::vector<int> cells;
  for (const RC p : at) cells.push_back(At(p.row, p.column, n));
  std::sort(cells.begin(), cells.end());
  return cells;
}

// Runs the finder on an empty board changed only by `setup` and compares every part of the step:
// technique, difficulty, removals, pattern cells and text. Removals must match exactly, so one too
// many fails just as one too few does.
void ExpectFires(const Case& c) {
  SCOPED_TRACE(c.name);
  Board b = test::Empty(c.boxWidth, c.boxHeight);
  c.setup(b);
  const Grid g(b);
  const int n = g.n();
  Step s;
  // Fatal, because the checks below would otherwise read a step that no finder filled in.
  ASSERT_TRUE(c.find(g, s));
  EXPECT_EQ(s.technique, c.technique);
  EXPECT_EQ(s.difficulty, BaseDifficulty(c.technique));

  std::vector<Candidate> removed, expected;
  for (const Candidate r : s.removals) removed.push_back(r);
  // Comes out in cell order because Cells sorts, and with one digit per case that is already the
  // order the found removals are sorted into below.
  for (const int cell : Cells(c.removed, n)) expected.push_back({cell, c.digit});
  // The digit breaks ties, so a step that wrongly removes two digits from one cell still gives a
  // stable list to print.
  auto order = [](Candidate a, Candidate b) {
    return a.cell != b.cell ? a.cell < b.cell : a.digit < b.digit;
  };
  std::sort(removed.begin(), removed.end(), order);
  EXPECT_EQ(removed, expected);

  std::vector<int> cells = s.cells;
  std::sort(cells.begin(), cells.end());
  EXPECT_EQ(cells, Cells(c.cells, n));
  // The pattern's candidates must exist on the grid and lie in the cells the step names, so a step
  // cannot rest on a digit already struck out.
  for (const Candidate p : s.pattern) {
    EXPECT_TRUE(g.Has(p.cell, p.digit));
    EXPECT_NE(std::find(cells.begin(), cells.end(), p.cell), cells.end());
  }
  // The text also fixes the order in which removals are listed, which the sorted comparison above
  // leaves open.
  EXPECT_EQ(s.text, c.text);
}

// The finder must return false. If it fires after all, the text of the unwanted step is printed,
// which shows what it took for the pattern.
void ExpectQuiet(const Miss& m) {
  SCOPED_TRACE(m.name);
  Board b = test::Empty(m.boxWidth, m.boxHeight);
  m.setup(b);
  Step s;
  EXPECT_FALSE(m.find(Grid(b), s)) << s.text;
}

TEST(PatternsFish, FindsTheFishAndNamesIt) {
  const Case cases[] = {
      {"x-wing in rows",
       3,
       3,
       [](Board& b) {
         // Rows 2 and 7 offer 4 the same two columns, 3 and 8. r5c3 and r9c8 are the victims; r5c1
         // and r9c2 give their rows a second place outside those columns and, like r1c5 and r4c6,
         // must survive.
         OnlyIn(b, 4,
                {{1, 5}, {2, 3}, {2, 8}, {4, 6}, {5, 1}, {5, 3}, {7, 3}, {7, 8}, {9, 2}, {9, 8}});
       },
       XWing,
       Technique::XWing,
       4,
       {{2, 3}, {2, 8}, {7, 3}, {7, 8}},
       {{5, 3}, {9, 8}},
       "X-Wing: 4 in rows 2 and 7 lies only in columns 3 and 8, so it goes from the rest of "
       "those columns; r5c3 loses 4, r9c8 loses 4."},
      {"swordfish in columns, one with three places",
       3,
       3,
       [](Board& b) {
         // Column 2 has rows 1 and 4, column 5 has rows 4 and 9, column 8 has all of 1, 4 and 9.
         // Together they span three rows, which is all a swordfish needs; a base line need not
         // fill every cover line.
         OnlyIn(b, 6,
                {{1, 2}, {4, 2}, {4, 5}, {9, 5}, {1, 8}, {4, 8}, {9, 8}, {1, 7}, {4, 3}, {9, 1}});
       },
       Swordfish,
       Technique::Swordfish,
       6,
       {{1, 2}, {4, 2}, {4, 5}, {9, 5}, {1, 8}, {4, 8}, {9, 8}},
       {{1, 7}, {4, 3}, {9, 1}},
       "Swordfish: 6 in columns 2, 5 and 8 lies only in rows 1, 4 and 9, so it goes from the "
       "rest of those rows; r1c7 loses 6, r4c3 loses 6, r9c1 loses 6."},
      {"jellyfish in rows",
       3,
       3,
       [](Board& b) {
         // The base rows hold two or three places each: row 1 in columns 1 and 4, row 3 in 4, 6
         // and 9, row 6 in 1 and 9, row 8 in 6 and 9. Their union is four columns. The last three
         // cells are the victims, which the text lists by column, not by row.
         OnlyIn(b, 9,
                {{1, 1},
                 {1, 4},
                 {3, 4},
                 {3, 6},
                 {3, 9},
                 {6, 1},
                 {6, 9},
                 {8, 6},
                 {8, 9},
                 {2, 1},
                 {5, 6},
                 {9, 4}});
       },
       Jellyfish,
       Technique::Jellyfish,
       9,
       {{1, 1}, {1, 4}, {3, 4}, {3, 6}, {3, 9}, {6, 1}, {6, 9}, {8, 6}, {8, 9}},
       {{2, 1}, {5, 6}, {9, 4}},
       "Jellyfish: 9 in rows 1, 3, 6 and 8 lies only in columns 1, 4, 6 and 9, so it goes from "
       "the rest of those columns; r2c1 loses 9, r9c4 loses 9, r5c6 loses 9."},
      {"x-wing in columns, 6x6 with 3x2 boxes",
       3,
       2,
       [](Board& b) {
         // Row 3 also has exactly two places, columns 3 and 4, but no second row shares them, so
         // both stay.
         OnlyIn(b, 5, {{1, 2}, {5, 2}, {1, 6}, {5, 6}, {1, 4}, {5, 1}, {3, 3}, {3, 4}});
       },
       XWing,
       Technique::XWing,
       5,
       {{1, 2}, {5, 2}, {1, 6}, {5, 6}},
       {{1, 4}, {5, 1}},
       "X-Wing: 5 in columns 2 and 6 lies only in rows 1 and 5, so it goes from the rest of "
       "those rows; r1c4 loses 5, r5c1 loses 5."},
      {"swordfish in rows, 12x12 with 4x3 boxes",
       4,
       3,
       [](Board& b) {
         // Every base row has two of the three cover columns, so no two rows alone make an X-Wing.
         // Digit 10 appears as A in the text, while the table keeps the number. r5c4 lies outside
         // the cover columns and stays.
         OnlyIn(b, 10,
                {{3, 2},
                 {3, 9},
                 {7, 9},
                 {7, 12},
                 {11, 2},
                 {11, 12},
                 {1, 2},
                 {8, 9},
                 {12, 12},
                 {5, 4}});
       },
       Swordfish,
       Technique::Swordfish,
       10,
       {{3, 2}, {3, 9}, {7, 9}, {7, 12}, {11, 2}, {11, 12}},
       {{1, 2}, {8, 9}, {12, 12}},
       "Swordfish: A in rows 3, 7 and 11 lies only in columns 2, 9 and 12, so it goes from the "
       "rest of those columns; r1c2 loses A, r8c9 loses A, r12c12 loses A."},
  };
  for (const Case& c : cases) ExpectFires(c);
}

TEST(PatternsFish, NearMissesDoNotFire) {
  const Miss misses[] = {
      {"a base row with a third place", 3, 3,
       [](Board& b) {
         // With r7c5 open, row 7 may place its 4 outside columns 3 and 8, so r5c3 or r9c8 could
         // still be right.
         OnlyIn(b, 4, {{2, 3}, {2, 8}, {7, 3}, {7, 5}, {7, 8}, {5, 3}, {9, 8}});
       },
       XWing},
      {"a base row with a single place", 3, 3,
       [](Board& b) {
         // Row 7 has only r7c3 left, which is a hidden single; a base line is expected to have at
         // least two places.
         OnlyIn(b, 4, {{2, 3}, {2, 8}, {7, 3}, {5, 3}, {9, 8}});
       },
       XWing},
      {"nothing else in the cover lines", 3, 3,
       [](Board& b) {
         // The X-Wing itself is complete, but columns 3 and 8 hold no further 4. A finder must not
         // report a step that removes nothing.
         OnlyIn(b, 4, {{2, 3}, {2, 8}, {7, 3}, {7, 8}, {5, 1}});
       },
       XWing},
      {"three columns over four rows", 3, 3,
       [](Board& b) {
         // Column 2 has rows 1 and 4, column 5 rows 4 and 9, column 8 rows 1 and 7: four rows for
         // three columns, so one row may take its 6 elsewhere.
         OnlyIn(b, 6, {{1, 2}, {4, 2}, {4, 5}, {9, 5}, {1, 8}, {7, 8}, {1, 7}, {4, 3}, {9, 1}});
       },
       Swordfish},
      {"four rows over five columns, 12x12", 4, 3,
       [](Board& b) {
         // Rows 1, 4, 7, 10 and 12 form a ring over columns 1, 5, 9, 12 and 2, a fish of five
         // lines. Any four of them still span five columns, so size 4 finds nothing, though r6c5
         // would fall to the larger fish.
         OnlyIn(b, 3,
                {{1, 1},
                 {1, 5},
                 {4, 5},
                 {4, 9},
                 {7, 9},
                 {7, 12},
                 {10, 12},
                 {10, 2},
                 {12, 2},
                 {12, 1},
                 {6, 5},
                 {6, 7}});
       },
       Jellyfish},
  };
  for (const Miss& m : misses) ExpectQuiet(m);
}

TEST(PatternsSkyscraper, FindsTheTowersAndWhatBothTopsSee) {
  const Case cases[] = {
      {"rows",
       3,
       3,
       [](Board& b) {
         // Column 1 can hold only one of r1c1 and r6c1, so at least one of the tops r1c5 and r6c6
         // is a 3. r2c6 shares box 2 with the first and column 6 with the second; r4c5 shares
         // column 5 and box 5.
         OnlyIn(b, 3, {{1, 1}, {1, 5}, {6, 1}, {6, 6}, {2, 6}, {4, 5}});
       },
       FindSkyscraper,
       Technique::Skyscraper,
       3,
       {{1, 1}, {1, 5}, {6, 1}, {6, 6}},
       {{2, 6}, {4, 5}},
       "Skyscraper: 3 in rows 1 and 6 lies only in r1c1, r1c5, r6c1 and r6c6, and as r1c1 and "
       "r6c1 share column 1, r1c5 or r6c6 holds it; r4c5 loses 3, r2c6 loses 3."},
      {"columns, 12x12 with 4x3 boxes",
       4,
       3,
       [](Board& b) {
         // r1c11 gives row 1 a third place: the shared line needs no strong link, only the two
         // columns do. r5c10 sees the top r5c2 along row 5 but not r6c7, so it keeps its 2.
         OnlyIn(b, 2, {{1, 2}, {5, 2}, {1, 7}, {6, 7}, {1, 11}, {5, 6}, {6, 3}, {5, 10}});
       },
       FindSkyscraper,
       Technique::Skyscraper,
       2,
       {{1, 2}, {5, 2}, {1, 7}, {6, 7}},
       {{6, 3}, {5, 6}},
       "Skyscraper: 2 in columns 2 and 7 lies only in r1c2, r5c2, r1c7 and r6c7, and as r1c2 "
       "and r1c7 share row 1, r5c2 or r6c7 holds it; r6c3 loses 2, r5c6 loses 2."},
  };
  for (const Case& c : cases) ExpectFires(c);

  const Miss misses[] = {
      {"bases in different columns", 3, 3,
       [](Board& b) {
         // The lower ends r1c1 and r6c2 do not see each other, so both can be 3 and both tops
         // empty.
         OnlyIn(b, 3, {{1, 1}, {1, 5}, {6, 2}, {6, 6}, {2, 6}, {4, 5}});
       },
       FindSkyscraper},
      {"both ends shared is an X-Wing", 3, 3,
       [](Board& b) {
         // Rows 1 and 6 use the same columns 1 and 5. r3c5 could go, but by the X-Wing, so the
         // skyscraper finder has to leave the board alone.
         OnlyIn(b, 3, {{1, 1}, {1, 5}, {6, 1}, {6, 5}, {3, 5}});
       },
       FindSkyscraper},
  };
  for (const Miss& m : misses) ExpectQuiet(m);
}

TEST(PatternsTwoStringKite, FindsTheKiteAndItsCrossCell) {
  const Case cases[] = {
      {"9x9",
       3,
       3,
       [](Board& b) {
         // Box 1 can hold only one of r2c2 and r3c1, so r2c7 or r8c1 is a 5. r8c7 sees the first
         // along column 7 and the second along row 8.
         OnlyIn(b, 5, {{2, 2}, {2, 7}, {3, 1}, {8, 1}, {8, 7}});
       },
       FindTwoStringKite,
       Technique::TwoStringKite,
       5,
       {{2, 2}, {2, 7}, {3, 1}, {8, 1}},
       {{8, 7}},
       "2-String Kite: 5 in row 2 lies only in r2c2 and r2c7 and in column 1 only in r3c1 and "
       "r8c1, and as r2c2 and r3c1 share box 1, r2c7 or r8c1 holds it; r8c7 loses 5."},
      {"6x6 with 3x2 boxes",
       3,
       2,
       [](Board& b) {
         // The shared box 3 covers rows 3 and 4 and columns 1 to 3, so a finder that mixed up box
         // width and height would miss the link between r3c2 and r4c3.
         OnlyIn(b, 4, {{3, 2}, {3, 6}, {4, 3}, {1, 3}, {1, 6}});
       },
       FindTwoStringKite,
       Technique::TwoStringKite,
       4,
       {{3, 2}, {3, 6}, {4, 3}, {1, 3}},
       {{1, 6}},
       "2-String Kite: 4 in row 3 lies only in r3c2 and r3c6 and in column 3 only in r1c3 and "
       "r4c3, and as r3c2 and r4c3 share box 3, r3c6 or r1c3 holds it; r1c6 loses 4."},
  };
  for (const Case& c : cases) ExpectFires(c);

  const Miss misses[] = {
      {"the strings share a cell", 3, 3,
       [](Board& b) {
         // Row 2 and column 1 meet in r2c1. If that one cell holds the 5, both far ends are empty
         // and r8c7 may be a 5, so nothing follows.
         OnlyIn(b, 5, {{2, 1}, {2, 7}, {8, 1}, {8, 7}});
       },
       FindTwoStringKite},
      {"the inner ends in different boxes", 3, 3,
       [](Board& b) {
         // r2c2 lies in box 1 and r4c1 in box 4. Both can be 5, which leaves both far ends empty.
         OnlyIn(b, 5, {{2, 2}, {2, 7}, {4, 1}, {8, 1}, {8, 7}});
       },
       FindTwoStringKite},
  };
  for (const Miss& m : misses) ExpectQuiet(m);
}

TEST(PatternsSimpleColouring, WrapAndTrap) {
  const Case cases[] = {
      {"a colour that sees itself is false",
       3,
       3,
       [](Board& b) {
         // The chain r1c1, r7c1, r7c6, r2c6, r2c2 alternates colours, so its ends match, and they
         // meet in box 1. r3c3 is a third place in that box; without it the two ends would
         // themselves be a conjugate pair.
         OnlyIn(b, 7, {{1, 1}, {7, 1}, {7, 6}, {2, 6}, {2, 2}, {3, 3}});
       },
       FindSimpleColouring,
       Technique::SimpleColouring,
       7,
       {{1, 1}, {7, 1}, {7, 6}, {2, 6}, {2, 2}},
       {{1, 1}, {2, 2}, {7, 6}},
       "Simple colouring: the conjugate pairs of 7 colour r1c1, r2c2 and r7c6 against r7c1 and "
       "r2c6, and r1c1 and r2c2 share a colour and see each other, so that colour is false; "
       "r1c1 loses 7, r2c2 loses 7, r7c6 loses 7."},
      {"a cell that sees both colours",
       3,
       3,
       [](Board& b) {
         // r2c3 sees r1c1 in box 1 and r2c6 in row 2, which have opposite colours. r2c8 and r3c2
         // see one colour each and stay; they also give row 2 and box 1 a third place, so the
         // chain does not grow into r2c3.
         OnlyIn(b, 7, {{1, 1}, {7, 1}, {7, 6}, {2, 6}, {2, 3}, {2, 8}, {3, 2}});
       },
       FindSimpleColouring,
       Technique::SimpleColouring,
       7,
       {{1, 1}, {7, 1}, {7, 6}, {2, 6}},
       {{2, 3}},
       "Simple colouring: the conjugate pairs of 7 colour r1c1 and r7c6 against r7c1 and r2c6, "
       "so one colour holds 7 and a cell that sees both colours loses it; r2c3 loses 7."},
      {"a cell that sees both colours, 12x12 with 4x3 boxes",
       4,
       3,
       [](Board& b) {
         // Box 1 is four columns wide here and still joins r1c1 with r2c3. Digit 11 is written B
         // in the text.
         OnlyIn(b, 11, {{1, 1}, {9, 1}, {9, 7}, {2, 7}, {2, 3}, {2, 10}, {3, 2}});
       },
       FindSimpleColouring,
       Technique::SimpleColouring,
       11,
       {{1, 1}, {9, 1}, {9, 7}, {2, 7}},
       {{2, 3}},
       "Simple colouring: the conjugate pairs of B colour r1c1 and r9c7 against r9c1 and r2c7, "
       "so one colour holds B and a cell that sees both colours loses it; r2c3 loses B."},
  };
  for (const Case& c : cases) ExpectFires(c);

  const Miss misses[] = {
      {"a single conjugate pair", 3, 3,
       [](Board& b) {
         // r2c3 sees both ends of the pair, yet the finder must stay quiet: a lone pair inside a
         // box is the simpler locked-candidates case.
         OnlyIn(b, 7, {{1, 1}, {1, 2}, {2, 3}});
       },
       FindSimpleColouring},
      {"a cell that sees one colour twice", 3, 3,
       [](Board& b) {
         // The chain is r1c1, r7c1, r7c6. r1c6 sees its two ends, which share a colour, but not
         // r7c1 between them; if r7c1 holds the 7, r1c6 may hold one too.
         OnlyIn(b, 7, {{1, 1}, {7, 1}, {7, 6}, {1, 6}, {1, 9}, {4, 6}});
       },
       FindSimpleColouring},
  };
  for (const Miss& m : misses) ExpectQuiet(m);
}

TEST(PatternsXYWing, PincersTakeTheirCommonDigit) {
  const Case cases[] = {
      {"9x9",
       3,
       3,
       [](Board& b) {
         // If the pivot r5c5 is 1, r5c1 becomes 3; if it is 2, r2c5 does. Only r2c1, in the column
         // of one pincer and the row of the other, sees both.
         Keep(b, 5, 5, {1, 2});
         Keep(b, 5, 1, {1, 3});
         Keep(b, 2, 5, {2, 3});
       },
       FindXYWing,
       Technique::XYWing,
       3,
       {{5, 5}, {5, 1}, {2, 5}},
       {{2, 1}},
       "XY-Wing: r5c5 holds 1 or 2, so one of r5c1 (1 or 3) and r2c5 (2 or 3) holds 3; r2c1 "
       "loses 3."},
      // A pincer in the pivot's box: what sees both runs along a row into two boxes.
      {"12x12 with 4x3 boxes",
       4,
       3,
       [](Board& b) {
         // r4c1 to r4c4 share a box with r5c2 and row 4 with r4c8; r5c5, r5c7 and r5c8 share row 5
         // with r5c2 and a box with r4c8. The pivot r5c6 sees both as well but has no 3 to lose.
         Keep(b, 5, 6, {1, 2});
         Keep(b, 5, 2, {1, 3});
         Keep(b, 4, 8, {2, 3});
       },
       FindXYWing,
       Technique::XYWing,
       3,
       {{5, 6}, {5, 2}, {4, 8}},
       {{4, 1}, {4, 2}, {4, 3}, {4, 4}, {5, 5}, {5, 7}, {5, 8}},
       "XY-Wing: r5c6 holds 1 or 2, so one of r5c2 (1 or 3) and r4c8 (2 or 3) holds 3; r4c1 "
       "loses 3, r4c2 loses 3, r4c3 loses 3, r4c4 loses 3, r5c5 loses 3, r5c7 loses 3, r5c8 "
       "loses 3."},
  };
  for (const Case& c : cases) ExpectFires(c);

  const Miss misses[] = {
      {"pincers with different third digits", 3, 3,
       [](Board& b) {
         // One pincer would become 3 and the other 4, so no digit is certain to be in either.
         Keep(b, 5, 5, {1, 2});
         Keep(b, 5, 1, {1, 3});
         Keep(b, 2, 5, {2, 4});
       },
       FindXYWing},
      {"a pincer that does not see the pivot", 3, 3,
       [](Board& b) {
         Keep(b, 5, 5, {1, 2});
         Keep(b, 5, 1, {1, 3});
         // r2c6 shares no row, column or box with r5c5, so a 2 in the pivot does not force it to
         // 3.
         Keep(b, 2, 6, {2, 3});
       },
       FindXYWing},
  };
  for (const Miss& m : misses) ExpectQuiet(m);
}

TEST(PatternsXYZWing, OnlyCellsThatAlsoSeeThePivot) {
  const Case cases[] = {
      {"9x9",
       3,
       3,
       [](Board& b) {
         // The pivot may be the 3 itself, so a victim has to see all three cells. r1c1 shares the
         // pivot's box and r2c7 its row, which leaves the rest of row 2 inside box 1.
         Keep(b, 2, 2, {1, 2, 3});
         Keep(b, 1, 1, {1, 3});
         Keep(b, 2, 7, {2, 3});
       },
       FindXYZWing,
       Technique::XYZWing,
       3,
       {{2, 2}, {1, 1}, {2, 7}},
       {{2, 1}, {2, 3}},
       "XYZ-Wing: r2c2 holds 1, 2 or 3, so one of r2c2, r1c1 (1 or 3) and r2c7 (2 or 3) holds "
       "3; r2c1 loses 3, r2c3 loses 3."},
      {"6x6 with 3x2 boxes",
       3,
       2,
       [](Board& b) {
         // Box 1 covers rows 1 and 2 and columns 1 to 3, so r2c3 sees the pivot by box and r1c5 by
         // row. The victims are the rest of row 1 in that box.
         Keep(b, 1, 2, {1, 2, 3});
         Keep(b, 2, 3, {1, 3});
         Keep(b, 1, 5, {2, 3});
       },
       FindXYZWing,
       Technique::XYZWing,
       3,
       {{1, 2}, {2, 3}, {1, 5}},
       {{1, 1}, {1, 3}},
       "XYZ-Wing: r1c2 holds 1, 2 or 3, so one of r1c2, r2c3 (1 or 3) and r1c5 (2 or 3) holds "
       "3; r1c1 loses 3, r1c3 loses 3."},
  };
  for (const Case& c : cases) ExpectFires(c);

  const Miss misses[] = {
      // r1c7 sees both pincers but not the pivot, so it keeps its 3.
      {"only cells away from the pivot hold z", 3, 3,
       [](Board& b) {
         Keep(b, 2, 2, {1, 2, 3});
         Keep(b, 1, 1, {1, 3});
         Keep(b, 2, 7, {2, 3});
         // r2c1 and r2c3 are the only cells that see all three of the wing, so without their 3 the
         // wing has nothing to remove.
         test::Strike(b, 2, 1, {3});
         test::Strike(b, 2, 3, {3});
       },
       FindXYZWing},
      {"pincers that leave the pivot's digits", 3, 3,
       [](Board& b) {
         Keep(b, 2, 2, {1, 2, 3});
         Keep(b, 1, 1, {1, 3});
         // The 4 is not among the pivot's digits: when the pivot is 2, this cell becomes 4 and no
         // 3 is forced.
         Keep(b, 2, 7, {2, 4});
       },
       FindXYZWing},
  };
  for (const Miss& m : misses) ExpectQuiet(m);
}

TEST(PatternsWWing, StrongLinkJoinsTwoPairs) {
  const Case cases[] = {
      {"link in a row",
       3,
       3,
       [](Board& b) {
         // r5c1 sees r1c1 and r5c9 sees r9c9. Whichever end of the link holds the 1 turns its
         // partner into 2, so r9c1 and r1c9, which see both pair cells, lose 2.
         Keep(b, 1, 1, {1, 2});
         Keep(b, 9, 9, {1, 2});
         StrikeExcept(b, 1, {5, 1}, {5, 9}, {{5, 1}, {5, 9}});
       },
       FindWWing,
       Technique::WWing,
       2,
       {{1, 1}, {9, 9}, {5, 1}, {5, 9}},
       {{9, 1}, {1, 9}},
       "W-Wing: r1c1 and r9c9 both hold 1 or 2, and 1 in row 5 lies only in r5c1 and r5c9, "
       "which see one each, so r1c1 or r9c9 holds 2; r9c1 loses 2, r1c9 loses 2."},
      {"link in a box, 6x6 with 3x2 boxes",
       3,
       2,
       [](Board& b) {
         // The link is the two places of 3 in box 3: r4c1 sees r1c1 down column 1 and r3c3 sees
         // r5c3 down column 3. The victims see one pair cell by column and the other by box.
         Keep(b, 1, 1, {3, 4});
         Keep(b, 5, 3, {3, 4});
         StrikeExcept(b, 3, {3, 1}, {4, 3}, {{4, 1}, {3, 3}});
       },
       FindWWing,
       Technique::WWing,
       4,
       {{1, 1}, {5, 3}, {4, 1}, {3, 3}},
       {{5, 1}, {6, 1}, {1, 3}, {2, 3}},
       "W-Wing: r1c1 and r5c3 both hold 3 or 4, and 3 in box 3 lies only in r4c1 and r3c3, "
       "which see one each, so r1c1 or r5c3 holds 4; r5c1 loses 4, r6c1 loses 4, r1c3 loses 4, "
       "r2c3 loses 4."},
  };
  for (const Case& c : cases) ExpectFires(c);

  const Miss misses[] = {
      {"the link ends in one of the pair", 3, 3,
       [](Board& b) {
         // One end of the link is r1c1 itself. If it holds the 1, r9c9 is free to be 1 too, so
         // neither of the pair is forced to 2.
         Keep(b, 1, 1, {1, 2});
         Keep(b, 9, 9, {1, 2});
         StrikeExcept(b, 1, {1, 1}, {9, 1}, {{1, 1}, {9, 1}});
       },
       FindWWing},
      {"the pair sees each other", 3, 3,
       [](Board& b) {
         // Two cells with the same two digits in one row are already a naked pair, which removes
         // more than the wing would.
         Keep(b, 1, 1, {1, 2});
         Keep(b, 1, 9, {1, 2});
         StrikeExcept(b, 1, {5, 1}, {5, 9}, {{5, 1}, {5, 9}});
       },
       FindWWing},
      {"a link end that sees neither", 3, 3,
       [](Board& b) {
         Keep(b, 1, 1, {1, 2});
         Keep(b, 9, 9, {1, 2});
         // r5c8 shares no unit with r1c1 or r9c9. A 1 there forces neither of them to 2.
         StrikeExcept(b, 1, {5, 1}, {5, 9}, {{5, 1}, {5, 8}});
       },
       FindWWing},
  };
  for (const Miss& m : misses) ExpectQuiet(m);
}

// Soundness on public puzzle sets: singles filled in by hand, then every pattern run on each
// state, each removal checked against the solution before it goes onto the board.

constexpr Finder kAll[] = {XWing,          Swordfish,         Jellyfish,
                           FindSkyscraper, FindTwoStringKite, FindSimpleColouring,
                           FindXYWing,     FindXYZWing,       FindWWing};

// Places naked and hidden singles until there are none, each checked against the solution.
void FillSingles(Board& b, const Board& solution) {
  // Each pass places one digit and then starts over with a new Grid, because a placement makes the
  // current one out of date; the `!placed` conditions end both searches at the first hit.
  for (bool placed = true; placed;) {
    placed = false;
    const Grid g(b);
    const int n = g.n();
    for (int cell = 0; cell < g.cells() && !placed; ++cell)
      if (std::popcount(g.cand(cell)) == 1) {
        const int x = CellColumn(cell, n), y = CellRow(cell, n);
        // Digit d is bit d of the mask, so the index of the lone bit is the digit: a mask with
        // only bit 5 set gives 5.
        b.Cells[x][y].Value = static_cast<std::uint8_t>(std::countr_zero(g.cand(cell)));
        placed = true;
      }
    for (int unit = 0; unit < 3 * n && !placed; ++unit)
      for (int d = 1; d <= n && !placed; ++d) {
        // The bits stand for positions within the unit, not for digits or cells, so UnitCell has
        // to turn the lone one into a cell. An empty mask is passed over like one with several
        // places.
        const std::uint32_t p = g.Places(unit, d);
        if (std::popcount(p) != 1) continue;
        const int cell = g.UnitCell(unit, std::countr_zero(p));
        b.Cells[CellColumn(cell, n)][CellRow(cell, n)].Value = static_cast<std::uint8_t>(d);
        placed = true;
      }
    if (!placed) break;
    b.FindPossibilities();
    for (int x = 1; x <= b.GridSize; ++x)
      for (int y = 1; y <= b.GridSize; ++y)
        if (b.Cells[x][y].Value) {
          // ASSERT only leaves this function, so the caller has to ask for a fatal failure before
          // it goes on.
          ASSERT_EQ(b.Cells[x][y].Value, solution.Cells[x][y].Value);
        }
  }
}

// Returns the techniques that fired on this puzzle, as a mask over kAll.
unsigned CheckPuzzle(Board b, const Board& solution) {
  // Bit k stands for kAll[k]. `b` is a copy, so the caller's puzzle stays as it was while singles
  // and removals go onto this one.
  unsigned fired = 0;
  const int n = b.GridSize;
  // A round fills singles, then runs all finders. Removals can open new singles and patterns, so
  // rounds repeat until one removes nothing; the candidates are finite, so this ends.
  for (bool changed = true; changed;) {
    FillSingles(b, solution);
    if (::testing::Test::HasFatalFailure()) return fired;
    // All finders of a round work on this one grid. Removals go onto the board at once but its
    // candidates are recounted only after the loop, so two techniques may remove the same
    // candidate in one round.
    const Grid g(b);
    changed = false;
    for (std::size_t k = 0; k < std::size(kAll); ++k) {
      Step s;
      if (!kAll[k](g, s)) continue;
      fired |= 1u << k;
      EXPECT_FALSE(s.removals.empty()) << s.text;
      for (const Candidate r : s.removals) {
        const int x = CellColumn(r.cell, n), y = CellRow(r.cell, n);
        EXPECT_TRUE(g.Has(r.cell, r.digit)) << s.text;
        if (solution.Cells[x][y].Value == r.digit) {
          ADD_FAILURE() << "removes the solution digit: " << s.text;
          // A board without its solution digit would make every later step meaningless, so the
          // puzzle is given up here.
          return fired;
        }
        b.Cells[x][y].Impossible.Set(r.digit, true);
        changed = true;
      }
    }
    b.FindPossibilities();
  }
  return fired;
}

struct Set {
  const char* file;
  int boxWidth, boxHeight;
  int every;  // every k-th puzzle: the sets run from few givens to many
  // "count:solution" per puzzle. No technique here leans on a unique solution, so any one
  // solution must survive every removal. Without it the puzzles are unique and solved here.
  const char* solutions;
};

TEST(PatternsSoundness, NoRemovalTakesASolutionDigit) {
  const Set sets[] = {
      {"top1465.txt", 3, 3, 2, nullptr},
      {"janko-16x16.txt", 4, 4, 1, "janko-16x16.count2.txt"},
      {"aco-12x12-box4x3.txt", 4, 3, 3, "aco-12x12-box4x3.count2.txt"},
      {"aco-6x6-box3x2.txt", 3, 2, 3, "aco-6x6-box3x2.count2.txt"},
      {"lewis-16x16.txt", 4, 4, 7, "lewis-16x16.count2.txt"},
      {"lewis-25x25.txt", 5, 5, 50, "lewis-25x25.count2.txt"},
  };
  unsigned fired = 0;
  for (const Set& set : sets) {
    SCOPED_TRACE(set.file);
    const std::vector<std::string> lines = test::ReadLines(set.file);
    std::vector<std::string> solutions;
    if (set.solutions) solutions = test::ReadLines(set.solutions);
    // k counts lines of the puzzle file and also picks the line in the solution file, so the two
    // files must run in parallel, with skipped puzzles present in both.
    for (std::size_t k = 0; k < lines.size(); k += set.every) {
      SCOPED_TRACE(lines[k]);
      const Board puzzle = test::FromText(lines[k], set.boxWidth, set.boxHeight);
      Board solution = puzzle;
      if (set.solutions) {
        const std::string& line = solutions[k];
        solution = test::FromText(line.substr(line.find(':') + 1), set.boxWidth, set.boxHeight);
        // The givens must agree with the solution, which catches a solution line that belongs to
        // another puzzle before a finder is blamed for it.
        for (int x = 1; x <= puzzle.GridSize; ++x)
          for (int y = 1; y <= puzzle.GridSize; ++y)
            if (puzzle.Cells[x][y].Value) {
              ASSERT_EQ(puzzle.Cells[x][y].Value, solution.Cells[x][y].Value);
            }
      } else {
        // The first call checks that there is exactly one solution, the second is there to leave
        // it in `solution`, which CheckPuzzle reads as the answer.
        ASSERT_EQ(SolveBruteForce(solution, true), 1);
        ASSERT_EQ(SolveBruteForce(solution, false), 1);
      }
      // Gathered over all sets, since no single puzzle has to show every technique. With nine
      // finders the full mask is 511.
      fired |= CheckPuzzle(puzzle, solution);
    }
  }
  // Every technique met the puzzles at least once, so none passes by never firing.
  EXPECT_EQ(fired, (1u << std::size(kAll)) - 1);
}

}  // namespace
}  // namespace numquill
