// What the solving code needs from whoever shows the board: a repaint, message boxes, the
// history hook and a way to stop a long search. The window and the command line implement it.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace numquill {

enum class MsgType { Warning, Error, Information, Confirmation };
enum class MsgButtons { Ok, YesNo };
enum class MsgResult { Ok, Yes, No, Cancel };

// What a search returns when it was cancelled.
inline constexpr int SearchCancelled = -1;

// Shared between a running search and the thread that watches it.
struct SearchControl {
  std::atomic<bool> cancel{false};
  std::atomic<std::uint64_t> trials{0};
};

class SolveHost {
 public:
  virtual ~SolveHost() = default;
  virtual void Repaint() {}
  virtual MsgResult MessageDlg(const std::string& text, MsgType type, MsgButtons buttons) = 0;
  virtual void AddToUndo() {}
  // The search of the trial-solver commands runs through this, so a window can run it off the
  // user-interface thread and offer a Cancel button. The default runs it in place.
  virtual SearchControl* Control() { return nullptr; }
};

// A host that shows nothing and answers No to every question.
class SilentHost : public SolveHost {
 public:
  MsgResult MessageDlg(const std::string&, MsgType, MsgButtons buttons) override {
    return buttons == MsgButtons::YesNo ? MsgResult::No : MsgResult::Ok;
  }
};

}  // namespace numquill
