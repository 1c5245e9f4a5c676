/*
 * Paints a board onto a Canvas, either live in a window or as a picture on paper colours.
 * FormResize first works out the cell side and offsets; FormPaint then layers grid, cursor, tints,
 * digits, candidates and, if given, the marks of a step. That order matters, because highlights
 * are flood fills that take the colour at a cell's centre and stop at any other, so they must come
 * after the lines and before the text. PaintPaperBoard reuses the same drawing functions without
 * cursor or highlights. Columns, rows and digits count from 1 throughout.
 */
#include "display/boardpainter.h"

#include <algorithm>
#include <cmath>

namespace numquill {

namespace {

// CharSet is indexed from 0, digits from 1, so d must be at least 1; an empty cell's 0 would read
// before the start.
QString Symbol(const Board& board, int d) {
  return QString(QChar(board.CharSet[d - 1]));
}

// Fills the cell's own area, bounded by anything of another colour already drawn there (grid
// lines, the cursor's innermost rectangle).
void HighlightFill(Canvas& canvas, int L, int T, int cellWidth, TColor color) {
  // The brush keeps this colour afterwards; callers save the old one and put it back.
  canvas.SetBrushColor(color);
  const int cx = L + cellWidth / 2, cy = T + cellWidth / 2;
  canvas.FloodFill(cx, cy, canvas.Pixels(cx, cy));
}

// A cell's digit in its ink, centred, bold for a given; the brush must be clear.
void DrawValue(Canvas& canvas, const Board& board, int L, int T, int cw, const TCell& cell,
               TColor ink) {
  const QString s = Symbol(board, cell.Value);
  // Divides first, so the height is a multiple of 3: a cell of 50 gives 36. Height and weight must
  // be set before the text is measured below, as both change its size.
  canvas.SetFontHeight(cw / 4 * 3);
  canvas.SetFontBold(cell.Locked);
  canvas.SetFontColor(ink);
  canvas.TextOut(L + (cw - canvas.TextWidth(s)) / 2, T + (cw - canvas.TextHeight(s)) / 2, s);
  canvas.SetFontColor(clWindowText);
  canvas.SetFontBold(false);
}

}  // namespace

// The 16 leaves at least 8 pixels on each side: a 600x500 area with 9 cells gives 484 / 9 = 53. An
// area under 16 pixels gives zero or less.
int CellWidthFor(int clientWidth, int clientHeight, int gridSize) {
  return (std::min(clientWidth, clientHeight) - 16) / gridSize;
}

void FormResize(BoardGeometry& geometry, TSelCell* cursor, int clientWidth, int clientHeight,
                int gridSize) {
  geometry.CellWidth = CellWidthFor(clientWidth, clientHeight, gridSize);
  if (cursor) {
    cursor->FCellWidth = geometry.CellWidth;
    cursor->SetLineWidth(cursor->LineWidth());
  }
  // Centres the grid, sharing out what the division left over: 600x500 with cells of 53 gives a
  // grid of 477 and offsets of 61 and 11.
  geometry.OffsetX = (clientWidth - gridSize * geometry.CellWidth) / 2;
  geometry.OffsetY = (clientHeight - gridSize * geometry.CellWidth) / 2;
}

void DrawGrid(Canvas& canvas, int left, int top, int cellWidth, int boxWidth, int boxHeight) {
  const int n = boxWidth * boxHeight, s = n * cellWidth;
  canvas.SetPenColor(clWindowFrame);
  canvas.SetPenWidth(1);
  const TColor brush = canvas.BrushColor();
  canvas.SetBrushColor(clWindow);
  // Rectangle leaves out its right and bottom edge, so the + 1 puts the frame on the same pixels
  // as the last grid lines.
  canvas.Rectangle(left, top, left + s + 1, top + s + 1);
  canvas.SetBrushColor(brush);
  for (int i = 1; i <= n; ++i) {
    // Horizontal lines separate rows, so they thicken every boxHeight cells, and vertical ones
    // every boxWidth. With boxes 3 wide and 2 high, rows 2 and 4 and column 3 get 2 pixels. The
    // outer edge, i == n, stays thin.
    canvas.SetPenWidth(i % boxHeight == 0 && i != n ? 2 : 1);
    canvas.MoveTo(left, top + i * cellWidth);
    canvas.LineTo(left + s, top + i * cellWidth);
    canvas.SetPenWidth(i % boxWidth == 0 && i != n ? 2 : 1);
    canvas.MoveTo(left + i * cellWidth, top);
    canvas.LineTo(left + i * cellWidth, top + s);
  }
  canvas.SetPenWidth(1);
}

void FormPaint(Canvas& canvas, const Board& board, const BoardGeometry& geometry,
               const TSelCell& cursor, const Highlights& highlights, const StepMarks* marks) {
  DrawGrid(canvas, geometry.OffsetX, geometry.OffsetY, geometry.CellWidth, board.BoxWidth,
           board.BoxHeight);
  cursor.Show(canvas, geometry);
  const int cw = geometry.CellWidth;
  // A cell's area starts one pixel past its grid line, and the next line lies at left + cw - 1.
  auto left = [&](int x) { return geometry.OffsetX + (x - 1) * cw + 1; };
  auto top = [&](int y) { return geometry.OffsetY + (y - 1) * cw + 1; };
  // The step's cells keep their tint: the digit highlights pass them over.
  const int n = board.GridSize;
  // Row and column 0 are unused, so cells can be indexed from 1: on a 9x9 board, column 3, row 4
  // is entry 34.
  std::vector<bool> tinted(static_cast<std::size_t>(n + 1) * (n + 1));
  if (marks) {
    const TColor brush = canvas.BrushColor();
    for (const auto& [x, y] : marks->cells) {
      HighlightFill(canvas, left(x), top(y), cw, StepCellColor);
      tinted[x * (n + 1) + y] = true;
    }
    canvas.SetBrushColor(brush);
  }
  DrawValues(canvas, board, geometry, highlights, &tinted);
  DrawPossibilities(canvas, board, geometry, highlights, &tinted);
  // An empty cell with no candidate left: a red frame inside it.
  for (int x = 1; x <= n; ++x)
    for (int y = 1; y <= n; ++y) {
      const TCell& cell = board.Cells[x][y];
      // The mask keeps only the digits this board has, so bits outside 1 to n cannot hide a dead
      // cell.
      if (cell.Value != 0 || (cell.Possible.Bits() & FullMask(n)) != 0) continue;
      const TColor pen = canvas.PenColor(), brush = canvas.BrushColor();
      const bool clear = canvas.BrushClear();
      canvas.SetPenColor(clRed);
      canvas.SetBrushClear();
      // Two nested one-pixel outlines make a frame 2 pixels thick that stays clear of the grid
      // lines.
      for (int k = 1; k <= 2; ++k)
        canvas.Rectangle(left(x) + k, top(y) + k, left(x) + cw - 1 - k, top(y) + cw - 1 - k);
      canvas.SetPenColor(pen);
      canvas.SetBrushColor(brush);
      if (clear) canvas.SetBrushClear();
    }
  if (!marks) return;
  // Lines and frames grow with the cell, so a step on a 25x25 board reads as well as on 9x9.
  const int line = std::max(1, cw / 20), frame = std::max(2, cw / 12);
  const TColor pen = canvas.PenColor(), brush = canvas.BrushColor();
  const int penWidth = canvas.PenWidth();
  const bool clear = canvas.BrushClear();
  // The corner x2, y2 is exclusive, and extra thickness grows inwards, so a thick frame never
  // spills into the neighbouring cells.
  auto outline = [&](int x1, int y1, int x2, int y2, TColor color, int width) {
    canvas.SetPenColor(color);
    canvas.SetPenWidth(1);
    canvas.SetBrushClear();
    for (int k = 0; k < width; ++k) canvas.Rectangle(x1 + k, y1 + k, x2 - k, y2 - k);
  };
  // The outline starts on the grid line before the first cell and ends on the one after the last.
  // Cells of 48 give a frame of 4 pixels.
  for (const StepMarks::Area& a : marks->units)
    outline(left(a.x1) - 1, top(a.y1) - 1, left(a.x2) + cw, top(a.y2) + cw, StepUnitColor, frame);
  // A placement's cell framed in green: its candidate alone is small on a big board.
  for (const StepMarks::Mark& m : marks->placements)
    outline(left(m.x) + 1, top(m.y) + 1, left(m.x) + cw - 2, top(m.y) + cw - 2, StepPlacementColor,
            std::max(1, frame / 2));
  // Must match the layout in DrawNumber, or links and strikes miss their candidates. In a 3x3-box
  // cell of 48, p is 16 and the centre of digit 5 comes to (left + 24, top + 25).
  const int k = std::max(board.BoxWidth, board.BoxHeight), p = cw / k;
  auto centre = [&](const StepMarks::Mark& m) {
    return std::pair{left(m.x) + p * ((m.digit - 1) % k) + 3 + p / 3,
                     top(m.y) + p * ((m.digit - 1) / k) + 1 + p / 2};
  };
  canvas.SetPenColor(StepLinkColor);
  canvas.SetPenWidth(line);
  for (const StepMarks::Link& l : marks->links) {
    const auto [x1, y1] = centre(l.from);
    const auto [x2, y2] = centre(l.to);
    if (l.strong) {
      canvas.MoveTo(x1, y1);
      canvas.LineTo(x2, y2);
      continue;
    }
    // Dashes of about a sixth of a cell, with gaps as long.
    const double length = std::hypot(x2 - x1, y2 - y1);
    // Cells of 48 make a dash 8 pixels, so a link of 200 gets 12 dashes and 11 gaps, 23 equal
    // parts. It starts and ends with a dash, and a very short link becomes one solid stroke.
    const int dashes = std::max(1, static_cast<int>(length / std::max(3, cw / 6) / 2));
    for (int d = 0; d < dashes; ++d) {
      const double a = (2.0 * d) / (2 * dashes - 1), b = (2.0 * d + 1) / (2 * dashes - 1);
      canvas.MoveTo(x1 + static_cast<int>((x2 - x1) * a), y1 + static_cast<int>((y2 - y1) * a));
      canvas.LineTo(x1 + static_cast<int>((x2 - x1) * b), y1 + static_cast<int>((y2 - y1) * b));
    }
  }
  // Restored before the candidates are redrawn, since redraw goes back to these same values after
  // each strike.
  canvas.SetPenColor(pen);
  canvas.SetPenWidth(penWidth);
  canvas.SetBrushColor(brush);
  if (clear) canvas.SetBrushClear();
  // The marked candidates drawn again in their colours over the black ones.
  auto redraw = [&](const std::vector<StepMarks::Mark>& list, TColor color, bool strike) {
    canvas.SetFontColor(color);
    for (const StepMarks::Mark& m : list) {
      DrawNumber(canvas, board, cw, left(m.x), top(m.y), m.digit);
      if (!strike) continue;
      const int bx = left(m.x) + p * ((m.digit - 1) % k) + 2,
                by = top(m.y) + p * ((m.digit - 1) / k);
      canvas.SetPenColor(color);
      canvas.SetPenWidth(line);
      canvas.MoveTo(bx, by + p);
      canvas.LineTo(bx + p, by);
      canvas.SetPenColor(pen);
      canvas.SetPenWidth(penWidth);
    }
  };
  // Entries that differ from the solution, their digits in red.
  canvas.SetBrushClear();
  // The range test comes before the cell is read, and empty cells are skipped because Symbol has
  // no character for 0.
  for (const auto& [x, y] : marks->wrong)
    if (x >= 1 && x <= n && y >= 1 && y <= n && board.Cells[x][y].Value != 0)
      DrawValue(canvas, board, left(x), top(y), cw, board.Cells[x][y], clRed);
  canvas.SetBrushColor(brush);
  if (clear) canvas.SetBrushClear();
  // A candidate in several lists ends in the colour of the last one drawn: placements win over
  // removals, removals over the pattern.
  redraw(marks->pattern, StepPatternColor, false);
  redraw(marks->removals, StepRemovalColor, true);
  redraw(marks->placements, StepPlacementColor, false);
  canvas.SetFontColor(clWindowText);
}

// Cells whose digit stands twice in a row, column or box (only a file or a paste brings one).
std::vector<bool> RepeatedCells(const Board& board) {
  const int n = board.GridSize;
  std::vector<bool> repeated(static_cast<std::size_t>(n + 1) * (n + 1));
  // Spares the comparison of every cell with every other, 625 x 625 on a 25x25 board.
  if (!board.HasRepeatedDigit()) return repeated;
  for (int x = 1; x <= n; ++x)
    for (int y = 1; y <= n; ++y) {
      const int v = board.Cells[x][y].Value;
      if (v == 0) continue;
      for (int px = 1; px <= n; ++px)
        for (int py = 1; py <= n; ++py) {
          if ((px == x && py == y) || board.Cells[px][py].Value != v) continue;
          const bool sameBox =
              board.BoxLeft(px) == board.BoxLeft(x) && board.BoxTop(py) == board.BoxTop(y);
          // Marks only the outer cell; its partner is marked when the loop reaches it, so both
          // turn red.
          if (px == x || py == y || sameBox) repeated[x * (n + 1) + y] = true;
        }
    }
  return repeated;
}

void DrawValues(Canvas& canvas, const Board& board, const BoardGeometry& geometry,
                const Highlights& highlights, const std::vector<bool>* tinted) {
  const int n = board.GridSize, cw = geometry.CellWidth;
  const std::vector<bool> repeated = RepeatedCells(board);
  for (int x = 1; x <= n; ++x) {
    for (int y = 1; y <= n; ++y) {
      const TCell& cell = board.Cells[x][y];
      if (cell.Value == 0) continue;
      const int L = geometry.OffsetX + (x - 1) * cw + 1, T = geometry.OffsetY + (y - 1) * cw + 1;
      const TColor brush = canvas.BrushColor();
      // The highlight goes in before the digit: once there is ink at the centre, the fill would
      // recolour the ink instead of the background.
      if (cell.Value == board.CurrentDigit && !(tinted && (*tinted)[x * (n + 1) + y]))
        HighlightFill(canvas, L, T, cw, highlights.EnteredHighlightColor);
      canvas.SetBrushClear();
      DrawValue(canvas, board, L, T, cw, cell, repeated[x * (n + 1) + y] ? clRed : clWindowText);
      canvas.SetBrushColor(brush);
    }
  }
}

// Value is not consulted, so a filled cell shows marks if its Possible still holds digits.
void DrawPossibilities(Canvas& canvas, const Board& board, const BoardGeometry& geometry,
                       const Highlights& highlights, const std::vector<bool>* tinted) {
  const int n = board.GridSize, cw = geometry.CellWidth, d0 = board.CurrentDigit;
  for (int x = 1; x <= n; ++x) {
    for (int y = 1; y <= n; ++y) {
      const TCell& cell = board.Cells[x][y];
      const int L = geometry.OffsetX + (x - 1) * cw + 1, T = geometry.OffsetY + (y - 1) * cw + 1;
      // CurrentDigit may be 0 or beyond this board's digits, so its range is tested before it
      // indexes Possible.
      if (d0 >= 1 && d0 <= n && cell.Possible[d0] && !(tinted && (*tinted)[x * (n + 1) + y])) {
        const TColor brush = canvas.BrushColor();
        HighlightFill(canvas, L, T, cw, highlights.PossibilityHighlightColor);
        canvas.SetBrushColor(brush);
      }
      for (int d = 1; d <= n; ++d)
        if (cell.Possible[d]) DrawNumber(canvas, board, cw, L, T, d);
    }
  }
}

// Digits sit in rows of k, the longer box side, which always has room as k * k is at least N's
// maximum. With 3x3 boxes and cells of 48, digit 6 goes to X + 35, Y + 17. The brush is left clear
// and the font at height p.
void DrawNumber(Canvas& canvas, const Board& board, int cellWidth, int X, int Y, int N) {
  const int k = std::max(board.BoxWidth, board.BoxHeight);
  const int p = cellWidth / k;
  canvas.SetFontHeight(p);
  canvas.SetBrushClear();
  canvas.TextOut(X + p * ((N - 1) % k) + 3, Y + p * ((N - 1) / k) + 1, Symbol(board, N));
}

// Sets the four roles ToQColor looks up, so no palette-based colour can come from the desktop's
// theme.
QPalette PaperPalette() {
  // Paper and ink whatever the desktop's theme.
  QPalette paper;
  for (const auto role : {QPalette::Base, QPalette::Window}) paper.setColor(role, Qt::white);
  for (const auto role : {QPalette::WindowText, QPalette::Text}) paper.setColor(role, Qt::black);
  return paper;
}

// The margin formula must stay equal to the one in PaintPaperBoard. Nine cells of 48 give 432 + 2
// * 16 + 2 = 466.
int PaperSide(const Board& board, int cellPixels) {
  return board.GridSize * cellPixels + 2 * std::max(4, cellPixels / 3) + 2;
}

void PaintPaperBoard(Canvas& canvas, const Board& board, int cellPixels, bool candidates) {
  const int n = board.GridSize, margin = std::max(4, cellPixels / 3);
  BoardGeometry geometry;
  geometry.CellWidth = cellPixels;
  geometry.OffsetX = geometry.OffsetY = margin;
  DrawGrid(canvas, margin, margin, cellPixels, board.BoxWidth, board.BoxHeight);
  // The box lines a little bolder than the screen's, so they stay clear at print size.
  canvas.SetPenColor(clWindowFrame);
  // Pen and brush share a colour, so each Rectangle below is a solid bar: 3 pixels thick for cells
  // of 48, 5 for cells of 96. The loops stop before n and leave the outer frame thin.
  canvas.SetBrushColor(clWindowFrame);
  for (int i = board.BoxHeight; i < n; i += board.BoxHeight)
    canvas.Rectangle(margin, margin + i * cellPixels - 1, margin + n * cellPixels + 1,
                     margin + i * cellPixels + std::max(2, cellPixels / 24));
  for (int i = board.BoxWidth; i < n; i += board.BoxWidth)
    canvas.Rectangle(margin + i * cellPixels - 1, margin,
                     margin + i * cellPixels + std::max(2, cellPixels / 24),
                     margin + n * cellPixels + 1);
  canvas.SetBrushColor(clWindow);
  // A copy, because the caller's board is const and its current digit must not change.
  Board shown = board;
  shown.CurrentDigit = 0;  // no highlight
  const Highlights none;
  DrawValues(canvas, shown, geometry, none);
  if (candidates) DrawPossibilities(canvas, shown, geometry, none);
}

QImage RenderBoard(const Board& board, int cellPixels, bool candidates) {
  const int side = PaperSide(board, cellPixels);
  // Canvas writes pixels as 32-bit values, so the format must have 32 bits per pixel.
  QImage image(side, side, QImage::Format_RGB32);
  image.fill(Qt::white);
  Canvas canvas(image, PaperPalette());
  PaintPaperBoard(canvas, board, cellPixels, candidates);
  return image;
}

}  // namespace numquill
