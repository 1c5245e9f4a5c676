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

}  // namespace

StaticGraph::StaticGraph(const Grid& h)
    : h_(&h), index_(static_cast<std::size_t>(h.cells()) * 32, -1) {
  for (int cell = 0; cell < h.cells(); ++cell)
    for (std::uint32_t m = h.cand(cell); m; m &= m - 1) {
      index_[cell * 32 + std::countr_zero(m)] = static_cast<int>(node_.size() / 2);
      node_.push_back(Node(cell, std::countr_zero(m), false));
      node_.push_back(Node(cell, std::countr_zero(m), true));
    }
  const int count = static_cast<int>(node_.size());
  const Shape& shape = h.shape();
  begin_.reserve(count + 1);
  for (int v = 0; v < count; ++v) {
    begin_.push_back(static_cast<int>(next_.size()));
    const int cell = NodeCell(node_[v]), digit = NodeDigit(node_[v]);
    if (NodeOn(node_[v])) {
      for (std::uint32_t m = h.cand(cell) & ~DigitBit(digit); m; m &= m - 1)
        next_.push_back(Of(Node(cell, std::countr_zero(m), false)));
      const std::int16_t* peer = &shape.peers[static_cast<std::size_t>(cell) * shape.peerCount];
      for (int k = 0; k < shape.peerCount; ++k)
        if (h.Has(peer[k], digit)) next_.push_back(Of(Node(peer[k], digit, false)));
      continue;
    }
    const std::uint32_t rest = h.cand(cell) & ~DigitBit(digit);
    if (rest && (rest & (rest - 1)) == 0)
      next_.push_back(Of(Node(cell, std::countr_zero(rest), true)));
    for (int k = 0; k < 3; ++k) {
      const int unit = shape.unitOf[cell * 3 + k];
      const std::uint32_t places = h.Places(unit, digit);
      const std::uint32_t other = places & (places - 1);
      if (!other || (other & (other - 1))) continue;  // not two places
      for (std::uint32_t m = places; m; m &= m - 1) {
        const int o = h.UnitCell(unit, std::countr_zero(m));
        if (o != cell) next_.push_back(Of(Node(o, digit, true)));
      }
    }
  }
  begin_.push_back(static_cast<int>(next_.size()));
  Close();
}

void StaticGraph::Search(int start, int target, std::vector<int>& parent,
                         std::vector<int>& order) const {
  if (parent.size() != node_.size()) parent.assign(node_.size(), -2);
  for (const int v : order) parent[v] = -2;
  order.clear();
  parent[start] = -1;
  order.push_back(start);
  for (std::size_t head = 0; head < order.size(); ++head) {
    const int v = order[head];
    for (int e = begin_[v]; e < begin_[v + 1]; ++e) {
      const int w = next_[e];
      if (parent[w] != -2) continue;
      parent[w] = v;
      order.push_back(w);
      if (w == target) return;
    }
  }
}

void StaticGraph::Premises(const Grid& g, const std::vector<int>& parent, int v,
                           std::vector<int>& premises) const {
  const Grid& h = *h_;
  for (; parent[v] >= 0; v = parent[v]) {
    const int from = node_[parent[v]], to = node_[v];
    if (NodeOn(from) || !NodeOn(to)) continue;
    const int a = NodeCell(from), b = NodeCell(to), digit = NodeDigit(to);
    if (a == b) {
      for (std::uint32_t m = g.cand(a) & ~h.cand(a); m; m &= m - 1)
        AddOnce(premises, Node(a, std::countr_zero(m), false));
      continue;
    }
    for (int k = 0; k < 3; ++k) {
      const int unit = h.shape().unitOf[a * 3 + k];
      if (h.shape().unitOf[b * 3 + k] != unit || CountDigits(h.Places(unit, digit)) != 2) continue;
      for (std::uint32_t m = g.Places(unit, digit) & ~h.Places(unit, digit); m; m &= m - 1)
        AddOnce(premises, Node(h.UnitCell(unit, std::countr_zero(m)), digit, false));
      break;
    }
  }
}

