// Nishio, cell and region forcing chains (static), and dynamic forcing chains. A branch takes
// one candidate as on or off and follows its consequences; a dynamic branch also strikes every
// candidate it turns off from a scratch copy of the grid, so later steps see the smaller grid,
// and a node so derived counts the strikes it rests on among its parents.
#include <algorithm>
#include <bit>
#include <cmath>
#include <span>
#include <string>

#include "logic/scale.h"

namespace numquill {

namespace {

// One branch: the nodes it reached, each with the parents of its first derivation.
class Branch {
 public:
  explicit Branch(const Grid& g)
      : g_(&g),
        index_(static_cast<std::size_t>(g.cells()) * 64, -1),
        cand_(g.cells()),
        places_(static_cast<std::size_t>(3 * g.n()) * (g.n() + 1)) {
    for (int cell = 0; cell < g.cells(); ++cell) cand_[cell] = g.cand(cell);
    for (int unit = 0; unit < 3 * g.n(); ++unit)
      for (int d = 0; d <= g.n(); ++d) places_[unit * (g.n() + 1) + d] = g.Places(unit, d);
  }

  // Follows `start` to its end. `dynamic` strikes candidates from the scratch grid as they turn
  // off; `y` adds the links inside a cell to those along houses. A branch that turns some
  // candidate both on and off goes on all the same: what it reaches still holds of the cases
  // the other branches cover.
  void Run(int start, bool dynamic, bool y, bool nested = false) {
    Reset();
    dynamic_ = dynamic;
    y_ = y;
    Mark(start, {});
    std::size_t head = 0;
    for (;;) {
      for (; head < nodes_.size(); ++head) Follow(nodes_[head]);
      if (!nested || !Nested()) break;
    }
  }

  bool Reached(int node) const { return index_[node] >= 0; }
  // The candidates (node / 2) that became both on and off.
  const std::vector<int>& Contradictions() const { return contradictions_; }
  const std::vector<int>& Nodes() const { return nodes_; }

  // The distinct nodes among `node` and all its ancestors.
  int Complexity(int node) const {
    if (seen_.size() < nodes_.size()) seen_.resize(nodes_.size(), 0);
    NextStamp(stamp_, seen_);
    stack_.clear();
    stack_.push_back(index_[node]);
    int count = 0;
    while (!stack_.empty()) {
      const int i = stack_.back();
      stack_.pop_back();
      if (seen_[i] == stamp_) continue;
      seen_[i] = stamp_;
      ++count;
      for (int p = parentEnd_[i]; p < parentEnd_[i + 1]; ++p) stack_.push_back(index_[parents_[p]]);
    }
    return count;
  }

 private:
  // Forgets the last run: its nodes, and the strikes it made on the scratch grid.
  void Reset() {
    for (const int node : nodes_) {
      index_[node] = -1;
      if (dynamic_ && !NodeOn(node)) Restore(NodeCell(node), NodeDigit(node));
    }
    nodes_.clear();
    parentEnd_.assign(1, 0);
    parents_.clear();
    contradictions_.clear();
  }

  void Mark(int node, std::span<const int> parents) {
    if (index_[node] >= 0) return;
    index_[node] = static_cast<int>(nodes_.size());
    nodes_.push_back(node);
    parents_.insert(parents_.end(), parents.begin(), parents.end());
    parentEnd_.push_back(static_cast<int>(parents_.size()));
    if (index_[node ^ 1] >= 0) contradictions_.push_back(node / 2);
    if (dynamic_ && !NodeOn(node)) Strike(NodeCell(node), NodeDigit(node));
  }

  // The scratch grid's candidates and places of a digit in a unit, kept together as the grid
  // keeps them: Follow asks for places far more often than it strikes.
  void Strike(int cell, int digit) {
    cand_[cell] &= ~DigitBit(digit);
    const Shape& shape = g_->shape();
    for (int k = 0; k < 3; ++k)
      places_[PlacesAt(shape.unitOf[cell * 3 + k], digit)] &= ~(1u << shape.posIn[cell * 3 + k]);
  }
  void Restore(int cell, int digit) {
    cand_[cell] |= DigitBit(digit);
    const Shape& shape = g_->shape();
    for (int k = 0; k < 3; ++k)
      places_[PlacesAt(shape.unitOf[cell * 3 + k], digit)] |= 1u << shape.posIn[cell * 3 + k];
  }
  int PlacesAt(int unit, int digit) const { return unit * (g_->n() + 1) + digit; }

