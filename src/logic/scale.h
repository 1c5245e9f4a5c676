// The players' rating scale (ER/EP/ED): a puzzle solved one step at a time by producers tried in
// a fixed order, each step scored as players score it. A rater of its own beside RatePuzzle,
// whose levels and techniques are ours; this one follows the scale's rules step for step.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "logic/grid.h"
#include "logic/step.h"
#include "solve/searchcontrol.h"

namespace numquill {

// One link of a chain: from a candidate taken as on or off to the next.
struct ScaleNode {
  Candidate candidate;
  bool on = false;
  friend bool operator==(ScaleNode, ScaleNode) = default;
};

struct ScaleStep {
  std::string name;  // as printed on the scale: "Direct Hidden Pair", "X-Wing", ...
  double difficulty = 0;
  std::vector<int> cells;  // the pattern's cells
  std::vector<Candidate> placements;
  std::vector<Candidate> removals;
  std::vector<ScaleNode> chain;  // a chain's nodes from its start, for chaining steps
  // A forcing chain's branches: the candidates taken as on or off that each starts from (the
  // candidates of a cell, the places of a digit in a house, one candidate both ways, or the
  // one assumption that breaks the board).
  std::vector<ScaleNode> starts;
  int complexity = 0;  // a chaining step's node count (what its length term rests on)
};

// How a grid differs from an earlier one that a producer searched and found nothing on: the
// candidates each cell and each unit gained or lost. A step whose cells all hold what they held
// then would have been found then, so such a producer looks only at steps through a change.
class ScaleChanges {
 public:
  ScaleChanges(const std::vector<std::uint32_t>& before, const Grid& now);
  bool empty() const { return cells_.empty(); }
  // The digits that changed in the cell, in the unit, anywhere.
  std::uint32_t Cell(int cell) const { return cell_[cell]; }
  std::uint32_t Unit(int unit) const { return unit_[unit]; }
  std::uint32_t Digits() const { return digits_; }
  // The cells that changed, in cell order.
  const std::vector<int>& cells() const { return cells_; }

 private:
  std::vector<std::uint32_t> cell_, unit_;
  std::uint32_t digits_ = 0;
  std::vector<int> cells_;
};

// A producer looks for its technique on the grid without changing it and fills `step` with its
// one step; false when it finds none.
using ScaleProducer = std::function<bool(const Grid&, ScaleStep&)>;
// What a near search keeps from one pass for the next. Kept with the changes in mind, it is set
// only when the producer finds nothing, so that it belongs to the grid they are counted from; a
// producer that keeps a copy of the grid it saw as well may set it on every call.
using ScaleKept = std::shared_ptr<void>;
// The same search, told what changed since it last found nothing (null the first time).
using ScaleNearProducer =
    std::function<bool(const Grid&, const ScaleChanges*, ScaleKept&, ScaleStep&)>;

struct ScaleProducerEntry {
  const char* what;  // a short name for tests and measuring
  ScaleProducer find;
  double base;                  // the least difficulty of what it finds
  bool needsUnique = false;     // rests on the puzzle having one solution
  ScaleNearProducer near = {};  // for a producer whose steps rest on a few cells only
};

// The producers in the scale's order: the first that finds anything gives the pass's step.
const std::vector<ScaleProducerEntry>& ScaleProducers();

// What a walk through one puzzle remembers from pass to pass: the grid on which each producer
// with a near search last found nothing.
class ScaleMemory {
 public:
  ScaleMemory();
  ~ScaleMemory();
  ScaleMemory(const ScaleMemory&) = delete;
  ScaleMemory& operator=(const ScaleMemory&) = delete;

  // A new pass on `g`.
  void Begin(const Grid& g);
  // What changed since producer `index` last found nothing, or null when it has not searched.
  const ScaleChanges* Since(std::size_t index);
  // Producer `index` found nothing on this pass's grid.
  void FoundNothing(std::size_t index);
  // What producer `index` keeps.
  ScaleKept& Kept(std::size_t index);

