// The dialogs as Qt shows them.
#pragma once

#include <QWidget>

#include "app/dialogs.h"

namespace numquill {

class QtDialogs : public Dialogs {
 public:
  explicit QtDialogs(QWidget* parent) : parent_(parent) {}
  MsgResult MessageDlg(const std::string& text, MsgType type, MsgButtons buttons) override;
  bool InputQuery(const std::string& caption, const std::string& prompt,
                  std::string& value) override;
  bool PickColor(TColor& color) override;
  bool OpenFileName(std::string& fileName) override;
  bool SaveFileName(std::string& fileName) override;

 private:
  QWidget* parent_;
};

}  // namespace numquill
