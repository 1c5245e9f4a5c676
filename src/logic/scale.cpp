// The scale's loop: one step a pass from the first producer that finds one, then start over.
#include "logic/scale.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "solve/solver.h"

namespace numquill {

namespace {

// A producer's entry with a near search: `find(grid, step, changes)` serves both.
template <class Find>
ScaleProducerEntry Near(const char* what, double base, Find find) {
  // The full search passes null for the changes, so one function serves both ways of calling.
  // `needsUnique` is fixed at false and the kept slot is ignored; an entry that needs either is
  // written out in the table.
  return {what, [find](const Grid& g, ScaleStep& s) { return find(g, s, nullptr); }, base, false,
          [find](const Grid& g, const ScaleChanges* c, ScaleKept&, ScaleStep& s) {
            return find(g, s, c);
          }};
}

}  // namespace

const std::vector<ScaleProducerEntry>& ScaleProducers() {
  using G = const Grid&;
  using S = ScaleStep&;
  using C = const ScaleChanges*;
  // Bases must not fall from one row to the next, as NextScaleStep stops at the first one over its
  // limit. A row's position is also its index in ScaleMemory. Rows without a near search, such as
  // the singles and the dynamic chains, are searched in full on every pass that reaches them.
  static const std::vector<ScaleProducerEntry> producers = {
      {"hidden single", ScaleHiddenSingle, 1.0},
      Near("direct intersection", 1.7,
           [](G g, S s, C c) { return ScaleDirectIntersection(g, s, c); }),
      Near("direct hidden pair", 2.0,
           [](G g, S s, C c) { return ScaleDirectHiddenSet(g, 2, s, c); }),
      {"naked single", ScaleNakedSingle, 2.3},
      Near("direct hidden triplet", 2.5,
           [](G g, S s, C c) { return ScaleDirectHiddenSet(g, 3, s, c); }),
      Near("intersection", 2.6, [](G g, S s, C c) { return ScaleIntersection(g, s, c); }),
      Near("naked pair", 3.0, [](G g, S s, C c) { return ScaleNakedSet(g, 2, s, c); }),
      Near("x-wing", 3.2, [](G g, S s, C c) { return ScaleFish(g, 2, s, c); }),
      Near("hidden pair", 3.4, [](G g, S s, C c) { return ScaleHiddenSet(g, 2, s, c); }),
      Near("naked triplet", 3.6, [](G g, S s, C c) { return ScaleNakedSet(g, 3, s, c); }),
      Near("swordfish", 3.8, [](G g, S s, C c) { return ScaleFish(g, 3, s, c); }),
      Near("hidden triplet", 4.0, [](G g, S s, C c) { return ScaleHiddenSet(g, 3, s, c); }),
      Near("xy-wing", 4.2, [](G g, S s, C c) { return ScaleXYWing(g, s, c); }),
      Near("xyz-wing", 4.4, [](G g, S s, C c) { return ScaleXYZWing(g, s, c); }),
      {"unique loop", [](G g, S s) { return ScaleUniqueLoop(g, s); }, 4.5, true,
       [](G g, C c, ScaleKept& k, S s) { return ScaleUniqueLoop(g, s, c, k); }},
      Near("naked quad", 5.0, [](G g, S s, C c) { return ScaleNakedSet(g, 4, s, c); }),
      Near("jellyfish", 5.2, [](G g, S s, C c) { return ScaleFish(g, 4, s, c); }),
      Near("hidden quad", 5.4, [](G g, S s, C c) { return ScaleHiddenSet(g, 4, s, c); }),
      {"bug", ScaleBug, 5.6, true},
      Near("aligned pair exclusion", 6.2,
           [](G g, S s, C c) { return ScaleAlignedExclusion(g, 2, s, c); }),
      {"forcing chains and cycles", [](G g, S s) { return ScaleForcingChainsAndCycles(g, s); }, 6.5,
       false, [](G g, C, ScaleKept& k, S s) { return ScaleForcingChainsAndCycles(g, s, &k); }},
      Near("aligned triplet exclusion", 7.5,
           [](G g, S s, C c) { return ScaleAlignedExclusion(g, 3, s, c); }),
      Near("nishio", 7.5, [](G g, S s, C c) { return ScaleNishio(g, s, c); }),
      {"cell and region forcing chains", ScaleCellRegionChains, 8.0},
      {"dynamic forcing chains", [](G g, S s) { return ScaleDynamicChains(g, 0, s); }, 8.5},
      {"dynamic forcing chains (+)", [](G g, S s) { return ScaleDynamicChains(g, 1, s); }, 9.0},
      {"dynamic forcing chains (+ forcing chains)",
       [](G g, S s) { return ScaleDynamicChains(g, 2, s); }, 9.5},
      {"dynamic forcing chains (+ multiple forcing chains)",
       [](G g, S s) { return ScaleDynamicChains(g, 3, s); }, 10.0},
      {"dynamic forcing chains (+ dynamic forcing chains)",
       [](G g, S s) { return ScaleDynamicChains(g, 4, s); }, 10.5},
      {"dynamic forcing chains (+ dynamic forcing chains (+ forcing chains))",
       [](G g, S s) { return ScaleDynamicChains(g, 5, s); }, 11.0},
  };
  return producers;
}

namespace {

// One per thread, so ratings on different threads can be stopped separately, and producers need no
// control parameter.
thread_local SearchControl* activeControl = nullptr;

}  // namespace

ScaleControl::ScaleControl(SearchControl* control) : saved_(activeControl) {
  activeControl = control;
}

ScaleControl::~ScaleControl() {
  activeControl = saved_;
}

bool ScaleCancelled() {
  return activeControl && activeControl->cancel.load(std::memory_order_relaxed);
}

ScaleChanges::ScaleChanges(const std::vector<std::uint32_t>& before, const Grid& now)
    : cell_(now.cells(), 0), unit_(3 * now.n(), 0) {
  const Shape& shape = now.shape();
  for (int cell = 0; cell < now.cells(); ++cell) {
    // The exclusive or keeps digits gained as well as lost: {1, 2, 5} turned into {1, 5, 7} gives
    // {2, 7}.
    const std::uint32_t changed = before[cell] ^ now.cand(cell);
    if (!changed) continue;
    cell_[cell] = changed;
    for (int k = 0; k < 3; ++k) unit_[shape.unitOf[cell * 3 + k]] |= changed;
    digits_ |= changed;
    cells_.push_back(cell);
  }
}

// One pass's candidates, and what changed from them to the pass now running (worked out once,
// for every producer that last found nothing on that pass).
struct ScaleMemory::Snapshot {
  std::vector<std::uint32_t> cand;
  std::unique_ptr<ScaleChanges> changes;
  int changesPass = -1;  // the pass `changes` lead to
};

// Defined here, where Snapshot is complete, because destroying the unique_ptrs needs the full
// type.
ScaleMemory::ScaleMemory() = default;
ScaleMemory::~ScaleMemory() = default;

// Keeps only a pointer, so `g` has to stay alive and unchanged until the pass ends. The new pass
// number makes the cached comparisons stale.
void ScaleMemory::Begin(const Grid& g) {
  grid_ = &g;
  ++pass_;
  taken_ = false;
}

const ScaleChanges* ScaleMemory::Since(std::size_t index) {
  if (index >= since_.size() || !since_[index]) return nullptr;
  Snapshot& s = *since_[index];
  // Producers that last failed on the same pass share a Snapshot, so the first to ask builds the
  // comparison and the others reuse it.
  if (s.changesPass != pass_) {
    s.changes = std::make_unique<ScaleChanges>(s.cand, *grid_);
    s.changesPass = pass_;
  }
  return s.changes.get();
}

// A later call with a higher index may resize the vector and leave this reference dangling, so use
// it before asking for another. A new slot is null.
ScaleKept& ScaleMemory::Kept(std::size_t index) {
  if (kept_.size() <= index) kept_.resize(index + 1);
  return kept_[index];
}

void ScaleMemory::FoundNothing(std::size_t index) {
  // The pass's grid is copied the first time a producer finds nothing on it: most passes end
  // at a single, before any producer that keeps one.
  if (!taken_) {
    // Drops grids that no producer points to any longer. It must run before the push, since
    // nothing points to the new grid yet and it would be dropped too.
    std::erase_if(snapshots_, [&](const std::unique_ptr<Snapshot>& s) {
      return std::find(since_.begin(), since_.end(), s.get()) == since_.end();
    });
    auto now = std::make_unique<Snapshot>();
    now->cand.resize(grid_->cells());
    for (int cell = 0; cell < grid_->cells(); ++cell) now->cand[cell] = grid_->cand(cell);
    snapshots_.push_back(std::move(now));
    taken_ = true;
  }
  if (since_.size() <= index) since_.resize(index + 1, nullptr);
  since_[index] = snapshots_.back().get();
}

bool NextScaleStep(const Grid& g, bool unique, ScaleStep& step, double maxDifficulty,
                   ScaleMemory* memory) {
  if (memory) memory->Begin(g);
  const std::vector<ScaleProducerEntry>& producers = ScaleProducers();
  for (std::size_t i = 0; i < producers.size(); ++i) {
    const ScaleProducerEntry& producer = producers[i];
    if (producer.base > maxDifficulty + 1e-9) break;  // the table runs from easy to hard
    if (producer.needsUnique && !unique) continue;
    if (!memory || !producer.near) {
      if (producer.find(g, step)) return true;
      continue;
    }
    const ScaleChanges* changes = memory->Since(i);
    if (changes && changes->empty()) continue;  // the grid it found nothing on
    if (producer.near(g, changes, memory->Kept(i), step)) return true;
    // A cancelled search can return false without having looked everywhere; recording it would let
    // later passes skip what it left out.
    if (!ScaleCancelled()) memory->FoundNothing(i);
  }
  return false;
}

// RateOnScale's loop counts on this changing the grid, since a step that did nothing would be
// found again on the next pass.
void ApplyScaleStep(Grid& g, const ScaleStep& step) {
  for (const Candidate& p : step.placements) g.Place(p.cell, p.digit);
  for (const Candidate& r : step.removals) g.Remove(r.cell, r.digit);
}

// Takes out the binary error of sums such as a base plus a length term, so that ratings printed
// alike also compare equal.
double RoundScale(double value) {
  return std::round(value * 10) / 10;
}

// Adds 0.1 for each threshold that complexity - 2 exceeds. For 12 nodes, 10 is over 4, 6 and 8 but
// not 12, which gives 0.3; up to 6 nodes add nothing.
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

Rating RateOnScale(const Board& board, SearchControl* control) {
  // The digits are the puzzle; candidates the player struck out are not part of it.
  auto copy = std::make_unique<Board>(board);
  for (int x = 1; x <= copy->GridSize; ++x)
    for (int y = 1; y <= copy->GridSize; ++y) copy->Cells[x][y].Impossible = DigitSet{};
  copy->FindPossibilities();
  const Grid grid(*copy);
  int solutions = 1;
  if (grid.EmptyCells() > 0) {
    solutions = SolveBruteForce(*copy, true, control);
    // Tested here because the grid overload takes any count other than 0 and 1 for several
    // solutions.
    if (solutions == SearchCancelled) {
      Rating rating;
      rating.cancelled = true;
      return rating;
    }
  }
  return RateOnScale(grid, solutions, 1e9, control);
}

namespace {

// Steps are grouped by name, though their difficulty can differ: steps of 6.6 and 7.0 under one
// name become one entry with count 2 and hardest 7.0.
void Count(std::vector<TechniqueUse>& used, const ScaleStep& step) {
  for (TechniqueUse& use : used)
    if (use.name == step.name) {
      ++use.count;
      use.hardest = std::max(use.hardest, RoundScale(step.difficulty));
      return;
    }
  used.push_back({step.name, 1, RoundScale(step.difficulty)});
}

}  // namespace

Rating RateOnScale(const Grid& grid, int solutions, double maxEr, SearchControl* control) {
  Rating rating;
  // A full grid skips this test and the loop below, and comes out finished with ER 0 and level
  // easy.
  if (grid.EmptyCells() > 0 && solutions != 1) {
    rating.fault = true;
    rating.faultKind = solutions == 0 ? RatingFault::NoSolution : RatingFault::SeveralSolutions;
    rating.faultText = SolutionsFaultText(rating.faultKind);
    return rating;
  }
  const ScaleControl active(control);
  ScaleMemory memory;
  Grid g = grid;
  bool placed = false;
  double er = 0, ep = 0;
  // ER and EP as printed, the techniques easiest first, the level.
  // `stuck`: no step found, the scale's mark for "beyond every technique" (or beyond what was
  // asked).
  auto finish = [&](bool stuck) {
    // A walk that gets stuck has ER 20.0 whatever it found before. EP keeps its real value once a
    // digit has been placed, and ED once there has been a first step.
    rating.er = stuck ? 20.0 : RoundScale(er);
    rating.ep = stuck && !placed ? 20.0 : RoundScale(ep);
    if (stuck && rating.steps == 0) rating.ed = 20.0;
    std::stable_sort(
        rating.used.begin(), rating.used.end(),
        [](const TechniqueUse& a, const TechniqueUse& b) { return a.hardest < b.hardest; });
    rating.level = LevelOf(rating.er);
    return rating;
  };
  while (g.EmptyCells() > 0) {
    if (control && control->cancel.load(std::memory_order_relaxed)) {
      rating.cancelled = true;
      return rating;
    }
    ScaleStep step;
    // Uniqueness may be assumed, because the test above sends back puzzles with any other count.
    // Producers whose base is over `maxEr` are not asked, so a low limit can also end the walk at
    // 20.0.
    const bool found = NextScaleStep(g, true, step, maxEr, &memory);
    // Looked at even when a step was found: a cancelled chain search finds nothing, and a harder
    // producer after it could have supplied the step.
    if (ScaleCancelled()) {
      rating.cancelled = true;
      return rating;
    }
    if (!found) {
      rating.hardest = "No logical step";
      return finish(true);
    }
    if (rating.steps == 0) rating.ed = RoundScale(step.difficulty);
    ++rating.steps;
    Count(rating.used, step);
    if (step.difficulty > er) {
      er = step.difficulty;
      rating.hardest = step.name;
    }
    // EP includes the first placing step and then stops. Steps of 2.6, 3.0 and a placing 1.5 give
    // EP 3.0, and a later 4.2 raises only ER.
    if (!placed) {
      ep = std::max(ep, step.difficulty);
      placed = !step.placements.empty();
    }
    // A producer's base can be within the limit while its step is over it, as with a chain scored
    // 6.8 under a limit of 6.5. That step counts in the rating but is not applied.
    if (step.difficulty > maxEr + 1e-9) return finish(false);
    ApplyScaleStep(g, step);
  }
  rating.finished = true;
  return finish(false);
}

namespace {

// The highest ER of easy, medium, hard and expert.
constexpr double kLevelMax[] = {2.5, 4.0, 6.5, 8.4};

}  // namespace

const char* SolutionsFaultText(RatingFault kind) {
  return kind == RatingFault::NoSolution
             ? "Fault: the puzzle has no solution as it stands."
             : "Fault: the puzzle has several solutions, so logic alone cannot finish it.";
}

const char* LevelName(Level level) {
  static const char* const names[] = {"easy", "medium", "hard", "expert", "extreme"};
  return names[static_cast<int>(level)];
}

// The small margin keeps a band's top value inside it: 2.5 is easy, 2.6 medium, and the 20.0 of a
// stuck walk extreme.
Level LevelOf(double er) {
  int level = 0;
  while (level < 4 && er > kLevelMax[level] + 1e-9) ++level;
  return static_cast<Level>(level);
}

double MaxScore(Level level) {
  // Extreme has no entry in kLevelMax, so it is answered before the array is indexed.
  return level == Level::Extreme ? 1e9 : kLevelMax[static_cast<int>(level)];
}

bool EasierChoice(const ScaleChoice& x, const ScaleChoice& y) {
  // Difficulties closer than the margin count as equal and fall through to complexity, so tiny
  // floating-point differences do not decide. Of choices alike in all else, the one with the lower
  // `order` wins.
  if (std::abs(x.step.difficulty - y.step.difficulty) > 1e-9)
    return x.step.difficulty < y.step.difficulty;
  if (x.complexity != y.complexity) return x.complexity < y.complexity;
  if (x.kind != y.kind) return x.kind < y.kind;
  return x.order < y.order;
}

}  // namespace numquill
