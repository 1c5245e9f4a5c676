// The next logical step for a board, and a puzzle's difficulty.
#pragma once

#include "board/board.h"
#include "logic/grid.h"
#include "logic/scale.h"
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

// The step Explain shows: the simplest on the players' scale, in our own finder's words where
// one finds a step the scale rates as simple, else the scale's own step, named as players name
// its pattern (a Skyscraper for a Turbot Fish of two parallel lines) and saying its rating.
// Stuck when the scale finds nothing. `control` can stop the scale's longer searches (then
// Stuck too).
Step ExplainStep(const Grid& g, bool unique, SearchControl* control = nullptr);
// The step's name as shown: its own, or its technique's.
std::string StepName(const Step& step);

// The step for a grid whose puzzle has `solutions` solutions (0, 1, or 2 for several): a fault,
// the puzzle's having no solution, or ExplainStep with uniqueness where the solution is one.
// Where there are several, a Stuck step says so: logic cannot choose between them.
Step StepFor(const Grid& g, int solutions, SearchControl* control = nullptr);

// The same for a board as the window shows it, counting its solutions itself.
Step NextStep(const Board& board);

// Makes the step's placements and removals on the grid.
void ApplyStep(Grid& g, const Step& step);

// Rates the board's digits on the players' scale (see RateOnScale), after telling a board that
// breaks a rule. Checks `control` between steps.
Rating RatePuzzle(const Board& board, SearchControl* control = nullptr);
// The same for a puzzle known to have `solutions` solutions (capped at 2), giving up as soon as
// a step is harder than `maxEr`.
Rating RatePuzzle(const Board& board, int solutions, double maxEr, SearchControl* control);

}  // namespace numquill
