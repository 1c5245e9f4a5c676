// "Select puzzle size": two sliders for the box sides and a preview of the empty board.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include "display/canvas.h"

namespace numquill {

// The empty board of w x h boxes with its top-left corner at (L, T), cells of side
// barLength div (w * h): the main board's frame and line rule, without values or cursor.
void PaintSizePreview(Canvas& canvas, int L, int T, int barLength, int w, int h);

class TForm3 : public QDialog {
  Q_OBJECT

 public:
  explicit TForm3(QWidget* parent = nullptr);

  QSlider* TrackBar1;  // columns per box
  QSlider* TrackBar2;  // rows per box
  QLabel* Label1;
  QLabel* Label2;
  QPushButton* OK;
  QPushButton* Cancel;

  // The dialog's face with the preview, as painted.
  QImage Preview() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void TrackBar1Change();
};

}  // namespace numquill
