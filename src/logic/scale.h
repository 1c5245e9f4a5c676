// The players' rating scale (ER/EP/ED): a puzzle solved one step at a time by producers tried in
// a fixed order, each step scored as players score it. A rater of its own beside RatePuzzle,
// whose levels and techniques are ours; this one follows the scale's rules step for step.
#pragma once

#include <functional>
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
  int complexity = 0;            // a chaining step's node count (what its length term rests on)
};

// A producer looks for its technique on the grid without changing it and fills `step` with its
// one step; false when it finds none.
using ScaleProducer = std::function<bool(const Grid&, ScaleStep&)>;

struct ScaleProducerEntry {
  const char* what;  // a short name for tests and measuring
  ScaleProducer find;
  bool needsUnique = false;  // rests on the puzzle having one solution
};

// The producers in the scale's order: the first that finds anything gives the pass's step.
const std::vector<ScaleProducerEntry>& ScaleProducers();

// The step of one pass: the first producer's find, or false when none finds anything.
bool NextScaleStep(const Grid& g, bool unique, ScaleStep& step);
void ApplyScaleStep(Grid& g, const ScaleStep& step);

// True when the rating running on this thread has been asked to stop: the chaining producers,
// whose one pass can take seconds, look between their starts and then find nothing.
bool ScaleCancelled();

// Rounded to one decimal, as the scale prints it.
double RoundScale(double value);
// What the length of a chain of `complexity` nodes adds to its base difficulty.
double ChainLengthTerm(int complexity);

struct ScaleRating {
  bool cancelled = false;
  bool finished = false;  // the steps solved the puzzle
  double er = 0, ep = 0, ed = 0;
  std::string hardest;  // the hardest step's name, or why the puzzle was not rated
  int steps = 0;
};

// Rates the board's digits as a puzzle: ER the hardest step, ED the first, EP the hardest up to
// the first that places a digit. No step found gives 20.0; a puzzle with no solution or several
// is not rated (finished false, `hardest` says which). Checks `control` between steps.
ScaleRating RateOnScale(const Board& board, SearchControl* control = nullptr);
// The same on a grid whose solution count is known (0, 1, or 2 for several).
ScaleRating RateOnScale(const Grid& grid, int solutions, SearchControl* control = nullptr);

// A chain's node: a candidate (cell, digit) taken as on (true) or off (false), as one number,
// shared by the static and the dynamic chains.
constexpr int Node(int cell, int digit, bool on) {
  return (cell * 32 + digit) * 2 + (on ? 1 : 0);
}
constexpr int NodeCell(int node) {
  return node / 64;
}
constexpr int NodeDigit(int node) {
  return node / 2 % 32;
}
constexpr bool NodeOn(int node) {
  return node & 1;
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

// The producers (scalesteps.cpp), each over boxes of every shape.
bool ScaleHiddenSingle(const Grid& g, ScaleStep& step);
bool ScaleDirectIntersection(const Grid& g, ScaleStep& step);
bool ScaleDirectHiddenSet(const Grid& g, int size, ScaleStep& step);
bool ScaleNakedSingle(const Grid& g, ScaleStep& step);
bool ScaleIntersection(const Grid& g, ScaleStep& step);
bool ScaleNakedSet(const Grid& g, int size, ScaleStep& step);
bool ScaleHiddenSet(const Grid& g, int size, ScaleStep& step);
bool ScaleFish(const Grid& g, int size, ScaleStep& step);
bool ScaleXYWing(const Grid& g, ScaleStep& step);
bool ScaleXYZWing(const Grid& g, ScaleStep& step);
// Unique rectangles and loops, and BUG (scaleunique.cpp): only for a puzzle of one solution.
bool ScaleUniqueLoop(const Grid& g, ScaleStep& step);
bool ScaleBug(const Grid& g, ScaleStep& step);
// Aligned pair exclusion, static forcing chains and cycles (scalechains.cpp).
bool ScaleAlignedPairExclusion(const Grid& g, ScaleStep& step);
bool ScaleForcingChainsAndCycles(const Grid& g, ScaleStep& step);
// Aligned exclusion of `size` cells (scaleexclusion.cpp): aligned pair exclusion is size 2.
bool ScaleAlignedExclusion(const Grid& g, int size, ScaleStep& step);
bool ScaleAlignedTripletExclusion(const Grid& g, ScaleStep& step);
// Nishio, static cell and region forcing chains, dynamic forcing chains (scaledynamic.cpp).
bool ScaleNishio(const Grid& g, ScaleStep& step);
bool ScaleCellRegionChains(const Grid& g, ScaleStep& step);
// Level 0 plain, level 1 with pointing, claiming, pairs and X-Wing inside the branches.
bool ScaleDynamicChains(const Grid& g, int level, ScaleStep& step);

}  // namespace numquill
