/*
 * Draws the program's icon with QPainter and builds the about box around it. The constructor
 * places the icon, labels and button at fixed pixel positions, then widens the box if the text
 * needs more than the designed width. Each time it is shown, the box centres itself on the primary
 * screen.
 */
#include "dialogs/aboutbox.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace numquill {

QImage ProgramIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // From here on coordinates are in a 32 x 32 design, whatever `size` is; pen widths scale along.
  p.scale(size / 32.0, size / 32.0);
  // Paper with a 3 x 3 grid.
  p.setPen(QPen(QColor(0x22, 0x2B, 0x3A), 1.5));
  p.setBrush(QColor(0xFA, 0xF7, 0xEE));
  p.drawRoundedRect(QRectF(2, 2, 28, 28), 3, 3);
  p.setPen(QPen(QColor(0x22, 0x2B, 0x3A), 0.8));
  // Dividing by 3.0 keeps the fractions: the inner lines fall at 11.33 and 20.67.
  for (int i = 1; i < 3; ++i) {
    p.drawLine(QPointF(2 + i * 28 / 3.0, 3), QPointF(2 + i * 28 / 3.0, 29));
    p.drawLine(QPointF(3, 2 + i * 28 / 3.0), QPointF(29, 2 + i * 28 / 3.0));
  }
  // The cell cursor.
  p.setPen(QPen(QColor(0xE0, 0x20, 0x20), 1.6));
  p.setBrush(Qt::NoBrush);
  // The middle cell, drawn one unit inside its grid lines on every side.
  p.drawRect(QRectF(2 + 28 / 3.0 + 1, 2 + 28 / 3.0 + 1, 28 / 3.0 - 2, 28 / 3.0 - 2));
  // A quill across the board.
  QPainterPath quill;
  quill.moveTo(8, 27);
  quill.cubicTo(14, 18, 21, 10, 29, 3);
  quill.cubicTo(26, 11, 20, 18, 8, 27);
  p.setPen(QPen(QColor(0x1E, 0x4E, 0x8C), 0.8));
  p.setBrush(QColor(0x3C, 0x7D, 0xD0));
  p.drawPath(quill);
  return image;
}

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName("AboutBox");
  setWindowTitle(QStringLiteral("Numquill"));
  QFont font = this->font();
  // A pixel size, because the positions below are in pixels too.
  font.setPixelSize(11);
  setFont(font);

  auto* icon = new QLabel(this);
  icon->setObjectName("ProgramIcon");
  icon->setPixmap(QPixmap::fromImage(ProgramIcon(32)));
  icon->setGeometry(2, 2, 32, 32);
  auto label = [this](const char* name, const QString& text, int top) {
    auto* l = new QLabel(text, this);
    l->setObjectName(name);
    l->move(48, top);
    l->adjustSize();
    return l;
  };
  label("ProductName", QStringLiteral("Numquill"), 2);
  label("Version", QStringLiteral("Version 2.3"), 26);
  label("Copyright", QStringLiteral("Copyright \u00A9 2026 the Numquill developers"), 50);
  label(
      "Label1",
      QStringLiteral("With thanks to the puzzle makers\nwhose public collections it was tried on."),
      74);

  OKButton = new QPushButton(QStringLiteral("OK"), this);
  OKButton->setObjectName("OKButton");
  OKButton->setGeometry(119, 105, 82, 25);
  OKButton->setDefault(true);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
  // As large as the contents need, at least the designed 321 x 130.
  setFixedSize(std::max(321, childrenRect().right() + 8), 130);
  // Centred only now that the width is settled. At the designed 321 this gives (321 - 82) / 2 =
  // 119, the place set above.
  OKButton->move((width() - OKButton->width()) / 2, 105);
}

void TAboutBox::showEvent(QShowEvent* event) {
  // Centred on the screen, not on the main window.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
  QDialog::showEvent(event);
}

}  // namespace numquill
