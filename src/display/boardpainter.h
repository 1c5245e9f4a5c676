// Board geometry and painting: frame, grid with 2-pixel box lines, cursor, values (bold when
// locked), candidate marks, and the two highlights filled from each cell's centre.
#pragma once

#include "board/board.h"
#include "display/canvas.h"
#include "display/selcell.h"

namespace numquill {

struct Highlights {
  TColor EnteredHighlightColor = clWhite;
  TColor PossibilityHighlightColor = clWhite;
};

// Cell side for a client area: (smaller side - 16) div N.
int CellWidthFor(int clientWidth, int clientHeight, int gridSize);

// Fits the geometry to the client area and the cursor to the new cell side.
void FormResize(BoardGeometry& geometry, TSelCell* cursor, int clientWidth, int clientHeight,
                int gridSize);

// The frame (filled with the window colour) and the cell lines, 2 pixels wide between boxes.
// The brush is left as it was.
void DrawGrid(Canvas& canvas, int left, int top, int cellWidth, int boxWidth, int boxHeight);
void FormPaint(Canvas& canvas, const Board& board, const BoardGeometry& geometry,
               const TSelCell& cursor, const Highlights& highlights);
void DrawValues(Canvas& canvas, const Board& board, const BoardGeometry& geometry,
                const Highlights& highlights);
void DrawPossibilities(Canvas& canvas, const Board& board, const BoardGeometry& geometry,
                       const Highlights& highlights);
void DrawNumber(Canvas& canvas, const Board& board, int cellWidth, int X, int Y, int N);

}  // namespace numquill
