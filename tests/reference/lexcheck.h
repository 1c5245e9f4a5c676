// An independent check that a completion is the first one in column order (cells column by
// column, top to bottom, smaller digits first), for boards the literal solvers cannot finish.
//
// For every cell and every digit below the one the completion has there, it asks whether the
// board, with the cells before it as in the completion and this digit here, can still be
// completed. The question goes to a small search of its own (most constrained cell first, naked
// singles, nothing shared with the engine), which may give up after a budget.
#pragma once

#include <vector>

#include "board/board.h"

namespace lexcheck {

struct Result {
  bool valid = false;       // the completion fills the board and breaks no rule or mark
  int earlier = 0;          // smaller digits shown to leave no completion
  int undecided = 0;        // smaller digits the search gave up on
  int counterexamples = 0;  // smaller digits that do leave a completion: not the first one
};

// `solution` holds the digit of every cell in column order (index (x - 1) * N + (y - 1)).
Result Check(const numquill::Board& board, const std::vector<int>& solution, long long budget);

}  // namespace lexcheck
