// The rules nested in dynamic branches. A branch's grid is the puzzle's grid with the branch's
// strikes made; a find there rests on the strikes that shaped its pattern or made its chain's
// strong links strong (a house left with two places, a cell with two candidates).
#include "logic/scalenested.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <unordered_map>

#include "logic/scale.h"

namespace numquill {

namespace {

void AddOnce(std::vector<int>& nodes, int node) {
  if (std::find(nodes.begin(), nodes.end(), node) == nodes.end()) nodes.push_back(node);
}

// The strikes of the branch in the houses that make a level-1 step's pattern.
std::vector<int> PatternPremises(const Grid& g, const Grid& h, const ScaleStep& step) {
  std::vector<int> premises;
  auto struck = [&](int cell, int digit) {
    if (g.Has(cell, digit) && !h.Has(cell, digit)) AddOnce(premises, Node(cell, digit, false));
  };
  auto unitWith = [&](int kind) {
    const int unit = g.shape().unitOf[step.cells[0] * 3 + kind];
    for (const int c : step.cells)
      if (g.shape().unitOf[c * 3 + kind] != unit) return -1;
    return unit;
  };
  const int digit = step.removals[0].digit;
  if (step.name == "Pointing" || step.name == "Claiming") {
    const int from = step.name == "Pointing" ? unitWith(2) : std::max(unitWith(0), unitWith(1));
    for (int i = 0; i < g.n(); ++i) struck(g.UnitCell(from, i), digit);
  } else if (step.name == "Naked Pair") {
    for (const int c : step.cells)
      for (std::uint32_t m = g.cand(c); m; m &= m - 1) struck(c, std::countr_zero(m));
  } else if (step.name == "Hidden Pair") {
    const std::uint32_t set = h.cand(step.cells[0]) & h.cand(step.cells[1]);
    for (int kind = 0; kind < 3; ++kind) {
      const int unit = unitWith(kind);
      if (unit < 0) continue;
      for (std::uint32_t m = set; m; m &= m - 1)
        for (int i = 0; i < g.n(); ++i) {
          const int cell = g.UnitCell(unit, i);
          if (std::find(step.cells.begin(), step.cells.end(), cell) == step.cells.end())
            struck(cell, std::countr_zero(m));
        }
    }
  } else {  // X-Wing: the strikes along its base lines
    const bool rows = g.RowOf(step.cells[0]) == g.RowOf(step.cells[1]);
    for (const int c : step.cells) {
      const int line = rows ? g.RowOf(c) : g.ColumnOf(c);
      for (int i = 0; i < g.n(); ++i) struck(g.UnitCell(line, i), digit);
    }
  }
  return premises;
}

// Level 1: the first find of pointing and claiming, hidden pair, naked pair and X-Wing.
bool PatternFind(const Grid& g, const Grid& h, std::vector<NestedFind>& finds) {
  ScaleStep step;
  const bool found = ScaleIntersection(h, step) || ScaleHiddenSet(h, 2, step) ||
                     ScaleNakedSet(h, 2, step) || ScaleFish(h, 2, step);
  if (!found) return false;
  NestedFind find;
  for (const Candidate& r : step.removals) find.removals.push_back(Node(r.cell, r.digit, false));
  find.premises = PatternPremises(g, h, step);
  finds.push_back(std::move(find));
  return true;
}

// Static chains on a branch's grid, breadth first with links along houses and inside cells:
// each node keeps its first parent, so its path back is the shortest.
class StaticReach {
 public:
  explicit StaticReach(const Grid& h)
      : h_(&h), parent_(static_cast<std::size_t>(h.cells()) * 64, -2) {}

  // Every node reached from `start`, or those up to `target` when it is reached.
  void Run(int start, int target = -1) {
    for (const int node : queue_) parent_[node] = -2;
    queue_.clear();
    parent_[start] = -1;
    queue_.push_back(start);
    const Grid& h = *h_;
    const Shape& shape = h.shape();
    bool done = false;
    auto reach = [&](int node, int from) {
      if (parent_[node] != -2) return;
      parent_[node] = from;
      queue_.push_back(node);
      done = done || node == target;
    };
    for (std::size_t head = 0; head < queue_.size() && !done; ++head) {
      const int node = queue_[head];
      const int cell = NodeCell(node), digit = NodeDigit(node);
      if (NodeOn(node)) {
        for (std::uint32_t m = h.cand(cell) & ~DigitBit(digit); m; m &= m - 1)
          reach(Node(cell, std::countr_zero(m), false), node);
        const std::int16_t* peer = &shape.peers[static_cast<std::size_t>(cell) * shape.peerCount];
        for (int k = 0; k < shape.peerCount; ++k)
          if (h.Has(peer[k], digit)) reach(Node(peer[k], digit, false), node);
        continue;
      }
      const std::uint32_t rest = h.cand(cell) & ~DigitBit(digit);
      if (std::popcount(rest) == 1) reach(Node(cell, std::countr_zero(rest), true), node);
      for (int k = 0; k < 3; ++k) {
        const int unit = shape.unitOf[cell * 3 + k];
        const std::uint32_t places = h.Places(unit, digit);
        if (std::popcount(places) != 2) continue;
        for (std::uint32_t m = places; m; m &= m - 1) {
          const int other = h.UnitCell(unit, std::countr_zero(m));
          if (other != cell) reach(Node(other, digit, true), node);
        }
      }
    }
  }

