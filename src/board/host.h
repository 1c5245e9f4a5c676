// What the solving code needs from whoever shows the board: a repaint, message boxes, the
// history hook and a way to stop a long search. The window and the command line implement it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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
  // A watcher sets `wantSnapshot`; between trials the search then copies the digits it holds
  // (cell order, column by column) into `snapshot` and clears the flag.
  std::atomic<bool> wantSnapshot{false};
  std::mutex snapshotMutex;
  std::vector<std::uint8_t> snapshot;
  // Microseconds of sleep per trial, so tests can make a search last.
  std::uint32_t throttleMicros = 0;

  // What a search does between trials: counts the trial, hands over its digits when a snapshot
  // is wanted (`fill` writes them into the vector it is given), sleeps when throttled. False
  // when the search is to stop.
  template <class Fill>
  bool Trial(Fill&& fill) {
    trials.fetch_add(1, std::memory_order_relaxed);
    if (cancel.load(std::memory_order_relaxed)) return false;
    if (wantSnapshot.load(std::memory_order_relaxed)) {
      {
        const std::lock_guard<std::mutex> lock(snapshotMutex);
        fill(snapshot);
      }
      wantSnapshot.store(false, std::memory_order_relaxed);
    }
    if (throttleMicros) std::this_thread::sleep_for(std::chrono::microseconds(throttleMicros));
    return true;
  }
};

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
    return buttons == MsgButtons::YesNo ? MsgResult::No : MsgResult::Ok;
  }
};

}  // namespace numquill
