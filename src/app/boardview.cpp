/*
 * Holds no board state of its own. A paint copies the form's finished image to the top left
 * corner, and input goes straight to a form method.
 */
#include "app/boardview.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "app/mainwindow.h"

namespace numquill {

BoardView::BoardView(TForm1* form) : QWidget(form), form_(form) {
  // Qt then skips clearing the background before a paint, so the image has to cover the whole
  // widget.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
}

void BoardView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, form_->image());
}

void BoardView::resizeEvent(QResizeEvent*) {
  form_->FormResize();
}

void BoardView::keyPressEvent(QKeyEvent* event) {
  form_->KeyEvent(event, true);
}

void BoardView::keyReleaseEvent(QKeyEvent* event) {
  // While a key is held, Qt sends repeated releases too; the form gets only the real one.
  if (!event->isAutoRepeat()) form_->KeyEvent(event, false);
}

bool BoardView::event(QEvent* event) {
  // Accepting the override makes Qt deliver the key through keyPressEvent instead of firing a
  // shortcut.
  if (event->type() == QEvent::ShortcutOverride &&
      static_cast<QKeyEvent*>(event)->modifiers().testFlag(Qt::KeypadModifier)) {
    event->accept();
    return true;
  }
  return QWidget::event(event);
}

void BoardView::Press(QMouseEvent* event) {
  MouseButton button;
  switch (event->button()) {
    case Qt::LeftButton:
      button = MouseButton::Left;
      break;
    case Qt::RightButton:
      button = MouseButton::Right;
      break;
    case Qt::MiddleButton:
      button = MouseButton::Middle;
      break;
    default:
      return;
  }
  const QPoint p = event->position().toPoint();
  form_->FormMouseDown(button, event->modifiers().testFlag(Qt::ShiftModifier), p.x(), p.y());
}

}  // namespace numquill
