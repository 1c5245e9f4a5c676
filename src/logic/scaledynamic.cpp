// Nishio, cell and region forcing chains (static), and dynamic forcing chains. A branch takes
// one candidate as on or off and follows its consequences; a dynamic branch also strikes every
// candidate it turns off from a scratch copy of the grid, so later steps see the smaller grid,
// and a node so derived counts the strikes it rests on among its parents.
#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

#include "logic/scale.h"
#include "logic/scalenested.h"

namespace numquill {

namespace {

// One branch: the nodes it reached, each with the parents of its first derivation.
class Branch {
 public:
  explicit Branch(const Grid& g)
      : g_(&g), index_(static_cast<std::size_t>(g.cells()) * 64, -1), cand_(g.cells()) {}

  // Follows `start` to its end. `dynamic` strikes candidates from the scratch grid as they turn
  // off; `y` adds the links inside a cell to those along houses. A branch that turns some
  // candidate both on and off goes on all the same: what it reaches still holds of the cases
  // the other branches cover. `level` above 0 takes in that level's nested rules on a stall.
  void Run(int start, bool dynamic, bool y, int level = 0) {
    for (const int node : nodes_) index_[node] = -1;
    nodes_.clear();
    parentBegin_.clear();
    parents_.clear();
    contradictions_.clear();
    group_.clear();
    groupComplexity_.clear();
    dynamic_ = dynamic;
    y_ = y;
    for (int cell = 0; cell < g_->cells(); ++cell) cand_[cell] = g_->cand(cell);
    std::vector<int> none;
    Mark(start, none);
    std::size_t head = 0;
    for (;;) {
      for (; head < nodes_.size(); ++head) Follow(nodes_[head]);
      if (level == 0 || !Nested(level)) break;
    }
  }

  bool Reached(int node) const { return index_[node] >= 0; }

  // Adds `node` and all its ancestors to `out` (another branch's may be there already).
  void Ancestors(int node, std::vector<int>& out) const {
    std::vector<char> seen(nodes_.size(), 0);
    std::vector<int> stack = {index_[node]};
    while (!stack.empty()) {
      const int i = stack.back();
      stack.pop_back();
      if (seen[i]) continue;
      seen[i] = 1;
      out.push_back(nodes_[i]);
      const int end = i + 1 < static_cast<int>(parentBegin_.size())
                          ? parentBegin_[i + 1]
                          : static_cast<int>(parents_.size());
      for (int p = parentBegin_[i]; p < end; ++p) stack.push_back(index_[parents_[p]]);
    }
  }
  // The candidates (node / 2) that became both on and off.
  const std::vector<int>& Contradictions() const { return contradictions_; }
  const std::vector<int>& Nodes() const { return nodes_; }

  // The distinct nodes among `node` and all its ancestors, and the nodes of each distinct
  // nested chain they rest on.
  int Complexity(int node) const {
    std::vector<char> seen(nodes_.size(), 0), seenGroup(groupComplexity_.size(), 0);
    std::vector<int> stack = {index_[node]};
    int count = 0;
    while (!stack.empty()) {
      const int i = stack.back();
      stack.pop_back();
      if (seen[i]) continue;
      seen[i] = 1;
      ++count;
      if (const int group = group_[i]; group >= 0 && !seenGroup[group]) {
        seenGroup[group] = 1;
        count += groupComplexity_[group];
      }
      const int end = i + 1 < static_cast<int>(parentBegin_.size())
                          ? parentBegin_[i + 1]
                          : static_cast<int>(parents_.size());
      for (int p = parentBegin_[i]; p < end; ++p) stack.push_back(index_[parents_[p]]);
    }
    return count;
  }

 private:
  void Mark(int node, const std::vector<int>& parents) {
    if (index_[node] >= 0) return;
    index_[node] = static_cast<int>(nodes_.size());
    nodes_.push_back(node);
    parentBegin_.push_back(static_cast<int>(parents_.size()));
    parents_.insert(parents_.end(), parents.begin(), parents.end());
    group_.push_back(-1);
    if (index_[node ^ 1] >= 0) contradictions_.push_back(node / 2);
    if (dynamic_ && !NodeOn(node)) cand_[NodeCell(node)] &= ~DigitBit(NodeDigit(node));
  }

  std::uint32_t Cand(int cell) const { return dynamic_ ? cand_[cell] : g_->cand(cell); }