  void Follow(int node) {
    const Grid& g = *g_;
    const int cell = NodeCell(node), digit = NodeDigit(node);
    const Shape& shape = g.shape();
    const int self[] = {node};
    if (NodeOn(node)) {
      if (y_)
        for (std::uint32_t m = cand_[cell] & ~DigitBit(digit); m; m &= m - 1)
          Mark(Node(cell, std::countr_zero(m), false), self);
      for (int k = 0; k < 3; ++k) {
        const int unit = shape.unitOf[cell * 3 + k];
        const std::uint32_t others =
            places_[PlacesAt(unit, digit)] & ~(1u << shape.posIn[cell * 3 + k]);
        for (std::uint32_t m = others; m; m &= m - 1)
          Mark(Node(g.UnitCell(unit, std::countr_zero(m)), digit, false), self);
      }
      return;
    }
    // The last candidate of a cell, the last place of a digit in a house: on, resting on every
    // strike that made it last (in a static branch, on the node followed alone).
    if (y_) {
      const std::uint32_t left = cand_[cell] & ~DigitBit(digit);
      if (left == 0) Emptied(g.cand(cell), [&](int d) { return Node(cell, d, false); });
      if (std::popcount(left) == 1) {
        const int last = std::countr_zero(left);
        parentScratch_.clear();
        for (std::uint32_t m = g.cand(cell) & ~left; m; m &= m - 1)
          parentScratch_.push_back(Node(cell, std::countr_zero(m), false));
        Mark(Node(cell, last, true), parentScratch_);
      }
    }
    for (int k = 0; k < 3; ++k) {
      const int unit = shape.unitOf[cell * 3 + k];
      const std::uint32_t others =
          places_[PlacesAt(unit, digit)] & ~(1u << shape.posIn[cell * 3 + k]);
      if (others == 0) EmptiedHouse(unit, digit);
      if (std::popcount(others) != 1) continue;
      const int lastPos = std::countr_zero(others);
      parentScratch_.clear();
      for (std::uint32_t m = g.Places(unit, digit) & ~(1u << lastPos); m; m &= m - 1)
        parentScratch_.push_back(Node(g.UnitCell(unit, std::countr_zero(m)), digit, false));
      Mark(Node(g.UnitCell(unit, lastPos), digit, true), parentScratch_);
    }
  }

  // Strikes reached together can leave a cell without a candidate or a house without a place
  // for a digit: the last of them struck is then also on, resting on all the others, so the
  // branch shows the contradiction as a candidate both on and off.
  template <class NodeOf>
  void Emptied(std::uint32_t digits, NodeOf&& nodeOf) {
    int last = -1;
    for (std::uint32_t m = digits; m; m &= m - 1) {
      const int d = std::countr_zero(m);
      if (index_[nodeOf(d) ^ 1] >= 0) return;  // one of them is on already
      if (last < 0 || index_[nodeOf(d)] > index_[nodeOf(last)]) last = d;
    }
    if (last < 0) return;
    parentScratch_.clear();
    for (std::uint32_t m = digits & ~DigitBit(last); m; m &= m - 1)
      parentScratch_.push_back(nodeOf(std::countr_zero(m)));
    Mark(nodeOf(last) ^ 1, parentScratch_);
  }

  void EmptiedHouse(int unit, int digit) {
    const Grid& g = *g_;
    Emptied(g.Places(unit, digit),
            [&](int pos) { return Node(g.UnitCell(unit, pos), digit, false); });
  }

