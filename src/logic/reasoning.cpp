#include "logic/reasoning.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <memory>

#include "logic/techniques.h"
#include "solve/solver.h"

namespace numquill {

namespace {

struct Finder {
  std::function<bool(const Grid&, Step&)> find;
  double difficulty;  // the least difficulty of what it finds
  bool needsUnique = false;
};

// Simplest first, by the players' scale.
const std::vector<Finder>& Finders() {
  static const std::vector<Finder> finders = {
      {FindFullHouse, 1.0},
      {FindHiddenSingle, 1.2},
      {FindNakedSingle, 2.3},
      {FindPointing, 2.6},
      {FindClaiming, 2.8},
      {[](const Grid& g, Step& s) { return FindNakedSubset(g, 2, s); }, 3.0},
      {[](const Grid& g, Step& s) { return FindFish(g, 2, s); }, 3.2},
      {[](const Grid& g, Step& s) { return FindHiddenSubset(g, 2, s); }, 3.4},
      {[](const Grid& g, Step& s) { return FindNakedSubset(g, 3, s); }, 3.6},
      {[](const Grid& g, Step& s) { return FindFish(g, 3, s); }, 3.8},
      {[](const Grid& g, Step& s) { return FindHiddenSubset(g, 3, s); }, 4.0},
      {FindSkyscraper, 4.0},
      {FindTwoStringKite, 4.1},
      {FindXYWing, 4.2},
      {FindXYZWing, 4.4},
      {FindWWing, 4.4},
      {FindUniqueRectangle, 4.5, true},
      {[](const Grid& g, Step& s) { return FindNakedSubset(g, 4, s); }, 5.0},
      {[](const Grid& g, Step& s) { return FindFish(g, 4, s); }, 5.2},
      {[](const Grid& g, Step& s) { return FindHiddenSubset(g, 4, s); }, 5.4},
      {FindSimpleColouring, 5.6},
      {FindXYChain, 6.6},
      {FindAlternatingChain, 7.0},
      {FindForcingChain, 8.0},
  };
  return finders;
}

Step Named(Technique technique, std::string text) {
  Step step;
  step.technique = technique;
  step.text = std::move(text);
  step.difficulty = BaseDifficulty(technique);
  return step;
}

}  // namespace

bool FindFault(const Grid& g, Step& step) {
  const int n = g.n();
  for (int unit = 0; unit < 3 * n; ++unit) {
    // A digit seen twice; the pair is looked for only then.
    std::uint32_t seen = 0, twice = 0;
    for (int k = 0; k < n; ++k) {
      const std::uint32_t bit = DigitBit(g.value(g.UnitCell(unit, k))) & ~1u;
      twice |= seen & bit;
      seen |= bit;
    }
    if (!twice) continue;
    const int d = std::countr_zero(twice);
    std::vector<int> cells;
    for (int k = 0; k < n && cells.size() < 2; ++k)
      if (g.value(g.UnitCell(unit, k)) == d) cells.push_back(g.UnitCell(unit, k));
    step = Named(Technique::Fault, "Fault: " + g.DigitName(d) + " appears twice in " +
                                       g.UnitName(unit) + " (" + g.CellList(cells) + ").");
    step.cells = cells;
    return true;
  }
  for (int cell = 0; cell < g.cells(); ++cell) {
    if (g.value(cell) != 0 || g.cand(cell) != 0) continue;
    step = Named(Technique::Fault, "Fault: " + g.CellName(cell) + " has no candidate left.");
    step.cells = {cell};
    return true;
  }
  for (int unit = 0; unit < 3 * n; ++unit) {
    std::uint32_t placed = 0;
    for (int k = 0; k < n; ++k) placed |= DigitBit(g.value(g.UnitCell(unit, k)));
    for (int d = 1; d <= n; ++d) {
      if ((placed & DigitBit(d)) || g.Places(unit, d) != 0) continue;
      step = Named(Technique::Fault,
                   "Fault: " + g.DigitName(d) + " has no place left in " + g.UnitName(unit) + ".");
      for (int k = 0; k < n; ++k)
        if (g.value(g.UnitCell(unit, k)) == 0) step.cells.push_back(g.UnitCell(unit, k));
      return true;
    }
  }
  return false;
}

Step NextStep(const Grid& g, bool unique) {
  return NextStep(g, unique, 1e9);
}

Step NextStep(const Grid& g, bool unique, double maxDifficulty) {
  Step step;
  if (FindFault(g, step)) return step;
  if (g.EmptyCells() == 0) return Named(Technique::Solved, "The puzzle is solved.");
  for (const Finder& finder : Finders()) {
    if (finder.difficulty > maxDifficulty) break;
    if (finder.needsUnique && !unique) continue;
    step = Step{};
    if (finder.find(g, step)) return step;
  }
  return Named(Technique::Stuck,
               "No logical step applies here; Solve (Brute force) can still finish the puzzle.");
}

Step NextStep(const Board& board) {
  const Grid g(board);
  Step step;
  if (FindFault(g, step)) return step;
  if (g.EmptyCells() == 0) return Named(Technique::Solved, "The puzzle is solved.");
  auto copy = std::make_unique<Board>(board);
  const int solutions = SolveBruteForce(*copy, true);
  if (solutions == 0)
    return Named(Technique::Fault, "Fault: the puzzle has no solution as it stands.");
  return NextStep(g, solutions == 1);
}

void ApplyStep(Grid& g, const Step& step) {
  for (const Candidate& p : step.placements) g.Place(p.cell, p.digit);
  for (const Candidate& r : step.removals) g.Remove(r.cell, r.digit);
}

const char* LevelName(Level level) {
  static const char* const names[] = {"easy", "medium", "hard", "expert", "extreme"};
  return names[static_cast<int>(level)];
}

Level LevelOf(double score) {
  if (score <= 2.3) return Level::Easy;
  if (score <= 3.4) return Level::Medium;
  if (score <= 4.5) return Level::Hard;
  if (score < 8.0) return Level::Expert;
  return Level::Extreme;
}

Rating RatePuzzle(const Board& board, SearchControl* control) {
  Rating rating;
  Step step;
  if (FindFault(Grid(board), step)) {
    rating.fault = true;
    rating.hardest = Technique::Fault;
    rating.faultText = step.text;
    return rating;
  }
  auto copy = std::make_unique<Board>(board);
  const int solutions = SolveBruteForce(*copy, true, control);
  if (solutions == SearchCancelled) {
    rating.cancelled = true;
    return rating;
  }
  return RatePuzzle(board, solutions, 1e9, control);
}

Rating RatePuzzle(const Board& board, int solutions, double maxScore, SearchControl* control) {
  Rating rating;
  Grid g(board);
  if (solutions == 0 && g.EmptyCells() > 0) {
    rating.fault = true;
    rating.hardest = Technique::Fault;
    rating.faultText = "Fault: the puzzle has no solution as it stands.";
    return rating;
  }
  for (;;) {
    if (control && control->cancel.load(std::memory_order_relaxed)) {
      rating.cancelled = true;
      return rating;
    }
    Step step = NextStep(g, solutions == 1, maxScore);
    if (step.technique == Technique::Solved) {
      rating.solved = true;
      break;
    }
    if (step.technique == Technique::Fault) {  // only a wrong step could bring one
      rating.fault = true;
      rating.faultText = step.text;
      break;
    }
    if (step.technique == Technique::Stuck && maxScore < 1e9) {
      // Beyond what was asked: harder than maxScore, by how much is not worth finding out.
      step.difficulty = BaseDifficulty(Technique::Stuck);
    }
    ++rating.used[static_cast<int>(step.technique)];
    if (step.difficulty > rating.score) {
      rating.score = step.difficulty;
      rating.hardest = step.technique;
    }
    if (step.technique == Technique::Stuck || step.difficulty > maxScore) break;
    ApplyStep(g, step);
  }
  rating.level = LevelOf(rating.score);
  return rating;
}

}  // namespace numquill
