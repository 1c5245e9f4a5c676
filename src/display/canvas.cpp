/*
 * Offers a small pen, brush and font drawing interface over one of two targets: a 32-bit image
 * whose pixels are mostly written directly, or a QPainter that receives real shapes and text.
 * Callers use logical pixels, which are multiplied by scale_ on the image path. Shapes reduce to
 * filled rectangles, and single characters to cached runs of pixels, both ending in FillDevice.
 * Pixels and FloodFill need an image to read from, so with a painter they return 0 and do nothing.
 */
#include "display/canvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <vector>

namespace numquill {

// A top byte of 0xFF marks a colour looked up in the palette by its low byte, with WindowText for
// unlisted numbers. Otherwise red is the lowest byte, then green, then blue: 0x00B0FFFF is red
// 255, green 255, blue 176.
QColor ToQColor(TColor color, const QPalette& palette) {
  if ((color >> 24) == 0xFF) {
    switch (color & 0xFF) {
      case 5:
        return palette.color(QPalette::Base);
      case 6:
        return palette.color(QPalette::WindowText);
      case 8:
        return palette.color(QPalette::Text);
      case 15:
        return palette.color(QPalette::Window);
      default:
        return palette.color(QPalette::WindowText);
    }
  }
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

// The top byte stays 0, so the result is a plain colour even if the original came from the
// palette.
TColor FromQColor(QColor color) {
  return static_cast<TColor>(color.red()) | static_cast<TColor>(color.green()) << 8 |
         static_cast<TColor>(color.blue()) << 16;
}

Canvas::Canvas(QImage& image, const QPalette& palette, const QString& fontFamily)
    : image_(image), palette_(palette), family_(fontFamily) {}

// The painter is kept by pointer, so it must outlive the canvas.
Canvas::Canvas(QPainter& painter, const QPalette& palette, const QString& fontFamily)
    : image_(noImage_), painter_(&painter), palette_(palette), family_(fontFamily) {}

// Takes device pixels. The image path clips to the image, since the rows are written without any
// further bounds check; the painter does its own clipping.
void Canvas::FillDevice(int x, int y, int w, int h, QRgb rgb) {
  if (painter_) {
    painter_->fillRect(QRectF(x, y, w, h), QColor::fromRgb(rgb));
    return;
  }
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + w, image_.width()), y1 = std::min(y + h, image_.height());
  if (x1 <= x0 || y1 <= y0) return;
  // bits() once: every scanLine() call would check the image for sharing again.
  uchar* bits = image_.bits();
  const qsizetype stride = image_.bytesPerLine();
  for (int yy = y0; yy < y1; ++yy) {
    auto* line = reinterpret_cast<QRgb*>(bits + yy * stride);
    std::fill(line + x0, line + x1, rgb);
  }
}

// The right and bottom edges are exclusive: (10, 10, 20, 20) touches pixels 10 to 19. The border
// is one pixel whatever the pen width, and an empty or reversed rectangle draws nothing.
void Canvas::Rectangle(int x1, int y1, int x2, int y2) {
  if (x2 <= x1 || y2 <= y1) return;
  if (!brushClear_) Fill(x1, y1, x2 - x1, y2 - y1, Rgb(brushColor_));
  const QRgb pen = Rgb(penColor_);
  Fill(x1, y1, x2 - x1, 1, pen);
  Fill(x1, y2 - 1, x2 - x1, 1, pen);
  Fill(x1, y1, 1, y2 - y1, pen);
  Fill(x2 - 1, y1, 1, y2 - y1, pen);
}

void Canvas::LineTo(int x, int y) {
  const QRgb pen = Rgb(penColor_);
  // A line w pixels wide covers w - 1 pixels before its coordinate and the coordinate itself.
  const int before = penWidth_ - 1;
  // Straight lines include the start pixel but not the end one, in either direction, so a line of
  // no length draws nothing. A pen 2 wide at y = 30 covers rows 29 and 30.
  if (y == posY_) {
    if (x > posX_)
      Fill(posX_, y - before, x - posX_, penWidth_, pen);
    else if (x < posX_)
      Fill(x + 1, y - before, posX_ - x, penWidth_, pen);
  } else if (x == posX_) {
    if (y > posY_)
      Fill(x - before, posY_, penWidth_, y - posY_, pen);
    else
      Fill(x - before, y + 1, penWidth_, posY_ - y, pen);
  } else if (painter_) {
    painter_->save();
    painter_->setPen(QPen(QColor::fromRgb(pen), penWidth_));
    painter_->drawLine(QLineF(posX_, posY_, x, y));
    painter_->restore();
  } else {
    QPainter p(&image_);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.scale(scale_, scale_);
    p.setPen(QPen(QColor::fromRgb(pen), penWidth_));
    p.drawLine(posX_, posY_, x, y);
  }
  // The end becomes the next start, so LineTo calls can be chained.
  posX_ = x;
  posY_ = y;
}

const Canvas::FontInfo& Canvas::FontFor(int height) {
  auto key = std::make_pair(height, fontBold_);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  // The height is the font's cell height (ascent + descent); Qt sizes fonts by the em.
  QFont font(family_);
  font.setBold(fontBold_);
  font.setStyleStrategy(QFont::NoAntialias);
  const int wanted = std::max(height, 1);
  font.setPixelSize(wanted);
  const int cell = QFontMetrics(font).height();
  // Scales the em size by how far the first try missed: for 36 wanted and 44 measured, 36 * 36 /
  // 44 gives 29. Rounding can still miss slightly, so the metrics are measured again.
  if (cell > 0 && cell != wanted) font.setPixelSize(std::max(1, wanted * wanted / cell));
  const QFontMetrics metrics(font);
  return fonts_.emplace(key, FontInfo{font, metrics.height(), metrics.ascent()}).first->second;
}

// Text is drawn without antialiasing, so a character is a fixed set of pixels: draw it once on a
// scratch image and afterwards copy its runs. A board repaint draws thousands of characters.
const Canvas::Glyph& Canvas::GlyphFor(QChar c, int height) {
  auto key = std::make_tuple(height, fontBold_, c.unicode());
  auto it = glyphs_.find(key);
  if (it != glyphs_.end()) return it->second;
  const FontInfo& info = FontFor(height);
  Glyph glyph;
  glyph.advance = QFontMetrics(info.font).horizontalAdvance(c);
  const int pad = info.height + 2;  // room for ink outside the advance box
  QImage scratch(glyph.advance + 2 * pad, info.height + 2 * pad, QImage::Format_ARGB32);
  scratch.fill(Qt::transparent);
  {
    // The inner block ends this painter before the scratch pixels are read.
    QPainter p(&scratch);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setFont(info.font);
    p.setPen(Qt::black);
    p.drawText(pad, pad + info.ascent, QString(c));
  }
  for (int y = 0; y < scratch.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
    for (int x = 0; x < scratch.width();) {
      if (qAlpha(line[x]) == 0) {
        ++x;
        continue;
      }
      const int from = x;
      while (x < scratch.width() && qAlpha(line[x]) != 0) ++x;
      // Stored relative to the text's top-left corner, so ink left of or above it has negative
      // offsets.
      glyph.runs.emplace_back(from - pad, y - pad, x - from);
    }
  }
  return glyphs_.emplace(key, std::move(glyph)).first->second;
}

void Canvas::TextOut(int x, int y, const QString& text) {
  const QRgb ink = Rgb(fontColor_);
  // Layout in logical pixels; the characters themselves from a font scale times as high.
  if (!brushClear_) Fill(x, y, TextWidth(text), CurrentFont().height, Rgb(brushColor_));
  if (painter_) {  // text as text, at the place and size the pixels would have had
    const FontInfo& info = CurrentFont();
    QFont font = info.font;
    // Lifts the no-antialiasing setting, which serves only the pixel path.
    font.setStyleStrategy(QFont::PreferDefault);
    painter_->save();
    painter_->setFont(font);
    painter_->setPen(QColor::fromRgb(ink));
    painter_->drawText(QPointF(x, y + info.ascent), text);
    painter_->restore();
    return;
  }
  const int deviceHeight = fontHeight_ * scale_, dx = x * scale_, dy = y * scale_;
  if (text.size() == 1) {
    // The glyph is made at device height, while TextWidth measures at logical height, so layout
    // does not depend on the scale.
    const Glyph& glyph = GlyphFor(text[0], deviceHeight);
    for (const auto& [gx, gy, length] : glyph.runs) FillDevice(dx + gx, dy + gy, length, 1, ink);
    return;
  }
  const FontInfo& device = FontFor(deviceHeight);
  QPainter p(&image_);
  p.setRenderHint(QPainter::TextAntialiasing, false);
  p.setFont(device.font);
  p.setPen(QColor::fromRgb(ink));
  p.drawText(dx, dy + device.ascent, text);
}

int Canvas::TextWidth(const QString& text) {
  if (text.size() == 1) return GlyphFor(text[0], fontHeight_).advance;
  return QFontMetrics(CurrentFont().font).horizontalAdvance(text);
}

int Canvas::TextHeight(const QString&) {
  return CurrentFont().height;
}

// Points outside the image give 0, which cannot be told apart from black.
TColor Canvas::Pixels(int x, int y) const {
  if (painter_) return 0;
  x *= scale_;
  y *= scale_;
  if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) return 0;
  return FromQColor(QColor::fromRgb(image_.pixel(x, y)));
}