bool StaticGraph::Common(std::span<const int> starts, std::vector<std::uint64_t>& common) const {
  common.assign(words_, ~std::uint64_t{0});
  for (const int s : starts) {
    const std::uint64_t* row = Row(s);
    for (int i = 0; i < words_; ++i) common[i] &= row[i];
  }
  for (const int s : starts)  // a candidate's two nodes share a word
    common[s / 64] &= ~(std::uint64_t{3} << (s / 2 * 2 % 64));
  bool any = false;
  for (const std::uint64_t w : common) any = any || w;
  return any;
}

void StaticGraph::Close() {
  const int count = static_cast<int>(node_.size());
  words_ = (count + 63) / 64;
  component_.assign(count, -1);
  std::vector<int> low(count, 0), number(count, -1), stack, call, members;
  std::vector<int> edge(count, 0);
  std::vector<int> added(count, -1);  // per component: the last one its reach went into
  stack.reserve(count);
  call.reserve(count);
  reach_.reserve(static_cast<std::size_t>(count) * words_);
  int counter = 0, components = 0;
  for (int root = 0; root < count; ++root) {
    if (number[root] >= 0) continue;
    call.push_back(root);
    number[root] = low[root] = counter++;
    stack.push_back(root);
    edge[root] = begin_[root];
    while (!call.empty()) {
      const int v = call.back();
      if (edge[v] < begin_[v + 1]) {
        const int w = next_[edge[v]++];
        if (number[w] < 0) {
          number[w] = low[w] = counter++;
          stack.push_back(w);
          edge[w] = begin_[w];
          call.push_back(w);
        } else if (component_[w] < 0) {
          low[v] = std::min(low[v], number[w]);
        }
        continue;
      }
      call.pop_back();
      if (!call.empty()) low[call.back()] = std::min(low[call.back()], low[v]);
      if (low[v] != number[v]) continue;
      const int c = components++;
      reach_.resize(static_cast<std::size_t>(components) * words_, 0);
      std::uint64_t* row = &reach_[static_cast<std::size_t>(c) * words_];
      members.clear();
      for (;;) {
        const int w = stack.back();
        stack.pop_back();
        component_[w] = c;
        members.push_back(w);
        if (w == v) break;
      }
      for (const int w : members) {
        row[w / 64] |= std::uint64_t{1} << (w % 64);
        for (int e = begin_[w]; e < begin_[w + 1]; ++e) {
          const int to = next_[e], d = component_[to];
          if (d == c || added[d] == c) continue;
          added[d] = c;
          if (begin_[to] == begin_[to + 1]) {  // a node without links reaches itself alone
            row[to / 64] |= std::uint64_t{1} << (to % 64);
            continue;
          }
          const std::uint64_t* other = &reach_[static_cast<std::size_t>(d) * words_];
          for (int i = 0; i < words_; ++i) row[i] |= other[i];
        }
      }
    }
  }
}

