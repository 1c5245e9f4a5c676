/*
 * Turns a grid into one explained step, and a board into a rating. A step request looks for a
 * fault first, then for a full board, and only after that for a technique. The grid overload of
 * NextStep walks the finder table itself, while StepFor leaves the choice to ExplainStep, and the
 * board overload counts solutions before calling StepFor. Asking for a step changes neither grid
 * nor board; the caller carries it out with ApplyStep. Ratings are handed on to RateOnScale.
 */
#include "logic/reasoning.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <memory>

#include "logic/techniques.h"
#include "solve/solver.h"

namespace numquill {

namespace {

Step Named(Technique technique, std::string text) {
  Step step;
  step.technique = technique;
  step.text = std::move(text);
  step.difficulty = BaseDifficulty(technique);
  return step;
}

}  // namespace

// Table order is priority, since NextStep takes the first find. The lambdas fix the subset or fish
// size to fit the two-argument signature, and the list is built once, on the first call.
const std::vector<Finder>& Finders() {
  static const std::vector<Finder> finders = {
      {FindFullHouse, Technique::FullHouse},
      {FindHiddenSingle, Technique::HiddenSingle},
      {FindNakedSingle, Technique::NakedSingle},
      {FindPointing, Technique::Pointing},
      {FindClaiming, Technique::Claiming},
      {[](const Grid& g, Step& s) { return FindNakedSubset(g, 2, s); }, Technique::NakedPair},
      {[](const Grid& g, Step& s) { return FindFish(g, 2, s); }, Technique::XWing},
      {[](const Grid& g, Step& s) { return FindHiddenSubset(g, 2, s); }, Technique::HiddenPair},
      {[](const Grid& g, Step& s) { return FindNakedSubset(g, 3, s); }, Technique::NakedTriple},
      {[](const Grid& g, Step& s) { return FindFish(g, 3, s); }, Technique::Swordfish},
      {[](const Grid& g, Step& s) { return FindHiddenSubset(g, 3, s); }, Technique::HiddenTriple},
      {FindXYWing, Technique::XYWing},
      {FindXYZWing, Technique::XYZWing},
      {FindUniqueRectangle, Technique::UniqueRectangle, true},
      {[](const Grid& g, Step& s) { return FindNakedSubset(g, 4, s); }, Technique::NakedQuad},
      {[](const Grid& g, Step& s) { return FindFish(g, 4, s); }, Technique::Jellyfish},
      {[](const Grid& g, Step& s) { return FindHiddenSubset(g, 4, s); }, Technique::HiddenQuad},
      // Patterns the scale sees as chains of one length or another.
      {FindSkyscraper, Technique::Skyscraper, false, false},
      {FindTwoStringKite, Technique::TwoStringKite, false, false},
      {FindWWing, Technique::WWing, false, false},
      {FindSimpleColouring, Technique::SimpleColouring, false, false},
      {FindXYChain, Technique::XYChain, false, false},
      {FindAlternatingChain, Technique::AlternatingChain, false, false},
      {FindForcingChain, Technique::ForcingChain, false, false},
  };
  return finders;
}

bool FindFault(const Grid& g, Step& step) {
  const int n = g.n();
  for (int unit = 0; unit < 3 * n; ++unit) {
    // A digit seen twice; the pair is looked for only then.
    std::uint32_t seen = 0, twice = 0;
    for (int k = 0; k < n; ++k) {
      // An empty cell has value 0, and its bit is cleared here; otherwise two empty cells would
      // count as a repeated digit.
      const std::uint32_t bit = DigitBit(g.value(g.UnitCell(unit, k))) & ~1u;
      // Tested before the bit joins `seen`, or each digit would match itself. With 5, 3, 5 the
      // second 5 finds its bit in `seen` and sets it in `twice`.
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
  Step step;
  if (FindFault(g, step)) return step;
  // Comes after the fault check, so a full board with a repeated digit is a Fault and not Solved.
  if (g.EmptyCells() == 0) return Named(Technique::Solved, "The puzzle is solved.");
  for (const Finder& finder : Finders()) {
    if (finder.needsUnique && !unique) continue;
    // Clears whatever a finder that returned false may have written.
    step = Step{};
    if (finder.find(g, step)) return step;
  }
  return Named(Technique::Stuck,
               "No logical step applies here; Solve (Brute force) can still finish the puzzle.");
}

Step StepFor(const Grid& g, int solutions, SearchControl* control) {
  Step step;
  if (FindFault(g, step)) return step;
  if (solutions == 0 && g.EmptyCells() > 0)
    return Named(Technique::Fault, SolutionsFaultText(RatingFault::NoSolution));
  if (g.EmptyCells() == 0) return Named(Technique::Solved, "The puzzle is solved.");
  step = ExplainStep(g, solutions == 1, control);
  // Each step holds in every solution, so with several the steps run out before the board is
  // full: said here, where the player would otherwise look for a harder technique.
  if (solutions >= 2 && step.technique == Technique::Stuck)
    step.text =
        "No logical step applies here: the puzzle has several solutions, and logic cannot choose "
        "between them; Solve (Brute force) fills in one.";
  return step;
}

Step NextStep(const Board& board) {
  const Grid g(board);
  Step step;
  // Stands when the count is skipped: StepFor then returns the fault or Solved, and 2 does not
  // trigger its no-solution answer.
  int solutions = 2;
  if (!FindFault(g, step) && g.EmptyCells() > 0) {
    auto copy = std::make_unique<Board>(board);
    solutions = SolveBruteForce(*copy, true);
  }
  return StepFor(g, solutions);
}

// A Fault, Solved or Stuck step built by Named has nothing to place or remove and leaves the grid
// as it was, so a loop over steps has to test the technique to end.
void ApplyStep(Grid& g, const Step& step) {
  for (const Candidate& p : step.placements) g.Place(p.cell, p.digit);
  for (const Candidate& r : step.removals) g.Remove(r.cell, r.digit);
}

Rating RatePuzzle(const Board& board, SearchControl* control) {
  Step step;
  // Checked before any solution count, so the message can name the repeated digit or the cell
  // instead of just saying there is no solution.
  if (FindFault(Grid(board), step)) {
    Rating rating;
    rating.fault = true;
    rating.faultKind = RatingFault::BrokenRule;
    rating.faultText = step.text;
    return rating;
  }
  return RateOnScale(board, control);
}

// Takes the board as it stands, with no fault search and no clearing of Impossible on the way, so
// the result rests on the caller's count. Counts above 2 are cut to 2, meaning several.
Rating RatePuzzle(const Board& board, int solutions, double maxEr, SearchControl* control) {
  return RateOnScale(Grid(board), std::min(solutions, 2), maxEr, control);
}

}  // namespace numquill