  // When the links give nothing more: the first of pointing and claiming, hidden pair, naked
  // pair and X-Wing that takes something off the branch's grid, its removals resting on the
  // strikes inside its pattern.
  bool Nested() {
    Grid h = *g_;
    for (const int node : nodes_)
      if (!NodeOn(node)) h.Remove(NodeCell(node), NodeDigit(node));
    ScaleStep step;
    const bool found = ScaleIntersection(h, step) || ScaleHiddenSet(h, 2, step) ||
                       ScaleNakedSet(h, 2, step) || ScaleFish(h, 2, step);
    if (!found) return false;
    const std::vector<int> premises = Premises(h, step);
    bool added = false;
    for (const Candidate& r : step.removals) {
      const int node = Node(r.cell, r.digit, false);
      if (index_[node] >= 0) continue;
      Mark(node, premises);
      added = true;
    }
    return added;
  }

  // The strikes of the branch in the houses that make a nested step's pattern.
  std::vector<int> Premises(const Grid& h, const ScaleStep& step) const {
    const Grid& g = *g_;
    std::vector<int> premises;
    auto struck = [&](int cell, int digit) {
      if (g.Has(cell, digit) && !h.Has(cell, digit)) {
        const int node = Node(cell, digit, false);
        if (std::find(premises.begin(), premises.end(), node) == premises.end())
          premises.push_back(node);
      }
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

  const Grid* g_;
  std::vector<int> index_;                        // per node: its place in nodes_, or -1
  std::vector<std::uint32_t> cand_, places_;      // the scratch grid (the grid's own when static)
  std::vector<int> nodes_, parentEnd_, parents_;  // node i's parents: parentEnd_[i] .. [i + 1]
  std::vector<int> contradictions_;
  std::vector<int> parentScratch_;
  mutable std::vector<std::uint32_t> seen_;  // Complexity's marks, by stamp
  mutable std::uint32_t stamp_ = 0;
  mutable std::vector<int> stack_;
  bool dynamic_ = false, y_ = true;
};

int RowMajorCell(const Grid& g, int index) {
  return CellIndex(index % g.n() + 1, index / g.n() + 1, g.n());
}

enum Kind { kDouble = 0, kCell = 4, kRegion = 5, kContradiction = 6 };

ScaleStep Conclude(int node, const std::string& name, double difficulty) {
  ScaleStep step;
  step.name = name;
  step.difficulty = difficulty;
  const Candidate c{NodeCell(node), NodeDigit(node)};
  if (NodeOn(node))
    step.placements = {c};
  else
    step.removals = {c};
  return step;
}

class Hits {
 public:
  void Add(ScaleStep step, int complexity, int kind) {
    step.difficulty += ChainLengthTerm(complexity);
    step.complexity = complexity;
    hits_.push_back({std::move(step), complexity, kind, static_cast<int>(hits_.size())});
  }
  bool Best(ScaleStep& step) const {
    if (hits_.empty()) return false;
    step = std::min_element(hits_.begin(), hits_.end(), EasierChoice)->step;
    return true;
  }

 private:
  std::vector<ScaleChoice> hits_;
};

// A start that breaks the board: on makes some candidate both on and off, so the start is off
// (or the other way round).
void Contradictions(const Grid& g, bool y, bool nested, const std::string& name, double base,
                    bool (*useCell)(int), Hits& hits) {
  Branch branch(g);
  for (int index = 0; index < g.cells() && !ScaleCancelled(); ++index) {  // row by row
    const int cell = RowMajorCell(g, index);
    if (!useCell(std::popcount(g.cand(cell)))) continue;
    for (std::uint32_t m = g.cand(cell); m; m &= m - 1) {
      const int digit = std::countr_zero(m);
      for (const bool on : {true, false}) {
        branch.Run(Node(cell, digit, on), true, y, nested);
        if (branch.Contradictions().empty()) continue;
        int complexity = 1 << 30;
        for (const int bad : branch.Contradictions())
          complexity =
              std::min(complexity, branch.Complexity(bad * 2) + branch.Complexity(bad * 2 + 1));
        hits.Add(Conclude(Node(cell, digit, !on), name, base), complexity, kContradiction);
      }
    }
  }
}

// The conclusions every branch reaches (none of them about the branches' own starts), each with
// the sum of its branches' complexities.
void Common(const std::vector<Branch>& branches, const std::vector<int>& starts,
            const std::string& name, double base, int kind, Hits& hits) {
  const std::size_t count = starts.size();
  for (const int node : branches[0].Nodes()) {
    bool all = true;
    for (std::size_t i = 1; i < count && all; ++i) all = branches[i].Reached(node);
    if (!all) continue;
    bool own = false;
    for (const int s : starts) own = own || s / 2 == node / 2;
    if (own) continue;
    int complexity = 0;
    for (std::size_t i = 0; i < count; ++i) complexity += branches[i].Complexity(node);
    hits.Add(Conclude(node, name, base), complexity, kind);
  }
}

// Cell forcing chains (every candidate of a cell), then region forcing chains (every place of a
// digit in a house). `minCell` is the fewest candidates a cell needs to be tried.
void CellsAndRegions(const Grid& g, bool dynamic, bool nested, int minCell, bool regionNeedsThree,
                     const std::string& cellName, const std::string& regionName, double base,
                     Hits& hits) {
  std::vector<Branch> branches;  // kept from start to start: each holds tables of the board's size
  std::vector<int> starts;
  auto run = [&](int start) {
    starts.push_back(start);
    if (branches.size() < starts.size()) branches.emplace_back(g);
    branches[starts.size() - 1].Run(start, dynamic, true, nested);
  };
  for (int index = 0; index < g.cells() && !ScaleCancelled(); ++index) {  // row by row
    const int cell = RowMajorCell(g, index);
    if (std::popcount(g.cand(cell)) < minCell) continue;
    starts.clear();
    for (std::uint32_t m = g.cand(cell); m; m &= m - 1) run(Node(cell, std::countr_zero(m), true));
    Common(branches, starts, cellName, base, kCell, hits);
  }
  for (int unit = 0; unit < 3 * g.n() && !ScaleCancelled(); ++unit)
    for (int d = 1; d <= g.n(); ++d) {
      const std::uint32_t places = g.Places(unit, d);
      if (std::popcount(places) < 2) continue;
      const int first = g.UnitCell(unit, std::countr_zero(places));
      if (regionNeedsThree && std::popcount(g.cand(first)) < 3) continue;
      starts.clear();
      for (std::uint32_t m = places; m; m &= m - 1)
        run(Node(g.UnitCell(unit, std::countr_zero(m)), d, true));
      Common(branches, starts, regionName, base, kRegion, hits);
    }
}

}  // namespace

bool ScaleNishio(const Grid& g, ScaleStep& step) {
  Hits hits;
  Contradictions(
      g, false, false, "Nishio Forcing Chains", 7.5, [](int count) { return count >= 1; }, hits);
  return hits.Best(step);
}

bool ScaleCellRegionChains(const Grid& g, ScaleStep& step) {
  Hits hits;
  CellsAndRegions(g, false, false, 3, true, "Cell Forcing Chains", "Region Forcing Chains", 8.0,
                  hits);
  return hits.Best(step);
}

bool ScaleDynamicChains(const Grid& g, int level, ScaleStep& step) {
  Hits hits;
  const bool nested = level > 0;
  const std::string suffix = nested ? " (+)" : "";
  const double base = 8.5 + 0.5 * level;
  Contradictions(
      g, true, nested, "Dynamic Contradiction Forcing Chains" + suffix, base,
      [](int count) { return count >= 2; }, hits);
  // Double: on and off of one candidate agree (cells of three candidates or more).
  Branch on(g), off(g);
  for (int index = 0; index < g.cells() && !ScaleCancelled(); ++index) {  // row by row
    const int cell = RowMajorCell(g, index);
    if (std::popcount(g.cand(cell)) < 3) continue;
    for (std::uint32_t m = g.cand(cell); m; m &= m - 1) {
      const int digit = std::countr_zero(m);
      const int start = Node(cell, digit, true);
      on.Run(start, true, true, nested);
      off.Run(start ^ 1, true, true, nested);
      for (const int node : on.Nodes()) {
        if (node / 2 == start / 2 || !off.Reached(node)) continue;
        hits.Add(Conclude(node, "Dynamic Double Forcing Chains" + suffix, base),
                 on.Complexity(node) + off.Complexity(node), kDouble);
      }
    }
  }
  CellsAndRegions(g, true, nested, 2, false, "Dynamic Cell Forcing Chains" + suffix,
                  "Dynamic Region Forcing Chains" + suffix, base, hits);
  return hits.Best(step);
}

}  // namespace numquill
