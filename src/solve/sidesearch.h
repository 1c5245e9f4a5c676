// A learning search on a thread of its own, beside a backtracking search on the caller's thread.
// The caller passes on what it learns (Narrow, Exclude, Refute) and takes what this one finds
// (Take, Settled); whenever there is something new, the caller's `news` flag is set, which stops
// the caller's searches.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "solve/satsearch.h"
#include "solve/searchcontrol.h"
#include "solve/shape.h"

namespace numquill {

class SideSearch {
 public:
  // Whether a completion of the learning search's is one of the board's (it is cheap to check,
  // and one that does not check out is no answer).
  using Check = std::function<bool(const std::vector<std::uint8_t>&)>;

  // In order (find mode's other road) it finds the first completion in cell order, by our own
  // learning search; otherwise (count mode) it answers whether there is a completion other than
  // those excluded, by ours or (`cadical`) by CaDiCaL.
  SideSearch(const Shape& shape, bool inOrder, bool cadical = false);
  ~SideSearch() { End(); }

  void PruneOften(bool on) {
    if (own_) own_->PruneOften(on);
  }
  // The whole question, here and now on the caller's thread: 1 with a completion in `solution`,
  // 0, or SearchCancelled.
  int Solve(const std::uint8_t* value, const std::uint32_t* cand, SearchControl* control,
            std::vector<std::uint8_t>& solution);
  // Sets out on the question whether the board (digits and candidates in cell order) has a
  // completion (other than those excluded). A completion counts once `check` accepts it; with
  // `goOn` the search then rules it out and looks for another.
  void Begin(const std::uint8_t* value, const std::uint32_t* cand, SearchControl* control,
             std::atomic<bool>& news, bool goOn, Check check);
  // Cells fixed (with what follows from them) in every completion that matters to the caller.
  void Narrow(const std::uint8_t* value, const std::uint32_t* cand);
  // A completion the caller found: no need to find it again.
  void Exclude(const std::vector<std::uint8_t>& completion);
  // The caller searched through the board with these digits (CellDigit) and found no completion
  // there.
  void Refute(const std::vector<int>& branches);
  // Hands over the completions found since the last call; true once it has shown that there is
  // no other.
  bool Take(std::vector<std::vector<std::uint8_t>>& completions);
  // In order: how many cells from the first it holds a digit for, with the digits (see
  // SatSearch::Settled).
  int Settled(std::vector<std::uint8_t>& values);
  // Whether it has stopped of its own accord.
  bool Ended() const { return ended_; }
  // Stops it and waits for its thread.
  void End();

 private:
  void Loop(SearchControl* control, std::atomic<bool>& news, bool goOn, const Check& check);

  std::unique_ptr<LearningSearch> sat_;
  SatSearch* own_ = nullptr;  // sat_, when it is ours
  const bool inOrder_;
  const int cells_;
  std::thread thread_;
  std::atomic<bool> stop_{false}, ended_{false};
  // The rest is shared with the thread under the mutex.
  std::mutex mutex_;
  bool narrowed_ = false;  // value_ and cand_ hold cells to pass on
  std::vector<std::uint8_t> value_;
  std::vector<std::uint32_t> cand_;
  std::vector<std::vector<std::uint8_t>> excluded_, completions_;
  std::vector<std::vector<int>> refuted_;
  bool exhausted_ = false;
  int settled_ = 0;
  std::vector<std::uint8_t> settledValues_;
};

}  // namespace numquill
