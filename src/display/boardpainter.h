// Board geometry and painting: frame, grid with 2-pixel box lines, cursor, values (bold when
// locked), candidate marks, and the two highlights filled from each cell's centre.
#pragma once

#include <QImage>
#include <utility>
#include <vector>

#include "board/board.h"
#include "display/canvas.h"
#include "display/selcell.h"

namespace numquill {

struct Highlights {
  TColor EnteredHighlightColor = clWhite;
  TColor PossibilityHighlightColor = clWhite;
};

// A step shown on the board: its pattern's cells tinted, its candidates in blue, what it removes
// in red and struck through, what it places in green. Columns and rows from 1.
struct StepMarks {
  struct Mark {
    int x = 0, y = 0, digit = 0;
  };
  std::vector<std::pair<int, int>> cells;
  std::vector<Mark> pattern, removals, placements;
  // Entered digits that differ from the solution, drawn in red.
  std::vector<std::pair<int, int>> wrong;
  // Units outlined: the first and last column and row of each, inclusive.
  struct Area {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  };
  std::vector<Area> units;
  // A chain's links between candidates: strong ones solid, weak ones dashed.
  struct Link {
    Mark from, to;
    bool strong = false;
  };
  std::vector<Link> links;
};
inline constexpr TColor StepCellColor = 0x00B0FFFF;       // light yellow
inline constexpr TColor StepPatternColor = 0x00D05000;    // blue
inline constexpr TColor StepRemovalColor = 0x000000E0;    // red
inline constexpr TColor StepPlacementColor = 0x00008C00;  // green
inline constexpr TColor StepUnitColor = 0x00008CFF;       // orange
inline constexpr TColor StepLinkColor = 0x00A000A0;       // purple

// The board alone, for paper or a picture: white paper, black ink, givens bold, entered digits
// plain, the candidates only when asked; cells of `cellPixels` a side, a margin around.
QImage RenderBoard(const Board& board, int cellPixels, bool candidates);
// The same onto any canvas (a drawing for PDF and SVG), from its top-left corner; the picture
// is PaperSide pixels square, on the paper's colours.
void PaintPaperBoard(Canvas& canvas, const Board& board, int cellPixels, bool candidates);
int PaperSide(const Board& board, int cellPixels);
QPalette PaperPalette();

// Cell side for a client area: (smaller side - 16) div N.
int CellWidthFor(int clientWidth, int clientHeight, int gridSize);

// Fits the geometry to the client area and the cursor to the new cell side.
void FormResize(BoardGeometry& geometry, TSelCell* cursor, int clientWidth, int clientHeight,
                int gridSize);

// The frame (filled with the window colour) and the cell lines, 2 pixels wide between boxes.
// The brush is left as it was.
void DrawGrid(Canvas& canvas, int left, int top, int cellWidth, int boxWidth, int boxHeight);
// With `marks`, a step is drawn over the board; without, the board alone.
void FormPaint(Canvas& canvas, const Board& board, const BoardGeometry& geometry,
               const TSelCell& cursor, const Highlights& highlights,
               const StepMarks* marks = nullptr);
// The highlights leave the `tinted` cells (index column * (N + 1) + row) as they are.
void DrawValues(Canvas& canvas, const Board& board, const BoardGeometry& geometry,
                const Highlights& highlights, const std::vector<bool>* tinted = nullptr);
void DrawPossibilities(Canvas& canvas, const Board& board, const BoardGeometry& geometry,
                       const Highlights& highlights, const std::vector<bool>* tinted = nullptr);
void DrawNumber(Canvas& canvas, const Board& board, int cellWidth, int X, int Y, int N);

}  // namespace numquill
