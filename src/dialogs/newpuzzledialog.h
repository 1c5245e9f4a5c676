// "New puzzle": the board shape with the size dialog's preview, the level, the symmetry and an
// optional seed.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QSlider>

#include "logic/generator.h"

namespace numquill {

class NewPuzzleDialog : public QDialog {
  Q_OBJECT

 public:
  explicit NewPuzzleDialog(QWidget* parent = nullptr);

  // Shows `options`; with the user's choice in them when confirmed. An empty seed field means a
  // seed of the program's choosing (`seedGiven` false).
  bool Choose(GenerateOptions& options, bool& seedGiven);

  QSlider* Columns = nullptr;  // columns per box
  QSlider* Rows = nullptr;     // rows per box
  QComboBox* LevelBox = nullptr;
  QComboBox* SymmetryBox = nullptr;
  QLineEdit* SeedEdit = nullptr;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void ShapeChanged();
  QRect previewArea_;
};

}  // namespace numquill
