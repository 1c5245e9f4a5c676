// The techniques, each a small function over the grid's candidates: it looks for its pattern
// and, where one takes something off the board, fills `step` and returns true. None changes the
// grid. Each is general over W x H boxes and N up to 25.
#pragma once

#include <functional>
#include <vector>

#include "logic/grid.h"
#include "logic/step.h"

namespace numquill {

// Singles and intersections (singles.cpp).
bool FindFullHouse(const Grid& g, Step& step);
bool FindNakedSingle(const Grid& g, Step& step);
bool FindHiddenSingle(const Grid& g, Step& step);
bool FindPointing(const Grid& g, Step& step);
bool FindClaiming(const Grid& g, Step& step);

// Naked and hidden subsets of `size` 2, 3 or 4 (subsets.cpp).
bool FindNakedSubset(const Grid& g, int size, Step& step);
bool FindHiddenSubset(const Grid& g, int size, Step& step);

// Basic fish of `size` 2 (X-Wing), 3 (Swordfish) or 4 (Jellyfish); Skyscraper, 2-String Kite,
// simple colouring (one digit); XY-Wing, XYZ-Wing, W-Wing (patterns.cpp).
bool FindFish(const Grid& g, int size, Step& step);
bool FindSkyscraper(const Grid& g, Step& step);
bool FindTwoStringKite(const Grid& g, Step& step);
bool FindSimpleColouring(const Grid& g, Step& step);
bool FindXYWing(const Grid& g, Step& step);
bool FindXYZWing(const Grid& g, Step& step);
bool FindWWing(const Grid& g, Step& step);

// Uniqueness, chains and forcing chains (chains.cpp). Unique rectangles rest on the puzzle
// having exactly one solution; the caller asks only then.
bool FindUniqueRectangle(const Grid& g, Step& step);
bool FindXYChain(const Grid& g, Step& step);
bool FindAlternatingChain(const Grid& g, Step& step);
bool FindForcingChain(const Grid& g, Step& step);

// Every finder, in the order of the players' scale: first those whose steps the scale rates as
// their technique's difficulty (a hidden single in a line 1.5, a unique rectangle 4.5 and up,
// which the step says itself), then the patterns it rates as chains.
struct Finder {
  std::function<bool(const Grid&, Step&)> find;
  Technique technique;  // its base difficulty is the least of what it finds
  bool needsUnique = false;
  bool asRated = true;
};
const std::vector<Finder>& Finders();

// Shared by the techniques: the step's removals are every candidate `digit` of `cells` that is
// still there; false when there is none.
bool RemoveFrom(const Grid& g, const std::vector<int>& cells, int digit, Step& step);
// "5" or "5 and 7" or "1, 5 and 7" (or "1, 5 or 7"): the digits of a mask by their symbols.
std::string DigitList(const Grid& g, std::uint32_t digits, const char* last = " and ");
// "; r1c2 loses 5, r3c4 loses 5 and 7" style ending: what the removals take, cell by cell.
std::string RemovalText(const Grid& g, const std::vector<Candidate>& removals);

}  // namespace numquill
