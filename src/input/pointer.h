// A mouse press on the board: hit test, cursor, the editing rule for the button, history,
// repaint, completion check. Keyboard entry ends here too, as a left press on the cursor cell.
#pragma once

#include "board/board.h"
#include "display/selcell.h"
#include "solve/host.h"

namespace numquill {

enum class MouseButton { Left, Right, Middle };

// The cell under a pixel: (p - offset) div CellWidth + 1, truncating toward zero, so a press
// less than a cell left of (or above) the board still hits the first column (row). A cell width
// of 0 or less has no cells: the result is then -1, -1, so neither the cursor nor a cell changes.
TPoint HitTest(const BoardGeometry& geometry, int X, int Y);

// The host records (AddToUndo), repaints and shows the check's message.
void FormMouseDown(Board& board, TSelCell& cursor, const BoardGeometry& geometry,
                   MouseButton button, bool shift, int X, int Y, SolveHost& host);

}  // namespace numquill
