// What the solving commands need from whoever shows the board: a repaint, message boxes, the
// history hook and a way to run a long search. The window and the command line implement it.
#pragma once

#include <functional>
#include <string>

#include "solve/messages.h"
#include "solve/searchcontrol.h"

namespace numquill {

class SolveHost {
 public:
  virtual ~SolveHost() = default;
  virtual void Repaint() {}
  virtual MsgResult MessageDlg(const std::string& text, MsgType type, MsgButtons buttons) = 0;
  virtual void AddToUndo() {}
  // The search of the trial-solver commands runs through this, so a window can run it off the
  // user-interface thread, keep painting and offer a Cancel button. `what` says what runs. The
  // search must not be given the board to read or write from elsewhere while it runs. The
  // default runs it in place, without control.
  virtual int RunSearch(const char* what, const std::function<int(SearchControl*)>& search) {
    (void)what;
    return search(nullptr);
  }
};

// A host that shows nothing and answers No to every question.
class SilentHost : public SolveHost {
 public:
  MsgResult MessageDlg(const std::string&, MsgType, MsgButtons buttons) override {
    return buttons == MsgButtons::Ok ? MsgResult::Ok : MsgResult::No;
  }
};

}  // namespace numquill
