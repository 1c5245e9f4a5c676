// Static forcing chains and cycles, and aligned pair exclusion. A chain's nodes are candidates
// taken as on or off; a breadth-first search keeps each node's first parent, so the path back
// to the start is the shortest and its node count is the chain's complexity.
#include <algorithm>
#include <bit>
#include <cmath>

#include "logic/scale.h"

namespace numquill {

namespace {

// Which links a pass follows: weak links (on to off) and strong links (off to on), each along
// a house for one digit (X) or inside one cell (Y).
struct Links {
  bool weakX, weakY, strongX, strongY;
};

class ChainSearch {
 public:
  explicit ChainSearch(const Grid& g)
      : g_(g), parent_(static_cast<std::size_t>(g.cells()) * 64, -2) {}

  // Every node reached from `start`; `visit(from, to)` sees each link to a node already
  // reached (how cycles close), and the search returns once `visit` says so.
  template <class Visit>
  void Run(int start, const Links& links, Visit&& visit) {
    for (const int node : touched_) parent_[node] = -2;
    touched_.clear();
    queue_.clear();
    Reach(start, -1);
    for (std::size_t head = 0; head < queue_.size(); ++head) {
      const int node = queue_[head];
      bool stop = false;
      Follow(node, links, [&](int next) {
        if (stop) return;
        if (parent_[next] != -2) {
          stop = visit(node, next);
          return;
        }
        Reach(next, node);
      });
      if (stop) return;
    }
  }

  bool Reached(int node) const { return parent_[node] != -2; }

  // The path from the start to `node`, start first.
  std::vector<int> Path(int node) const {
    std::vector<int> path;
    for (int n = node; n >= 0; n = parent_[n]) path.push_back(n);
    std::reverse(path.begin(), path.end());
    return path;
  }

 private:
  void Reach(int node, int from) {
    parent_[node] = from;
    touched_.push_back(node);
    queue_.push_back(node);
  }

  template <class Next>
  void Follow(int node, const Links& links, Next&& next) {
    const int cell = NodeCell(node), digit = NodeDigit(node);
    const Shape& shape = g_.shape();
    if (NodeOn(node)) {
      if (links.weakY)
        for (std::uint32_t m = g_.cand(cell) & ~DigitBit(digit); m; m &= m - 1)
          next(Node(cell, std::countr_zero(m), false));
      if (links.weakX)
        for (int k = 0; k < 3; ++k) {
          const int unit = shape.unitOf[cell * 3 + k];
          for (std::uint32_t m = g_.Places(unit, digit); m; m &= m - 1) {
            const int other = g_.UnitCell(unit, std::countr_zero(m));
            if (other != cell) next(Node(other, digit, false));
          }
        }
      return;
    }
    if (links.strongY && std::popcount(g_.cand(cell)) == 2)
      next(Node(cell, std::countr_zero(g_.cand(cell) & ~DigitBit(digit)), true));
    if (links.strongX)
      for (int k = 0; k < 3; ++k) {
        const int unit = shape.unitOf[cell * 3 + k];
        const std::uint32_t places = g_.Places(unit, digit);
        if (std::popcount(places) != 2) continue;
        for (std::uint32_t m = places; m; m &= m - 1) {
          const int other = g_.UnitCell(unit, std::countr_zero(m));
          if (other != cell) next(Node(other, digit, true));
        }
      }
  }

