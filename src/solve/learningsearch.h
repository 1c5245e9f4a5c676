// The questions a learning search answers: whether a board has a completion, kept between asks
// and narrowed as more becomes known. Two searches answer them: our own (satsearch.h), which can
// also branch in cell order, and CaDiCaL (cadicalsearch.h), a general SAT solver.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "solve/searchcontrol.h"
#include "solve/shape.h"

namespace numquill {

class LearningSearch {
 public:
  static constexpr int OverBudget = -2;
  virtual ~LearningSearch() = default;
  // Sets up the question for a board: `value` and `cand` per cell in cell order (a cell with a
  // value has no candidates; a value's digit must already be gone from its peers' candidates).
  virtual void Start(const std::uint8_t* value, const std::uint32_t* cand) = 0;
  // Narrows the question to a board with more values or fewer candidates than its board so
  // far. What was learnt stays true and helps on.
  virtual void Narrow(const std::uint8_t* value, const std::uint32_t* cand) = 0;
  // Limits the runs from now on to completions of a board narrower than the question's (same
  // form as Start's), without making it part of the question: what is learnt still follows from
  // the question alone and stays true when the limit is changed. Run then answers 0 when no
  // completion is within the limit.
  virtual void Limit(const std::uint8_t* value, const std::uint32_t* cand) = 0;
  // Rules out a completion (a whole board in cell order) from now on: the refutation of its
  // digits in the question's open cells. One that differs from a digit of the question's board
  // is no completion of it.
  void Exclude(const std::vector<std::uint8_t>& completion) {
    std::vector<int> digits;
    for (std::size_t i = 0; i < value_.size(); ++i) {
      if (value_[i] == 0)
        digits.push_back(CellDigit(static_cast<int>(i), completion[i]));
      else if (value_[i] != completion[i])
        return;
    }
    Refute(digits);
  }
  // Rules out every completion with all these digits (each CellDigit(cell, digit)): where another
  // search found none, or none but those excluded.
  virtual void Refute(const std::vector<int>& digits) = 0;
  // Branches try the digits of `completion` first: a completion near a known one is then found
  // in few conflicts.
  virtual void Hint(const std::vector<std::uint8_t>& completion) = 0;
  // Goes on with the question for up to `conflicts` more conflicts (-1: no limit). Returns 1 with
  // a completion in `solution`, 0 when there is none, OverBudget, or SearchCancelled.
  virtual int Run(long long conflicts, SearchControl* control,
                  std::vector<std::uint8_t>& solution) = 0;
  // Until the next Limit, runs branch on `cells` cells from `cell` on first (once the limit is
  // in), in cell order, smallest digit first; on the others as before. A completion found then
  // has, in those cells, the digits that come first in cell order among all completions within
  // the limit. False when the search cannot branch so.
  virtual bool DecideFirst(int /*cell*/, int /*cells*/) { return false; }
  // Run returns SearchCancelled once `stop` is set.
  void StopOn(const std::atomic<bool>* stop) { stop_ = stop; }
  // Whether what was learnt has grown past what a question may keep: runs then stop over budget
  // until the question is set up again.
  virtual bool Crowded() const { return false; }

 protected:
  const std::atomic<bool>* stop_ = nullptr;
  std::vector<std::uint8_t> value_;  // the board of the question
};

}  // namespace numquill
