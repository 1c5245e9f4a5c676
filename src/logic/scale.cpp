// The scale's loop: one step a pass from the first producer that finds one, then start over.
#include "logic/scale.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "solve/solver.h"

namespace numquill {

const std::vector<ScaleProducerEntry>& ScaleProducers() {
  using G = const Grid&;
  using S = ScaleStep&;
  static const std::vector<ScaleProducerEntry> producers = {
      {"hidden single", ScaleHiddenSingle},
      {"direct intersection", ScaleDirectIntersection},
      {"direct hidden pair", [](G g, S s) { return ScaleDirectHiddenSet(g, 2, s); }},
      {"naked single", ScaleNakedSingle},
      {"direct hidden triplet", [](G g, S s) { return ScaleDirectHiddenSet(g, 3, s); }},
      {"intersection", ScaleIntersection},
      {"naked pair", [](G g, S s) { return ScaleNakedSet(g, 2, s); }},
      {"x-wing", [](G g, S s) { return ScaleFish(g, 2, s); }},
      {"hidden pair", [](G g, S s) { return ScaleHiddenSet(g, 2, s); }},
      {"naked triplet", [](G g, S s) { return ScaleNakedSet(g, 3, s); }},
      {"swordfish", [](G g, S s) { return ScaleFish(g, 3, s); }},
      {"hidden triplet", [](G g, S s) { return ScaleHiddenSet(g, 3, s); }},
      {"xy-wing", ScaleXYWing},
      {"xyz-wing", ScaleXYZWing},
      {"unique loop", ScaleUniqueLoop, true},
      {"naked quad", [](G g, S s) { return ScaleNakedSet(g, 4, s); }},
      {"jellyfish", [](G g, S s) { return ScaleFish(g, 4, s); }},
      {"hidden quad", [](G g, S s) { return ScaleHiddenSet(g, 4, s); }},
      {"bug", ScaleBug, true},
      {"aligned pair exclusion", ScaleAlignedPairExclusion},
      {"forcing chains and cycles", ScaleForcingChainsAndCycles},
      {"aligned triplet exclusion", ScaleAlignedTripletExclusion},
      {"nishio", ScaleNishio},
      {"cell and region forcing chains", ScaleCellRegionChains},
      {"dynamic forcing chains", [](G g, S s) { return ScaleDynamicChains(g, 0, s); }},
      {"dynamic forcing chains (+)", [](G g, S s) { return ScaleDynamicChains(g, 1, s); }},
  };
  return producers;
}

namespace {

thread_local SearchControl* activeControl = nullptr;

// Makes `control` the one ScaleCancelled reads for as long as a rating runs.
class ActiveControl {
 public:
  explicit ActiveControl(SearchControl* control) : saved_(activeControl) {
    activeControl = control;
  }
  ~ActiveControl() { activeControl = saved_; }
  ActiveControl(const ActiveControl&) = delete;
  ActiveControl& operator=(const ActiveControl&) = delete;

 private:
  SearchControl* saved_;
};

}  // namespace

bool ScaleCancelled() {
  return activeControl && activeControl->cancel.load(std::memory_order_relaxed);
}

bool NextScaleStep(const Grid& g, bool unique, ScaleStep& step) {
  for (const ScaleProducerEntry& producer : ScaleProducers()) {
    if (producer.needsUnique && !unique) continue;
    if (producer.find(g, step)) return true;
  }
  return false;
}

void ApplyScaleStep(Grid& g, const ScaleStep& step) {
  for (const Candidate& p : step.placements) g.Place(p.cell, p.digit);
  for (const Candidate& r : step.removals) g.Remove(r.cell, r.digit);
}

double RoundScale(double value) {
  return std::round(value * 10) / 10;
}

double ChainLengthTerm(int complexity) {
  const int n = complexity - 2;
  int added = 0;
  // Thresholds 4, 6, 8, 12, 16, 24, ...: by 3/2 and 4/3 in turn, in integers.
  for (int threshold = 4, k = 0; n > threshold; ++k) {
    ++added;
    threshold = k % 2 == 0 ? threshold * 3 / 2 : threshold * 4 / 3;
  }
  return added / 10.0;
}

ScaleRating RateOnScale(const Board& board, SearchControl* control) {
  // The digits are the puzzle; candidates the player struck out are not part of it.
  auto copy = std::make_unique<Board>(board);
  for (int x = 1; x <= copy->GridSize; ++x)
    for (int y = 1; y <= copy->GridSize; ++y) copy->Cells[x][y].Impossible = DigitSet{};
  copy->FindPossibilities();
  const Grid grid(*copy);
  int solutions = 1;
  if (grid.EmptyCells() > 0) {
    solutions = SolveBruteForce(*copy, true, control);
    if (solutions == SearchCancelled) {
      ScaleRating rating;
      rating.cancelled = true;
      return rating;
    }
  }
  return RateOnScale(grid, solutions, control);
}

ScaleRating RateOnScale(const Grid& grid, int solutions, SearchControl* control) {
  ScaleRating rating;
  if (grid.EmptyCells() > 0 && solutions != 1) {
    rating.hardest = solutions == 0 ? "no solution" : "several solutions";
    return rating;
  }
  const ActiveControl active(control);
  Grid g = grid;
  bool placed = false;
  double er = 0, ep = 0;
  while (g.EmptyCells() > 0) {
    if (control && control->cancel.load(std::memory_order_relaxed)) {
      rating.cancelled = true;
      return rating;
    }
    ScaleStep step;
    const bool found = NextScaleStep(g, true, step);
    if (ScaleCancelled()) {
      rating.cancelled = true;
      return rating;
    }
    if (!found) {
      // Stuck: the scale's mark for "beyond every technique".
      rating.er = 20.0;
      rating.ep = placed ? RoundScale(ep) : 20.0;
      rating.ed = rating.steps == 0 ? 20.0 : rating.ed;
      rating.hardest = "no step found";
      return rating;
    }
    if (rating.steps == 0) rating.ed = RoundScale(step.difficulty);
    ++rating.steps;
    if (step.difficulty > er) {
      er = step.difficulty;
      rating.hardest = step.name;
    }
    if (!placed) {
      ep = std::max(ep, step.difficulty);
      placed = !step.placements.empty();
    }
    ApplyScaleStep(g, step);
  }
  rating.finished = true;
  rating.er = RoundScale(er);
  rating.ep = RoundScale(ep);
  return rating;
}

bool EasierChoice(const ScaleChoice& x, const ScaleChoice& y) {
  if (std::abs(x.step.difficulty - y.step.difficulty) > 1e-9)
    return x.step.difficulty < y.step.difficulty;
  if (x.complexity != y.complexity) return x.complexity < y.complexity;
  if (x.kind != y.kind) return x.kind < y.kind;
  return x.order < y.order;
}

}  // namespace numquill
