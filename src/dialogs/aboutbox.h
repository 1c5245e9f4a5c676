// The about box, and the program's icon drawn in code.
#pragma once

#include <QDialog>
#include <QImage>
#include <QPushButton>

namespace numquill {

// A small board with a red cursor and a quill-like stroke, at any size.
QImage ProgramIcon(int size);

class TAboutBox : public QDialog {
  Q_OBJECT

 public:
  explicit TAboutBox(QWidget* parent = nullptr);
  QPushButton* OKButton;

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace numquill