  bool Reached(int node) const { return parent_[node] != -2; }
  const std::vector<int>& Nodes() const { return queue_; }

  // The nodes on the path from the start to `node`.
  int Length(int node) const {
    int length = 0;
    for (int n = node; n >= 0; n = parent_[n]) ++length;
    return length;
  }

  // The strikes of the branch (in `g`, not in the branch's grid) that make the path's strong
  // links strong.
  void Premises(const Grid& g, int node, std::vector<int>& premises) const {
    const Grid& h = *h_;
    for (int to = node; parent_[to] >= 0; to = parent_[to]) {
      const int from = parent_[to];
      if (NodeOn(from) || !NodeOn(to)) continue;
      const int a = NodeCell(from), b = NodeCell(to), digit = NodeDigit(to);
      if (a == b) {
        for (std::uint32_t m = g.cand(a) & ~h.cand(a); m; m &= m - 1)
          AddOnce(premises, Node(a, std::countr_zero(m), false));
        continue;
      }
      for (int k = 0; k < 3; ++k) {
        const int unit = h.shape().unitOf[a * 3 + k];
        if (h.shape().unitOf[b * 3 + k] != unit || std::popcount(h.Places(unit, digit)) != 2)
          continue;
        for (std::uint32_t m = g.Places(unit, digit) & ~h.Places(unit, digit); m; m &= m - 1)
          AddOnce(premises, Node(h.UnitCell(unit, std::countr_zero(m)), digit, false));
        break;
      }
    }
  }

