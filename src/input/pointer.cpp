/*
 * Maps a press to a cell, moves the cursor, applies the button's edit, then repaints and runs the
 * check, even when nothing was edited.
 */
#include "input/pointer.h"

#include "solve/solver.h"

namespace numquill {

TPoint HitTest(const BoardGeometry& geometry, int X, int Y) {
  if (geometry.CellWidth <= 0) return {-1, -1};
  return {(X - geometry.OffsetX) / geometry.CellWidth + 1,
          (Y - geometry.OffsetY) / geometry.CellWidth + 1};
}

void FormMouseDown(Board& board, TSelCell& cursor, const BoardGeometry& geometry,
                   MouseButton button, bool shift, int X, int Y, SolveHost& host) {
  const TPoint cell = HitTest(geometry, X, Y);
  const int n = board.GridSize;
  cursor.Move(cell.X, cell.Y, n);
  // Tests the cell before wrapping: on a 9 grid a press in column 10 moves the cursor to column 1
  // but edits nothing.
  if (cell.X >= 1 && cell.X <= n && cell.Y >= 1 && cell.Y <= n) {
    if (button == MouseButton::Left) {
      if (shift)
        board.ToggleImpossible(cell.X, cell.Y);
      else
        board.EnterDigit(cell.X, cell.Y);
      board.FindPossibilities();
      host.AddToUndo();
    } else if (button == MouseButton::Right) {
      // Only a toggle that reports true gets an undo entry.
      if (board.ToggleLock(cell.X, cell.Y)) host.AddToUndo();
    }
  }
  host.Repaint();
  Check(board, true, host);
}

}  // namespace numquill
