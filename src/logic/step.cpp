/*
 * Looks up technique names and base difficulties in one table, and turns a step's removals into
 * words. The subset finders gather removals with RemoveFrom, then hand them to RemovalText, which
 * groups them by cell and spells out each group's digits through DigitList. Nothing is kept
 * between calls: the removals live in the caller's Step.
 */
#include <algorithm>
#include <bit>

#include "logic/step.h"
#include "logic/techniques.h"

namespace numquill {

namespace {

struct Entry {
  const char* name;
  double difficulty;
};

// The scale players grade with (about 1.0 for a full house, 1.2 to 1.5 for hidden singles, 2.3
// for a naked single, up to 9 and more for chains of forcing chains).
constexpr Entry kTechniques[] = {
    {"Full house", 1.0},
    {"Naked single", 2.3},
    {"Hidden single", 1.2},
    {"Pointing", 2.6},
    {"Claiming", 2.8},
    {"Naked pair", 3.0},
    {"Hidden pair", 3.4},
    {"Naked triple", 3.6},
    {"Hidden triple", 4.0},
    {"Naked quad", 5.0},
    {"Hidden quad", 5.4},
    {"X-Wing", 3.2},
    {"Swordfish", 3.8},
    {"Jellyfish", 5.2},
    {"Skyscraper", 4.0},
    {"2-String Kite", 4.1},
    {"XY-Wing", 4.2},
    {"XYZ-Wing", 4.4},
    {"W-Wing", 4.4},
    {"Simple colouring", 5.6},
    {"Unique rectangle", 4.5},
    {"XY-Chain", 6.6},
    {"Alternating inference chain", 7.0},
    {"Forcing chain", 8.0},
    {"Fault", 0},
    {"No logical step", 10.0},
    {"Solved", 0},
};
// Catches a missing or extra row, but not two swapped ones: the enum value is the index, so both
// lists must keep the same order.
static_assert(std::size(kTechniques) == static_cast<std::size_t>(Technique::Solved) + 1);

}  // namespace

const char* TechniqueName(Technique technique) {
  return kTechniques[static_cast<int>(technique)].name;
}

double BaseDifficulty(Technique technique) {
  return kTechniques[static_cast<int>(technique)].difficulty;
}

bool RemoveFrom(const Grid& g, const std::vector<int>& cells, int digit, Step& step) {
  bool any = false;
  for (const int cell : cells) {
    if (!g.Has(cell, digit)) continue;
    // Removals are appended, not cleared, so an earlier call may have added this candidate
    // already; the result tells whether this call added something.
    if (std::find(step.removals.begin(), step.removals.end(), Candidate{cell, digit}) !=
        step.removals.end())
      continue;
    step.removals.push_back({cell, digit});
    any = true;
  }
  return any;
}

std::string DigitList(const Grid& g, std::uint32_t digits, const char* last) {
  std::vector<std::string> names;
  // Bit d stands for digit d, lowest first: 0b10100010 gives 1, 5, 7.
  for (; digits; digits &= digits - 1) names.push_back(g.DigitName(std::countr_zero(digits)));
  return JoinWords(names, last);
}

std::string RemovalText(const Grid& g, const std::vector<Candidate>& removals) {
  // Cells in the order they first appear, each with the digits it loses.
  std::vector<std::pair<int, std::uint32_t>> byCell;
  for (const Candidate& r : removals) {
    // One cell's removals need not be adjacent: r1c2 5, r3c4 5, r1c2 7 become r1c2 with 5 and 7,
    // then r3c4 with 5.
    auto at = std::find_if(byCell.begin(), byCell.end(),
                           [&](const auto& entry) { return entry.first == r.cell; });
    if (at == byCell.end()) {
      byCell.emplace_back(r.cell, DigitBit(r.digit));
    } else {
      at->second |= DigitBit(r.digit);
    }
  }
  std::string text;
  for (std::size_t k = 0; k < byCell.size(); ++k) {
    if (k > 0) text += ", ";
    text += g.CellName(byCell[k].first) + " loses " + DigitList(g, byCell[k].second);
  }
  return text;
}

}  // namespace numquill
