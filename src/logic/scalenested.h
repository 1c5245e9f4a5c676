// The rules a dynamic branch takes in when its links stall (nesting levels 1 to 5): kept apart
// from the branch itself, which sees only what they take off its grid and what that rests on.
#pragma once

#include <functional>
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

}  // namespace numquill
