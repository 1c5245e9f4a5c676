// The next logical step for a board, and a puzzle's difficulty.
#pragma once

#include <array>

#include "board/board.h"
#include "logic/grid.h"
#include "logic/step.h"
#include "solve/searchcontrol.h"

namespace numquill {

// A fault of the board (a repeated digit, a cell with no candidate, a digit with no place in a
// unit), as a step naming it and its cells; false when there is none.
bool FindFault(const Grid& g, Step& step);

// The simplest step that applies to the grid: a fault, a technique's step, Solved when the
// board is full, or Stuck when no technique applies. Unique rectangles are tried only with
// `unique` (the puzzle is known to have exactly one solution).
Step NextStep(const Grid& g, bool unique);
// The same, trying only techniques of at most `maxDifficulty`: Stuck when none of those applies.
Step NextStep(const Grid& g, bool unique, double maxDifficulty);

// The step for a grid whose puzzle has `solutions` solutions (0, 1, or 2 for several): a fault,
// the puzzle's having no solution, or NextStep with unique rectangles where the solution is one.
// Where there are several, a Stuck step says so: logic cannot choose between them.
Step StepFor(const Grid& g, int solutions);

// The same for a board as the window shows it, counting its solutions itself.
Step NextStep(const Board& board);

// Makes the step's placements and removals on the grid.
void ApplyStep(Grid& g, const Step& step);

enum class Level { Easy, Medium, Hard, Expert, Extreme };
const char* LevelName(Level level);  // "easy" ...
// The level of a score: singles easy; intersections, pairs and X-Wings medium; triples, the
// small fish and wings hard; quads, colouring and chains expert; forcing chains and trial
// extreme.
Level LevelOf(double score);
// The highest score of a level (extreme has none).
double MaxScore(Level level);

// Why a board has no rating: a rule broken, no solution, or several solutions (logic alone
// cannot finish a puzzle that has more than one).
enum class RatingFault { None, BrokenRule, NoSolution, SeveralSolutions };

struct Rating {
  bool cancelled = false;
  bool fault = false;  // no rating: `faultKind` says why, `faultText` in a sentence
  RatingFault faultKind = RatingFault::None;
  bool solved = false;  // logic alone solved it (otherwise trial is needed, and it is extreme)
  Level level = Level::Easy;
  double score = 0;
  Technique hardest = Technique::Solved;
  std::string faultText;
  // How often each technique was used.
  std::array<int, static_cast<int>(Technique::Solved) + 1> used{};
};

// Solves by always taking the simplest step; the score is the hardest step's difficulty. Checks
// `control` between steps.
Rating RatePuzzle(const Board& board, SearchControl* control = nullptr);
// The same for a puzzle known to have `solutions` solutions (capped at 2), giving up as soon as
// a step needs more than `maxScore` (the rating then has that step's difficulty and solved
// false): the generator asks this of every puzzle it makes on its way.
Rating RatePuzzle(const Board& board, int solutions, double maxScore, SearchControl* control);

}  // namespace numquill
