// Unique rectangles, chains of inferences and forcing chains.
#include <algorithm>
#include <bit>
#include <deque>

#include "logic/techniques.h"

namespace numquill {

namespace {

// ---- unique rectangles -----------------------------------------------------------------------

bool TryRectangle(const Grid& g, const int corner[4], Step& step) {
  // A pair of digits that all four corners hold.
  std::uint32_t common = FullMask(g.n());
  for (int k = 0; k < 4; ++k) common &= g.cand(corner[k]);
  for (std::uint32_t m = common; m; m &= m - 1) {
    for (std::uint32_t m2 = m & (m - 1); m2; m2 &= m2 - 1) {
      const std::uint32_t pair = (m & -m) | (m2 & -m2);
      int exact = 0, other = -1, extra[4], withExtra = 0;
      for (int k = 0; k < 4; ++k) {
        if (g.cand(corner[k]) == pair) {
          ++exact;
        } else {
          other = corner[k];
          extra[withExtra++] = corner[k];
        }
      }
      step = Step{};
      std::string why;
      if (exact == 3) {
        // Type 1: the fourth corner must not be either of the pair, or the two would swap.
        for (std::uint32_t p = pair; p; p &= p - 1)
          RemoveFrom(g, {other}, std::countr_zero(p), step);
        why = g.CellName(other) + " cannot be " + DigitList(g, pair) + " as well";
      } else if (exact == 2) {
        // Type 2: the two others hold one more digit, the same: one of them is that digit.
        const std::uint32_t more0 = g.cand(extra[0]) & ~pair, more1 = g.cand(extra[1]) & ~pair;
        if (more0 != more1 || CountDigits(more0) != 1 || !g.Sees(extra[0], extra[1])) continue;
        const int d = std::countr_zero(more0);
        std::vector<int> seeing;
        for (int c = 0; c < g.cells(); ++c)
          if (c != extra[0] && c != extra[1] && g.Sees(c, extra[0]) && g.Sees(c, extra[1]))
            seeing.push_back(c);
        RemoveFrom(g, seeing, d, step);
        why = "one of " + g.CellList({extra[0], extra[1]}) + " must be " + g.DigitName(d);
      }
      if (step.removals.empty()) continue;
      step.technique = Technique::UniqueRectangle;
      step.cells.assign(corner, corner + 4);
      for (int k = 0; k < 4; ++k)
        for (std::uint32_t p = pair; p; p &= p - 1)
          step.pattern.push_back({corner[k], std::countr_zero(p)});
      step.difficulty = BaseDifficulty(Technique::UniqueRectangle) + (exact == 2 ? 0.1 : 0);
      step.text = "Unique rectangle: " + g.CellList(step.cells) + " would otherwise hold " +
                  DigitList(g, pair) +
                  " in a pattern that could swap, and the puzzle has one solution, so " + why +
                  "; " + RemovalText(g, step.removals) + ".";
      return true;
    }
  }
  return false;
}

// ---- chains ------------------------------------------------------------------------------------

// A candidate as one number (CellDigit), and a node of a chain: the candidate, on or off.
struct Node {
  int cand;
  bool on;
};

class Links {
 public:
  Links(const Grid& g, bool xyOnly) : g_(g), xyOnly_(xyOnly) {}

  // What "x is off" forces on: the other candidate of a cell of two, the other place of a digit
  // with two places in a unit (not in XY-chains, which link cells of two only).
  template <class Each>
  void Strong(int x, Each each) const {
    const int cell = CellOf(x), d = DigitOf(x);
    const std::uint32_t c = g_.cand(cell);
    if (CountDigits(c) == 2) each(CellDigit(cell, std::countr_zero(c & ~DigitBit(d))));
    if (xyOnly_) return;
    for (int k = 0; k < 3; ++k) {
      const int unit = g_.shape().unitOf[cell * 3 + k];
      const std::uint32_t places = g_.Places(unit, d);
      if (CountDigits(places) != 2) continue;
      for (std::uint32_t p = places; p; p &= p - 1) {
        const int other = g_.UnitCell(unit, std::countr_zero(p));
        if (other != cell) each(CellDigit(other, d));
      }
    }
  }
  // What "x is on" forces off: the cell's other candidates (not in XY-chains) and the digit in
  // the cells it sees.
  template <class Each>
  void Weak(int x, Each each) const {
    const int cell = CellOf(x), d = DigitOf(x);
    if (!xyOnly_)
      for (std::uint32_t m = g_.cand(cell) & ~DigitBit(d); m; m &= m - 1)
        each(CellDigit(cell, std::countr_zero(m)));
    const Shape& s = g_.shape();
    const std::int16_t* peer = &s.peers[static_cast<std::size_t>(cell) * s.peerCount];
    for (int k = 0; k < s.peerCount; ++k)
      if (g_.Has(peer[k], d) && (!xyOnly_ || CountDigits(g_.cand(peer[k])) == 2))
        each(CellDigit(peer[k], d));
  }
  // Both candidates cannot be true together.
  bool WeaklyLinked(int a, int b) const {
    if (a == b) return false;
    if (CellOf(a) == CellOf(b)) return true;
    return DigitOf(a) == DigitOf(b) && g_.Sees(CellOf(a), CellOf(b));
  }

