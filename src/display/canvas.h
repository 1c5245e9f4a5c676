// A small drawing surface with exactly the operations the board painting needs, on a QImage with
// antialiasing off, so that every pixel the painting formulas name is the pixel that gets drawn.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QString>
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

namespace numquill {

// 0x00BBGGRR for a plain colour; 0xFF0000nn names system colour nn, resolved through the palette.
using TColor = std::uint32_t;
inline constexpr TColor clRed = 0x000000FF;
inline constexpr TColor clWhite = 0x00FFFFFF;
inline constexpr TColor clWindow = 0xFF000005;
inline constexpr TColor clWindowFrame = 0xFF000006;
inline constexpr TColor clWindowText = 0xFF000008;
inline constexpr TColor clBtnFace = 0xFF00000F;

QColor ToQColor(TColor color, const QPalette& palette);
TColor FromQColor(QColor color);

class Canvas {
 public:
  Canvas(QImage& image, const QPalette& palette, const QString& fontFamily = "Arial");
  // Draws through a painter instead, onto any device (a PDF or SVG file), as lines, fills and
  // text; a drawing has no pixels to read, so Pixels and FloodFill do nothing there.
  Canvas(QPainter& painter, const QPalette& palette, const QString& fontFamily = "Arial");

  TColor PenColor() const { return penColor_; }
  void SetPenColor(TColor color) { penColor_ = color; }
  int PenWidth() const { return penWidth_; }
  void SetPenWidth(int width) { penWidth_ = width; }
  TColor BrushColor() const { return brushColor_; }
  // Setting the brush colour makes a clear brush solid again.
  void SetBrushColor(TColor color) {
    brushColor_ = color;
    brushClear_ = false;
  }
  void SetBrushClear() { brushClear_ = true; }
  bool BrushClear() const { return brushClear_; }
  void SetFontHeight(int height) { fontHeight_ = height; }
  int FontHeight() const { return fontHeight_; }
  void SetFontBold(bool bold) { fontBold_ = bold; }
  bool FontBold() const { return fontBold_; }
  // The ink of text; the window's text colour unless set.
  void SetFontColor(TColor color) { fontColor_ = color; }
  TColor FontColor() const { return fontColor_; }

  // Outline in the pen on columns x1 and x2 - 1 and rows y1 and y2 - 1, inside in the brush.
  void Rectangle(int x1, int y1, int x2, int y2);
  void MoveTo(int x, int y) {
    posX_ = x;
    posY_ = y;
  }
  // A line in the pen up to, not including, the end point.
  void LineTo(int x, int y);
  void TextOut(int x, int y, const QString& text);
  int TextWidth(const QString& text);
  int TextHeight(const QString& text);
  TColor Pixels(int x, int y) const;
  // Paints with the brush every pixel 4-connected to (x, y) that has exactly `color`.
  void FloodFill(int x, int y, TColor color);

  QImage& Image() { return image_; }
  // Device pixels per logical pixel: the image is that much larger than the logical area and
  // everything is drawn at its resolution (lines and fills exactly, text from a larger font).
  // Coordinates stay logical.
  void SetScale(int scale) { scale_ = scale < 1 ? 1 : scale; }

 private:
  // A font with the metrics the drawing needs, made once per height and weight.
  struct FontInfo {
    QFont font;
    int height = 0, ascent = 0;
  };
  // A character's pixels, drawn once and replayed: runs of ink relative to the text's top-left.
  struct Glyph {
    int advance = 0;
    std::vector<std::tuple<int, int, int>> runs;  // x, y, length
  };
  const FontInfo& FontFor(int height);
  const FontInfo& CurrentFont() { return FontFor(fontHeight_); }
  const Glyph& GlyphFor(QChar c, int height);
  QRgb Rgb(TColor color) const { return ToQColor(color, palette_).rgb(); }
  // A logical rectangle, and a rectangle in device pixels.
  void Fill(int x, int y, int w, int h, QRgb rgb) {
    FillDevice(x * scale_, y * scale_, w * scale_, h * scale_, rgb);
  }
  void FillDevice(int x, int y, int w, int h, QRgb rgb);

  QImage noImage_;  // the image of a canvas that draws through a painter
  QImage& image_;
  QPainter* painter_ = nullptr;
  QPalette palette_;
  QString family_;
  TColor penColor_ = 0;
  int penWidth_ = 1;
  TColor brushColor_ = clWhite;
  bool brushClear_ = false;
  int fontHeight_ = 20;
  TColor fontColor_ = clWindowText;
  bool fontBold_ = false;
  int posX_ = 0, posY_ = 0;
  int scale_ = 1;
  std::map<std::pair<int, bool>, FontInfo> fonts_;
  std::map<std::tuple<int, bool, char16_t>, Glyph> glyphs_;
};

}  // namespace numquill