namespace {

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

// Static forcing chains: a candidate on that turns itself off, or off that turns itself on.
// Continuous loops take nothing such chains do not (each of a loop's removals turned on runs
// round the loop to its own strike), so they are not searched apart.
bool ChainFinds(const Grid& g, const Grid& h, const StaticGraph& graph,
                std::vector<NestedFind>& finds) {
  std::vector<int> parent, order;
  const std::size_t before = finds.size();
  for (int index = 0; index < h.cells(); ++index) {
    const int cell = RowMajorCell(h, index);
    for (std::uint32_t m = h.cand(cell); m; m &= m - 1) {
      const int on = graph.Of(Node(cell, std::countr_zero(m), true));
      for (const int start : {on, on ^ 1}) {
        if (!graph.Reaches(start, start ^ 1)) continue;
        NestedFind find;
        find.removals = ConclusionRemovals(h, graph.NodeAt(start ^ 1));
        if (find.removals.empty()) continue;
        graph.Search(start, start ^ 1, parent, order);
        graph.Premises(g, parent, start ^ 1, find.premises);
        find.complexity = graph.Length(parent, start ^ 1);
        finds.push_back(std::move(find));
      }
    }
  }
  return finds.size() > before;
}

// Static cell forcing chains (cells of three candidates or more) and region forcing chains
// (a digit's places in a house whose first is such a cell): what every branch reaches.
bool CellRegionFinds(const Grid& g, const Grid& h, const StaticGraph& graph,
                     std::vector<NestedFind>& finds) {
  std::vector<int> starts;
  std::vector<std::vector<int>> parents, orders;
  std::vector<std::uint64_t> common;
  const std::size_t before = finds.size();
  auto branches = [&] {
    if (!graph.Common(starts, common)) return;
    for (std::size_t i = parents.size(); i < starts.size(); ++i) {
      parents.emplace_back();
      orders.emplace_back();
    }
    for (std::size_t i = 0; i < starts.size(); ++i)
      graph.Search(starts[i], -1, parents[i], orders[i]);
    for (const int v : orders[0]) {
      if (!(common[v / 64] >> (v % 64) & 1)) continue;
      NestedFind find;
      find.removals = ConclusionRemovals(h, graph.NodeAt(v));
      if (find.removals.empty()) continue;
      for (std::size_t i = 0; i < starts.size(); ++i) {
        graph.Premises(g, parents[i], v, find.premises);
        find.complexity += graph.Length(parents[i], v);
      }
      finds.push_back(std::move(find));
    }
  };
  for (int index = 0; index < h.cells(); ++index) {
    const int cell = RowMajorCell(h, index);
    if (CountDigits(h.cand(cell)) < 3) continue;
    starts.clear();
    for (std::uint32_t m = h.cand(cell); m; m &= m - 1)
      starts.push_back(graph.Of(Node(cell, std::countr_zero(m), true)));
    branches();
  }
  for (int unit = 0; unit < 3 * h.n(); ++unit)
    for (int d = 1; d <= h.n(); ++d) {
      const std::uint32_t places = h.Places(unit, d);
      if (CountDigits(places) < 2) continue;
      if (CountDigits(h.cand(h.UnitCell(unit, std::countr_zero(places)))) < 3) continue;
      starts.clear();
      for (std::uint32_t m = places; m; m &= m - 1)
        starts.push_back(graph.Of(Node(h.UnitCell(unit, std::countr_zero(m)), d, true)));
      branches();
    }
  return finds.size() > before;
}

// Dynamic forcing chains on a branch's grid (`inner` their own nesting level). A candidate a
// chain turns on as the last of its cell or of a house rests also on what the branch struck
// there.
void DynamicFinds(const Grid& g, const Grid& h, int inner, std::vector<NestedFind>& finds) {
  std::vector<char> in(static_cast<std::size_t>(h.cells()) * 64, 0);
  DynamicConclusions(h, inner, [&](int node, int complexity, const std::vector<int>& ancestors) {
    NestedFind find;
    find.removals = ConclusionRemovals(h, node);
    if (find.removals.empty()) return;
    find.complexity = complexity;
    for (const int a : ancestors) in[a] = 1;
    auto off = [&](int cell, int digit) { return in[Node(cell, digit, false)] != 0; };
    for (const int a : ancestors) {
      if (!NodeOn(a)) continue;
      const int cell = NodeCell(a), digit = NodeDigit(a);
      bool last = true;
      for (std::uint32_t m = h.cand(cell) & ~DigitBit(digit); m && last; m &= m - 1)
        last = off(cell, std::countr_zero(m));
      if (last) {
        for (std::uint32_t m = g.cand(cell) & ~h.cand(cell); m; m &= m - 1)
          AddOnce(find.premises, Node(cell, std::countr_zero(m), false));
        continue;
      }
      for (int k = 0; k < 3; ++k) {
        const int unit = h.shape().unitOf[cell * 3 + k];
        last = true;
        for (std::uint32_t m = h.Places(unit, digit); m && last; m &= m - 1) {
          const int other = h.UnitCell(unit, std::countr_zero(m));
          last = other == cell || off(other, digit);
        }
        if (!last) continue;
        for (std::uint32_t m = g.Places(unit, digit) & ~h.Places(unit, digit); m; m &= m - 1)
          AddOnce(find.premises, Node(h.UnitCell(unit, std::countr_zero(m)), digit, false));
        break;
      }
    }
    for (const int a : ancestors) in[a] = 0;
    finds.push_back(std::move(find));
  });
}

// The answers for one puzzle grid, by branch grid: the same branch runs in several kinds of
// chain and again at the next level, and its grids with it. Each rule's finds are kept once
// asked.
struct Cache {
  std::vector<std::uint32_t> grid;
  struct Entry {
    std::vector<std::uint32_t> cand;
    unsigned asked = 0;                // bit r: rule r was asked
    std::vector<NestedFind> finds[6];  // per rule
  };
  std::unordered_map<std::uint64_t, std::vector<Entry>> entries;
  std::size_t count = 0;
};

// One cache for the puzzle's grid and one for a branch's grid, whose own branches nest again
// at level 5.
thread_local Cache caches[2];
thread_local int depth = 0;

std::vector<std::uint32_t> Candidates(const Grid& g) {
  std::vector<std::uint32_t> cand(static_cast<std::size_t>(g.cells()));
  for (int cell = 0; cell < g.cells(); ++cell) cand[cell] = g.cand(cell);
  return cand;
}

}  // namespace

