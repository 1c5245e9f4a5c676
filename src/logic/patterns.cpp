// Single-digit patterns (fish, Skyscraper, 2-String Kite, simple colouring) and wings.
#include <algorithm>
#include <bit>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "logic/techniques.h"

namespace numquill {

namespace {

// "2", "2 and 7", "2, 5 and 7": units or lines counted from 1.
std::string NumberList(const std::vector<int>& numbers) {
  std::vector<std::string> words;
  for (const int number : numbers) words.push_back(std::to_string(number));
  return JoinWords(words);
}

// "1 or 3", "1, 2 or 3": what a cell may hold.
std::string Choices(const Grid& g, std::uint32_t digits) {
  return DigitList(g, digits, " or ");
}

// Bit d stands for digit d, so the trailing zeros are the digit itself: the mask of 2 and 7 gives
// 2. An empty mask would give 32, so callers pass at least one digit.
int LowestDigit(std::uint32_t digits) {
  return std::countr_zero(digits);
}

// The cells of `unit` at the positions of a mask, in unit order.
std::vector<int> CellsAt(const Grid& g, int unit, std::uint32_t positions) {
  std::vector<int> cells;
  for (; positions; positions &= positions - 1)
    cells.push_back(g.UnitCell(unit, std::countr_zero(positions)));
  return cells;
}

// The cells, in cell order, that see every one of `cells` and are none of them.
std::vector<int> SeeingAll(const Grid& g, std::initializer_list<int> cells) {
  const Shape& s = g.shape();
  // A cell that sees all of them is a peer of the first, so testing that one's peers is enough.
  // The given cells drop out by themselves, because Sees is false for a cell and itself. The list
  // must not be empty.
  const int first = *cells.begin();
  std::vector<int> out;
  for (int k = 0; k < s.peerCount; ++k) {
    const int peer = s.peers[static_cast<std::size_t>(first) * s.peerCount + k];
    if (std::all_of(cells.begin(), cells.end(), [&](int c) { return g.Sees(peer, c); }))
      out.push_back(peer);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The cells that see all of `cells` lose `digit`.
bool RemoveSeeing(const Grid& g, std::initializer_list<int> cells, int digit, Step& step) {
  // The searches take false as a pattern that removes nothing and go on to the next one.
  return RemoveFrom(g, SeeingAll(g, cells), digit, step);
}

// Adds a cell and its digits to what the step shows, each once, so calls may overlap. Digits that
// are not candidates of the cell are left out.
void AddPattern(const Grid& g, int cell, std::uint32_t digits, Step& step) {
  if (std::find(step.cells.begin(), step.cells.end(), cell) == step.cells.end())
    step.cells.push_back(cell);
  for (; digits; digits &= digits - 1) {
    const Candidate c{cell, std::countr_zero(digits)};
    if (g.Has(c.cell, c.digit) &&
        std::find(step.pattern.begin(), step.pattern.end(), c) == step.pattern.end())
      step.pattern.push_back(c);
  }
}

// Hands over a found step: "Technique: why; what goes."
bool Finish(const Grid& g, Technique technique, const std::string& why, Step& found, Step& step) {
  found.technique = technique;
  found.difficulty = BaseDifficulty(technique);
  // The text ends with the removals, so they must be in `found` before this call.
  found.text = std::string(TechniqueName(technique)) + ": " + why + "; " +
               RemovalText(g, found.removals) + ".";
  // The searches write the caller's step only here, so one that finds nothing leaves it as it was.
  // `found` is emptied by the move and is not to be read afterwards.
  step = std::move(found);
  return true;
}

// Filled cells have no candidates and so never count. The list is in cell order, which fixes the
// order in which the wings are tried.
std::vector<int> BivalueCells(const Grid& g) {
  std::vector<int> cells;
  for (int cell = 0; cell < g.cells(); ++cell)
    if (CountDigits(g.cand(cell)) == 2) cells.push_back(cell);
  return cells;
}

// Rows are tried as base lines before columns, for every pattern made of lines.
constexpr int kRowsFirst[2] = {1, 0};

}  // namespace

// Looks for `size` base lines whose places for a digit lie in just `size` cover lines. Each base
// line takes the digit once, in a cover line of its own, so together they use up those cover lines
// and the digit goes from their other cells. With rows 2 and 7 as base and the digit only in
// columns 3 and 8 of both, columns 3 and 8 lose it in every other row. The first fish that removes
// something is returned.
bool FindFish(const Grid& g, int size, Step& step) {
  // Without this guard any size but 2 and 3 would be named a Jellyfish below.
  if (size < 2 || size > 4) return false;
  const int n = g.n();
  const Technique technique = size == 2   ? Technique::XWing
                              : size == 3 ? Technique::Swordfish
                                          : Technique::Jellyfish;
  for (int digit = 1; digit <= n; ++digit) {
    for (const int kind : kRowsFirst) {
      // Rows (kind 1) give base = n and cover = 0; columns (kind 0) give base = 0 and cover = n.
      const int base = kind * n;   // the base lines' first unit
      const int cover = n - base;  // the other kind of line
      // A base line's places are positions along it, which are the cover lines' numbers; and
      // a cover line's positions are the base lines' numbers.
      std::vector<int> lines;
      std::vector<std::uint32_t> places;
      for (int line = 0; line < n; ++line) {
        const std::uint32_t p = g.Places(base + line, digit);
        const int count = CountDigits(p);
        // A line with more than `size` places cannot fit into `size` cover lines. One with a
        // single place needs no fish, and one with none has the digit already or cannot take it.
        if (count >= 2 && count <= size) {
          lines.push_back(line);
          places.push_back(p);
        }
      }
      if (static_cast<int>(lines.size()) < size) continue;

      std::vector<int> pick;
      bool found = false;
      // Picks base lines in increasing order; stops at the first set that removes something.
      auto search = [&](auto& self, std::size_t from, std::uint32_t covered) -> void {
        if (static_cast<int>(pick.size()) == size) {
          // The search below never lets `covered` grow past `size`, so this turns away sets with
          // fewer cover lines than base lines. Those are contradictory candidates, not a fish.
          if (CountDigits(covered) != size) return;
          // Base line numbers are positions along a cover line, so the complement of this set
          // picks the cover cells outside the fish. Rows 2 and 7 set bits 1 and 6, and with n = 9
          // the other seven positions are left for removal.
          std::uint32_t baseSet = 0;
          for (const int k : pick) baseSet |= 1u << lines[k];
          Step s;
          for (std::uint32_t c = covered; c; c &= c - 1) {
            const int line = std::countr_zero(c);
            RemoveFrom(g, CellsAt(g, cover + line, ~baseSet & ((1u << n) - 1)), digit, s);
          }
          // `found` stays false here, so the search goes on with the next set of lines.
          if (s.removals.empty()) return;
          std::vector<int> baseNames, coverNames;
          for (const int k : pick) {
            baseNames.push_back(lines[k] + 1);
            s.units.push_back(base + lines[k]);
            for (const int cell : CellsAt(g, base + lines[k], places[k]))
              AddPattern(g, cell, DigitBit(digit), s);
          }
          for (std::uint32_t c = covered; c; c &= c - 1)
            coverNames.push_back(std::countr_zero(c) + 1);
          const std::string baseKind = kind ? "rows " : "columns ";
          const std::string coverKind = kind ? "columns " : "rows ";
          Finish(g, technique,
                 g.DigitName(digit) + " in " + baseKind + NumberList(baseNames) + " lies only in " +
                     coverKind + NumberList(coverNames) + ", so it goes from the rest of those " +
                     (kind ? "columns" : "rows"),
                 s, step);
          found = true;
          return;
        }
        // Starting at `from` gives each set of lines once, in one order. Testing `found` on every
        // turn ends all the levels of the recursion after a hit, so that a later set cannot
        // overwrite the step.
        for (std::size_t k = from; k < lines.size() && !found; ++k) {
          const std::uint32_t next = covered | places[k];
          // More lines can only add to the cover, so a set that is already too wide is dropped
          // with everything that would extend it. For size 3, places in columns 1, 2 and 1, 4 and
          // 5 end the branch at two lines.
          if (CountDigits(next) > size) continue;
          // `pick` holds indexes into `lines` and `places`, not line numbers; the two vectors run
          // in parallel.
          pick.push_back(static_cast<int>(k));
          self(self, k + 1, next);
          pick.pop_back();
        }
      };
      // The lambda gets itself as an argument because it cannot call itself by name.
      search(search, 0, 0);
      if (found) return true;
    }
  }
  return false;
}

// Takes two rows, or two columns, with two places each for the digit and one of those positions in
// common. The two cells at the common position see each other, so at most one holds the digit and
// at least one of the other two ends must. With the digit in row 2 at columns 3 and 5 and in row 7
// at columns 3 and 6, r2c5 or r7c6 holds it; r1c6 sees the first through its box and the second
// through its column, and loses it.
bool FindSkyscraper(const Grid& g, Step& step) {
  const int n = g.n();
  for (int digit = 1; digit <= n; ++digit) {
    for (const int kind : kRowsFirst) {
      const int base = kind * n;
      std::vector<std::pair<int, std::uint32_t>> lines;  // lines with exactly two places
      for (int line = 0; line < n; ++line) {
        const std::uint32_t p = g.Places(base + line, digit);
        if (CountDigits(p) == 2) lines.emplace_back(line, p);
      }
      for (std::size_t i = 0; i < lines.size(); ++i)
        for (std::size_t j = i + 1; j < lines.size(); ++j) {
          const auto [lineA, placesA] = lines[i];
          const auto [lineB, placesB] = lines[j];
          // Exactly one end in common: both in common is an X-Wing.
          const std::uint32_t shared = placesA & placesB;
          // With no position in common nothing links the two lines, and neither top would follow
          // from the other.
          if (CountDigits(shared) != 1) continue;
          const int at = std::countr_zero(shared);
          const int baseA = g.UnitCell(base + lineA, at), baseB = g.UnitCell(base + lineB, at);
          // Each line has two places and one is shared, so exactly one bit is left for the top.
          const int topA = g.UnitCell(base + lineA, std::countr_zero(placesA & ~shared));
          const int topB = g.UnitCell(base + lineB, std::countr_zero(placesB & ~shared));
          // The bases cannot both hold the digit, so one of the tops does.
          Step s;
          if (!RemoveSeeing(g, {topA, topB}, digit, s)) continue;
          for (const int cell : {baseA, topA, baseB, topB}) AddPattern(g, cell, DigitBit(digit), s);
          std::vector<int> ends = CellsAt(g, base + lineA, placesA);
          for (const int cell : CellsAt(g, base + lineB, placesB)) ends.push_back(cell);
          // The bases share the other kind of line: a column when the digit was followed along
          // rows.
          const int sharedLine = kind ? g.ColumnOf(baseA) : g.RowOf(baseA);
          return Finish(g, Technique::Skyscraper,
                        g.DigitName(digit) + " in " + (kind ? "rows " : "columns ") +
                            NumberList({lineA + 1, lineB + 1}) + " lies only in " +
                            g.CellList(ends) + ", and as " + g.CellName(baseA) + " and " +
                            g.CellName(baseB) + " share " + g.UnitName(sharedLine) + ", " +
                            g.CellName(topA) + " or " + g.CellName(topB) + " holds it",
                        s, step);
        }
    }
  }
  return false;
}

// Joins a row and a column, each with two places for the digit, through a box that holds one end
// of both. The box takes the digit once, so the near ends cannot both have it and at least one far
// end does. With row 1 limited to r1c2 and r1c7 and column 3 to r2c3 and r8c3, box 1 joins r1c2 to
// r2c3, so r1c7 or r8c3 holds the digit and r8c7 loses it.
bool FindTwoStringKite(const Grid& g, Step& step) {
  const int n = g.n();
  for (int digit = 1; digit <= n; ++digit) {
    std::vector<std::pair<int, std::vector<int>>> rows, columns;  // strings: exactly two places
    for (int line = 0; line < n; ++line) {
      const std::uint32_t inRow = g.Places(n + line, digit);
      // The row is kept by its unit number, n + line, as UnitName expects; for a column the unit
      // and the line are the same number.
      if (CountDigits(inRow) == 2) rows.emplace_back(n + line, CellsAt(g, n + line, inRow));
      const std::uint32_t inColumn = g.Places(line, digit);
      if (CountDigits(inColumn) == 2) columns.emplace_back(line, CellsAt(g, line, inColumn));
    }
    for (const auto& [row, rowEnds] : rows)
      for (const auto& [column, columnEnds] : columns) {
        // If the strings cross in a shared candidate, that one cell could serve both and leave
        // both far ends empty, so the conclusion would not hold.
        if (std::find_first_of(rowEnds.begin(), rowEnds.end(), columnEnds.begin(),
                               columnEnds.end()) != rowEnds.end())
          continue;
        // Either end of each string may be the one in the common box, so all four pairings are
        // tried; 1 - r and 1 - c then name the far ends.
        for (int r = 0; r < 2; ++r)
          for (int c = 0; c < 2; ++c) {
            const int rowInBox = rowEnds[r], columnInBox = columnEnds[c];
            const int box = g.BoxOf(rowInBox);
            if (g.BoxOf(columnInBox) != box) continue;
            const int rowEnd = rowEnds[1 - r], columnEnd = columnEnds[1 - c];
            // With an outer end in the box too the strings only point into it.
            if (g.BoxOf(rowEnd) == box || g.BoxOf(columnEnd) == box) continue;
            Step s;
            if (!RemoveSeeing(g, {rowEnd, columnEnd}, digit, s)) continue;
            for (const int cell : {rowEnd, rowInBox, columnInBox, columnEnd})
              AddPattern(g, cell, DigitBit(digit), s);
            return Finish(g, Technique::TwoStringKite,
                          g.DigitName(digit) + " in " + g.UnitName(row) + " lies only in " +
                              g.CellList(rowEnds) + " and in " + g.UnitName(column) + " only in " +
                              g.CellList(columnEnds) + ", and as " + g.CellName(rowInBox) +
                              " and " + g.CellName(columnInBox) + " share " + g.UnitName(box) +
                              ", " + g.CellName(rowEnd) + " or " + g.CellName(columnEnd) +
                              " holds it",
                          s, step);
          }
      }
  }
  return false;
}

// Links the cells that are the only two places of a digit in some unit, and gives the two ends of
// every link opposite colours. Exactly one end of a link holds the digit, so in a connected
// cluster one colour is true throughout and the other false. Each cluster is tried first for a
// colour that contradicts itself, then for outside cells that see both colours. The first removal
// found is returned.
bool FindSimpleColouring(const Grid& g, Step& step) {
  const int n = g.n();
  const int cells = g.cells();
  // These are shared by all digits: links are cleared and clusters reset to -1 for each. Colours
  // need no reset, since one is read only after its cell has joined a cluster of the current
  // digit.
  std::vector<std::vector<int>> links(cells);
  std::vector<int> colour(cells), cluster(cells);
  for (int digit = 1; digit <= n; ++digit) {
    for (auto& l : links) l.clear();
    for (int unit = 0; unit < 3 * n; ++unit) {
      const std::uint32_t p = g.Places(unit, digit);
      if (CountDigits(p) != 2) continue;
      const std::vector<int> ends = CellsAt(g, unit, p);
      // A pair sharing a row and a box is one link, not two.
      if (std::find(links[ends[0]].begin(), links[ends[0]].end(), ends[1]) != links[ends[0]].end())
        continue;
      links[ends[0]].push_back(ends[1]);
      links[ends[1]].push_back(ends[0]);
    }
    std::fill(cluster.begin(), cluster.end(), -1);
    for (int start = 0; start < cells; ++start) {
      // Cells without a link have no colour, and a cell already reached belongs to an earlier
      // cluster. So `start` is the lowest cell of its cluster and serves as its number.
      if (links[start].empty() || cluster[start] >= 0) continue;
      // Two-colour the cluster breadth first; an odd loop means the candidates contradict
      // themselves, and such a cluster proves nothing here.
      std::vector<int> members{start};
      cluster[start] = start;
      colour[start] = 0;
      std::size_t linkEnds = 0;
      bool odd = false;
      // `members` is both the queue and the result. It grows inside the loop, so it is walked by
      // index; an iterator would not survive push_back.
      for (std::size_t k = 0; k < members.size(); ++k) {
        const int cell = members[k];
        linkEnds += links[cell].size();
        for (const int next : links[cell]) {
          if (cluster[next] < 0) {
            cluster[next] = start;
            colour[next] = 1 - colour[cell];
            members.push_back(next);
          } else if (colour[next] == colour[cell]) {
            // The walk goes on after an odd loop, so that the whole cluster is marked and is not
            // started again from another of its cells.
            odd = true;
          }
        }
      }
      // Every link was counted at both of its ends, hence the half: a chain of three cells counts
      // 1 + 2 + 1 = 4, which is two links. A single link is left out, as it can remove no more
      // than locked candidates do.
      if (odd || linkEnds / 2 < 2) continue;
      // Cell order in place of the order of the walk, for the lists in the text and for the pair
      // named as clashing.
      std::sort(members.begin(), members.end());
      std::vector<int> side[2];
      for (const int cell : members) side[colour[cell]].push_back(cell);

      auto fill = [&](Step& s) {
        for (const auto& cellsOfColour : side)
          for (const int cell : cellsOfColour) AddPattern(g, cell, DigitBit(digit), s);
      };
      const std::string coloured = "the conjugate pairs of " + g.DigitName(digit) + " colour " +
                                   g.CellList(side[0]) + " against " + g.CellList(side[1]);

      // Wrap: a colour with two cells that see each other cannot be the true one.
      std::pair<int, int> clash[2] = {{-1, -1}, {-1, -1}};
      // Keeps the first clashing pair of each colour; -1 means none. The break leaves only the
      // inner loop, and the test on `first` ends the outer one.
      for (int c = 0; c < 2; ++c)
        for (std::size_t i = 0; i < side[c].size() && clash[c].first < 0; ++i)
          for (std::size_t j = i + 1; j < side[c].size(); ++j)
            if (g.Sees(side[c][i], side[c][j])) {
              clash[c] = {side[c][i], side[c][j]};
              break;
            }
      if (clash[0].first >= 0 && clash[1].first >= 0) continue;  // contradictory candidates
      for (int c = 0; c < 2; ++c) {
        if (clash[c].first < 0) continue;
        Step s;
        // The whole colour goes, not just the two cells that clash. There is always something to
        // remove, as linked cells have the digit as a candidate, so no test for an empty step is
        // needed.
        RemoveFrom(g, side[c], digit, s);
        fill(s);
        return Finish(g, Technique::SimpleColouring,
                      coloured + ", and " + g.CellName(clash[c].first) + " and " +
                          g.CellName(clash[c].second) +
                          " share a colour and see each other, so that colour is false",
                      s, step);
      }

      // Trap: one colour is true, so a cell outside that sees both colours is false.
      std::vector<int> trapped;
      for (int cell = 0; cell < cells; ++cell) {
        // Cells of other clusters, or of none, may be trapped. Members of this one are passed
        // over, since their colour already speaks for them.
        if (!g.Has(cell, digit) || cluster[cell] == start) continue;
        auto seesAny = [&](const std::vector<int>& of) {
          return std::any_of(of.begin(), of.end(), [&](int m) { return g.Sees(cell, m); });
        };
        if (seesAny(side[0]) && seesAny(side[1])) trapped.push_back(cell);
      }
      if (trapped.empty()) continue;
      Step s;
      RemoveFrom(g, trapped, digit, s);
      fill(s);
      return Finish(g, Technique::SimpleColouring,
                    coloured + ", so one colour holds " + g.DigitName(digit) +
                        " and a cell that sees both colours loses it",
                    s, step);
    }
  }
  return false;
}

// The pivot holds x or y, one wing x or z, the other y or z. Whichever digit the pivot takes, the
// wing that shares it is left with z, so cells that see both wings lose z. With a pivot of 1 and 2
// and wings of 1, 5 and 2, 5, a 1 in the pivot puts 5 in the first wing, a 2 puts it in the
// second.
bool FindXYWing(const Grid& g, Step& step) {
  const std::vector<int> bivalue = BivalueCells(g);
  for (const int pivot : bivalue) {
    const std::uint32_t xy = g.cand(pivot);
    const int x = LowestDigit(xy);
    std::vector<int> wings;
    for (const int cell : bivalue)
      if (g.Sees(pivot, cell) && cell != pivot) wings.push_back(cell);
    for (std::size_t i = 0; i < wings.size(); ++i)
      for (std::size_t j = i + 1; j < wings.size(); ++j) {
        // Each pincer shares a different pivot digit and both hold the same third digit z.
        int a = wings[i], b = wings[j];
        const std::uint32_t z = g.cand(a) & g.cand(b);
        // For a pivot of 1, 2, the wings 1, 5 and 2, 5 have 5 in common and differ in 1 and 2, so
        // they pass. Wings 1, 5 and 1, 7 fail because their common digit is in the pivot, and 1, 5
        // and 5, 7 because they differ in 1 and 7.
        if (CountDigits(z) != 1 || (z & xy) || (g.cand(a) ^ g.cand(b)) != xy) continue;
        // Puts the wing with the pivot's lower digit first, so the text names the wings in the
        // order of the pivot's digits. The removals are the same either way.
        if (!(g.cand(a) >> x & 1)) std::swap(a, b);
        Step s;
        if (!RemoveSeeing(g, {a, b}, LowestDigit(z), s)) continue;
        for (const int cell : {pivot, a, b}) AddPattern(g, cell, g.cand(cell), s);
        return Finish(g, Technique::XYWing,
                      g.CellName(pivot) + " holds " + Choices(g, xy) + ", so one of " +
                          g.CellName(a) + " (" + Choices(g, g.cand(a)) + ") and " + g.CellName(b) +
                          " (" + Choices(g, g.cand(b)) + ") holds " + g.DigitName(LowestDigit(z)),
                      s, step);
      }
  }
  return false;
}

// Like the XY-Wing, but the pivot may hold z itself. With a pivot of 1, 2, 5 and wings of 1, 5 and
// 2, 5, the 5 lands in the first wing, the second or the pivot as the pivot takes 1, 2 or 5. A
// cell must therefore see all three to lose it, which is why the pivot is in the list given to
// RemoveSeeing.
bool FindXYZWing(const Grid& g, Step& step) {
  const std::vector<int> bivalue = BivalueCells(g);
  for (int pivot = 0; pivot < g.cells(); ++pivot) {
    const std::uint32_t xyz = g.cand(pivot);
    if (CountDigits(xyz) != 3) continue;
    std::vector<int> wings;
    // The pivot cannot turn up among its own wings: it has three candidates and the list holds
    // cells with two.
    for (const int cell : bivalue)
      if (g.Sees(pivot, cell) && (g.cand(cell) & ~xyz) == 0) wings.push_back(cell);
    for (std::size_t i = 0; i < wings.size(); ++i)
      for (std::size_t j = i + 1; j < wings.size(); ++j) {
        // Two different pairs from the pivot's three digits share exactly one, z.
        const int a = wings[i], b = wings[j];
        // Equal pairs have two digits in common, which would single out no z.
        if (g.cand(a) == g.cand(b)) continue;
        const int z = LowestDigit(g.cand(a) & g.cand(b));
        Step s;
        if (!RemoveSeeing(g, {pivot, a, b}, z, s)) continue;
        for (const int cell : {pivot, a, b}) AddPattern(g, cell, g.cand(cell), s);
        return Finish(g, Technique::XYZWing,
                      g.CellName(pivot) + " holds " + Choices(g, xyz) + ", so one of " +
                          g.CellName(pivot) + ", " + g.CellName(a) + " (" + Choices(g, g.cand(a)) +
                          ") and " + g.CellName(b) + " (" + Choices(g, g.cand(b)) + ") holds " +
                          g.DigitName(z),
                      s, step);
      }
  }
  return false;
}

// Takes two cells with the same pair x, y that do not see each other, and a unit with just two
// places for x, one seen by each cell. If both cells held x, that unit would have no place left
// for it, so one of them holds y and cells that see both lose y. For two cells of 3, 8 and a row
// whose only places for 3 see one each, 8 must be in one of the two.
bool FindWWing(const Grid& g, Step& step) {
  const int n = g.n();
  // Strong links of every digit: units where it has exactly two places.
  std::vector<std::vector<std::pair<int, std::uint32_t>>> strong(n + 1);
  // Collected once before the pairs are tried, because many pairs ask for the links of the same
  // digit.
  for (int digit = 1; digit <= n; ++digit)
    for (int unit = 0; unit < 3 * n; ++unit) {
      const std::uint32_t p = g.Places(unit, digit);
      if (CountDigits(p) == 2) strong[digit].emplace_back(unit, p);
    }
  const std::vector<int> bivalue = BivalueCells(g);
  for (std::size_t i = 0; i < bivalue.size(); ++i)
    for (std::size_t j = i + 1; j < bivalue.size(); ++j) {
      const int p = bivalue[i], q = bivalue[j];
      const std::uint32_t xy = g.cand(p);
      // Two such cells that do see each other are a naked pair, which settles both digits without
      // a link.
      if (g.cand(q) != xy || g.Sees(p, q)) continue;
      // Each digit of the pair takes a turn as the linked one: for 3, 8 first x = 3 and y = 8,
      // then x = 8 and y = 3.
      for (std::uint32_t digits = xy; digits; digits &= digits - 1) {
        // If neither cell held y both would hold x, and x would leave the link's ends.
        const int x = std::countr_zero(digits);
        const int y = LowestDigit(xy & ~DigitBit(x));
        for (const auto& [unit, places] : strong[x]) {
          std::vector<int> ends = CellsAt(g, unit, places);
          // An end that is p or q itself would hold x rather than lose it when both cells take x,
          // so the argument needs ends outside the pair.
          if (ends[0] == p || ends[1] == p || ends[0] == q || ends[1] == q) continue;
          // The ends come in unit order, which need not match p and q. One swap tries the other
          // assignment, and the same test then rejects a link that fits neither way; after it
          // ends[0] sees p and ends[1] sees q.
          if (!(g.Sees(ends[0], p) && g.Sees(ends[1], q))) std::swap(ends[0], ends[1]);
          if (!(g.Sees(ends[0], p) && g.Sees(ends[1], q))) continue;
          Step s;
          // What goes depends on p, q and y alone, so another link for this x cannot help. The
          // break leaves just the loop over links, and the pair still gets its turn with x and y
          // exchanged.
          if (!RemoveSeeing(g, {p, q}, y, s)) break;  // the same for every link
          for (const int cell : {p, q}) AddPattern(g, cell, xy, s);
          for (const int cell : ends) AddPattern(g, cell, DigitBit(x), s);
          return Finish(g, Technique::WWing,
                        g.CellName(p) + " and " + g.CellName(q) + " both hold " + Choices(g, xy) +
                            ", and " + g.DigitName(x) + " in " + g.UnitName(unit) +
                            " lies only in " + g.CellName(ends[0]) + " and " + g.CellName(ends[1]) +
                            ", which see one each, so " + g.CellName(p) + " or " + g.CellName(q) +
                            " holds " + g.DigitName(y),
                        s, step);
        }
      }
    }
  return false;
}

}  // namespace numquill
