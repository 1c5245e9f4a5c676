// The dialogs as Qt shows them.
#pragma once

#include <QWidget>

#include "app/dialogs.h"

namespace numquill {

class TAboutBox;
class TForm3;
class NewPuzzleDialog;

class QtDialogs : public Dialogs {
 public:
  // Creates the about box and the size dialog, hidden; they are shown again on each use, so the
  // size dialog keeps its slider positions within a run.
  explicit QtDialogs(QWidget* parent);
  ~QtDialogs() override;
  MsgResult MessageDlg(const std::string& text, MsgType type, MsgButtons buttons) override;
  bool InputQuery(const std::string& caption, const std::string& prompt,
                  std::string& value) override;
  bool PickColor(TColor& color) override;
  bool OpenFileName(std::string& fileName) override;
  bool SaveFileName(std::string& fileName) override;
  void ShowMessage(const std::string& text) override;
  bool SelectPuzzleSize(int& boxWidth, int& boxHeight) override;
  void ShowAbout() override;
  bool NewPuzzle(GenerateOptions& options, bool& seedGiven) override;
  bool ExportFileName(std::string& fileName) override;
  bool PrintImage(const QImage& page) override;

 private:
  QWidget* parent_;
  TAboutBox* aboutBox_;
  TForm3* sizeDialog_;
  NewPuzzleDialog* newPuzzle_ = nullptr;
};

}  // namespace numquill