 private:
  struct Snapshot;
  std::vector<std::unique_ptr<Snapshot>> snapshots_;  // grids producers found nothing on
  std::vector<Snapshot*> since_;                      // per producer
  std::vector<ScaleKept> kept_;                       // per producer
  const Grid* grid_ = nullptr;
  int pass_ = 0;
  bool taken_ = false;  // this pass's grid is the last of snapshots_
};

// The step of one pass: the first producer's find, or false when none finds anything. Producers
// whose least difficulty is over `maxDifficulty` are not asked. With `memory`, the walk's
// earlier passes spare the producers that keep one the parts of the grid that did not change.
bool NextScaleStep(const Grid& g, bool unique, ScaleStep& step, double maxDifficulty = 1e9,
                   ScaleMemory* memory = nullptr);
void ApplyScaleStep(Grid& g, const ScaleStep& step);

// True when the rating running on this thread has been asked to stop: the chaining producers,
// whose one pass can take seconds, look between their starts and then find nothing.
bool ScaleCancelled();

// Makes `control` the one ScaleCancelled reads on this thread for as long as it lives.
class ScaleControl {
 public:
  explicit ScaleControl(SearchControl* control);
  ~ScaleControl();
  ScaleControl(const ScaleControl&) = delete;
  ScaleControl& operator=(const ScaleControl&) = delete;

