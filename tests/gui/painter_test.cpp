// Pixels of the painted board.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPainter>

#include "board/board.h"
#include "display/boardpainter.h"

namespace numquill {
namespace {

// The colours the pixel checks expect, matching TestPalette. Each has three equal colour bytes, so
// they read the same whichever end red is stored at.
constexpr TColor Frame = 0x00000000, Paper = 0x00FFFFFF, Face = 0x00C0C0C0;

// Fixed colours, so that the expected pixels do not depend on the desktop's theme.
QPalette TestPalette() {
  QPalette p;
  p.setColor(QPalette::Base, Qt::white);
  p.setColor(QPalette::WindowText, Qt::black);
  p.setColor(QPalette::Text, Qt::black);
  p.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
  return p;
}

// A board with all that FormPaint needs, and the image it is painted on. Tests change the members
// first and then paint, because the image does not follow later changes by itself.
struct Painted {
  Board board;
  BoardGeometry geometry;
  TSelCell cursor{0};
  Highlights highlights;
  QImage image;

  // The default client size gives a 9x9 board 41-pixel cells: the grid takes 369 pixels, which
  // leaves margins of (392 - 369) / 2 = 11 and (402 - 369) / 2 = 16.
  Painted(int w, int h, int clientWidth = 392, int clientHeight = 402) {
    board.SetBoxSize(w, h);
    board.ClearBoard(false);
    board.FindPossibilities();
    // The order counts: the box size has to be set before this, as GridSize goes into the layout,
    // and the cursor is built afterwards from the resulting CellWidth. Hence no cursor is passed
    // here.
    FormResize(geometry, nullptr, clientWidth, clientHeight, board.GridSize);
    cursor = TSelCell(geometry.CellWidth);
    image = QImage(clientWidth, clientHeight, QImage::Format_RGB32);
  }
  Canvas Paint() {
    // The whole image starts in the face colour, so a pixel that painting leaves alone reads as
    // Face.
    image.fill(QColor(0xC0, 0xC0, 0xC0));
    Canvas canvas(image, TestPalette());
    FormPaint(canvas, board, geometry, cursor, highlights);
    return canvas;
  }
  TColor At(int x, int y) const { return FromQColor(QColor::fromRgb(image.pixel(x, y))); }
};

TEST(Geometry, StartSizeAndCursorClamp) {
  BoardGeometry g;
  TSelCell cursor(41);
  cursor.SetLineWidth(10);
  FormResize(g, &cursor, 392, 402, 9);
  EXPECT_EQ(g.CellWidth, 41);
  EXPECT_EQ(g.OffsetX, 11);
  EXPECT_EQ(g.OffsetY, 16);
  // Smaller cells cut the cursor's line width from 10 to 5. Growing the window again does not
  // bring the old width back.
  FormResize(g, &cursor, 196, 196, 9);  // 20-pixel cells
  EXPECT_EQ(cursor.LineWidth(), 5);
  FormResize(g, &cursor, 392, 402, 9);
  EXPECT_EQ(cursor.LineWidth(), 5);
  // The tighter direction decides: a height of 100 would leave room for cells, but a width of 16
  // does not, so the cell width falls to 0.
  FormResize(g, &cursor, 16, 100, 9);
  EXPECT_EQ(g.CellWidth, 0);
}

// One step past an edge wraps to the opposite side, 0 to 9 and 10 to 1. Anything further out is
// refused with false, and the position stays as it was.
TEST(Cursor, MoveWrapsAndIgnoresFarPositions) {
  TSelCell c(41);
  EXPECT_TRUE(c.Move(0, 5, 9));
  EXPECT_EQ(c.GetPos(), (TPoint{9, 5}));
  EXPECT_TRUE(c.Move(10, 5, 9));
  EXPECT_EQ(c.GetPos(), (TPoint{1, 5}));
  EXPECT_TRUE(c.Move(4, 10, 9));
  EXPECT_EQ(c.GetPos(), (TPoint{4, 1}));
  for (auto [x, y] : {std::pair{11, 5}, {4, 11}, {-1, 5}}) EXPECT_FALSE(c.Move(x, y, 9));
  EXPECT_EQ(c.GetPos(), (TPoint{4, 1}));
  // Out-of-range widths are clamped, not refused: at least 1, and at most 10 for a 41-pixel cell.
  c.SetLineWidth(0);
  EXPECT_EQ(c.LineWidth(), 1);
  c.SetLineWidth(100);
  EXPECT_EQ(c.LineWidth(), 10);
  c.Move(1, 1, 9);
  // Cells count from 1, so cell (1, 1) starts at the offsets themselves and not one cell width
  // further on.
  EXPECT_EQ(c.GetPointInCell({41, 11, 16}), (TPoint{11, 16}));
}

// Thickness of the grid line after cell i along each direction, read across a cell's middle.
int HorizontalLineWidth(const Painted& p, int i) {
  // The middle of column 2, half a cell away from the vertical lines, which would otherwise be
  // counted as well.
  const int x = p.geometry.OffsetX + p.geometry.CellWidth / 2 + p.geometry.CellWidth;
  const int y = p.geometry.OffsetY + i * p.geometry.CellWidth;
  // Counts the line's own pixel and its neighbour on either side, so a second pixel of thickness
  // is found whichever side it is drawn on.
  return (p.At(x, y) == Frame) + (p.At(x, y - 1) == Frame) + (p.At(x, y + 1) == Frame);
}
int VerticalLineWidth(const Painted& p, int i) {
  const int y = p.geometry.OffsetY + p.geometry.CellWidth / 2 + p.geometry.CellWidth;
  const int x = p.geometry.OffsetX + i * p.geometry.CellWidth;
  return (p.At(x, y) == Frame) + (p.At(x - 1, y) == Frame) + (p.At(x + 1, y) == Frame);
}

TEST(Paint, BoxLinesAndOnePixelBorder) {
  // Box width comes first: boxes 2 wide and 3 high make a 6x6 board with a thick line after row 3
  // and after columns 2 and 4.
  struct Case {
    int w, h;
    std::vector<int> thickRows, thickColumns;  // lines after these rows / columns
  } cases[] = {{3, 3, {3, 6}, {3, 6}}, {2, 3, {3}, {2, 4}}, {3, 2, {2, 4}, {3}}};
  for (const Case& c : cases) {
    Painted p(c.w, c.h);
    p.board.Cells[1][1].Possible.SetBits(0);  // keep the measured cells free of marks
    p.Paint();
    const int n = p.board.GridSize;
    // Stops at n - 1 because the line after the last row or column is the outer border, which is
    // checked separately below.
    for (int i = 1; i < n; ++i) {
      const bool thickRow = std::count(c.thickRows.begin(), c.thickRows.end(), i) > 0;
      const bool thickColumn = std::count(c.thickColumns.begin(), c.thickColumns.end(), i) > 0;
      EXPECT_EQ(HorizontalLineWidth(p, i), thickRow ? 2 : 1) << c.w << "x" << c.h << " row " << i;
      EXPECT_EQ(VerticalLineWidth(p, i), thickColumn ? 2 : 1) << c.w << "x" << c.h << " col " << i;
    }
    // s is the length of the grid's side, so the right border lies at ox + s and the bottom one at
    // oy + s.
    const int ox = p.geometry.OffsetX, oy = p.geometry.OffsetY, s = n * p.geometry.CellWidth;
    const int mid = oy + p.geometry.CellWidth / 2;
    EXPECT_EQ(p.At(ox, mid), Frame);
    EXPECT_EQ(p.At(ox - 1, mid), Face);
    EXPECT_EQ(p.At(ox + s, mid), Frame);
    EXPECT_EQ(p.At(ox + s + 1, mid), Face);
    // Measured in the last row: the pixel inside the right border is paper already, so the border
    // does not thicken inwards either.
    EXPECT_EQ(p.At(ox + s - 1, mid + p.geometry.CellWidth * (n - 1)), Paper);
    EXPECT_EQ(p.At(ox + 5, oy + s), Frame);
    EXPECT_EQ(p.At(ox + 5, oy + s + 1), Face);
  }
}

TEST(Paint, CursorRectanglesAndHighlightInsideThem) {
  Painted p(3, 3);
  p.cursor.SetLineWidth(3);
  p.cursor.Move(2, 2, 9);
  p.board.Cells[2][2].Value = 5;
  // The chosen digit equals the cell's value, which is what brings the entered highlight into this
  // cell.
  p.board.CurrentDigit = 5;
  p.board.FindPossibilities();
  p.highlights.EnteredHighlightColor = 0x0000FF00;  // green
  p.Paint();
  const int cw = p.geometry.CellWidth;
  const int gx = p.geometry.OffsetX + cw, gy = p.geometry.OffsetY + cw;
  // A line width of 3 means three nested one-pixel rectangles, at 1, 2 and 3 pixels inside the
  // cell's grid lines.
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(p.At(gx + i, gy + cw / 2), clRed) << i;
    EXPECT_EQ(p.At(gx + cw - i, gy + cw / 2), clRed) << i;
    EXPECT_EQ(p.At(gx + cw / 2, gy + i), clRed) << i;
  }
  EXPECT_EQ(p.At(gx + 4, gy + 4), 0x0000FF00u);  // just inside the innermost rectangle
  EXPECT_EQ(p.At(gx + 5, gy + cw - 4), 0x0000FF00u);
  // No highlight leaks into the neighbour cell.
  EXPECT_NE(p.At(gx + cw + 4, gy + 4), 0x0000FF00u);
}

TEST(Paint, LockedValuesAreBold) {
  // Counts the frame-coloured pixels that the digit 8 leaves in the first cell.
  auto inked = [](bool locked) {
    Painted p(3, 3);
    p.board.Cells[1][1].Value = 8;
    p.board.Cells[1][1].Locked = locked;
    p.board.FindPossibilities();
    p.Paint();
    int dark = 0;
    const int cw = p.geometry.CellWidth;
    // The margin keeps grid lines and the cursor's rectangle out of the count.
    for (int x = p.geometry.OffsetX + 4; x < p.geometry.OffsetX + cw - 3; ++x)
      for (int y = p.geometry.OffsetY + 4; y < p.geometry.OffsetY + cw - 3; ++y)
        dark += p.At(x, y) == Frame;
    return dark;
  };
  const int regular = inked(false), bold = inked(true);
  // Makes sure a digit was painted at all before the two weights are compared.
  EXPECT_GT(regular, 20);
  // Bold needs over a quarter more ink. The division rounds down: with 41 regular pixels the bound
  // is 205 / 4 = 51.
  EXPECT_GT(bold, regular * 5 / 4);
}

// Characters are replayed from a cache of their pixels; they must come out exactly as Qt draws
// them, at every size the board uses and in both weights.
TEST(Paint, CachedTextMatchesDirectDrawing) {
  const QString symbols = "123456789ABCDEFGHIJKLMNOP0xyz@";
  for (int height : {4, 7, 10, 13, 22, 30, 47}) {
    for (bool bold : {false, true}) {
      QImage cached(80, 80, QImage::Format_RGB32), direct(80, 80, QImage::Format_RGB32);
      Canvas canvas(cached, TestPalette());
      canvas.SetFontHeight(height);
      canvas.SetFontBold(bold);
      for (QChar c : symbols) {
        cached.fill(Qt::white);
        direct.fill(Qt::white);
        // Both draws go to the same spot, so a replay shifted by a pixel would leave ink that the
        // direct image lacks.
        canvas.TextOut(20, 15, QString(c));
        canvas.TextOut(20, 15, QString(c));  // the second draw comes from the cache
        QFont font("Arial");
        font.setBold(bold);
        // Without smoothing a pixel is either ink or paper, which makes an exact comparison of the
        // images meaningful.
        font.setStyleStrategy(QFont::NoAntialias);
        font.setPixelSize(height);
        const int cell = QFontMetrics(font).height();
        // Shrinks the font until its full line height, not just its pixel size, comes near the
        // wanted height: for 30 with a line height of 34 it asks for 900 / 34 = 26. The lower
        // bound of 1 is there because Qt refuses a pixel size of 0.
        if (cell != height) font.setPixelSize(std::max(1, height * height / cell));
        QPainter painter(&direct);
        painter.setFont(font);
        painter.setPen(Qt::black);
        // drawText places the baseline while TextOut is given the top edge, hence the added
        // ascent.
        painter.drawText(20, 15 + QFontMetrics(font).ascent(), QString(c));
        painter.end();
        EXPECT_EQ(cached, direct) << "'" << c.toLatin1() << "' height " << height << " bold "
                                  << bold;
        EXPECT_EQ(canvas.TextWidth(QString(c)), QFontMetrics(font).horizontalAdvance(c));
      }
    }
  }
}

// At scale 2 lines and fills land exactly on the doubled pixels, while characters are drawn from
// a font twice as high, not enlarged.
TEST(Paint, ScaledCanvasIsSharp) {
  auto paint = [](int scale, bool withText) {
    Painted p(2, 3);
    // With every candidate gone, the picture without text consists of lines and fills alone, which
    // must double exactly.
    for (int x = 1; x <= 6; ++x)
      for (int y = 1; y <= 6; ++y) p.board.Cells[x][y].Possible.SetBits(0);
    if (withText) p.board.Cells[2][2].Value = 5;
    p.board.CurrentDigit = 5;
    p.highlights.EnteredHighlightColor = 0x0000FFFF;
    p.cursor.SetLineWidth(2);
    p.cursor.Move(2, 2, 6);
    // Only the image grows. The geometry stays that of a 392 by 402 window, and the canvas's scale
    // does the multiplying, which is why Painted::Paint, with its unscaled canvas, is not used
    // here.
    p.image = QImage(392 * scale, 402 * scale, QImage::Format_RGB32);
    p.image.fill(QColor(0xC0, 0xC0, 0xC0));
    Canvas canvas(p.image, TestPalette());
    canvas.SetScale(scale);
    FormPaint(canvas, p.board, p.geometry, p.cursor, p.highlights);
    return p.image;
  };
  const QImage once = paint(1, false), twice = paint(2, false);
  EXPECT_EQ(twice, once.scaled(784, 804));  // nearest neighbour: every pixel doubled exactly

  const QImage text1 = paint(1, true), text2 = paint(2, true);
  int uneven = 0, ink1 = 0, ink2 = 0;
  for (int y = 0; y < 402; ++y)
    for (int x = 0; x < 392; ++x) {
      // The picture without text serves as background, so this counts what the filled cell adds to
      // it.
      ink1 += text1.pixel(x, y) != once.pixel(x, y);
      // The four pixels that stand for pixel (x, y) at scale 2.
      const QRgb a = text2.pixel(2 * x, 2 * y), b = text2.pixel(2 * x + 1, 2 * y),
                 c = text2.pixel(2 * x, 2 * y + 1), d = text2.pixel(2 * x + 1, 2 * y + 1);
      for (QRgb q : {a, b, c, d}) ink2 += q != once.pixel(x, y);
      // A merely enlarged character would give four equal pixels everywhere and leave this at 0.
      uneven += !(a == b && b == c && c == d);
    }
  EXPECT_GT(ink1, 30);
  // Twice the size means about four times the pixels. Asking for more than three leaves room for
  // the larger font's slightly different shapes.
  EXPECT_GT(ink2, 3 * ink1);
  EXPECT_GT(uneven, 10);  // edges at the finer resolution
}

// Painting has to cope with cells of no width. No pixel is checked; the test passes if Paint
// returns.
TEST(Paint, CollapsedBoardDoesNotFail) {
  Painted p(3, 3, 16, 40);
  EXPECT_EQ(p.geometry.CellWidth, 0);
  p.Paint();
}

// A step's cells keep their tint whatever digit is chosen and whatever the highlight colours:
// a pointing pair whose cells hold the chosen digit as a candidate, and a filled cell of it.
TEST(StepMarksPaint, TintIsNeverPaintedOver) {
  for (const TColor possible : {clWhite, TColor{0x00FF8080}})
    for (int digit = 0; digit <= 9; ++digit) {
      Painted p(3, 3);
      // Cell (5, 5) shares no row, column or box with the two marked empty cells, so those keep
      // all nine candidates. Each digit from 1 to 9 is thus a candidate there, and 4 also matches
      // the filled cell.
      p.board.Cells[5][5].Value = 4;
      p.board.FindPossibilities();
      p.board.CurrentDigit = static_cast<std::uint8_t>(digit);
      p.highlights.PossibilityHighlightColor = possible;
      p.highlights.EnteredHighlightColor = 0x0080FF80;
      StepMarks marks;
      marks.cells = {{1, 2}, {2, 2}, {5, 5}};
      p.image.fill(QColor(0xC0, 0xC0, 0xC0));
      Canvas canvas(p.image, TestPalette());
      // Painted::Paint passes no marks, so the canvas is set up by hand here.
      FormPaint(canvas, p.board, p.geometry, p.cursor, p.highlights, &marks);
      const int cw = p.geometry.CellWidth;
      for (const auto& [x, y] : marks.cells) {
        // Just inside the cell's lower right corner, clear of candidates and the digit.
        const int px = p.geometry.OffsetX + x * cw - 3, py = p.geometry.OffsetY + y * cw - 3;
        EXPECT_EQ(p.At(px, py), StepCellColor) << "digit " << digit << " cell " << x << "," << y;
      }
    }
}

}  // namespace
}  // namespace numquill
