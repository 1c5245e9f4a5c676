// Naked and hidden subsets: k cells of a unit that hold only k digits between them, or k digits
// of a unit that fit only k cells.
#include <bit>
#include <functional>

#include "logic/techniques.h"

namespace numquill {

namespace {

// Indexed by size - 2, so `size` must be 2, 3 or 4.
constexpr Technique kNaked[] = {Technique::NakedPair, Technique::NakedTriple, Technique::NakedQuad};
constexpr Technique kHidden[] = {Technique::HiddenPair, Technique::HiddenTriple,
                                 Technique::HiddenQuad};

// Calls `each` with every choice of `size` items of `items` (in order) until it returns true.
bool Choose(const std::vector<int>& items, int size, const std::function<bool(const int*)>& each) {
  // Room for the largest subset, a quad. Later choices overwrite this array, so `each` must copy
  // what it wants to keep.
  int pick[4];
  std::function<bool(int, int)> next = [&](int from, int depth) {
    if (depth == size) return each(pick);
    // Stops where too few items are left to fill the choice: with 5 items and size 3, the first
    // index goes no further than 2. With fewer items than `size`, `each` is not called and the
    // result is false.
    for (int k = from; k + (size - depth) <= static_cast<int>(items.size()); ++k) {
      pick[depth] = items[k];
      if (next(k + 1, depth + 1)) return true;
    }
    return false;
  };
  return next(0, 0);
}

}  // namespace

// Takes the first unit and choice that remove something. A choice that removes nothing is passed
// over and the search goes on, so one known subset does not hide another.
bool FindNakedSubset(const Grid& g, int size, Step& step) {
  const int n = g.n();
  const Technique technique = kNaked[size - 2];
  for (int unit = 0; unit < 3 * n; ++unit) {
    std::vector<int> cells;  // empty cells with 2..size candidates
    int empty = 0;
    for (int k = 0; k < n; ++k) {
      const int c = g.UnitCell(unit, k);
      if (g.value(c) != 0) continue;
      ++empty;
      // A cell with more than `size` candidates cannot belong to the subset, and one with a single
      // candidate is left to the naked singles.
      const int count = CountDigits(g.cand(c));
      if (count >= 2 && count <= size) cells.push_back(c);
    }
    if (empty <= size) continue;  // nothing else in the unit to take from
    const bool found = Choose(cells, size, [&](const int* pick) {
      std::uint32_t digits = 0;
      for (int k = 0; k < size; ++k) digits |= g.cand(pick[k]);
      // The union decides, not the single cells: {1,2}, {2,3} and {1,3} make a triple on 1, 2, 3
      // though none of them holds all three.
      if (CountDigits(digits) != size) return false;
      std::vector<int> rest;
      for (int k = 0; k < n; ++k) {
        const int c = g.UnitCell(unit, k);
        bool chosen = false;
        for (int j = 0; j < size; ++j) chosen |= pick[j] == c;
        if (!chosen) rest.push_back(c);
      }
      // RemoveFrom appends, so whatever the caller's step held must go first.
      step = Step{};
      // `rest` includes filled cells too; RemoveFrom passes over those where the grid does not
      // have the digit.
      for (std::uint32_t m = digits; m; m &= m - 1) RemoveFrom(g, rest, std::countr_zero(m), step);
      if (step.removals.empty()) return false;
      step.technique = technique;
      step.units = {unit};
      step.cells.assign(pick, pick + size);
      for (int k = 0; k < size; ++k)
        for (std::uint32_t m = g.cand(pick[k]); m; m &= m - 1)
          step.pattern.push_back({pick[k], std::countr_zero(m)});
      step.difficulty = BaseDifficulty(technique);
      step.text = std::string(TechniqueName(technique)) + ": in " + g.UnitName(unit) + ", " +
                  g.CellList(step.cells) + " hold only " + DigitList(g, digits) +
                  ", so those digits go from the rest of " + g.UnitName(unit) + "; " +
                  RemovalText(g, step.removals) + ".";
      return true;
    });
    if (found) return true;
  }
  return false;
}

// The mirror of FindNakedSubset: it chooses digits instead of cells, and clears the other
// candidates from the cells they share.
bool FindHiddenSubset(const Grid& g, int size, Step& step) {
  const int n = g.n();
  const Technique technique = kHidden[size - 2];
  for (int unit = 0; unit < 3 * n; ++unit) {
    std::vector<int> digits;  // open digits with 2..size places
    int open = 0;
    for (int d = 1; d <= n; ++d) {
      const int count = CountDigits(g.Places(unit, d));
      // A digit without a place in the unit, such as one already placed, is not open.
      if (count == 0) continue;
      ++open;
      if (count >= 2 && count <= size) digits.push_back(d);
    }
    // With no more open digits than `size`, a subset would use them all and leave no other digit
    // to remove.
    if (open <= size) continue;
    const bool found = Choose(digits, size, [&](const int* pick) {
      std::uint32_t places = 0, chosen = 0;
      for (int k = 0; k < size; ++k) {
        // Bits of `places` are positions within the unit, not cells or digits; UnitCell turns them
        // into cells below.
        places |= g.Places(unit, pick[k]);
        chosen |= DigitBit(pick[k]);
      }
      if (CountDigits(places) != size) return false;
      step = Step{};
      std::vector<int> cells;
      for (std::uint32_t m = places; m; m &= m - 1) {
        const int c = g.UnitCell(unit, std::countr_zero(m));
        cells.push_back(c);
        // Needs no check for duplicates, as each cell comes up once: with 5 and 8 chosen, a cell
        // holding 2, 5 and 8 loses 2.
        for (std::uint32_t other = g.cand(c) & ~chosen; other; other &= other - 1)
          step.removals.push_back({c, std::countr_zero(other)});
      }
      if (step.removals.empty()) return false;
      step.technique = technique;
      step.units = {unit};
      step.cells = cells;
      for (const int c : cells)
        for (std::uint32_t m = g.cand(c) & chosen; m; m &= m - 1)
          step.pattern.push_back({c, std::countr_zero(m)});
      step.difficulty = BaseDifficulty(technique);
      step.text = std::string(TechniqueName(technique)) + ": in " + g.UnitName(unit) + ", " +
                  DigitList(g, chosen) + " fit only " + g.CellList(cells) +
                  ", so those cells hold nothing else; " + RemovalText(g, step.removals) + ".";
      return true;
    });
    if (found) return true;
  }
  return false;
}

}  // namespace numquill
