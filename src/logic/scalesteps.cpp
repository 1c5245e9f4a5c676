// The scale's producers from singles to quads, fish and wings. Each returns its first find in
// its scan order: the loop takes one step a pass, so which find comes first can change the path.
#include <array>
#include <bit>
#include <span>

#include "logic/scale.h"

namespace numquill {

namespace {

// A short list kept in place, for the searches' scratch lists (a unit's cells or digits, a
// cell's peers): the producers run on every pass, and most of them find nothing.
template <int Capacity>
class FixedList {
 public:
  void push_back(int x) { items_[size_++] = x; }
  int size() const { return size_; }
  int operator[](int i) const { return items_[i]; }
  const int* begin() const { return items_.data(); }
  const int* end() const { return items_.data() + size_; }

 private:
  std::array<int, Capacity> items_{};
  int size_ = 0;
};

// Houses in the order the producers scan them: boxes, then rows, then columns.
const std::vector<int>& HouseOrder(int n) {
  static const std::array<std::vector<int>, 26> orders = [] {
    std::array<std::vector<int>, 26> all;
    for (int size = 4; size <= 25; ++size) {
      for (int u = 2 * size; u < 3 * size; ++u) all[size].push_back(u);
      for (int u = size; u < 2 * size; ++u) all[size].push_back(u);
      for (int u = 0; u < size; ++u) all[size].push_back(u);
    }
    return all;
  }();
  return orders[n];
}

bool IsBox(const Grid& g, int unit) {
  return unit >= 2 * g.n();
}

int EmptyIn(const Grid& g, int unit) {
  int empty = 0;
  for (int k = 0; k < g.n(); ++k) empty += g.value(g.UnitCell(unit, k)) == 0;
  return empty;
}

// The unit's cells at the positions of `mask`.
std::vector<int> CellsAt(const Grid& g, int unit, std::uint32_t mask) {
  std::vector<int> cells;
  for (; mask; mask &= mask - 1) cells.push_back(g.UnitCell(unit, std::countr_zero(mask)));
  return cells;
}

void Place(ScaleStep& step, const char* name, double difficulty, int cell, int digit) {
  step.name = name;
  step.difficulty = difficulty;
  step.placements = {{cell, digit}};
}

// Every k-subset of `items` (in order) handed to `visit` as a bitmask of indices into items;
// stops when `visit` returns true.
template <class Visit>
bool Combinations(int count, int k, Visit&& visit) {
  if (k > count || k <= 0) return false;
  std::array<int, 8> storage;
  const std::span<int> index(storage.data(), k);
  for (int i = 0; i < k; ++i) index[i] = i;
  for (;;) {
    if (visit(std::span<const int>(index))) return true;
    int i = k - 1;
    while (i >= 0 && index[i] == count - k + i) --i;
    if (i < 0) return false;
    ++index[i];
    for (int j = i + 1; j < k; ++j) index[j] = index[j - 1] + 1;
  }
}

// Cells of the grid in the order players read them: row by row.
template <class Visit>
bool ForCellsRowMajor(const Grid& g, Visit&& visit) {
  const int n = g.n();
  for (int y = 1; y <= n; ++y)
    for (int x = 1; x <= n; ++x)
      if (visit(CellIndex(x, y, n))) return true;
  return false;
}

// The line through `cell` of the same kind as `line` (a row for a row, a column for a column).
int LineOf(const Grid& g, int line, int cell) {
  return line < g.n() ? g.ColumnOf(cell) : g.RowOf(cell);
}

// A box-line intersection: `digit`'s places in `from` all lie in `to`. Returns the cells of `to`
// outside `from` that hold the digit (what the step removes).
std::vector<int> IntersectionRemovals(const Grid& g, int from, int to, int digit) {
  std::vector<int> cells;
  for (int k = 0; k < g.n(); ++k) {
    const int cell = g.UnitCell(to, k);
    if (!g.Has(cell, digit)) continue;
    const int unitKind = from / g.n();
    if (g.shape().unitOf[cell * 3 + unitKind] != from) cells.push_back(cell);
  }
  return cells;
}

// The unit of kind `kind` (0 column, 1 row, 2 box) shared by every place of `digit` in `unit`,
// or -1.
int SharedUnit(const Grid& g, int unit, int digit, int kind) {
  int shared = -1;
  // Bit by bit rather than through CellsAt: nested chains ask this of every stalled branch.
  for (std::uint32_t m = g.Places(unit, digit); m; m &= m - 1) {
    const int cell = g.UnitCell(unit, std::countr_zero(m));
    const int u = g.shape().unitOf[cell * 3 + kind];
    if (shared == -1)
      shared = u;
    else if (shared != u)
      return -1;
  }
  return shared;
}

bool Contains(std::span<const int> cells, int cell) {
  for (const int c : cells)
    if (c == cell) return true;
  return false;
}

// After `removed` lose `digit`, the one place left for it in `house` when it had at least two;
// -1 otherwise.
int SingleLeft(const Grid& g, int house, int digit, const std::vector<int>& removed) {
  const std::uint32_t places = g.Places(house, digit);
  if (CountDigits(places) < 2) return -1;
  int left = -1, count = 0;
  for (const int cell : CellsAt(g, house, places))
    if (!Contains(removed, cell)) {
      left = cell;
      ++count;
    }
  return count == 1 ? left : -1;
}

// Box-line intersections, pointing (box to line) first, then claiming (line to box). With
// `direct` only those that leave a hidden single, which is then the step. Given `changes`, only
// those whose digit changed in either house (direct ones: or in a house where the single may
// be).
bool Intersection(const Grid& g, bool direct, ScaleStep& step, const ScaleChanges* changes) {
  const int n = g.n();
  for (int pass = 0; pass < 2; ++pass) {
    const bool pointing = pass == 0;
    for (const int from : HouseOrder(n)) {
      if (IsBox(g, from) != pointing) continue;
      for (int d = 1; d <= n; ++d) {
        // Either kind rests on the digit's places in some house that changed.
        if (changes && !(changes->Digits() >> d & 1)) continue;
        if (CountDigits(g.Places(from, d)) < 2) continue;
        for (int kind = 0; kind < 3; ++kind) {
          if ((kind == 2) == pointing) continue;  // pointing gives a line, claiming a box
          const int to = SharedUnit(g, from, d, kind);
          if (to < 0) continue;
          if (changes && !((changes->Unit(from) | changes->Unit(to)) >> d & 1)) {
            if (!direct) continue;
            // A direct step's single lies in a house crossing `to`: a box along the line, a
            // line through the box.
            bool crossed = false;
            for (int k = 0; k < n && !crossed; ++k) {
              const int cell = g.UnitCell(to, k);
              crossed = changes->Unit(pointing ? g.BoxOf(cell) : LineOf(g, from, cell)) >> d & 1;
            }
            if (!crossed) continue;
          }
          const std::vector<int> removed = IntersectionRemovals(g, from, to, d);
          if (removed.empty()) continue;
          step = ScaleStep{};
          step.cells = CellsAt(g, from, g.Places(from, d));
          if (!direct) {
            step.name = pointing ? "Pointing" : "Claiming";
            step.difficulty = pointing ? 2.6 : 2.8;
            for (const int cell : removed) step.removals.push_back({cell, d});
            return true;
          }
          // Houses that lose a place: other boxes along the line (pointing), the other lines
          // of the same kind through the box (claiming).
          std::vector<int> houses;
          for (const int cell : removed) {
            const int h = pointing ? g.BoxOf(cell) : LineOf(g, from, cell);
            if (h != from && !Contains(houses, h)) houses.push_back(h);
          }
          for (const int h : houses) {
            const int cell = SingleLeft(g, h, d, removed);
            if (cell < 0) continue;
            Place(step, pointing ? "Direct Pointing" : "Direct Claiming", pointing ? 1.7 : 1.9,
                  cell, d);
            return true;
          }
        }
      }
    }
  }
  return false;
}

// The digits of `house` with 2..size places, as candidates for a hidden set.
FixedList<32> HiddenSetDigits(const Grid& g, int house, int size) {
  FixedList<32> digits;
  for (int d = 1; d <= g.n(); ++d) {
    const int count = CountDigits(g.Places(house, d));
    if (count >= 2 && count <= size) digits.push_back(d);
  }
  return digits;
}

const char* SetName(bool naked, int size) {
  static const char* const naked_[] = {"", "", "Naked Pair", "Naked Triplet", "Naked Quad"};
  static const char* const hidden[] = {"", "", "Hidden Pair", "Hidden Triplet", "Hidden Quad"};
  return naked ? naked_[size] : hidden[size];
}

double SetDifficulty(bool naked, int size) {
  static const double nakedD[] = {0, 0, 3.0, 3.6, 5.0};
  static const double hiddenD[] = {0, 0, 3.4, 4.0, 5.4};
  return naked ? nakedD[size] : hiddenD[size];
}

}  // namespace

bool ScaleHiddenSingle(const Grid& g, ScaleStep& step) {
  const int n = g.n();
  const std::vector<int>& houses = HouseOrder(n);
  for (const int house : houses) {
    if (EmptyIn(g, house) != 1) continue;
    for (int k = 0; k < n; ++k) {
      const int cell = g.UnitCell(house, k);
      if (g.value(cell) != 0 || !g.cand(cell)) continue;
      step = ScaleStep{};
      Place(step, "Hidden Single", 1.0, cell, std::countr_zero(g.cand(cell)));
      step.cells = {cell};
      return true;
    }
  }
  for (const bool box : {true, false})
    for (const int house : houses) {
      if (IsBox(g, house) != box) continue;
      for (int d = 1; d <= n; ++d) {
        const std::uint32_t places = g.Places(house, d);
        if (CountDigits(places) != 1) continue;
        const int cell = g.UnitCell(house, std::countr_zero(places));
        step = ScaleStep{};
        Place(step, "Hidden Single", box ? 1.2 : 1.5, cell, d);
        step.cells = {cell};
        return true;
      }
    }
  return false;
}

bool ScaleDirectIntersection(const Grid& g, ScaleStep& step) {
  return Intersection(g, true, step, nullptr);
}

bool ScaleDirectIntersection(const Grid& g, ScaleStep& step, const ScaleChanges* changes) {
  return Intersection(g, true, step, changes);
}

bool ScaleIntersection(const Grid& g, ScaleStep& step) {
  return Intersection(g, false, step, nullptr);
}

bool ScaleIntersection(const Grid& g, ScaleStep& step, const ScaleChanges* changes) {
  return Intersection(g, false, step, changes);
}

namespace {

// Every set of `size` digits confined to `size` cells of a house with more than `gate` empty
// cells, in the scale's house order (given `changes`, houses that changed): `found(house,
// positions, digits)` ends the search with true.
template <class Found>
bool ForHiddenSets(const Grid& g, int size, int gate, const ScaleChanges* changes, Found found) {
  for (const int house : HouseOrder(g.n())) {
    if (changes && !changes->Unit(house)) continue;
    if (EmptyIn(g, house) <= gate) continue;
    const FixedList<32> digits = HiddenSetDigits(g, house, size);
    const bool done =
        Combinations(static_cast<int>(digits.size()), size, [&](std::span<const int> index) {
          std::uint32_t positions = 0, set = 0;
          for (const int i : index) {
            positions |= g.Places(house, digits[i]);
            set |= DigitBit(digits[i]);
          }
          return CountDigits(positions) == size && found(house, positions, set);
        });
    if (done) return true;
  }
  return false;
}

}  // namespace

bool ScaleDirectHiddenSet(const Grid& g, int size, ScaleStep& step, const ScaleChanges* changes) {
  const int n = g.n();
  return ForHiddenSets(
      g, size, size, changes, [&](int house, std::uint32_t positions, std::uint32_t set) {
        for (int e = 1; e <= n; ++e) {
          if (set >> e & 1) continue;
          const std::uint32_t places = g.Places(house, e);
          if (CountDigits(places) < 2 || CountDigits(places & ~positions) != 1) continue;
          step = ScaleStep{};
          Place(step, size == 2 ? "Direct Hidden Pair" : "Direct Hidden Triplet",
                size == 2 ? 2.0 : 2.5, g.UnitCell(house, std::countr_zero(places & ~positions)), e);
          step.cells = CellsAt(g, house, positions);
          return true;
        }
        return false;
      });
}

bool ScaleNakedSingle(const Grid& g, ScaleStep& step) {
  return ForCellsRowMajor(g, [&](int cell) {
    if (g.value(cell) != 0 || CountDigits(g.cand(cell)) != 1) return false;
    step = ScaleStep{};
    Place(step, "Naked Single", 2.3, cell, std::countr_zero(g.cand(cell)));
    step.cells = {cell};
    return true;
  });
}

bool ScaleNakedSet(const Grid& g, int size, ScaleStep& step, const ScaleChanges* changes) {
  const int n = g.n();
  for (const int house : HouseOrder(n)) {
    if (changes && !changes->Unit(house)) continue;
    if (EmptyIn(g, house) < 2 * size) continue;
    FixedList<32> cells;
    for (int k = 0; k < n; ++k) {
      const int cell = g.UnitCell(house, k);
      const int count = CountDigits(g.cand(cell));
      if (count >= 2 && count <= size) cells.push_back(cell);
    }
    const bool found =
        Combinations(static_cast<int>(cells.size()), size, [&](std::span<const int> index) {
          std::uint32_t digits = 0;
          FixedList<8> set;
          for (const int i : index) {
            digits |= g.cand(cells[i]);
            set.push_back(cells[i]);
          }
          if (CountDigits(digits) != size) return false;
          std::vector<Candidate> removals;
          for (int k = 0; k < n; ++k) {
            const int cell = g.UnitCell(house, k);
            if (Contains(set, cell)) continue;
            for (std::uint32_t m = g.cand(cell) & digits; m; m &= m - 1)
              removals.push_back({cell, std::countr_zero(m)});
          }
          if (removals.empty()) return false;
          step = ScaleStep{};
          step.name = SetName(true, size);
          step.difficulty = SetDifficulty(true, size);
          step.cells.assign(set.begin(), set.end());
          step.removals = removals;
          return true;
        });
    if (found) return true;
  }
  return false;
}

bool ScaleHiddenSet(const Grid& g, int size, ScaleStep& step, const ScaleChanges* changes) {
  return ForHiddenSets(g, size, 2 * size, changes,
                       [&](int house, std::uint32_t positions, std::uint32_t set) {
                         std::vector<Candidate> removals;
                         for (const int cell : CellsAt(g, house, positions))
                           for (std::uint32_t m = g.cand(cell) & ~set; m; m &= m - 1)
                             removals.push_back({cell, std::countr_zero(m)});
                         if (removals.empty()) return false;
                         step = ScaleStep{};
                         step.name = SetName(false, size);
                         step.difficulty = SetDifficulty(false, size);
                         step.cells = CellsAt(g, house, positions);
                         step.removals = removals;
                         return true;
                       });
}

bool ScaleFish(const Grid& g, int size, ScaleStep& step, const ScaleChanges* changes) {
  static const char* const names[] = {"", "", "X-Wing", "Swordfish", "Jellyfish"};
  static const double difficulty[] = {0, 0, 3.2, 3.8, 5.2};
  const int n = g.n();
  for (int d = 1; d <= n; ++d) {
    if (changes && !(changes->Digits() >> d & 1)) continue;
    int unsolved = 0;
    for (int cell = 0; cell < g.cells(); ++cell) unsolved += g.Has(cell, d);
    if (unsolved < 2 * size) continue;
    // Rows as base lines (their places are columns), then columns.
    for (const int base : {n, 0}) {
      const int cover = n - base;  // columns for rows, rows for columns
      FixedList<32> lines;
      for (int u = base; u < base + n; ++u) {
        const int count = CountDigits(g.Places(u, d));
        if (count >= 2 && count <= size) lines.push_back(u);
      }
      const bool found =
          Combinations(static_cast<int>(lines.size()), size, [&](std::span<const int> index) {
            std::uint32_t covered = 0, baseSet = 0;
            for (const int i : index) {
              covered |= g.Places(lines[i], d);
              baseSet |= 1u << (lines[i] - base);
            }
            if (CountDigits(covered) != size) return false;
            std::vector<Candidate> removals;
            for (std::uint32_t m = covered; m; m &= m - 1) {
              const int line = cover + std::countr_zero(m);
              for (const int cell : CellsAt(g, line, g.Places(line, d) & ~baseSet))
                removals.push_back({cell, d});
            }
            if (removals.empty()) return false;
            step = ScaleStep{};
            step.name = names[size];
            step.difficulty = difficulty[size];
            for (const int i : index)
              for (const int cell : CellsAt(g, lines[i], g.Places(lines[i], d)))
                step.cells.push_back(cell);
            step.removals = removals;
            return true;
          });
      if (found) return true;
    }
  }
  return false;
}

namespace {

// Cells that see every one of `cells` (and are none of them) and hold `digit`.
std::vector<Candidate> SeenByAll(const Grid& g, std::span<const int> cells, int digit) {
  std::vector<Candidate> removals;
  const Shape& shape = g.shape();
  const std::int16_t* peer = &shape.peers[static_cast<std::size_t>(cells[0]) * shape.peerCount];
  for (int k = 0; k < shape.peerCount; ++k) {
    const int cell = peer[k];
    if (!g.Has(cell, digit) || Contains(cells, cell)) continue;
    bool all = true;
    for (std::size_t i = 1; i < cells.size() && all; ++i) all = g.Sees(cell, cells[i]);
    if (all) removals.push_back({cell, digit});
  }
  return removals;
}

// XY-Wing (pivot of two candidates) and XYZ-Wing (pivot of three): two bivalue pincers seeing
// the pivot, together holding the pivot's digits and sharing one more (XY) or one of them (XYZ).
// Given `changes`, only wings with a changed cell: another's removals are among what it would
// have removed then, which was nothing.
bool Wing(const Grid& g, bool xyz, ScaleStep& step, const ScaleChanges* changes) {
  const Shape& shape = g.shape();
  return ForCellsRowMajor(g, [&](int pivot) {
    const std::uint32_t p = g.cand(pivot);
    if (CountDigits(p) != (xyz ? 3 : 2)) return false;
    const bool pivotChanged = !changes || changes->Cell(pivot);
    if (!pivotChanged) {  // then a pincer changed, and pincers see the pivot
      bool seen = false;
      for (const int cell : changes->cells()) seen = seen || g.Sees(cell, pivot);
      if (!seen) return false;
    }
    FixedList<64> pincers;
    const std::int16_t* peer = &shape.peers[static_cast<std::size_t>(pivot) * shape.peerCount];
    for (int k = 0; k < shape.peerCount; ++k) {
      const std::uint32_t c = g.cand(peer[k]);
      if (CountDigits(c) != 2) continue;
      if (xyz ? (c & ~p) == 0 : CountDigits(c & p) == 1) pincers.push_back(peer[k]);
    }
    for (int i = 0; i < pincers.size(); ++i)
      for (int j = i + 1; j < pincers.size(); ++j) {
        if (!pivotChanged && !changes->Cell(pincers[i]) && !changes->Cell(pincers[j])) continue;
        const std::uint32_t a = g.cand(pincers[i]), b = g.cand(pincers[j]);
        const std::uint32_t z = a & b;
        if (CountDigits(z) != 1 || a == b) continue;
        if (xyz ? (a | b) != p : ((a | b) & p) != p || (z & p)) continue;
        const int digit = std::countr_zero(z);
        const int pattern[] = {pincers[i], pincers[j], pivot};
        const std::vector<Candidate> removals =
            SeenByAll(g, std::span<const int>(pattern, xyz ? 3 : 2), digit);
        if (removals.empty()) continue;
        step = ScaleStep{};
        step.name = xyz ? "XYZ-Wing" : "XY-Wing";
        step.difficulty = xyz ? 4.4 : 4.2;
        step.cells = {pivot, pincers[i], pincers[j]};
        step.removals = removals;
        return true;
      }
    return false;
  });
}

}  // namespace

bool ScaleXYWing(const Grid& g, ScaleStep& step) {
  return Wing(g, false, step, nullptr);
}

bool ScaleXYWing(const Grid& g, ScaleStep& step, const ScaleChanges* changes) {
  return Wing(g, false, step, changes);
}

bool ScaleXYZWing(const Grid& g, ScaleStep& step) {
  return Wing(g, true, step, nullptr);
}

bool ScaleXYZWing(const Grid& g, ScaleStep& step, const ScaleChanges* changes) {
  return Wing(g, true, step, changes);
}

}  // namespace numquill
