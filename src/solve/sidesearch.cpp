#include "solve/sidesearch.h"

#include <algorithm>
#include <utility>

#include "solve/cadicalsearch.h"

namespace numquill {

SideSearch::SideSearch(const Shape& shape, bool inOrder, bool cadical)
    : inOrder_(inOrder), cells_(shape.cells) {
  if (cadical && !inOrder) {
    sat_ = std::make_unique<CadicalSearch>(shape);
  } else {
    auto own = std::make_unique<SatSearch>(shape, inOrder);
    own_ = own.get();
    // Without an order, it answers whether there is another completion, and most often there
    // is none.
    own->RestartOnLevels(!inOrder);
    sat_ = std::move(own);
  }
  sat_->StopOn(&stop_);
}

int SideSearch::Solve(const std::uint8_t* value, const std::uint32_t* cand, SearchControl* control,
                      std::vector<std::uint8_t>& solution) {
  sat_->Start(value, cand);
  return sat_->Run(-1, control, solution);
}

void SideSearch::Begin(const std::uint8_t* value, const std::uint32_t* cand, SearchControl* control,
                       std::atomic<bool>& news, bool goOn, Check check) {
  sat_->Start(value, cand);
  narrowed_ = false;
  exhausted_ = false;
  excluded_.clear();
  completions_.clear();
  refuted_.clear();
  settled_ = 0;
  value_.resize(cells_);
  cand_.resize(cells_);
  ended_ = false;
  thread_ = std::thread([this, control, &news, goOn, check = std::move(check)] {
    Loop(control, news, goOn, check);
    ended_ = true;
  });
}

void SideSearch::Loop(SearchControl* control, std::atomic<bool>& news, bool goOn,
                      const Check& check) {
  std::vector<std::uint8_t> solution;
  for (;;) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (narrowed_) sat_->Narrow(value_.data(), cand_.data());
      narrowed_ = false;
      for (const auto& completion : excluded_) sat_->Exclude(completion);
      excluded_.clear();
      for (const auto& branches : refuted_) sat_->Refute(branches);
      refuted_.clear();
    }
    // A few hundred conflicts at a time, so what the caller passes on comes in soon; CaDiCaL
    // takes more, since every call has a cost of its own there (512 at a time made it a third
    // slower).
    const int found = sat_->Run(own_ ? 512 : 5000, control, solution);
    const std::lock_guard<std::mutex> lock(mutex_);
    if (found == LearningSearch::OverBudget) {
      if (inOrder_) settled_ = own_->Settled(settledValues_);
      continue;
    }
    // Anything else but a completion that checks out ends the search.
    if (found == 1 && check(solution)) {
      completions_.push_back(solution);
      news = true;
      if (goOn) {
        excluded_.push_back(solution);
        continue;
      }
    } else if (found == 0 && !inOrder_) {
      // In order, the question is asked only where there is a completion: "none" would be no
      // answer.
      exhausted_ = true;
      news = true;
    }
    return;
  }
}

void SideSearch::Narrow(const std::uint8_t* value, const std::uint32_t* cand) {
  const std::lock_guard<std::mutex> lock(mutex_);
  std::copy(value, value + value_.size(), value_.begin());
  std::copy(cand, cand + cand_.size(), cand_.begin());
  narrowed_ = true;
}

void SideSearch::Exclude(const std::vector<std::uint8_t>& completion) {
  const std::lock_guard<std::mutex> lock(mutex_);
  excluded_.push_back(completion);
}

void SideSearch::Refute(const std::vector<int>& branches) {
  const std::lock_guard<std::mutex> lock(mutex_);
  refuted_.push_back(branches);
}

bool SideSearch::Take(std::vector<std::vector<std::uint8_t>>& completions) {
  const std::lock_guard<std::mutex> lock(mutex_);
  completions = std::move(completions_);
  completions_.clear();
  return exhausted_;
}

int SideSearch::Settled(std::vector<std::uint8_t>& values) {
  const std::lock_guard<std::mutex> lock(mutex_);
  values = settledValues_;
  return settled_;
}

void SideSearch::End() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  stop_ = false;  // the signal was for that search alone, not for the next one
}

}  // namespace numquill
