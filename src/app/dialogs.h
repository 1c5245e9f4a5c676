// Every modal box the window shows goes through this interface: the window uses the Qt boxes,
// tests script the answers and record what was shown.
#pragma once

#include <QImage>
#include <string>

#include "display/canvas.h"
#include "logic/generator.h"
#include "solve/messages.h"

namespace numquill {

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  virtual MsgResult MessageDlg(const std::string& text, MsgType type, MsgButtons buttons) = 0;
  // A plain box with the text and OK, captioned with the program's name.
  virtual void ShowMessage(const std::string& text) = 0;
  // The caller's `value` is shown and, when the user confirms, replaced.
  virtual bool InputQuery(const std::string& caption, const std::string& prompt,
                          std::string& value) = 0;
  // Opens on `color`; true with the chosen colour in `color` when the user confirms.
  virtual bool PickColor(TColor& color) = 0;
  // Offers `fileName` (the last one chosen); true with the chosen full path when confirmed.
  virtual bool OpenFileName(std::string& fileName) = 0;
  virtual bool SaveFileName(std::string& fileName) = 0;
  // The size dialog; true with the chosen box sides when the user confirms.
  virtual bool SelectPuzzleSize(int& boxWidth, int& boxHeight) = 0;
  virtual void ShowAbout() = 0;
  // The new-puzzle dialog, opened on `options`; true with the user's choice when confirmed,
  // `seedGiven` false when the seed was left to the program.
  virtual bool NewPuzzle(GenerateOptions& options, bool& seedGiven) = 0;
  // A name for a picture of the board (.png, .svg or .pdf); true when confirmed.
  virtual bool ExportFileName(std::string& fileName) = 0;
  // The print dialog, then the page printed; false when cancelled.
  virtual bool PrintImage(const QImage& page) = 0;
};

}  // namespace numquill
