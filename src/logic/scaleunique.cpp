// Unique loops and BUG: patterns that would give a puzzle two solutions, so with one solution
// some candidate must break them. Asked only of puzzles known to have exactly one solution.
#include <algorithm>
#include <array>
#include <bit>
#include <memory>

#include "logic/scale.h"

namespace numquill {

namespace {

bool Contains(const std::vector<int>& cells, int cell) {
  return std::find(cells.begin(), cells.end(), cell) != cells.end();
}

// The units (column, row, box) two cells share.
std::vector<int> SharedUnits(const Grid& g, int a, int b) {
  std::vector<int> units;
  for (int k = 0; k < 3; ++k)
    if (g.shape().unitOf[a * 3 + k] == g.shape().unitOf[b * 3 + k])
      units.push_back(g.shape().unitOf[a * 3 + k]);
  return units;
}

// Cells holding `digit` that see every one of `cells` and are none of them.
std::vector<Candidate> SeenByAll(const Grid& g, const std::vector<int>& cells, int digit) {
  std::vector<Candidate> removals;
  for (int cell = 0; cell < g.cells(); ++cell) {
    if (!g.Has(cell, digit) || Contains(cells, cell)) continue;
    bool all = true;
    for (const int c : cells) all = all && g.Sees(cell, c);
    if (all) removals.push_back({cell, digit});
  }
  return removals;
}

// A naked set in `unit` made of a virtual cell holding `extra` (the pattern's cells `pair`,
// one of which takes an extra digit) and k-1 other cells: the best (fewest digits) that takes
// something off the unit's other cells, as k and its removals; k 0 when none.
struct VirtualSet {
  int k = 0;
  std::vector<int> cells;
  std::vector<Candidate> removals;
};

VirtualSet NakedWithVirtualCell(const Grid& g, int unit, const std::vector<int>& pair,
                                std::uint32_t extra, int maxDigits) {
  std::vector<int> others;
  for (int k = 0; k < g.n(); ++k) {
    const int cell = g.UnitCell(unit, k);
    if (g.value(cell) == 0 && !Contains(pair, cell) && CountDigits(g.cand(cell)) <= maxDigits)
      others.push_back(cell);
  }
  VirtualSet best;
  const int count = static_cast<int>(others.size());
  // Subsets of the other cells by increasing size: k-1 cells with k digits in all.
  for (int size = 1; size < maxDigits && best.k == 0; ++size) {
    std::vector<int> index(size);
    for (int i = 0; i < size; ++i) index[i] = i;
    while (size <= count) {
      std::uint32_t digits = extra;
      for (const int i : index) digits |= g.cand(others[i]);
      if (CountDigits(digits) == size + 1) {
        VirtualSet set;
        set.k = size + 1;
        for (const int i : index) set.cells.push_back(others[i]);
        for (int k = 0; k < g.n(); ++k) {
          const int cell = g.UnitCell(unit, k);
          if (Contains(pair, cell) || Contains(set.cells, cell)) continue;
          for (std::uint32_t m = g.cand(cell) & digits; m; m &= m - 1)
            set.removals.push_back({cell, std::countr_zero(m)});
        }
        if (!set.removals.empty()) return set;
      }
      int i = size - 1;
      while (i >= 0 && index[i] == count - size + i) --i;
      if (i < 0) break;
      ++index[i];
      for (int j = i + 1; j < size; ++j) index[j] = index[j - 1] + 1;
    }
  }
  return best;
}

// The loops of one pair of digits, from each loop's least cell in the order of the peers. Made
// once a pass and reset for each pair, so its tables are allocated once.
class LoopSearch {
 public:
  explicit LoopSearch(const Grid& g)
      : g_(g),
        houseCount_(3 * g.n(), 0),
        onPath_(g.cells(), 0),
        live_(g.cells(), 0),
        next_(static_cast<std::size_t>(g.cells()) * g.shape().peerCount),
        nextCount_(g.cells(), 0) {}

  // The loops of the digits `ab`; false when no cells could carry one.
  bool Run(std::uint32_t ab) {
    ab_ = ab;
    loops_.clear();
    if (!LoopCells()) return false;
    for (int start = 0; start < g_.cells(); ++start) {
      if (!live_[start]) continue;
      extras_ = g_.cand(start) & ~ab;
      extraCells_ = extras_ != 0;
      Add(start, 1);
      Extend(start);
      Add(start, -1);
    }
    return !loops_.empty();
  }
  const std::vector<std::vector<int>>& loops() const { return loops_; }