  const Grid& g_;
  std::vector<int> parent_;  // -2 not reached, -1 the start
  std::vector<int> touched_;
  std::vector<int> queue_;
};

std::vector<ScaleNode> ChainNodes(const std::vector<int>& path) {
  std::vector<ScaleNode> nodes;
  for (const int node : path) nodes.push_back({{NodeCell(node), NodeDigit(node)}, NodeOn(node)});
  return nodes;
}

// What a continuous loop takes: each of its weak links becomes strong, so a digit linked along
// a house leaves the cells that see both ends, and a cell linked to itself keeps the two digits.
std::vector<Candidate> CycleRemovals(const Grid& g, const std::vector<int>& cycle) {
  std::vector<Candidate> removals;
  auto add = [&](int cell, int digit) {
    const Candidate c{cell, digit};
    if (g.Has(cell, digit) && std::find(removals.begin(), removals.end(), c) == removals.end())
      removals.push_back(c);
  };
  for (std::size_t i = 0; i < cycle.size(); ++i) {
    const int from = cycle[i], to = cycle[(i + 1) % cycle.size()];
    if (!NodeOn(from)) continue;  // on to off: a weak link
    const int a = NodeCell(from), b = NodeCell(to);
    if (a == b) {
      for (std::uint32_t m = g.cand(a) & ~DigitBit(NodeDigit(from)) & ~DigitBit(NodeDigit(to)); m;
           m &= m - 1)
        add(a, std::countr_zero(m));
    } else {
      const int d = NodeDigit(from);
      for (int cell = 0; cell < g.cells(); ++cell)
        if (cell != a && cell != b && g.Sees(cell, a) && g.Sees(cell, b)) add(cell, d);
    }
  }
  // A candidate of the loop itself never goes.
  std::erase_if(removals, [&](const Candidate& c) {
    for (const int node : cycle)
      if (NodeCell(node) == c.cell && NodeDigit(node) == c.digit) return true;
    return false;
  });
  return removals;
}

bool DistinctCandidates(const std::vector<int>& path) {
  std::vector<int> seen;
  for (const int node : path) {
    const int candidate = node / 2;
    if (std::find(seen.begin(), seen.end(), candidate) != seen.end()) return false;
    seen.push_back(candidate);
  }
  return true;
}

int DistinctCells(const std::vector<int>& path) {
  std::vector<int> cells;
  for (const int node : path)
    if (std::find(cells.begin(), cells.end(), NodeCell(node)) == cells.end())
      cells.push_back(NodeCell(node));
  return static_cast<int>(cells.size());
}

int RowMajorCell(const Grid& g, int index) {
  return CellIndex(index % g.n() + 1, index / g.n() + 1, g.n());
}

}  // namespace

bool ScaleForcingChainsAndCycles(const Grid& g, ScaleStep& step) {
  ChainSearch search(g);
  std::vector<ScaleChoice> found;  // kinds 0, 1, 2: X, Y, X+Y
  const Links passes[] = {
      {true, false, true, false},  // X: one digit along houses
      {true, false, false, true},  // Y: bivalue cells joined by a shared digit
      {true, true, true, true},    // X+Y
  };
  static const double cycleBase[] = {6.5, 6.5, 7.0};
  static const double chainBase[] = {6.6, 0, 7.0};
  auto record = [&](ScaleStep s, int complexity, int kind) {
    s.complexity = complexity;
    found.push_back({std::move(s), complexity, kind, static_cast<int>(found.size())});
  };
  for (int kind = 0; kind < 3; ++kind)
    for (int index = 0; index < g.cells() && !ScaleCancelled(); ++index) {  // row by row
      const int cell = RowMajorCell(g, index);
      for (std::uint32_t m = g.cand(cell); m; m &= m - 1) {
        const int digit = std::countr_zero(m);
        if (kind == 1 && std::popcount(g.cand(cell)) != 2) continue;
        const int on = Node(cell, digit, true), off = Node(cell, digit, false);
        // From "on": a cycle back to the start (the first, the shortest: longer ones through
        // the same start score more), or the start turned off.
        bool cycled = false;
        search.Run(on, passes[kind], [&](int from, int next) {
          if (cycled || next != on || NodeOn(from)) return false;
          std::vector<int> cycle = search.Path(from);
          if (cycle.size() < 4 || !DistinctCandidates(cycle)) return false;
          std::vector<Candidate> removals = CycleRemovals(g, cycle);
          if (removals.empty()) return false;
          ScaleStep s;
          const int complexity = static_cast<int>(cycle.size());
          s.name = kind == 0   ? (DistinctCells(cycle) == 4 ? "Generalized X-Wing"
                                                            : "Bidirectional X-Cycle")
                   : kind == 1 ? "Bidirectional Y-Cycle"
                               : "Bidirectional Cycle";
          s.difficulty = cycleBase[kind] + ChainLengthTerm(complexity);
          s.removals = std::move(removals);
          s.chain = ChainNodes(cycle);
          record(std::move(s), complexity, kind);
          cycled = true;
          return false;
        });
        if (kind == 1) continue;  // Y chains count only as cycles
        if (search.Reached(off)) {
          const std::vector<int> path = search.Path(off);
          ScaleStep s;
          const int complexity = static_cast<int>(path.size());
          s.name =
              kind == 0 ? (complexity == 6 ? "Turbot Fish" : "Forcing X-Chain") : "Forcing Chain";
          s.difficulty = chainBase[kind] + ChainLengthTerm(complexity);
          s.removals = {{cell, digit}};
          s.chain = ChainNodes(path);
          record(std::move(s), complexity, kind);
        }
        // From "off": the start turned on.
        search.Run(off, passes[kind], [](int, int) { return false; });
        if (search.Reached(on)) {
          const std::vector<int> path = search.Path(on);
          ScaleStep s;
          const int complexity = static_cast<int>(path.size());
          s.name =
              kind == 0 ? (complexity == 6 ? "Turbot Fish" : "Forcing X-Chain") : "Forcing Chain";
          s.difficulty = chainBase[kind] + ChainLengthTerm(complexity);
          s.placements = {{cell, digit}};
          s.chain = ChainNodes(path);
          record(std::move(s), complexity, kind);
        }
      }
    }
  if (found.empty()) return false;
  step = std::min_element(found.begin(), found.end(), EasierChoice)->step;
  return true;
}

// The same search as the triplets': the reference takes pairs of cells that share no house as
// readily as aligned ones, and reads the pairs row by row.
bool ScaleAlignedPairExclusion(const Grid& g, ScaleStep& step) {
  return ScaleAlignedExclusion(g, 2, step);
}

}  // namespace numquill
