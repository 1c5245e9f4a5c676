// The completion check, the counting solver and the trial solver.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "solve/host.h"

namespace numquill {

namespace msg {
inline constexpr const char* DeadEnd =
    "There is an error somewhere in your puzzle. At least one unfilled cell currently has no "
    "possibilities.";
inline constexpr const char* RepeatedDigit =
    "There is an error somewhere in your puzzle. At least one digit appears twice in a row, "
    "column or box.";
inline constexpr const char* Solved = "The puzzle is solved!";
inline constexpr const char* NotSure =
    "Sorry, but I'm not sure how to continue. This either means that the puzzle is too hard for "
    "me, or that it has more than one solution.";
inline constexpr const char* TryPossibilities =
    "Shall I attempt to solve the puzzle by trying different possibilities? Note that this will "
    "solve the puzzle even if there is more than one possible solution.";
inline constexpr const char* CantSolve =
    "Sorry, but the puzzle can't be solved in the state you gave it to me.";
inline constexpr const char* Unique = "Puzzle has a unique solution.";
inline constexpr const char* NoSolution = "Puzzle has no solution.";
inline constexpr const char* Multiple = "Puzzle has mulitple solutions.";
}  // namespace msg

// True when no cell in use is empty. With displayMsg it reports a repeated digit, a dead end
// (an empty cell without candidates) or a solved board in a message box.
bool Check(Board& board, bool displayMsg, SolveHost& host);
// The silent form.
bool Check(const Board& board);

// 1 when digit `value` is forced into (x, y): the cell's only candidate, or the only place for
// the digit in the cell's row, column or box. Otherwise the box count.
std::uint8_t CountPossValue(const Board& board, int value, int x, int y);

// Counting solver: fills forced cells sweep after sweep in column-by-column order. In single-cell
// mode it stops after the first placement and returns true; otherwise it repaints once at the end
// and returns whether the board is full.
bool SolveSudoku(Board& board, bool SingleCell, SolveHost& host);

// Kept as a step of the counting solver; it has no effect.
inline void ReducePossibilities(Board&) {}

// Trial solver. Find mode (CheckUniqueness false) returns 1 and leaves the first solution in
// column-by-column, smallest-digit-first order on the board, or returns 0 and leaves the board
// as it was. Count mode returns 0, 1 or 2 (two or more solutions) and leaves the board as it
// was. A board without an empty cell, or with a digit repeated in a row, column or box, gives 0.
// When `control` asks to cancel, the board is left as it was and SearchCancelled is returned.
int SolveBruteForce(Board& board, bool CheckUniqueness, SearchControl* control = nullptr);

}  // namespace numquill