 private:
  // The cells holding both digits whose every unit holds another such cell, as a loop's cells
  // must (each unit it touches holds two of them), and each one's such peers: false when
  // fewer than a loop's four are left. Most pairs of digits have none.
  bool LoopCells() {
    const Shape& shape = g_.shape();
    const int n = g_.n(), a = std::countr_zero(ab_), b = std::countr_zero(ab_ & (ab_ - 1));
    // A loop touches two columns, two rows and two boxes at least, each with two such cells.
    for (int kind = 0, unit = 0; kind < 3; ++kind) {
      int partnered = 0;
      for (const int end = unit + n; unit < end; ++unit) {
        const std::uint32_t both = g_.Places(unit, a) & g_.Places(unit, b);
        partnered += (both & (both - 1)) != 0;
      }
      if (partnered < 2) return false;
    }
    for (int unit = 0; unit < 3 * n; ++unit)
      houseCount_[unit] = CountDigits(g_.Places(unit, a) & g_.Places(unit, b));
    for (int cell = 0; cell < g_.cells(); ++cell) live_[cell] = (g_.cand(cell) & ab_) == ab_;
    int left = 0;
    for (bool changed = true; changed;) {
      changed = false;
      left = 0;
      for (int cell = 0; cell < g_.cells(); ++cell) {
        if (!live_[cell]) continue;
        bool paired = true;
        for (int k = 0; k < 3; ++k) paired = paired && houseCount_[shape.unitOf[cell * 3 + k]] >= 2;
        if (paired) {
          ++left;
          continue;
        }
        live_[cell] = 0;
        for (int k = 0; k < 3; ++k) --houseCount_[shape.unitOf[cell * 3 + k]];
        changed = true;
      }
    }
    std::fill(houseCount_.begin(), houseCount_.end(), 0);
    if (left < 4) return false;
    for (int cell = 0; cell < g_.cells(); ++cell) {
      if (!live_[cell]) continue;
      const std::int16_t* peer = &shape.peers[static_cast<std::size_t>(cell) * shape.peerCount];
      int* next = &next_[static_cast<std::size_t>(cell) * shape.peerCount];
      int count = 0;
      for (int k = 0; k < shape.peerCount; ++k)
        if (live_[peer[k]]) next[count++] = peer[k];
      nextCount_[cell] = count;
    }
    return true;
  }

  void Extend(int start) {
    const int last = path_.back();
    const int* next = &next_[static_cast<std::size_t>(last) * g_.shape().peerCount];
    for (int k = 0; k < nextCount_[last]; ++k) {
      const int cell = next[k];
      if (cell <= start || onPath_[cell]) continue;  // each loop once, from its least cell
      if (!Fits(cell)) continue;
      // More than two cells with extras only when all extras are one digit (type 2).
      const std::uint32_t extra = g_.cand(cell) & ~ab_;
      const std::uint32_t savedExtras = extras_;
      if (extra) {
        extras_ |= extra;
        if (extraCells_ + 1 > 2 && CountDigits(extras_) > 1) {
          extras_ = savedExtras;
          continue;
        }
        ++extraCells_;
      }
      Add(cell, 1);
      if (path_.size() >= 4 && path_.size() % 2 == 0 && g_.Sees(cell, start) && Closed())
        loops_.push_back(path_);
      Extend(start);  // two cells a row at most: no loop is longer than 2N
      Add(cell, -1);
      extras_ = savedExtras;
      extraCells_ -= extra != 0;
    }
  }

  // Adding `cell` keeps every unit at two loop cells or fewer.
  bool Fits(int cell) const {
    for (int k = 0; k < 3; ++k)
      if (houseCount_[g_.shape().unitOf[cell * 3 + k]] >= 2) return false;
    return true;
  }

  void Add(int cell, int delta) {
    if (delta > 0)
      path_.push_back(cell);
    else
      path_.pop_back();
    onPath_[cell] = delta > 0;
    for (int k = 0; k < 3; ++k) houseCount_[g_.shape().unitOf[cell * 3 + k]] += delta;
  }