// Here color is the colour to replace, not a border; the brush supplies the new one.
void Canvas::FloodFill(int x, int y, TColor color) {
  if (painter_) return;
  x *= scale_;
  y *= scale_;
  const int w = image_.width(), h = image_.height();
  if (x < 0 || y < 0 || x >= w || y >= h) return;
  // Alpha is forced to opaque on both sides of each comparison, so only the colour channels
  // decide.
  const QRgb target = Rgb(color) | 0xFF000000u, fill = Rgb(brushColor_) | 0xFF000000u;
  uchar* bits = image_.bits();
  const qsizetype stride = image_.bytesPerLine();
  auto at = [&](int px, int py) -> QRgb& {
    return reinterpret_cast<QRgb*>(bits + py * stride)[px];
  };
  // When both colours are equal, filled pixels would still match and be pushed again without end.
  if ((at(x, y) | 0xFF000000u) != target || target == fill) return;
  std::vector<std::pair<int, int>> stack{{x, y}};
  while (!stack.empty()) {
    auto [sx, sy] = stack.back();
    stack.pop_back();
    // A pixel can be pushed more than once before it is reached; those already filled are dropped
    // here.
    if ((at(sx, sy) | 0xFF000000u) != target) continue;
    int left = sx, right = sx;
    while (left > 0 && (at(left - 1, sy) | 0xFF000000u) == target) --left;
    while (right < w - 1 && (at(right + 1, sy) | 0xFF000000u) == target) ++right;
    for (int i = left; i <= right; ++i) {
      at(i, sy) = fill;
      // Spreads only up, down and sideways, so a one-pixel line is enough to stop it.
      if (sy > 0 && (at(i, sy - 1) | 0xFF000000u) == target) stack.push_back({i, sy - 1});
      if (sy < h - 1 && (at(i, sy + 1) | 0xFF000000u) == target) stack.push_back({i, sy + 1});
    }
  }
}

}  // namespace numquill
