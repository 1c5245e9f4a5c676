/*
 * Lets the user pick the box sides of a board, 2 to 5 each way, beside a live picture of the empty
 * grid. A slider move runs TrackBar1Change, whose repaint leads through paintEvent to Preview,
 * which reads both sliders and draws the grid into an image that is then copied onto the dialog.
 * The sliders themselves hold the choice; no other copy is kept.
 */
#include "dialogs/sizedialog.h"

#include <QPainter>

#include "display/boardpainter.h"

namespace numquill {

// Cells are whole pixels, so the grid can fall short of barLength: 300 with 3x3 boxes gives cells
// of 33 and a grid of 297.
void PaintSizePreview(Canvas& canvas, int L, int T, int barLength, int w, int h) {
  DrawGrid(canvas, L, T, barLength / (w * h), w, h);
}

TForm3::TForm3(QWidget* parent) : QDialog(parent) {
  setObjectName("Form3");
  setWindowTitle(QStringLiteral("Select puzzle size"));
  setFixedSize(482, 365);
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(11);
  setFont(font);

  Label1 = new QLabel(QStringLiteral("Puzzle size: "), this);
  Label1->move(152, 8);
  Label1->adjustSize();
  Label2 = new QLabel(QStringLiteral("3x3"), this);
  Label2->move(216, 8);
  Label2->setMinimumWidth(18);
  Label2->adjustSize();

  auto bar = [this](Qt::Orientation orientation, const char* name) {
    auto* slider = new QSlider(orientation, this);
    slider->setObjectName(name);
    slider->setRange(2, 5);
    slider->setValue(3);
    slider->setPageStep(1);
    slider->setTickPosition(orientation == Qt::Horizontal ? QSlider::TicksBelow
                                                          : QSlider::TicksRight);
    slider->setTickInterval(1);
    // Connected only after the range and value are set: those calls emit valueChanged, and the
    // handler reads both slider pointers, which are not assigned yet.
    connect(slider, &QSlider::valueChanged, this, &TForm3::TrackBar1Change);
    return slider;
  };
  TrackBar1 = bar(Qt::Horizontal, "TrackBar1");
  TrackBar1->setGeometry(48, 336, 300, 45);
  TrackBar2 = bar(Qt::Vertical, "TrackBar2");
  TrackBar2->setGeometry(352, 40, 45, 300);
  TrackBar2->setInvertedAppearance(true);  // the smallest value at the top
  TrackBar2->setInvertedControls(true);

  OK = new QPushButton(QStringLiteral("OK"), this);
  OK->setGeometry(400, 32, 75, 25);
  OK->setAutoDefault(false);
  connect(OK, &QPushButton::clicked, this, &QDialog::accept);
  Cancel = new QPushButton(QStringLiteral("Cancel"), this);
  Cancel->setGeometry(400, 64, 75, 25);
  Cancel->setAutoDefault(false);
  connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);

  setTabOrder(TrackBar1, TrackBar2);
  setTabOrder(TrackBar2, OK);
  setTabOrder(OK, Cancel);
  TrackBar1->setFocus();  // the first control in the tab order has the focus when shown
}

QImage TForm3::Preview() const {
  QImage image(size(), QImage::Format_RGB32);
  image.fill(ToQColor(clBtnFace, palette()));
  Canvas canvas(image, palette());
  // With the geometry set in the constructor the grid starts at (40, 32).
  PaintSizePreview(canvas, TrackBar1->x() - 8, TrackBar2->y() - 8, TrackBar1->width(),
                   TrackBar1->value(), TrackBar2->value());
  return image;
}

void TForm3::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, Preview());
}

void TForm3::TrackBar1Change() {
  repaint();
  Label2->setText(QString("%1x%2").arg(TrackBar1->value()).arg(TrackBar2->value()));
  Label2->adjustSize();
}

}  // namespace numquill
