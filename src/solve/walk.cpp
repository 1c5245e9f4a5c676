// Find mode: the first completion in cell order, by the walk and by the learning search in cell
// order on the second thread.
#include <algorithm>
#include <bit>
#include <cstring>

#include "solve/cadicalsearch.h"
#include "solve/engine.h"
#include "solve/satsearch.h"
#include "solve/sidesearch.h"

namespace numquill {

LearningSearch& SearchEngine::WalkSearch() {
  if (!sat_) {
    // Ours: CaDiCaL's setting up costs more than most of the walk's questions.
    if (UseCadical(false)) {
      sat_ = std::make_unique<CadicalSearch>(shape_);
    } else {
      auto own = std::make_unique<SatSearch>(shape_);
      own->PruneOften(options_.learnFromStart);
      sat_ = std::move(own);
    }
    sat_->StopOn(&news_);
  }
  return *sat_;
}

void SearchEngine::AskSat(const State& s) {
  WalkSearch();
  if (!satStarted_ || sat_->Crowded()) {
    sat_->Start(current_.value, current_.cand);
    satStarted_ = true;
  } else {
    sat_->Narrow(current_.value, current_.cand);
  }
  sat_->Limit(s.value, s.cand);
}

SearchEngine::Answer SearchEngine::RunSat(const State& s, long long conflicts,
                                          SearchControl* control) {
  const int found = sat_->Run(conflicts, control, found_);
  if (found == LearningSearch::OverBudget) return Answer::OverBudget;
  if (found == SearchCancelled) return Answer::Stopped;
  // A completion is cheap to check; one that does not check out is no answer.
  if (found == 1) return IsCompletion(s, found_) ? Answer::Yes : Answer::OverBudget;
  return Answer::No;
}

void SearchEngine::BeginSide(SideSearch& side, const State& s, SearchControl* control, bool goOn) {
  side.Begin(
      s.value, s.cand, control, news_, goOn,
      [this](const std::vector<std::uint8_t>& values) { return IsCompletion(root_, values); });
}

std::optional<int> SearchEngine::Leap(int cell, SearchControl* control) {
  int length = road_->Settled(settled_);
  // The claim is for the digits from the first cell on, all of them, so they count only as far
  // as they agree with the cells the walk has fixed and what follows from those: the other road
  // may still be inside a branch the walk has already ruled out, with digits that follow from it.
  for (int i = 0; i < length; ++i) {
    if (current_.value[i] != 0 && current_.value[i] != settled_[i]) {
      length = i;
      break;
    }
  }
  if (length <= cell + shape_.n) return 0;
  // Asked again only once the other road holds digits for another column's worth of cells:
  // asking more often costs the walk more than it gains.
  if (length <= leapLength_) return 0;
  leapLength_ = length + shape_.n;
  // Up to where do the digits leave a completion? All of them first, then by halving.
  int good = cell;
  for (int mid = length; length - good > shape_.n; mid = (good + length) / 2) {
    Copy(trial_, current_);
    ResetQueues();
    bool holds = true;
    for (int i = good; i < mid && holds; ++i)
      holds = trial_.value[i] != 0
                  ? trial_.value[i] == settled_[i]
                  : (trial_.cand[i] & DigitBit(settled_[i])) && Assign(trial_, i, settled_[i]);
    Answer found = Answer::No;
    if (holds && Propagate(trial_)) {
      AskSat(trial_);
      sat_->Hint(solution_);
      found = RunSat(trial_, 8 * shape_.cells, control);
    }
    if (found == Answer::Stopped) return std::nullopt;
    if (found == Answer::OverBudget) break;
    if (found == Answer::Yes) {
      solution_ = found_;
      Copy(current_, trial_);
      road_->Narrow(current_.value, current_.cand);
      good = mid;
    } else {
      length = mid;
    }
  }
  return good - cell;
}

int SearchEngine::EndRoad(int walk) {
  if (!roadRunning_) return walk;
  roadRunning_ = false;
  road_->End();
  news_ = false;
  std::vector<std::vector<std::uint8_t>> found;
  road_->Take(found);
  if (found.empty()) return walk;
  solution_ = found.front();
  return 1;
}

void SearchEngine::StartRoad(SearchControl* control) {
  if (roadRunning_ || options_.learnFromStart || options_.roads == EngineOptions::Roads::Walk)
    return;
  roadRunning_ = true;
  BeginSide(*road_, current_, control, false);
}

// Whether trial_ has a completion: First when the first one in cell order is found (in
// solution_), Yes for some other one (in found_), Window when the learning search found one
// that is the first in cell order on the `window` cells from `cell` on (in found_), No, or
// Stopped. Three searches take turns with growing budgets. The one in cell order finds the first
// completion, which ends the whole walk; the learning one settles in a thousand conflicts what
// can take backtracking millions of trials, goes on where it stopped at its next turn, and keeps
// what it learnt for the next cells (see AskSat); the most-constrained-first one is quicker on
// others. With a window it is left out: it would only find some completion, and trial_ has one.
SearchEngine::Answer SearchEngine::FindSmaller(int cell, int& window, SearchControl* control) {
  bool asked = false;
  const int widest = window;
  int turn = 0;
  auto ask = [&](long long conflicts) {
    if (!asked) {
      AskSat(trial_);
      // Completions of a smaller digit in a cell tend to lie near the witness.
      sat_->Hint(solution_);
    }
    asked = true;
    // A window too wide for the budget is narrowed turn by turn: branching in cell order on
    // many cells can take long to get past a poor digit early in the window.
    if (widest > 0) {
      window = std::max(1, widest >> turn++);
      sat_->DecideFirst(cell, window);
    }
    const Answer found = RunSat(trial_, conflicts, control);
    return found == Answer::Yes && widest > 0 ? Answer::Window : found;
  };
  auto answer = [](const Counted& c) {
    if (c.outcome == Outcome::Stopped) return Answer::Stopped;
    if (c.outcome == Outcome::OverBudget) return Answer::OverBudget;
    return c.count > 0 ? Answer::Yes : Answer::No;
  };
  Answer found = options_.learnFromStart ? ask(-1) : Answer::OverBudget;
  for (long long budget = 256; found == Answer::OverBudget; budget *= 4) {
    found = answer(Search(trial_, 1, control, budget, {.order = Order::Cells}));
    if (found == Answer::Yes) {
      solution_ = found_;
      return Answer::First;
    }
    if (found != Answer::OverBudget) break;
    StartRoad(control);
    // A conflict costs about a quarter of a trial with probing.
    found = ask(4 * budget);
    if (found != Answer::OverBudget || widest > 0) continue;
    // A question that got this far is a hard one: the random search probes from its first trial
    // on, which finds a completion in hundreds of trials where plain trials need thousands. A
    // trial then costs about four plain ones, hence a quarter of the budget.
    found = answer(
        Search(trial_, 1, control, budget / 4, {.order = Order::Random, .probeFirst = true}));
  }
  return found;
}

int SearchEngine::FindFirst(SearchControl* control) {
  if (!loaded_) return 0;
  const int total = Count(2, control);
  if (total <= 0) return total;
  solution_ = found_;
  if (total == 1) return 1;
  if (!road_) road_ = std::make_unique<SideSearch>(shape_, true);
  road_->PruneOften(options_.roads == EngineOptions::Roads::InOrder);
  if (options_.roads == EngineOptions::Roads::InOrder) {
    const int found = road_->Solve(root_.value, root_.cand, control, found_);
    if (found == 1) solution_ = found_;
    return found;
  }
  // The other road, once it has set out, ends with the walk.
  return EndRoad(Walk(control));
}

int SearchEngine::Walk(SearchControl* control) {
  // Several completions: fix the cells in order, each to its smallest digit that still leaves a
  // completion. The witness is a completion of the cells fixed so far, so its digit always does.
  // Our learning search asks for the first digits of the next column's worth of cells (a window)
  // all at once; otherwise the question is whether a smaller digit does too.
  std::vector<std::uint8_t>& witness = solution_;
  Copy(current_, root_);
  leapLength_ = 0;
  satStarted_ = false;
  // Whether the learning search can branch on a window first (told so for no cells; the next
  // question's limit clears it anyway).
  const bool windows = WalkSearch().DecideFirst(0, 0);
  for (int cell = 0; cell < shape_.cells; ++cell) {
    while (current_.value[cell] == 0) {
      if (roadRunning_) {
        const std::optional<int> leap = Leap(cell, control);
        if (!leap) return SearchCancelled;
        if (*leap > 0) continue;
      }
      const std::uint32_t smaller = current_.cand[cell] & (DigitBit(witness[cell]) - 1);
      Answer found = Answer::No;
      int window = windows ? shape_.n : 0;
      if (smaller != 0) {
        Copy(trial_, current_);
        ResetQueues();
        bool holds = true;
        if (!windows)
          for (std::uint32_t m = trial_.cand[cell] & ~smaller; m && holds; m &= m - 1)
            holds = Remove(trial_, cell, std::countr_zero(m));
        if (holds && Propagate(trial_)) found = FindSmaller(cell, window, control);
        if (found == Answer::Stopped) return SearchCancelled;
        if (found == Answer::First) return 1;  // the first completion itself
      }
      if (found == Answer::Yes) {
        // A completion with a smaller digit here: the new witness, and the question is asked
        // again below its digit.
        witness = found_;
        continue;
      }
      if (found == Answer::Window) witness = found_;
      ResetQueues();
      Assign(current_, cell, witness[cell]);
      if (found == Answer::Window) {
        for (int c = cell + 1; c < std::min(cell + window, shape_.cells); ++c)
          if (current_.value[c] == 0 && (current_.cand[c] & DigitBit(witness[c])))
            Assign(current_, c, witness[c]);
      }
      Propagate(current_);
      if (roadRunning_) road_->Narrow(current_.value, current_.cand);
    }
  }
  std::memcpy(solution_.data(), current_.value, shape_.cells);
  return 1;
}

}  // namespace numquill