 private:
  const Grid& g_;
  const bool xyOnly_;
};

// Chains that start with "a is off" and end with "y is on": one of a and y is true, so whatever
// is weakly linked to both is false. The shortest chain from each start, starts in cell order.
bool FindChain(const Grid& g, bool xyOnly, Step& step) {
  const Links links(g, xyOnly);
  const int maxNodes = 16;
  const int cells = g.cells();
  // Kept between calls: the rater asks for chains many times a puzzle.
  thread_local std::vector<int> parent;
  thread_local std::vector<std::uint32_t> seenStamp;
  thread_local std::uint32_t stamp = 0;
  if (parent.size() < static_cast<std::size_t>(cells) * 64) {
    parent.assign(static_cast<std::size_t>(cells) * 64, 0);
    seenStamp.assign(parent.size(), 0);
    stamp = 0;
  }
  auto key = [](int cand, bool on) { return cand * 2 + (on ? 1 : 0); };
  // Big boards have many candidates: the search gives up past this many nodes, leaving the
  // step to forcing chains.
  long long budget = 400'000;
  for (int start = 0; start < CellDigit(cells, 0) && budget > 0; ++start) {
    const int sc = CellOf(start), sd = DigitOf(start);
    if (sd == 0 || !g.Has(sc, sd)) continue;
    if (xyOnly && CountDigits(g.cand(sc)) != 2) continue;
    bool strong = false;
    links.Strong(start, [&](int) { strong = true; });
    if (!strong) continue;
    NextStamp(stamp, seenStamp);
    std::deque<std::pair<Node, int>> queue;  // node and its length in nodes
    queue.push_back({{start, false}, 1});
    seenStamp[key(start, false)] = stamp;
    parent[key(start, false)] = -1;
    while (!queue.empty() && --budget > 0) {
      // Not a structured binding: the lambda below captures both, which clang 14 refuses.
      const Node node = queue.front().first;
      const int length = queue.front().second;
      queue.pop_front();
      if (node.on && length >= (xyOnly ? 6 : 4)) {
        // One of start and node.cand is true.
        const int y = node.cand;
        if (!xyOnly || DigitOf(y) == sd) {
          step = Step{};
          std::vector<Candidate> gone;
          const int yc = CellOf(y);
          // Candidates weakly linked to both ends: in the start's cell or the cells it sees.
          const Shape& shape = g.shape();
          const std::int16_t* peer = &shape.peers[static_cast<std::size_t>(sc) * shape.peerCount];
          for (int k = -1; k < shape.peerCount; ++k) {
            const int c = k < 0 ? sc : peer[k];
            if (g.value(c) != 0) continue;
            for (std::uint32_t m = g.cand(c); m; m &= m - 1) {
              const int z = CellDigit(c, std::countr_zero(m));
              if (z == start || z == y) continue;
              if (xyOnly && DigitOf(z) != sd) continue;
              if (links.WeaklyLinked(z, start) && links.WeaklyLinked(z, y))
                gone.push_back({c, DigitOf(z)});
            }
          }
          if (!gone.empty()) {
            // The chain, start to end.
            std::vector<Node> chain;
            for (int k = key(y, true); k >= 0; k = parent[k])
              chain.push_back({k / 2, (k & 1) != 0});
            std::reverse(chain.begin(), chain.end());
            const Technique technique = xyOnly ? Technique::XYChain : Technique::AlternatingChain;
            step.technique = technique;
            step.removals = gone;
            std::string path;
            for (std::size_t k = 0; k < chain.size(); ++k) {
              const Candidate c{CellOf(chain[k].cand), DigitOf(chain[k].cand)};
              step.pattern.push_back(c);
              if (std::find(step.cells.begin(), step.cells.end(), c.cell) == step.cells.end())
                step.cells.push_back(c.cell);
              if (k > 0) {
                // Off to on is the strong link, on to off the weak one.
                const Candidate from{CellOf(chain[k - 1].cand), DigitOf(chain[k - 1].cand)};
                step.links.push_back({from, c, !chain[k - 1].on});
                path += k + 1 == chain.size() ? " and " : ", ";
              }
              path +=
                  g.CellName(c.cell) + (chain[k].on ? " is " : " is not ") + g.DigitName(c.digit);
            }
            step.difficulty =
                BaseDifficulty(technique) + 0.1 * ((static_cast<int>(chain.size()) - 4) / 2);
            step.text = std::string(TechniqueName(technique)) + ": if " +
                        path.substr(0, path.find(", ")) + ", then " +
                        path.substr(path.find(", ") + 2) + "; so " + g.CellName(sc) + " is " +
                        g.DigitName(sd) + " or " + g.CellName(yc) + " is " +
                        g.DigitName(DigitOf(y)) + ", and " + RemovalText(g, step.removals) + ".";
            return true;
          }
        }
      }
      if (length >= maxNodes) continue;
      auto visit = [&](int next, bool on) {
        const int k = key(next, on);
        if (seenStamp[k] == stamp) return;
        seenStamp[k] = stamp;
        parent[k] = key(node.cand, node.on);
        queue.push_back({{next, on}, length + 1});
      };
      if (node.on) {
        links.Weak(node.cand, [&](int next) { visit(next, false); });
      } else {
        links.Strong(node.cand, [&](int next) { visit(next, true); });
      }
    }
  }
  return false;
}

// ---- forcing chains ----------------------------------------------------------------------------

// Singles until nothing more follows; false on a contradiction, with the cell or unit at fault.
bool Singles(Grid& g, std::string& fault) {
  const int n = g.n();
  for (bool again = true; again;) {
    again = false;
    for (int cell = 0; cell < g.cells(); ++cell) {
      if (g.value(cell) != 0) continue;
      const std::uint32_t c = g.cand(cell);
      if (c == 0) {
        fault = g.CellName(cell) + " without a candidate";
        return false;
      }
      if ((c & (c - 1)) == 0) {
        g.Place(cell, std::countr_zero(c));
        again = true;
      }
    }
    for (int unit = 0; unit < 3 * n; ++unit) {
      std::uint32_t placed = 0;
      for (int k = 0; k < n; ++k) placed |= DigitBit(g.value(g.UnitCell(unit, k)));
      for (int d = 1; d <= n; ++d) {
        if (placed & DigitBit(d)) continue;
        const std::uint32_t places = g.Places(unit, d);
        if (places == 0) {
          fault = g.DigitName(d) + " without a place in " + g.UnitName(unit);
          return false;
        }
        if ((places & (places - 1)) == 0) {
          g.Place(g.UnitCell(unit, std::countr_zero(places)), d);
          placed |= DigitBit(d);
          again = true;
        }
      }
    }
  }
  return true;
}

// Every way the either-or can go, each followed by singles: what all ways that hold agree on
// follows. `ways` are the candidates of which exactly one is true.
bool TryForcing(const Grid& g, const std::vector<Candidate>& ways, const std::string& what,
                Step& step) {
  std::vector<Grid> after;
  std::vector<Candidate> holding;
  std::string fault, lastFault;
  for (const Candidate& w : ways) {
    Grid trial = g;
    trial.Place(w.cell, w.digit);
    if (Singles(trial, fault)) {
      after.push_back(std::move(trial));
      holding.push_back(w);
    } else {
      lastFault = g.CellName(w.cell) + " = " + g.DigitName(w.digit) + " leads to " + fault;
    }
  }
  if (after.empty()) return false;  // a fault of the board, told as such elsewhere
  step = Step{};
  for (int c = 0; c < g.cells(); ++c) {
    if (g.value(c) != 0) continue;
    const int v = after[0].value(c);
    bool same = v != 0;
    std::uint32_t left = 0;
    for (const Grid& a : after) {
      same &= a.value(c) == v;
      left |= a.value(c) ? DigitBit(a.value(c)) : a.cand(c);
    }
    if (same) {
      step.placements.push_back({c, v});
    } else {
      for (std::uint32_t m = g.cand(c) & ~left; m; m &= m - 1)
        step.removals.push_back({c, std::countr_zero(m)});
    }
  }
  if (!step.Changes()) return false;
  // One step at a time: the first placement, or else the removals.
  if (!step.placements.empty()) {
    step.placements.resize(1);
    step.removals.clear();
  }
  step.technique = Technique::ForcingChain;
  for (const Candidate& w : ways) {
    step.pattern.push_back(w);
    if (std::find(step.cells.begin(), step.cells.end(), w.cell) == step.cells.end())
      step.cells.push_back(w.cell);
  }
  step.difficulty = BaseDifficulty(Technique::ForcingChain) + (ways.size() > 2 ? 0.3 : 0);
  std::string result;
  if (!step.placements.empty()) {
    result = g.CellName(step.placements[0].cell) + " is " + g.DigitName(step.placements[0].digit);
  } else {
    result = RemovalText(g, step.removals);
  }
  step.text = "Forcing chain: " + what +
              (holding.size() < ways.size() ? " (" + lastFault + ")" : "") +
              "; whichever holds, singles lead to the same: " + result + ".";
  return true;
}

}  // namespace

bool FindUniqueRectangle(const Grid& g, Step& step) {
  const int n = g.n();
  for (int r1 = 1; r1 <= n; ++r1)
    for (int r2 = r1 + 1; r2 <= n; ++r2)
      for (int c1 = 1; c1 <= n; ++c1)
        for (int c2 = c1 + 1; c2 <= n; ++c2) {
          const int corner[4] = {CellIndex(c1, r1, n), CellIndex(c2, r1, n), CellIndex(c1, r2, n),
                                 CellIndex(c2, r2, n)};
          bool empty = true;
          for (const int c : corner) empty &= g.value(c) == 0 && CountDigits(g.cand(c)) >= 2;
          if (!empty) continue;
          // Exactly two boxes, so the pair of digits could swap between the rows.
          const int b0 = g.BoxOf(corner[0]);
          int other = -1;
          bool two = true;
          for (const int c : corner) {
            if (g.BoxOf(c) == b0) continue;
            if (other < 0) other = g.BoxOf(c);
            two &= g.BoxOf(c) == other;
          }
          if (!two || other < 0) continue;
          if (TryRectangle(g, corner, step)) return true;
        }
  return false;
}

bool FindXYChain(const Grid& g, Step& step) {
  return FindChain(g, true, step);
}

bool FindAlternatingChain(const Grid& g, Step& step) {
  return FindChain(g, false, step);
}

bool FindForcingChain(const Grid& g, Step& step) {
  const int n = g.n();
  // Cells of two, then digits with two places in a unit, then cells of more.
  for (int size = 2; size <= 4; ++size) {
    for (int c = 0; c < g.cells(); ++c) {
      if (g.value(c) != 0 || CountDigits(g.cand(c)) != size) continue;
      std::vector<Candidate> ways;
      for (std::uint32_t m = g.cand(c); m; m &= m - 1) ways.push_back({c, std::countr_zero(m)});
      if (TryForcing(g, ways, g.CellName(c) + " is " + DigitList(g, g.cand(c)) + " (one of them)",
                     step))
        return true;
    }
    for (int unit = 0; unit < 3 * n; ++unit)
      for (int d = 1; d <= n; ++d) {
        const std::uint32_t places = g.Places(unit, d);
        if (CountDigits(places) != size) continue;
        std::vector<Candidate> ways;
        std::vector<int> cells;
        for (std::uint32_t p = places; p; p &= p - 1) {
          cells.push_back(g.UnitCell(unit, std::countr_zero(p)));
          ways.push_back({cells.back(), d});
        }
        if (TryForcing(g, ways,
                       "in " + g.UnitName(unit) + ", " + g.DigitName(d) + " goes in one of " +
                           g.CellList(cells),
                       step))
          return true;
      }
  }
  return false;
}

}  // namespace numquill
