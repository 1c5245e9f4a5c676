/*
 * Draws a board through one painter routine onto different targets: an image for PNG and print, an
 * SVG drawing or a PDF page. ExportBoard picks the target by the path's ending, builds the whole
 * file in memory and only then hands the bytes to WriteWholeFile. The two commands wrap this in
 * dialogs, asking about candidates before anything is drawn.
 */
#include "app/export.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <algorithm>
#include <cctype>

#include "display/boardpainter.h"
#include "fileio/puzzlefile.h"

namespace numquill {

namespace {

constexpr int kDotsPerInch = 300;
// 170 mm of an A4 page's width at 300 dpi.
constexpr int kPaperPixels = 2008;

// Ignores case in the text only, so the suffix must be given in lower case: "A.PNG" ends with
// ".png".
bool EndsWith(const std::string& text, const char* suffix) {
  const std::string s = suffix;
  if (text.size() < s.size()) return false;
  for (std::size_t k = 0; k < s.size(); ++k)
    if (std::tolower(static_cast<unsigned char>(text[text.size() - s.size() + k])) != s[k])
      return false;
  return true;
}

QByteArray Png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

}  // namespace

QImage PaperImage(const Board& board, bool candidates) {
  // Whole pixels per cell: a side of 9 gives 223, a side of 25 gives 80, and the division's
  // remainder is left unused.
  return RenderBoard(board, kPaperPixels / board.GridSize, candidates);
}

std::string ExportBoard(const Board& board, const std::string& path, bool candidates) {
  QByteArray bytes;
  // Pictures for the screen: about 720 pixels wide, cells of 40 pixels at least.
  const int cellPixels = std::max(40, 720 / board.GridSize);
  if (EndsWith(path, ".png")) {
    // A side of 9 gives cells of 80 pixels; a side of 25 would give 28 and is raised to 40.
    bytes = Png(RenderBoard(board, cellPixels, candidates));
  } else if (EndsWith(path, ".svg")) {
    // A drawing: the board's lines as filled rectangles and its digits as text.
    const int side = PaperSide(board, cellPixels);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(QSize(side, side));
    svg.setViewBox(QRect(0, 0, side, side));
    svg.setTitle(QStringLiteral("Numquill puzzle"));
    QPainter painter(&svg);
    painter.fillRect(QRect(0, 0, side, side), Qt::white);
    Canvas canvas(painter, PaperPalette());
    PaintPaperBoard(canvas, board, cellPixels, candidates);
    // Ending the painter makes the generator write the document out, which needs the buffer still
    // open.
    painter.end();
  } else if (EndsWith(path, ".pdf")) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setResolution(kDotsPerInch);
    pdf.setTitle(QStringLiteral("Numquill puzzle"));
    pdf.setCreator(QStringLiteral("Numquill"));
    QPainter painter(&pdf);
    const int cell = kPaperPixels / board.GridSize;
    // Centred across the painter's viewport, with the top half an inch (150 dots) down.
    painter.translate((painter.viewport().width() - PaperSide(board, cell)) / 2, kDotsPerInch / 2);
    Canvas canvas(painter, PaperPalette());
    PaintPaperBoard(canvas, board, cell, candidates);
    painter.end();
  } else {
    // Nothing has been drawn or written at this point.
    return NamedFault(path, "give the picture a .png, .svg or .pdf name");
  }
  return WriteWholeFile(path, std::string_view(bytes.constData(), bytes.size()), "a picture");
}

void ExportPictureCommand(const Board& board, Dialogs& dialogs, std::string& fileName) {
  if (!dialogs.ExportFileName(fileName)) return;
  // Closing the box counts as No: only Yes shows the candidates.
  const bool candidates =
      dialogs.MessageDlg("Show the candidates in the picture?", MsgType::Confirmation,
                         MsgButtons::YesNo) == MsgResult::Yes;
  const std::string fault = ExportBoard(board, fileName, candidates);
  if (!fault.empty()) dialogs.MessageDlg(fault, MsgType::Error, MsgButtons::Ok);
}

void PrintCommand(const Board& board, Dialogs& dialogs) {
  const bool candidates = dialogs.MessageDlg("Print the candidates too?", MsgType::Confirmation,
                                             MsgButtons::YesNo) == MsgResult::Yes;
  // A cancelled print changes nothing here, so the result is not looked at.
  dialogs.PrintImage(PaperImage(board, candidates));
}

}  // namespace numquill