  // Every unit touched holds exactly two loop cells, at positions of opposite parity.
  bool Closed() const {
    for (std::size_t i = 0; i < path_.size(); ++i)
      for (int k = 0; k < 3; ++k) {
        const int unit = g_.shape().unitOf[path_[i] * 3 + k];
        if (houseCount_[unit] != 2) return false;
        for (std::size_t j = i + 1; j < path_.size(); ++j)
          if (g_.shape().unitOf[path_[j] * 3 + k] == unit && (i + j) % 2 == 0) return false;
      }
    return true;
  }

  const Grid& g_;
  std::uint32_t ab_ = 0;
  std::vector<int> path_;
  std::vector<int> houseCount_;  // loop cells in each unit
  std::vector<char> onPath_;
  std::vector<char> live_;  // cells that could be on a loop of the pair
  std::vector<int> next_;   // per live cell: its live peers, in the order of the peers
  std::vector<int> nextCount_;
  std::vector<std::vector<int>> loops_;
  int extraCells_ = 0;
  std::uint32_t extras_ = 0;
};

double LoopSizeTerm(std::size_t cells) {
  return cells <= 4 ? 0 : cells == 6 ? 0.1 : cells == 8 ? 0.2 : 0.5;
}

std::string LoopName(std::size_t cells, int type) {
  const std::string t = " type " + std::to_string(type);
  if (cells == 4) return "Unique Rectangle" + t;
  if (cells == 6) return "Unique Loop" + t;
  return "Unique Loop " + std::to_string(cells) + t;
}

// The steps one loop gives, of every type that applies.
void LoopSteps(const Grid& g, const std::vector<int>& loop, int a, int b,
               std::vector<std::pair<int, ScaleStep>>& found) {
  const std::uint32_t ab = DigitBit(a) | DigitBit(b);
  std::vector<int> extraCells;
  std::uint32_t extras = 0;
  for (const int cell : loop)
    if (g.cand(cell) & ~ab) {
      extraCells.push_back(cell);
      extras |= g.cand(cell) & ~ab;
    }
  if (extraCells.empty()) return;  // a loop without a way out: the board has two solutions
  const double base = 4.5 + LoopSizeTerm(loop.size());
  auto add = [&](int type, double difficulty, std::vector<Candidate> removals) {
    if (removals.empty()) return;
    ScaleStep step;
    step.name = LoopName(loop.size(), type);
    step.difficulty = difficulty;
    step.cells = loop;
    step.removals = std::move(removals);
    found.push_back({type, std::move(step)});
  };
  if (extraCells.size() == 1) {
    add(1, base, {{extraCells[0], a}, {extraCells[0], b}});
    return;
  }
  if (CountDigits(extras) == 1) {
    add(2, base, SeenByAll(g, extraCells, std::countr_zero(extras)));
  }
  if (extraCells.size() != 2) return;
  const int u = extraCells[0], v = extraCells[1];
  for (const int unit : SharedUnits(g, u, v)) {
    if (CountDigits(extras) >= 2) {
      const VirtualSet set = NakedWithVirtualCell(g, unit, {u, v}, extras, 4);
      if (set.k) add(3, base + 0.1 * (set.k - 1), set.removals);
    }
    for (const auto& [locked, other] : {std::pair{a, b}, {b, a}}) {
      const std::uint32_t places = g.Places(unit, locked);
      if (CountDigits(places) != 2) continue;
      add(4, base, {{u, other}, {v, other}});
      break;
    }
  }
}

// Every unsolved cell cut to two candidates so that each digit keeps two places, or none, in
// every unit: the pattern the extras break. Digits with places must keep exactly two, since a
// unit's cells hold all its missing digits. Propagates what is forced, then tries the choices.
bool BugPattern(const Grid& g, std::vector<std::uint32_t>& cur, int& budget) {
  const int n = g.n();
  std::vector<std::uint32_t> keep(g.cells());
  for (bool changed = true; changed;) {
    changed = false;
    std::fill(keep.begin(), keep.end(), 0);
    for (int unit = 0; unit < 3 * n; ++unit)
      for (int d = 1; d <= n; ++d) {
        if (!g.Places(unit, d)) continue;
        int places = 0, fixed = 0;
        for (int k = 0; k < n; ++k) {
          const int cell = g.UnitCell(unit, k);
          if (g.value(cell) || !(cur[cell] >> d & 1)) continue;
          ++places;
          fixed += CountDigits(cur[cell]) == 2;
        }
        if (places < 2 || fixed > 2) return false;
        if (places > 2 && fixed < 2) continue;
        // Two places left keep the digit; two cells already cut to it leave the others without.
        for (int k = 0; k < n; ++k) {
          const int cell = g.UnitCell(unit, k);
          if (g.value(cell) || !(cur[cell] >> d & 1) || CountDigits(cur[cell]) == 2) continue;
          if (places == 2) {
            keep[cell] |= DigitBit(d);
          } else {
            cur[cell] &= ~DigitBit(d);
            changed = true;
          }
        }
      }
    for (int cell = 0; cell < g.cells(); ++cell) {
      if (!g.value(cell) && CountDigits(cur[cell]) < 2) return false;
      if (!keep[cell]) continue;
      if (CountDigits(keep[cell]) > 2 || (keep[cell] & cur[cell]) != keep[cell]) return false;
      if (CountDigits(keep[cell]) == 2) {
        cur[cell] = keep[cell];
        changed = true;
      }
    }
  }
  int branch = -1;
  for (int cell = 0; cell < g.cells(); ++cell)
    if (!g.value(cell) && CountDigits(cur[cell]) > 2 &&
        (branch < 0 || CountDigits(cur[cell]) < CountDigits(cur[branch])))
      branch = cell;
  if (branch < 0) return true;
  // Early grids, with few bivalue cells, could branch without end: a bounded search refuses them.
  if (--budget < 0) return false;
  for (std::uint32_t a = cur[branch]; a; a &= a - 1)
    for (std::uint32_t b = a & (a - 1); b; b &= b - 1) {
      std::vector<std::uint32_t> next = cur;
      next[branch] = (a & -a) | (b & -b);
      if (BugPattern(g, next, budget)) {
        cur = std::move(next);
        return true;
      }
    }
  return false;
}

}  // namespace

namespace {

// The loops of each pair of digits, as the last search that found nothing saw them.
struct KeptLoops {
  std::vector<std::vector<std::vector<int>>> loops;  // per pair, in the search's order
};

// No changed cell held both digits, nor holds them: the cells a loop of them could take, and
// what those hold, are as they were.
bool PairUnchanged(const Grid& g, std::uint32_t ab, const ScaleChanges& changes) {
  for (const int cell : changes.cells()) {
    const std::uint32_t before = g.cand(cell) ^ changes.Cell(cell);
    if ((before & ab) == ab || (g.cand(cell) & ab) == ab) return false;
  }
  return true;
}

// A changed cell is one of the loop's or sees one: everything its steps rest on lies there.
bool LoopTouched(const Grid& g, const std::vector<int>& loop, const ScaleChanges& changes) {
  for (const int cell : changes.cells())
    for (const int c : loop)
      if (c == cell || g.Sees(c, cell)) return true;
  return false;
}

}  // namespace

bool ScaleUniqueLoop(const Grid& g, ScaleStep& step) {
  ScaleKept none;
  return ScaleUniqueLoop(g, step, nullptr, none);
}

bool ScaleUniqueLoop(const Grid& g, ScaleStep& step, const ScaleChanges* changes, ScaleKept& kept) {
  const int n = g.n();
  const auto* before = changes ? static_cast<const KeptLoops*>(kept.get()) : nullptr;
  auto now = std::make_shared<KeptLoops>();
  std::vector<std::pair<int, ScaleStep>> found;
  LoopSearch search(g);
  for (int a = 1, pair = 0; a <= n; ++a)
    for (int b = a + 1; b <= n; ++b, ++pair) {
      const std::uint32_t ab = DigitBit(a) | DigitBit(b);
      std::vector<std::vector<int>> loops;
      const bool again = before && PairUnchanged(g, ab, *changes);
      if (again)
        loops = before->loops[pair];
      else if (search.Run(ab))
        loops = search.loops();
      for (const std::vector<int>& loop : loops)
        if (!again || LoopTouched(g, loop, *changes)) LoopSteps(g, loop, a, b, found);
      now->loops.push_back(std::move(loops));
    }
  if (found.empty()) {
    kept = std::move(now);
    return false;
  }
  // The easiest, then the lowest type; the first found among equals.
  const auto best = std::min_element(found.begin(), found.end(), [](const auto& x, const auto& y) {
    if (x.second.difficulty != y.second.difficulty)
      return x.second.difficulty < y.second.difficulty - 1e-9;
    return x.first < y.first;
  });
  step = best->second;
  return true;
}

bool ScaleBug(const Grid& g, ScaleStep& step) {
  const int n = g.n();
  std::vector<std::uint32_t> bug(g.cells(), 0);
  for (int cell = 0; cell < g.cells(); ++cell) {
    if (g.value(cell)) continue;
    if (CountDigits(g.cand(cell)) < 2) return false;
    bug[cell] = g.cand(cell);
  }
  // What each type allows of the cells with extras: all of them share a unit (types 1, 3 and
  // 4), or each has just one extra (type 2). Early grids fail this at once.
  int first = -1;
  bool oneUnit = true, oneExtra = true;
  std::array<int, 3> shared{};
  for (int cell = 0; cell < g.cells() && (oneUnit || oneExtra); ++cell) {
    const int count = CountDigits(bug[cell]);
    if (count <= 2) continue;
    oneExtra = oneExtra && count == 3;
    if (first < 0) {
      first = cell;
      for (int k = 0; k < 3; ++k) shared[k] = g.shape().unitOf[cell * 3 + k];
      continue;
    }
    bool any = false;
    for (int k = 0; k < 3; ++k) {
      if (shared[k] != g.shape().unitOf[cell * 3 + k]) shared[k] = -1;
      any = any || shared[k] >= 0;
    }
    oneUnit = oneUnit && any;
  }
  if (!oneUnit && !oneExtra) return false;
  // Cheap refusal next: bivalue cells alone giving a digit three places in a unit.
  for (int unit = 0; unit < 3 * n; ++unit)
    for (int d = 1; d <= n; ++d) {
      int count = 0;
      for (int k = 0; k < n; ++k) {
        const int cell = g.UnitCell(unit, k);
        count += CountDigits(bug[cell]) == 2 && (bug[cell] >> d & 1);
      }
      if (count > 2) return false;
    }
  int budget = 256;
  if (!BugPattern(g, bug, budget)) return false;
  std::vector<int> extraCells;
  std::vector<std::uint32_t> extraOf(g.cells(), 0);
  std::uint32_t extras = 0;
  for (int cell = 0; cell < g.cells(); ++cell) {
    if (g.value(cell)) continue;
    extraOf[cell] = g.cand(cell) & ~bug[cell];
    if (extraOf[cell]) extraCells.push_back(cell);
    extras |= extraOf[cell];
  }
  if (extraCells.empty()) return false;
  step = ScaleStep{};
  step.cells = extraCells;
  if (extraCells.size() == 1 && CountDigits(extras) == 1) {
    step.name = "BUG type 1";
    step.difficulty = 5.6;
    step.placements = {{extraCells[0], std::countr_zero(extras)}};
    return true;
  }
  if (CountDigits(extras) == 1) {
    step.removals = SeenByAll(g, extraCells, std::countr_zero(extras));
    if (!step.removals.empty()) {
      step.name = "BUG type 2";
      step.difficulty = 5.7;
      return true;
    }
  }
  // The units all the extra cells share.
  std::vector<int> units;
  for (int k = 0; k < 3; ++k) {
    const int unit = g.shape().unitOf[extraCells[0] * 3 + k];
    bool all = true;
    for (const int cell : extraCells) all = all && g.shape().unitOf[cell * 3 + k] == unit;
    if (all) units.push_back(unit);
  }
  if (extraCells.size() == 2) {
    const int u = extraCells[0], v = extraCells[1];
    for (const int unit : units)
      // Type 4: a digit both keep is locked to the two cells in the unit, so one holds it and
      // the other its extra; each loses its other pattern digit.
      for (std::uint32_t m = bug[u] & bug[v]; m; m &= m - 1) {
        const int locked = std::countr_zero(m);
        if (CountDigits(g.Places(unit, locked)) != 2) continue;
        step.name = "BUG type 4";
        step.difficulty = 5.7;
        step.removals = {{u, std::countr_zero(bug[u] & ~DigitBit(locked))},
                         {v, std::countr_zero(bug[v] & ~DigitBit(locked))}};
        return true;
      }
  }
  // Type 3: one of the extra cells takes an extra, so together they act as one cell holding the
  // extras in a naked set of their unit; the fewest digits wins, the first unit among equals.
  VirtualSet best;
  for (const int unit : units) {
    const VirtualSet set = NakedWithVirtualCell(g, unit, extraCells, extras, 6);
    if (set.k && (!best.k || set.k < best.k)) best = set;
  }
  if (!best.k) return false;
  step.name = "BUG type 3";
  step.difficulty = 5.7 + 0.1 * (best.k - 1);
  step.removals = best.removals;
  return true;
}

}  // namespace numquill