 private:
  SearchControl* saved_;
};

// Rounded to one decimal, as the scale prints it.
double RoundScale(double value);
// What the length of a chain of `complexity` nodes adds to its base difficulty.
double ChainLengthTerm(int complexity);

// Levels are bands of ER: singles and direct steps easy; intersections, pairs, triplets, X-Wing
// and Swordfish medium; wings, uniqueness, quads, BUG and aligned pairs hard; X-chains, static
// forcing chains and Nishio expert; dynamic and nested forcing chains extreme.
enum class Level { Easy, Medium, Hard, Expert, Extreme };
const char* LevelName(Level level);  // "easy" ...
Level LevelOf(double er);
// The highest ER of a level (extreme has none).
double MaxScore(Level level);

// Why a board has no rating: a rule broken, no solution, or several solutions (logic alone
// cannot finish a puzzle that has more than one).
enum class RatingFault { None, BrokenRule, NoSolution, SeveralSolutions };
// The sentence for a puzzle with no solution or several.
const char* SolutionsFaultText(RatingFault kind);

// A technique of the walk, as the scale names it, how often it was used and its hardest step.
struct TechniqueUse {
  std::string name;
  int count = 0;
  double hardest = 0;
};

struct Rating {
  bool cancelled = false;
  bool fault = false;  // no rating: `faultKind` says why, `faultText` in a sentence
  RatingFault faultKind = RatingFault::None;
  std::string faultText;
  bool finished = false;  // the steps solved the puzzle (otherwise ER is 20.0: no step found)
  Level level = Level::Easy;
  double er = 0, ep = 0, ed = 0;
  std::string hardest;  // the hardest step's name, as the scale prints it
  int steps = 0;
  std::vector<TechniqueUse> used;  // easiest first
};

// Rates the board's digits as a puzzle: ER the hardest step, ED the first, EP the hardest up to
// the first that places a digit. No step found gives 20.0; a puzzle with no solution or several
// is not rated (a fault of that kind). Checks `control` between steps.
Rating RateOnScale(const Board& board, SearchControl* control = nullptr);
// The same on a grid whose solution count is known (0, 1, or 2 for several), giving up as soon
// as a step is harder than `maxEr` (the rating then has that step's difficulty, finished false):
// the generator asks this of every puzzle it makes on its way.
Rating RateOnScale(const Grid& grid, int solutions, double maxEr = 1e9,
                   SearchControl* control = nullptr);

// A chain's node: a candidate (cell, digit) taken as on (true) or off (false), as one number,
// shared by the static and the dynamic chains.
constexpr int Node(int cell, int digit, bool on) {
  return (cell * 32 + digit) * 2 + (on ? 1 : 0);
}
// Node numbers are never negative, so shifts do (division would fix up for a sign).
constexpr int NodeCell(int node) {
  return node >> 6;
}
constexpr int NodeDigit(int node) {
  return node >> 1 & 31;
}
constexpr bool NodeOn(int node) {
  return node & 1;
}

// The `index`-th cell in reading order, row by row: the order the chaining producers try
// their starts in.
inline int RowMajorCell(const Grid& g, int index) {
  return CellIndex(index % g.n() + 1, index / g.n() + 1, g.n());
}

// A chain step among the others a producer found: the easiest is taken, by difficulty, then
// complexity, then kind (double < X < Y < X+Y < cell < region < contradiction), then the order
// found.
struct ScaleChoice {
  ScaleStep step;
  int complexity = 0;
  int kind = 0;
  int order = 0;
};
bool EasierChoice(const ScaleChoice& x, const ScaleChoice& y);

// The producers (scalesteps.cpp), each over boxes of every shape. Those given `changes` look
// only at houses (fish: digits) where something changed.
bool ScaleHiddenSingle(const Grid& g, ScaleStep& step);
bool ScaleDirectIntersection(const Grid& g, ScaleStep& step);
bool ScaleDirectIntersection(const Grid& g, ScaleStep& step, const ScaleChanges* changes);
bool ScaleDirectHiddenSet(const Grid& g, int size, ScaleStep& step,
                          const ScaleChanges* changes = nullptr);
bool ScaleNakedSingle(const Grid& g, ScaleStep& step);
bool ScaleIntersection(const Grid& g, ScaleStep& step);
bool ScaleIntersection(const Grid& g, ScaleStep& step, const ScaleChanges* changes);
bool ScaleNakedSet(const Grid& g, int size, ScaleStep& step, const ScaleChanges* changes = nullptr);
bool ScaleHiddenSet(const Grid& g, int size, ScaleStep& step,
                    const ScaleChanges* changes = nullptr);
bool ScaleFish(const Grid& g, int size, ScaleStep& step, const ScaleChanges* changes = nullptr);
bool ScaleXYWing(const Grid& g, ScaleStep& step);
bool ScaleXYWing(const Grid& g, ScaleStep& step, const ScaleChanges* changes);
bool ScaleXYZWing(const Grid& g, ScaleStep& step);
bool ScaleXYZWing(const Grid& g, ScaleStep& step, const ScaleChanges* changes);
// Unique rectangles and loops, and BUG (scaleunique.cpp): only for a puzzle of one solution.
bool ScaleUniqueLoop(const Grid& g, ScaleStep& step);
// Given `changes`, the loops kept from the last search serve again for every pair of digits
// that no changed cell held or holds, and only those with a changed cell among their cells or
// the cells those see are asked for their steps.
bool ScaleUniqueLoop(const Grid& g, ScaleStep& step, const ScaleChanges* changes, ScaleKept& kept);
bool ScaleBug(const Grid& g, ScaleStep& step);
// Aligned pair exclusion, static forcing chains and cycles (scalechains.cpp).
bool ScaleAlignedPairExclusion(const Grid& g, ScaleStep& step);
bool ScaleForcingChainsAndCycles(const Grid& g, ScaleStep& step);
// With `kept` (a walk's), each digit's best X chain or cycle is kept from call to call and found
// again only for the digits whose candidates changed.
bool ScaleForcingChainsAndCycles(const Grid& g, ScaleStep& step, ScaleKept* kept);
// Aligned exclusion of `size` cells (scaleexclusion.cpp): aligned pair exclusion is size 2.
// Given `changes`, only sets holding a changed cell or all seen by one.
bool ScaleAlignedExclusion(const Grid& g, int size, ScaleStep& step,
                           const ScaleChanges* changes = nullptr);
// Nishio, static cell and region forcing chains, dynamic forcing chains (scaledynamic.cpp).
// Given `changes`, Nishio starts only from digits that changed.
bool ScaleNishio(const Grid& g, ScaleStep& step, const ScaleChanges* changes = nullptr);
bool ScaleCellRegionChains(const Grid& g, ScaleStep& step);
// Level 0 plain; levels 1 to 5 take in nested rules where a branch stalls (scalenested.h):
// pointing, claiming, pairs and X-Wing at 1, static chains at 2 and 3, dynamic ones at 4 and 5.
bool ScaleDynamicChains(const Grid& g, int level, ScaleStep& step);

}  // namespace numquill