  void Follow(int node) {
    const Grid& g = *g_;
    const int cell = NodeCell(node), digit = NodeDigit(node);
    const Shape& shape = g.shape();
    std::vector<int> parents = {node};
    if (NodeOn(node)) {
      if (y_)
        for (std::uint32_t m = Cand(cell) & ~DigitBit(digit); m; m &= m - 1)
          Mark(Node(cell, std::countr_zero(m), false), parents);
      for (int k = 0; k < 3; ++k) {
        const int unit = shape.unitOf[cell * 3 + k];
        for (int i = 0; i < g.n(); ++i) {
          const int other = g.UnitCell(unit, i);
          if (other != cell && (Cand(other) >> digit & 1)) Mark(Node(other, digit, false), parents);
        }
      }
      return;
    }
    // The last candidate of a cell, the last place of a digit in a house: on, resting on every
    // strike that made it last.
    if (y_) {
      const std::uint32_t left = Cand(cell) & ~DigitBit(digit);
      if (left == 0) Emptied(g.cand(cell), [&](int d) { return Node(cell, d, false); });
      if (std::popcount(left) == 1) {
        const int last = std::countr_zero(left);
        parents.clear();
        for (std::uint32_t m = g.cand(cell) & ~left; m; m &= m - 1)
          parents.push_back(Node(cell, std::countr_zero(m), false));
        if (AllReached(parents)) Mark(Node(cell, last, true), parents);
      }
    }
    for (int k = 0; k < 3; ++k) {
      const int unit = shape.unitOf[cell * 3 + k];
      int last = -1, count = 0;
      for (int i = 0; i < g.n(); ++i) {
        const int other = g.UnitCell(unit, i);
        if (other != cell && (Cand(other) >> digit & 1)) {
          last = other;
          ++count;
        }
      }
      if (count == 0) {
        std::vector<int> places;
        for (int i = 0; i < g.n(); ++i)
          if (g.Has(g.UnitCell(unit, i), digit)) places.push_back(g.UnitCell(unit, i));
        EmptiedHouse(places, digit);
      }
      if (count != 1) continue;
      parents.clear();
      for (int i = 0; i < g.n(); ++i) {
        const int other = g.UnitCell(unit, i);
        if (other != last && g.Has(other, digit)) parents.push_back(Node(other, digit, false));
      }
      if (AllReached(parents)) Mark(Node(last, digit, true), parents);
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
    std::vector<int> parents;
    for (std::uint32_t m = digits & ~DigitBit(last); m; m &= m - 1)
      parents.push_back(nodeOf(std::countr_zero(m)));
    Mark(nodeOf(last) ^ 1, parents);
  }

  void EmptiedHouse(const std::vector<int>& places, int digit) {
    int last = -1;
    for (const int p : places) {
      if (index_[Node(p, digit, true)] >= 0) return;
      if (last < 0 || index_[Node(p, digit, false)] > index_[Node(last, digit, false)]) last = p;
    }
    if (last < 0) return;
    std::vector<int> parents;
    for (const int p : places)
      if (p != last) parents.push_back(Node(p, digit, false));
    Mark(Node(last, digit, true), parents);
  }

  // When the links give nothing more: the finds of the level's first nested rule that takes
  // something off the branch's grid, each resting on the strikes it needs.
  bool Nested(int level) {
    Grid h = *g_;
    for (const int node : nodes_)
      if (!NodeOn(node)) h.Remove(NodeCell(node), NodeDigit(node));
    bool added = false;
    for (const NestedFind& find : NestedFinds(*g_, h, level)) {
      int group = -1;
      for (const int node : find.removals) {
        if (index_[node] >= 0) continue;
        Mark(node, find.premises);
        if (find.complexity > 0) {
          if (group < 0) {
            group = static_cast<int>(groupComplexity_.size());
            groupComplexity_.push_back(find.complexity);
          }
          group_.back() = group;
        }
        added = true;
      }
    }
    return added;
  }

  bool AllReached(const std::vector<int>& nodes) const {
    for (const int node : nodes)
      if (index_[node] < 0) return false;
    return true;
  }

  const Grid* g_;
  std::vector<int> index_;  // per node: its place in nodes_, or -1
  std::vector<std::uint32_t> cand_;
  std::vector<int> nodes_, parentBegin_, parents_;
  std::vector<int> contradictions_;
  std::vector<int> group_;            // per node: the nested chain it was taken in from, or -1
  std::vector<int> groupComplexity_;  // per nested chain: its node count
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

// The chain steps found, or with `collect` each conclusion handed on with what it rests on (the
// dynamic chains nested in others' branches).
class Hits {
 public:
  explicit Hits(const DynamicConclusion* collect = nullptr) : collect_(collect) {}
  // `ancestors(out)` adds the nodes the conclusion `node` rests on; asked only when collecting.
  template <class Ancestors>
  void Add(int node, const std::string& name, double base, int complexity, int kind,
           Ancestors&& ancestors) {
    if (collect_) {
      scratch_.clear();
      ancestors(scratch_);
      (*collect_)(node, complexity, scratch_);
      return;
    }
    ScaleStep step = Conclude(node, name, base);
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
  const DynamicConclusion* collect_;
  std::vector<int> scratch_;
};

// A start that breaks the board: on makes some candidate both on and off, so the start is off
// (or the other way round).
void Contradictions(const Grid& g, bool y, int level, const std::string& name, double base,
                    bool (*useCell)(int), Hits& hits) {
  Branch branch(g);
  for (int index = 0; index < g.cells() && !ScaleCancelled(); ++index) {  // row by row
    const int cell = RowMajorCell(g, index);
    if (!useCell(std::popcount(g.cand(cell)))) continue;
    for (std::uint32_t m = g.cand(cell); m; m &= m - 1) {
      const int digit = std::countr_zero(m);
      for (const bool on : {true, false}) {
        branch.Run(Node(cell, digit, on), true, y, level);
        if (branch.Contradictions().empty()) continue;
        int complexity = 1 << 30, worst = -1;
        for (const int bad : branch.Contradictions()) {
          const int c = branch.Complexity(bad * 2) + branch.Complexity(bad * 2 + 1);
          if (c < complexity) {
            complexity = c;
            worst = bad;
          }
        }
        hits.Add(Node(cell, digit, !on), name, base, complexity, kContradiction,
                 [&](std::vector<int>& out) {
                   branch.Ancestors(worst * 2, out);
                   branch.Ancestors(worst * 2 + 1, out);
                 });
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
    hits.Add(node, name, base, complexity, kind, [&](std::vector<int>& out) {
      for (std::size_t i = 0; i < count; ++i) branches[i].Ancestors(node, out);
    });
  }
}

// Cell forcing chains (every candidate of a cell), then region forcing chains (every place of a
// digit in a house). `minCell` is the fewest candidates a cell needs to be tried.
void CellsAndRegions(const Grid& g, bool dynamic, int level, int minCell, bool regionNeedsThree,
                     const std::string& cellName, const std::string& regionName, double base,
                     Hits& hits) {
  std::vector<Branch> branches;  // kept from start to start: each holds tables of the board's size
  std::vector<int> starts;
  auto run = [&](int start) {
    starts.push_back(start);
    if (branches.size() < starts.size()) branches.emplace_back(g);
    branches[starts.size() - 1].Run(start, dynamic, true, level);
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
      g, false, 0, "Nishio Forcing Chains", 7.5, [](int count) { return count >= 1; }, hits);
  return hits.Best(step);
}

bool ScaleCellRegionChains(const Grid& g, ScaleStep& step) {
  Hits hits;
  CellsAndRegions(g, false, 0, 3, true, "Cell Forcing Chains", "Region Forcing Chains", 8.0, hits);
  return hits.Best(step);
}

namespace {

void DynamicPasses(const Grid& g, int level, Hits& hits) {
  static const char* const suffixes[] = {"",
                                         " (+)",
                                         " (+ Forcing Chains)",
                                         " (+ Multiple Forcing Chains)",
                                         " (+ Dynamic Forcing Chains)",
                                         " (+ Dynamic Forcing Chains (+ Forcing Chains))"};
  const std::string suffix = suffixes[level];
  const double base = 8.5 + 0.5 * level;
  Contradictions(
      g, true, level, "Dynamic Contradiction Forcing Chains" + suffix, base,
      [](int count) { return count >= 2; }, hits);
  // Double: on and off of one candidate agree (cells of three candidates or more).
  Branch on(g), off(g);
  for (int index = 0; index < g.cells() && !ScaleCancelled(); ++index) {  // row by row
    const int cell = RowMajorCell(g, index);
    if (std::popcount(g.cand(cell)) < 3) continue;
    for (std::uint32_t m = g.cand(cell); m; m &= m - 1) {
      const int digit = std::countr_zero(m);
      const int start = Node(cell, digit, true);
      on.Run(start, true, true, level);
      off.Run(start ^ 1, true, true, level);
      for (const int node : on.Nodes()) {
        if (node / 2 == start / 2 || !off.Reached(node)) continue;
        hits.Add(node, "Dynamic Double Forcing Chains" + suffix, base,
                 on.Complexity(node) + off.Complexity(node), kDouble, [&](std::vector<int>& out) {
                   on.Ancestors(node, out);
                   off.Ancestors(node, out);
                 });
      }
    }
  }
  CellsAndRegions(g, true, level, 2, false, "Dynamic Cell Forcing Chains" + suffix,
                  "Dynamic Region Forcing Chains" + suffix, base, hits);
}

}  // namespace

bool ScaleDynamicChains(const Grid& g, int level, ScaleStep& step) {
  Hits hits;
  DynamicPasses(g, level, hits);
  return hits.Best(step);
}

void DynamicConclusions(const Grid& g, int level, const DynamicConclusion& found) {
  Hits hits(&found);
  DynamicPasses(g, level, hits);
}

}  // namespace numquill