const std::vector<NestedFind>& NestedFinds(const Grid& g, const Grid& h, int level) {
  thread_local const std::vector<NestedFind> none;
  if (ScaleCancelled()) return none;
  Cache& cache = caches[std::min(depth, 1)];
  bool same = static_cast<int>(cache.grid.size()) == g.cells();
  for (int cell = 0; cell < g.cells() && same; ++cell) same = cache.grid[cell] == g.cand(cell);
  if (!same || cache.count > 200000) {
    cache.grid = Candidates(g);
    cache.entries.clear();
    cache.count = 0;
  }
  std::vector<std::uint32_t> cand = Candidates(h);
  std::uint64_t hash = 1469598103934665603ull;
  for (const std::uint32_t c : cand) hash = (hash ^ c) * 1099511628211ull;
  std::vector<Cache::Entry>& bucket = cache.entries[hash];
  Cache::Entry* entry = nullptr;
  for (Cache::Entry& e : bucket)
    if (e.cand == cand) entry = &e;
  if (!entry) {
    bucket.emplace_back();
    bucket.back().cand = std::move(cand);
    ++cache.count;
    entry = &bucket.back();
  }
  // The rules: patterns (1), static chains (2), static cell and region chains (3), dynamic
  // chains (4), dynamic chains nesting level 2 (5); each level's list in order.
  static const std::vector<int> lists[] = {{}, {1}, {1, 2}, {1, 2, 3}, {1, 4}, {1, 4, 5}};
  for (const int rule : lists[std::clamp(level, 0, 5)]) {
    std::vector<NestedFind>& finds = entry->finds[rule];
    if (!(entry->asked >> rule & 1)) {
      if (rule == 1) {
        PatternFind(g, h, finds);
      } else if (rule <= 3) {
        const StaticGraph graph(h);
        if (rule == 2) ChainFinds(g, h, graph, finds);
        if (rule == 3) CellRegionFinds(g, h, graph, finds);
      } else {
        ++depth;
        DynamicFinds(g, h, rule == 4 ? 0 : 2, finds);
        --depth;
      }
      if (ScaleCancelled()) {
        finds.clear();
        return none;
      }
      entry->asked |= 1u << rule;
      // The simplest chain first: a candidate two chains take off rests on the simpler.
      std::stable_sort(finds.begin(), finds.end(), [](const NestedFind& a, const NestedFind& b) {
        return a.complexity < b.complexity;
      });
    }
    if (!finds.empty()) return finds;
  }
  return none;
}

}  // namespace numquill
