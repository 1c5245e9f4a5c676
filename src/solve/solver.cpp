#include "solve/solver.h"

#include <bit>
#include <memory>

#include "solve/engine.h"
#include "solve/engine9.h"

namespace numquill {

bool Check(const Board& board) {
  return board.IsFull();
}

bool Check(Board& board, bool displayMsg, SolveHost& host) {
  const int n = board.GridSize;
  // A repeated digit makes both "solved" and the dead-end test meaningless; say what is wrong.
  if (displayMsg && board.HasRepeatedDigit()) {
    host.MessageDlg(msg::RepeatedDigit, MsgType::Warning, MsgButtons::Ok);
    return board.IsFull();
  }
  bool result = true;
  for (int x = 1; x <= n; ++x) {
    for (int y = 1; y <= n; ++y) {
      const TCell& cell = board.Cells[x][y];
      if (cell.Value != 0) continue;
      result = false;
      if (cell.Possible.Bits() & FullMask(n)) continue;
      if (displayMsg) host.MessageDlg(msg::DeadEnd, MsgType::Warning, MsgButtons::Ok);
      return false;
    }
  }
  if (result && displayMsg) {
    host.Repaint();
    host.MessageDlg(msg::Solved, MsgType::Information, MsgButtons::Ok);
  }
  return result;
}

std::uint8_t CountPossValue(const Board& board, int value, int x, int y) {
  const int n = board.GridSize;
  auto qualifies = [&](int cx, int cy) {
    const TCell& c = board.Cells[cx][cy];
    return c.Value == 0 && c.Possible[value];
  };
  const TCell& cell = board.Cells[x][y];
  int count = cell.Value == 0 ? std::popcount(cell.Possible.Bits() & FullMask(n)) : 0;
  if (count == 1) return 1;
  count = 0;
  for (int i = 1; i <= n; ++i) count += qualifies(i, y);
  if (count == 1) return 1;
  count = 0;
  for (int j = 1; j <= n; ++j) count += qualifies(x, j);
  if (count == 1) return 1;
  count = 0;
  const int bx = board.BoxLeft(x), by = board.BoxTop(y);
  for (int i = bx; i < bx + board.BoxWidth; ++i)
    for (int j = by; j < by + board.BoxHeight; ++j) count += qualifies(i, j);
  return static_cast<std::uint8_t>(count);
}

namespace {

// Candidates of an empty cell, or none for a filled one, as the counting test reads them.
std::uint32_t OpenCandidates(const Board& board, int x, int y) {
  const TCell& c = board.Cells[x][y];
  return c.Value == 0 ? c.Possible.Bits() & FullMask(board.GridSize) : 0;
}

// The digits d of cell (x, y) for which CountPossValue(d, x, y) is 1, as one mask.
std::uint32_t ForcedDigits(const Board& board, int x, int y) {
  const std::uint32_t own = OpenCandidates(board, x, y);
  if (own == 0 || (own & (own - 1)) == 0) return own;
  const int n = board.GridSize;
  std::uint32_t inRow = 0, inColumn = 0, inBox = 0;
  for (int i = 1; i <= n; ++i) {
    if (i != x) inRow |= OpenCandidates(board, i, y);
    if (i != y) inColumn |= OpenCandidates(board, x, i);
  }
  const int bx = board.BoxLeft(x), by = board.BoxTop(y);
  for (int i = bx; i < bx + board.BoxWidth; ++i)
    for (int j = by; j < by + board.BoxHeight; ++j)
      if (i != x || j != y) inBox |= OpenCandidates(board, i, j);
  return own & ~(inRow & inColumn & inBox);
}

}  // namespace

bool SolveSudoku(Board& board, bool SingleCell, SolveHost& host) {
  const int n = board.GridSize;
  bool placed = true;
  while (placed) {
    placed = false;
    for (int x = 1; x <= n; ++x) {
      for (int y = 1; y <= n; ++y) {
        // Once a digit is placed the cell has no candidate left, so only the smallest forced
        // digit of a cell can ever be placed.
        const std::uint32_t forced = ForcedDigits(board, x, y);
        if (forced == 0) continue;
        board.Cells[x][y].Value = static_cast<std::uint8_t>(std::countr_zero(forced));
        board.FindPossibilities();
        ReducePossibilities(board);
        placed = true;
        if (SingleCell) return true;
      }
    }
  }
  host.Repaint();
  return Check(board);
}

namespace {

void TakeSolution(Board& board, const std::vector<std::uint8_t>& solution) {
  SetValuesInCellOrder(board, solution);
  board.FindPossibilities();
}

int SolveNine(Board& board, bool CheckUniqueness, SearchControl* control) {
  // Kept per thread, like the general engines below.
  static thread_local Engine9 engine;
  if (!engine.Load(board)) return 0;
  if (CheckUniqueness) return engine.Count(2, control);
  const int result = engine.FindFirst(control);
  if (result == 1) TakeSolution(board, engine.Solution());
  return result;
}

}  // namespace

int SolveBruteForce(Board& board, bool CheckUniqueness, SearchControl* control) {
  if (board.IsFull()) return 0;
  // The 9x9 engine turns a repeated digit down as it loads the board.
  if (board.BoxWidth == 3 && board.BoxHeight == 3)
    return SolveNine(board, CheckUniqueness, control);
  // A repeated digit would let a search "complete" a board that has no solution.
  if (board.HasRepeatedDigit()) return 0;
  // One engine per box shape and thread, kept: its memory is then set up once, not per search.
  static thread_local std::unique_ptr<SearchEngine> engines[16];
  auto& engine = engines[(board.BoxWidth - 2) * 4 + (board.BoxHeight - 2)];
  if (!engine) engine = std::make_unique<SearchEngine>(GetShape(board.BoxWidth, board.BoxHeight));
  if (!engine->Load(board)) return 0;
  if (CheckUniqueness) return engine->Count(2, control);

  const int result = engine->FindFirst(control);
  if (result == 1) TakeSolution(board, engine->Solution());
  return result;
}

}  // namespace numquill
