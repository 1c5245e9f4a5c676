// The rules a dynamic branch takes in when its links stall (nesting levels 1 to 5): kept apart
// from the branch itself, which sees only what they take off its grid and what that rests on.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "logic/grid.h"

namespace numquill {

// One find of a nested rule on a branch's grid: the candidates it takes off, the branch's
// strikes (nodes off) it rests on, and the node count of its chain (0 for a plain pattern).
// Finds of one chain share their `complexity`, counted once however many of them are used.
struct NestedFind {
  std::vector<int> removals;  // nodes, each a candidate off
  std::vector<int> premises;
  int complexity = 0;
};

// One conclusion of a dynamic forcing chain, its complexity and every node of its branches it
// rests on (a node may come more than once).
using DynamicConclusion =
    std::function<void(int node, int complexity, const std::vector<int>& ancestors)>;
// The conclusions of the dynamic forcing chains at nesting `level` on `g` (scaledynamic.cpp),
// in the order found, leaving out any no easier than an earlier one of the same node (a nested
// rule takes a node from its easiest chain, the first of equal ones): what levels 4 and 5 take
// in on a branch's grid.
void DynamicConclusions(const Grid& g, int level, const DynamicConclusion& found);

// The finds of the first rule of `level`'s list that takes something off `h`, the grid `g`
// with a branch's strikes made: level 1 pointing and claiming, hidden pair, naked pair and
// X-Wing (the first find of the first of them); level 2 those, then static forcing chains;
// level 3 also static cell and region forcing chains; level 4 patterns, then dynamic forcing
// chains; level 5 also dynamic chains nesting level 2 in their branches. Empty when none finds
// anything (or the rating was cancelled). A grid already searched at that level gives its earlier
// answer.
const std::vector<NestedFind>& NestedFinds(const Grid& g, const Grid& h, int level);

// Static chains on a grid (a branch's, for the nested rules): its candidates on and off as
// nodes, linked along houses and inside cells. Which node reaches which is worked out for all of
// them at once (most grids hold no chain at all, and most cells' branches share nothing), and a
// path is searched breadth first only where one exists, each node keeping its first parent so
// that its path back is the shortest.
class StaticGraph {
 public:
  explicit StaticGraph(const Grid& h);

  // The compact number of a node of the grid's candidates.
  int Of(int node) const { return index_[node / 2] * 2 + (node & 1); }
  bool Reaches(int from, int to) const {
    return reach_[static_cast<std::size_t>(component_[from]) * words_ + to / 64] >> (to % 64) & 1;
  }
  // The nodes `from` reaches, as bits of compact numbers.
  const std::uint64_t* Row(int from) const {
    return &reach_[static_cast<std::size_t>(component_[from]) * words_];
  }
  int Words() const { return words_; }
  int NodeAt(int v) const { return node_[v]; }
  // Into `common` (as bits of compact numbers), the nodes every one of `starts` (compact) reaches,
  // the starts' own candidates left out: all their branches could conclude. False when none.
  bool Common(std::span<const int> starts, std::vector<std::uint64_t>& common) const;

  // Breadth first from `start` (compact) until `target` is reached, or everywhere when -1:
  // the parents are kept in `parent` (-2 not reached, -1 the start).
  void Search(int start, int target, std::vector<int>& parent, std::vector<int>& order) const;

  // The nodes on the path to `v`, and the strikes of the branch (in `g`, not in the branch's
  // grid) that make its strong links strong.
  int Length(const std::vector<int>& parent, int v) const {
    int length = 0;
    for (; v >= 0; v = parent[v]) ++length;
    return length;
  }
  void Premises(const Grid& g, const std::vector<int>& parent, int v,
                std::vector<int>& premises) const;

 private:
  // Strongly connected components (Tarjan's, without recursion), found sinks first, so each
  // component's reach is its own nodes and the reach of the components it links to.
  void Close();

  const Grid* h_;
  std::vector<int> index_;  // per candidate (cell * 32 + digit): its number, or -1
  std::vector<int> node_;   // per compact number: the node
  std::vector<int> begin_, next_;
  std::vector<int> component_;
  std::vector<std::uint64_t> reach_;  // per component: the nodes it reaches
  int words_ = 0;
};

}  // namespace numquill
