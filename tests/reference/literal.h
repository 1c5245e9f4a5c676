// A plain, literal rendering of the counting and trial solvers: full candidate recomputation
// after every placement, a board copy per search level, the first empty cell as branch cell.
// Slow on purpose; it is the judge the fast engine is tested against.
#pragma once

#include <cstdint>

#include "board/board.h"

namespace literal {

void FindPossibilities(numquill::Board& b);
bool Check(const numquill::Board& b);
std::uint8_t CountPossValue(const numquill::Board& b, int value, int x, int y);
bool SolveSudoku(numquill::Board& b, bool singleCell);

// Trials left before the search gives up; -1 in `exhausted` reports that it did.
struct Budget {
  long long trials = 0;
  bool exhausted = false;
};
int SolveBruteForce(numquill::Board& b, bool checkUniqueness, Budget& budget);

}  // namespace literal
