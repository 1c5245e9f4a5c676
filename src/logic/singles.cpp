// Singles and intersections: what players find first.
#include <bit>

#include "logic/techniques.h"

namespace numquill {

namespace {

// The digits placed in a unit.
std::uint32_t Placed(const Grid& g, int unit) {
  std::uint32_t placed = 0;
  for (int k = 0; k < g.n(); ++k) placed |= DigitBit(g.value(g.UnitCell(unit, k)));
  return placed & FullMask(g.n());
}

void Places(Step& step, Technique technique, int cell, int digit) {
  step = Step{};
  step.technique = technique;
  step.cells = {cell};
  step.pattern = {{cell, digit}};
  step.placements = {{cell, digit}};
  step.difficulty = BaseDifficulty(technique);
}

// The cells of `unit` at the positions in `places`.
std::vector<int> CellsAt(const Grid& g, int unit, std::uint32_t places) {
  std::vector<int> cells;
  for (; places; places &= places - 1) cells.push_back(g.UnitCell(unit, std::countr_zero(places)));
  return cells;
}

// Intersections: in `from` the digit lies only where it crosses `into`; it goes from the rest
// of `into`.
bool FindIntersection(const Grid& g, int fromFirst, int fromLast, int intoKind, Technique technique,
                      Step& step) {
  const int n = g.n();
  for (int d = 1; d <= n; ++d) {
    for (int from = fromFirst; from < fromLast; ++from) {
      const std::uint32_t places = g.Places(from, d);
      if (CountDigits(places) < 2) continue;
      // The unit of the wanted kind that holds all of them, if any.
      const int into = g.shape().unitOf[g.UnitCell(from, std::countr_zero(places)) * 3 + intoKind];
      bool inside = true;
      for (std::uint32_t p = places; p && inside; p &= p - 1)
        inside = g.shape().unitOf[g.UnitCell(from, std::countr_zero(p)) * 3 + intoKind] == into;
      // ... and has the digit elsewhere too.
      if (!inside || CountDigits(g.Places(into, d)) == CountDigits(places)) continue;
      const std::vector<int> cells = CellsAt(g, from, places);
      std::vector<int> rest;
      for (int k = 0; k < n; ++k) {
        const int c = g.UnitCell(into, k);
        bool inFrom = false;
        for (int j = 0; j < 3; ++j) inFrom |= g.shape().unitOf[c * 3 + j] == from;
        if (!inFrom) rest.push_back(c);
      }
      step = Step{};
      if (!RemoveFrom(g, rest, d, step)) continue;
      step.technique = technique;
      step.units = {from, into};
      step.cells = cells;
      for (const int c : cells) step.pattern.push_back({c, d});
      step.difficulty = BaseDifficulty(technique);
      step.text = std::string(TechniqueName(technique)) + ": in " + g.UnitName(from) + ", " +
                  g.DigitName(d) + " lies only in " + g.UnitName(into) +
                  ", so it goes from the rest of " + g.UnitName(into) + "; " +
                  RemovalText(g, step.removals) + ".";
      return true;
    }
  }
  return false;
}

}  // namespace

bool FindFullHouse(const Grid& g, Step& step) {
  const int n = g.n();
  for (int unit = 0; unit < 3 * n; ++unit) {
    int empty = -1, count = 0;
    for (int k = 0; k < n && count < 2; ++k)
      if (g.value(g.UnitCell(unit, k)) == 0) {
        empty = g.UnitCell(unit, k);
        ++count;
      }
    if (count != 1) continue;
    const std::uint32_t missing = FullMask(n) & ~Placed(g, unit);
    if (CountDigits(missing) != 1) continue;
    const int d = std::countr_zero(missing);
    if (!g.Has(empty, d)) continue;  // a fault, told as such
    Places(step, Technique::FullHouse, empty, d);
    step.units = {unit};
    step.text = "Full house: " + g.CellName(empty) + " is the last empty cell in " +
                g.UnitName(unit) + ", so it takes " + g.DigitName(d) + ".";
    return true;
  }
  return false;
}

bool FindNakedSingle(const Grid& g, Step& step) {
  for (int cell = 0; cell < g.cells(); ++cell) {
    const std::uint32_t c = g.cand(cell);
    if (g.value(cell) != 0 || c == 0 || (c & (c - 1)) != 0) continue;
    const int d = std::countr_zero(c);
    Places(step, Technique::NakedSingle, cell, d);
    step.text = "Naked single: " + g.CellName(cell) + " can only be " + g.DigitName(d) + ".";
    return true;
  }
  return false;
}

bool FindHiddenSingle(const Grid& g, Step& step) {
  const int n = g.n();
  // Boxes first: the easiest to see, and the cheapest on the players' scale.
  for (int pass = 0; pass < 2; ++pass) {
    const int first = pass == 0 ? 2 * n : 0, last = pass == 0 ? 3 * n : 2 * n;
    for (int d = 1; d <= n; ++d) {
      for (int unit = first; unit < last; ++unit) {
        const std::uint32_t places = g.Places(unit, d);
        if (CountDigits(places) != 1 || (Placed(g, unit) & DigitBit(d))) continue;
        const int cell = g.UnitCell(unit, std::countr_zero(places));
        Places(step, Technique::HiddenSingle, cell, d);
        step.units = {unit};
        step.difficulty = pass == 0 ? 1.2 : 1.5;
        step.text = "Hidden single: in " + g.UnitName(unit) + ", " + g.DigitName(d) +
                    " fits only " + g.CellName(cell) + ".";
        return true;
      }
    }
  }
  return false;
}

bool FindPointing(const Grid& g, Step& step) {
  const int n = g.n();
  // A box's digit on one row, then on one column.
  return FindIntersection(g, 2 * n, 3 * n, 1, Technique::Pointing, step) ||
         FindIntersection(g, 2 * n, 3 * n, 0, Technique::Pointing, step);
}

bool FindClaiming(const Grid& g, Step& step) {
  const int n = g.n();
  // A row's or column's digit inside one box.
  return FindIntersection(g, n, 2 * n, 2, Technique::Claiming, step) ||
         FindIntersection(g, 0, n, 2, Technique::Claiming, step);
}

}  // namespace numquill
