// The client area: shows the window's painted image and passes presses, keys and size changes on
// to the window.
#pragma once

#include <QWidget>

namespace numquill {

class TForm1;

class BoardView : public QWidget {
 public:
  explicit BoardView(TForm1* form);

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent* event) override { Press(event); }
  // The second press of a double click is a press like any other.
  void mouseDoubleClickEvent(QMouseEvent* event) override { Press(event); }
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  // Keypad keys are digits on the board, never shortcuts: Shift with keypad 0 arrives as
  // Shift+Insert, which is also Paste.
  bool event(QEvent* event) override;

 private:
  void Press(QMouseEvent* event);

  TForm1* form_;
};

}  // namespace numquill
