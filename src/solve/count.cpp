// Count mode: how many completions the board has, up to a limit.
#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

#include "solve/engine.h"
#include "solve/sidesearch.h"

namespace numquill {

int SearchEngine::Count(int limit, SearchControl* control) {
  if (!loaded_) return 0;
  // A plain depth-first search can wander for a long time in one bad subtree while completions
  // lie elsewhere, so it is run with a growing trial budget and a different random order each
  // time; any run that ends within its budget has the exact answer. Once it needs more than two
  // trials per cell (fewer on big boards, where a trial costs more than setting out), the
  // learning search sets out beside it on a thread of its own: is there a completion other than
  // those found so far? That is what a proof of uniqueness comes down to, and learning can
  // answer it where backtracking would have to visit every branch. From then on backtracking
  // goes on where it stopped instead of starting again in a new order: the learning search is
  // the better one at finding completions anyway, and a proof that there is no other must visit
  // the whole tree, which a new start would begin again. Each node near the root that
  // backtracking has searched through without a completion goes to the learning search as a
  // clause, so the two proofs share their progress: each is the faster one on some boards, and
  // together they beat both. Past the last budget backtracking goes on unbounded.
  //
  // On boards of 20x20 and up, a question still open once the budget reaches 1,024 trials goes
  // from our learning search to CaDiCaL, which answers it alone from then on (the caller waits):
  // its inprocessing makes it the stronger prover on the hardest boards, and backtracking beside
  // it there rarely finds anything first, while its clauses and its share of the memory bus
  // slowed CaDiCaL down by a third or more. Sooner, setting CaDiCaL up costs more than the many
  // boards that end soon take; later, the hard minimal puzzles wait up to twice as long. On
  // 16x16 boards ours answers every public one within 30 ms and CaDiCaL is no help.
  std::vector<std::vector<std::uint8_t>> known;
  SideSearch* asking = nullptr;  // the learning search that has the question
  auto learn = [&](const std::vector<std::uint8_t>& completion) {
    if (std::find(known.begin(), known.end(), completion) != known.end()) return;
    known.push_back(completion);
    if (asking) asking->Exclude(completion);
  };
  const auto size = [&] { return static_cast<int>(known.size()); };
  auto counted = [](const Counted& c) {
    return c.outcome == Outcome::Done ? c.count : SearchCancelled;
  };
  // Sets the learning search in `slot` out on the question.
  auto setOut = [&](std::unique_ptr<SideSearch>& slot, bool cadical) {
    if (!slot) slot = std::make_unique<SideSearch>(shape_, false, cadical);
    slot->PruneOften(options_.learnFromStart);
    BeginSide(*slot, trial_, control, true);
    for (const auto& completion : known) slot->Exclude(completion);
    asking = slot.get();
  };
  const bool general = UseCadical(shape_.n >= 20);
  const long long generalAt = options_.learner == EngineOptions::Learner::Cadical ? 0 : 1 << 10;
  std::optional<int> result;
  for (long long budget = 64; !result; budget = std::min(2 * budget, (1LL << 22) + 1)) {
    Run run;  // random order
    if (asking) {
      news_ = false;
      // Ours, stopped first when CaDiCaL takes over, so that nothing it finds is left behind.
      const bool handOver = general && asking != generalSide_.get() && budget >= generalAt;
      if (handOver) asking->End();
      std::vector<std::vector<std::uint8_t>> found;
      const bool exhausted = asking->Take(found);
      for (const auto& completion : found) learn(completion);
      if (size() >= limit || exhausted) {
        result = std::min(size(), limit);
        break;
      }
      if (handOver) setOut(generalSide_, true);
      run.goOn = true;
      run.refuteTo = asking;
    }
    const bool alone = options_.learnFromStart || asking == generalSide_.get();
    if (asking && alone) {
      // Wait for its news.
      const auto nap = std::chrono::microseconds(asking == generalSide_.get() ? 1000 : 50);
      while (!news_ && !asking->Ended()) std::this_thread::sleep_for(nap);
      if (news_) continue;
      // Cancelled, or a completion that did not check out: backtracking has the last word.
      run.goOn = false;
      result = counted(Search(root_, limit, control, -1, run));
      break;
    }
    if (!options_.learnFromStart) {
      const Counted c = Search(root_, limit, control, budget <= (1LL << 22) ? budget : -1, run);
      // Stopped for the learning search's news, not cancelled: taken in at the top.
      const bool goesOn =
          c.outcome == Outcome::OverBudget || (c.outcome == Outcome::Stopped && news_);
      if (!goesOn) {
        result = counted(c);
        break;
      }
      if (c.count > 0) learn(found_);
      if (size() >= limit) {
        result = limit;
        break;
      }
    }
    if (!asking && (options_.learnFromStart ||
                    budget >= std::min(2 * shape_.cells, (1 << 17) / shape_.cells))) {
      // What probing settles at the root, the learning search need not find out by conflicts.
      Copy(trial_, root_);
      ResetQueues();
      if (!Propagate(trial_, true)) {
        result = 0;
        break;
      }
      // What backtracking searches through from now on, the learning search need not search
      // again (Run::refuteTo).
      if (general && generalAt == 0)
        setOut(generalSide_, true);
      else
        setOut(side_, false);
    }
  }
  if (asking) asking->End();
  news_ = false;
  // The learning search leaves no completion behind when it answers that there is no other one.
  if (*result > 0 && !known.empty()) found_ = known.front();
  return *result;
}

}  // namespace numquill