 private:
  const Grid* h_;
  std::vector<int> parent_;  // -2 not reached, -1 the start
  std::vector<int> queue_;
};

// What a conclusion takes off the branch's grid: the candidate itself, or for a candidate on,
// the cell's others and the digit from the cell's peers.
std::vector<int> ConclusionRemovals(const Grid& h, int node) {
  const int cell = NodeCell(node), digit = NodeDigit(node);
  if (!NodeOn(node)) return {node};
  std::vector<int> removals;
  for (std::uint32_t m = h.cand(cell) & ~DigitBit(digit); m; m &= m - 1)
    removals.push_back(Node(cell, std::countr_zero(m), false));
  const Shape& shape = h.shape();
  const std::int16_t* peer = &shape.peers[static_cast<std::size_t>(cell) * shape.peerCount];
  for (int k = 0; k < shape.peerCount; ++k)
    if (h.Has(peer[k], digit)) removals.push_back(Node(peer[k], digit, false));
  return removals;
}

int RowMajorCell(const Grid& g, int index) {
  return CellIndex(index % g.n() + 1, index / g.n() + 1, g.n());
}

// Static forcing chains: a candidate on that turns itself off, or off that turns itself on.
// Continuous loops take nothing such chains do not (each of a loop's removals turned on runs
// round the loop to its own strike), so they are not searched apart.
bool ChainFinds(const Grid& g, const Grid& h, std::vector<NestedFind>& finds) {
  StaticReach reach(h);
  const std::size_t before = finds.size();
  for (int index = 0; index < h.cells(); ++index) {
    if (ScaleCancelled()) return false;
    const int cell = RowMajorCell(h, index);
    for (std::uint32_t m = h.cand(cell); m; m &= m - 1) {
      const int on = Node(cell, std::countr_zero(m), true);
      for (const int start : {on, on ^ 1}) {
        reach.Run(start, start ^ 1);
        if (!reach.Reached(start ^ 1)) continue;
        NestedFind find;
        find.removals = ConclusionRemovals(h, start ^ 1);
        if (find.removals.empty()) continue;
        reach.Premises(g, start ^ 1, find.premises);
        find.complexity = reach.Length(start ^ 1);
        finds.push_back(std::move(find));
      }
    }
  }
  return finds.size() > before;
}

// Static cell forcing chains (cells of three candidates or more) and region forcing chains
// (a digit's places in a house whose first is such a cell): what every branch reaches.
bool CellRegionFinds(const Grid& g, const Grid& h, std::vector<NestedFind>& finds) {
  std::vector<StaticReach> branches;
  std::vector<int> starts;
  const std::size_t before = finds.size();
  auto common = [&] {
    for (std::size_t i = branches.size(); i < starts.size(); ++i) branches.emplace_back(h);
    for (std::size_t i = 0; i < starts.size(); ++i) branches[i].Run(starts[i]);
    for (const int node : branches[0].Nodes()) {
      bool all = true;
      for (std::size_t i = 1; i < starts.size() && all; ++i) all = branches[i].Reached(node);
      for (const int s : starts) all = all && s / 2 != node / 2;
      if (!all) continue;
      NestedFind find;
      find.removals = ConclusionRemovals(h, node);
      if (find.removals.empty()) continue;
      for (std::size_t i = 0; i < starts.size(); ++i) {
        branches[i].Premises(g, node, find.premises);
        find.complexity += branches[i].Length(node);
      }
      finds.push_back(std::move(find));
    }
  };
  for (int index = 0; index < h.cells(); ++index) {
    if (ScaleCancelled()) return false;
    const int cell = RowMajorCell(h, index);
    if (std::popcount(h.cand(cell)) < 3) continue;
    starts.clear();
    for (std::uint32_t m = h.cand(cell); m; m &= m - 1)
      starts.push_back(Node(cell, std::countr_zero(m), true));
    common();
  }
  for (int unit = 0; unit < 3 * h.n(); ++unit) {
    if (ScaleCancelled()) return false;
    for (int d = 1; d <= h.n(); ++d) {
      const std::uint32_t places = h.Places(unit, d);
      if (std::popcount(places) < 2) continue;
      if (std::popcount(h.cand(h.UnitCell(unit, std::countr_zero(places)))) < 3) continue;
      starts.clear();
      for (std::uint32_t m = places; m; m &= m - 1)
        starts.push_back(Node(h.UnitCell(unit, std::countr_zero(m)), d, true));
      common();
    }
  }
  return finds.size() > before;
}

// The answers for one puzzle grid, by branch grid and level: the same branch runs in several
// kinds of chain and again at the next level, and its grids with it.
struct Cache {
  std::vector<std::uint32_t> grid;
  struct Entry {
    int level;
    std::vector<std::uint32_t> cand;
    std::vector<NestedFind> finds;
  };
  std::unordered_map<std::uint64_t, std::vector<Entry>> entries;
  std::size_t count = 0;
};

thread_local Cache cache;

std::vector<std::uint32_t> Candidates(const Grid& g) {
  std::vector<std::uint32_t> cand(static_cast<std::size_t>(g.cells()));
  for (int cell = 0; cell < g.cells(); ++cell) cand[cell] = g.cand(cell);
  return cand;
}

}  // namespace

const std::vector<NestedFind>& NestedFinds(const Grid& g, const Grid& h, int level) {
  thread_local std::vector<NestedFind> plain;
  if (level <= 1) {
    plain.clear();
    PatternFind(g, h, plain);
    return plain;
  }
  bool same = static_cast<int>(cache.grid.size()) == g.cells();
  for (int cell = 0; cell < g.cells() && same; ++cell) same = cache.grid[cell] == g.cand(cell);
  if (!same || cache.count > 100000) {
    cache.grid = Candidates(g);
    cache.entries.clear();
    cache.count = 0;
  }
  std::vector<std::uint32_t> cand = Candidates(h);
  std::uint64_t hash = 1469598103934665603ull ^ static_cast<std::uint64_t>(level);
  for (const std::uint32_t c : cand) hash = (hash ^ c) * 1099511628211ull;
  std::vector<Cache::Entry>& bucket = cache.entries[hash];
  for (const Cache::Entry& entry : bucket)
    if (entry.level == level && entry.cand == cand) return entry.finds;
  std::vector<NestedFind> finds;
  const bool found = PatternFind(g, h, finds) || ChainFinds(g, h, finds) ||
                     (level >= 3 && CellRegionFinds(g, h, finds));
  if (!found) finds.clear();
  if (ScaleCancelled()) {
    plain = std::move(finds);
    plain.clear();
    return plain;
  }
  // The simplest chain first: a candidate two chains take off rests on the simpler.
  std::stable_sort(finds.begin(), finds.end(), [](const NestedFind& a, const NestedFind& b) {
    return a.complexity < b.complexity;
  });
  bucket.push_back({level, std::move(cand), std::move(finds)});
  ++cache.count;
  return bucket.back().finds;
}

}  // namespace numquill
