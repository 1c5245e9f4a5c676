// Static forcing chains and cycles, and aligned pair exclusion. A chain's nodes are candidates
// taken as on or off; a breadth-first search keeps each node's first parent, so the path back
// to the start is the shortest and its node count is the chain's complexity.
#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <optional>
#include <span>

#include "logic/scale.h"

namespace numquill {

namespace {

// Which links a pass follows: weak links (on to off) and strong links (off to on), each along
// a house for one digit (X) or inside one cell (Y).
struct Links {
  bool weakX, weakY, strongX, strongY;
};

// The candidates' nodes of `digits` numbered densely, off 2k and on 2k + 1, for small tables.
class Numbering {
 public:
  // `bivalue`: only the cells of two candidates, all the Y pass links: strong links inside
  // cells lead only to those, where its searches also start.
  explicit Numbering(const Grid& g, std::uint32_t digits = ~0u, bool bivalue = false) {
    digits &= ((2u << g.n()) - 1) & ~1u;  // digits 1 to n
    digits_ = digits;
    slot_.fill(0);
    for (std::uint32_t m = digits; m; m &= m - 1) slot_[std::countr_zero(m)] = 2 * stride_++;
    stride_ *= 2;
    id_.assign(static_cast<std::size_t>(g.cells()) * stride_, -1);
    int count = 0;
    for (int cell = 0; cell < g.cells(); ++cell) count += CountDigits(g.cand(cell) & digits);
    node_.reserve(2 * count);
    for (int cell = 0; cell < g.cells(); ++cell)
      for (std::uint32_t m = bivalue && !TwoDigits(g.cand(cell)) ? 0 : g.cand(cell) & digits; m;
           m &= m - 1)
        for (const bool on : {false, true}) {
          id_[Slot(Node(cell, std::countr_zero(m), on))] = static_cast<int>(node_.size());
          node_.push_back(Node(cell, std::countr_zero(m), on));
        }
  }
  int size() const { return static_cast<int>(node_.size()); }
  std::uint32_t digits() const { return digits_; }
  // Only nodes of the numbered digits (and cells) have numbers.
  int Id(int node) const { return id_[Slot(node)]; }
  int NodeOf(int id) const { return node_[id]; }

 private:
  std::size_t Slot(int node) const {
    const auto bits = static_cast<unsigned>(node);  // a node number is never negative
    return (bits >> 6) * stride_ + slot_[bits >> 1 & 31] + (bits & 1);
  }

  std::uint32_t digits_ = 0;
  std::array<int, 32> slot_;  // per digit: where its two nodes sit in a cell's run of id_
  int stride_ = 0;
  std::vector<int> id_;    // per cell and node of a numbered digit: its number, or -1
  std::vector<int> node_;  // per number: the node
};

// The links of one pass on the grid as a table: the grid does not change while a pass runs
// its breadth-first search from every candidate, so each node's next nodes are listed once, in
// the order the search tries them. An off node without a strong link leads nowhere: it may end
// a chain but never carries one on, so the table leaves the links to it out (most of the weak
// links) and a search for one looks for the nodes linking to it instead.
class LinkTable {
 public:
  // Only the numbered nodes get links (an X pass numbers one digit at a time).
  LinkTable(const Grid& g, const Numbering& numbers, const Links& links)
      : g_(g),
        numbers_(numbers),
        links_(links),
        carries_(numbers.size(), 1),
        carriedDigits_(g.cells(), 0),
        carriedPlaces_(static_cast<std::size_t>(3 * g.n()) * (g.n() + 1), 0) {
    const int count = size();
    const Shape& shape = g.shape();
    for (int id = 0; id < count; id += 2) {
      const int node = NodeOf(id), cell = NodeCell(node), digit = NodeDigit(node);
      carries_[id] = HasStrongLink(node);
      if (!carries_[id]) continue;
      carriedDigits_[cell] |= DigitBit(digit);
      for (int k = 0; k < 3; ++k)
        carriedPlaces_[PlacesAt(shape.unitOf[cell * 3 + k], digit)] |= 1u
                                                                       << shape.posIn[cell * 3 + k];
    }
    std::vector<int> listed(count, -1);  // per number: the last node that listed it
    begin_.reserve(count + 1);
    next_.reserve(static_cast<std::size_t>(count) * 4);
    begin_.push_back(0);
    for (int from = 0; from < count; ++from) {
      auto add = [&](int next) {
        const int id = Id(next);
        // A node reached twice (a cell in the row and the box) is tried once, as first listed.
        if (listed[id] == from) return;
        listed[id] = from;
        next_.push_back(id);
      };
      const int node = NodeOf(from);
      if (NodeOn(node))
        Weak(node, carriedDigits_[NodeCell(node)], carriedPlaces_.data(), add);
      else if (carries_[from])
        Strong(node, add);
      begin_.push_back(static_cast<int>(next_.size()));
    }
  }

  // On nodes, and off nodes with a strong link: the nodes the table lists.
  bool Carries(int id) const { return carries_[id]; }

  // Whether the link, made strong by a loop through it, takes something: a weak link of a
  // digit along a house holding a third place for it (the only kind of link that removes).
  bool Removes(int from, int to) const {
    const int a = NodeCell(NodeOf(from)), b = NodeCell(NodeOf(to)), digit = NodeDigit(NodeOf(to));
    if (!NodeOn(NodeOf(from)) || a == b) return false;
    const Shape& shape = g_.shape();
    for (int k = 0; k < 3; ++k) {
      const int unit = shape.unitOf[a * 3 + k];
      if (unit == shape.unitOf[b * 3 + k] && CountDigits(g_.Places(unit, digit)) > 2) return true;
    }
    return false;
  }

  int size() const { return numbers_.size(); }
  int Id(int node) const { return numbers_.Id(node); }
  int NodeOf(int id) const { return numbers_.NodeOf(id); }
  std::span<const int> Next(int id) const {
    return std::span(next_).subspan(begin_[id], begin_[id + 1] - begin_[id]);
  }
  // The same lists as one array: node `id`'s run from begins()[id] to begins()[id + 1].
  const int* begins() const { return begin_.data(); }
  const int* links() const { return next_.data(); }

 private:
  int PlacesAt(int unit, int digit) const { return unit * (g_.n() + 1) + digit; }

  // The off nodes an on node's weak links reach, among `digits` of its cell and `places` (per
  // unit and digit) along its houses, in the order the search tries them.
  template <class Next>
  void Weak(int node, std::uint32_t digits, const std::uint32_t* places, Next&& next) const {
    const int cell = NodeCell(node), digit = NodeDigit(node);
    const Shape& shape = g_.shape();
    if (links_.weakY)
      for (std::uint32_t m = g_.cand(cell) & ~DigitBit(digit) & digits; m; m &= m - 1)
        next(Node(cell, std::countr_zero(m), false));
    if (links_.weakX)
      for (int k = 0; k < 3; ++k) {
        const int unit = shape.unitOf[cell * 3 + k];
        std::uint32_t m = g_.Places(unit, digit) & ~(1u << shape.posIn[cell * 3 + k]) &
                          places[PlacesAt(unit, digit)];
        for (; m; m &= m - 1) next(Node(g_.UnitCell(unit, std::countr_zero(m)), digit, false));
      }
  }

  // The on nodes an off node's strong links reach.
  template <class Next>
  void Strong(int node, Next&& next) const {
    const int cell = NodeCell(node), digit = NodeDigit(node);
    const Shape& shape = g_.shape();
    if (links_.strongY && TwoDigits(g_.cand(cell)))
      next(Node(cell, std::countr_zero(g_.cand(cell) & ~DigitBit(digit)), true));
    if (links_.strongX)
      for (int k = 0; k < 3; ++k) {
        const int unit = shape.unitOf[cell * 3 + k];
        const std::uint32_t places = g_.Places(unit, digit);
        if (!TwoDigits(places)) continue;
        for (std::uint32_t m = places; m; m &= m - 1) {
          const int other = g_.UnitCell(unit, std::countr_zero(m));
          if (other != cell) next(Node(other, digit, true));
        }
      }
  }

  bool HasStrongLink(int node) const {
    const int cell = NodeCell(node), digit = NodeDigit(node);
    if (links_.strongY && TwoDigits(g_.cand(cell))) return true;
    if (links_.strongX)
      for (int k = 0; k < 3; ++k)
        if (TwoDigits(g_.Places(g_.shape().unitOf[cell * 3 + k], digit))) return true;
    return false;
  }

  const Grid& g_;
  const Numbering& numbers_;
  Links links_;
  std::vector<char> carries_;                 // per number
  std::vector<std::uint32_t> carriedDigits_;  // per cell: digits whose off node carries
  std::vector<std::uint32_t> carriedPlaces_;  // per unit and digit: places whose off node does
  std::vector<int> begin_, next_;
};

// Which nodes each node leads to at all, through the strongly connected parts of the links
// (found sinks first, so each part's set is its own nodes and the sets of the parts it links
// to): a search that cannot reach what it looks for need not run.
class Reachability {
 public:
  // Without `leads` only the parts are found (for MayLoop and SamePart), not what they lead to.
  Reachability(const LinkTable& table, bool leads)
      : table_(table), words_(leads ? (table.size() + 63) / 64 : 0), part_(table.size(), -1) {
    const int count = table.size();
    const int* begin = table.begins();
    const int* links = table.links();
    // Tarjan's search without recursion, its tables in one block: the order each node was
    // entered in, the least order it reaches, the stack of nodes without a part yet (a node
    // entered is on it until its part is found), and the search's own path with the link
    // each of its nodes tries next. Found sinks first, so a part's set takes in those it links
    // to, which are done.
    std::vector<int> scratch(static_cast<std::size_t>(5) * count);
    int* order = scratch.data();
    int* low = order + count;
    int* stack = low + count;
    int* path = stack + count;
    int* tried = path + count;
    std::fill(order, order + count, -1);
    int parts = 0;
    for (int id = 0; id < count; ++id) parts += begin[id] != begin[id + 1];
    bits_.assign(static_cast<std::size_t>(parts) * words_, 0);
    removing_.assign(parts, 0);
    std::vector<int> added(parts, -1);  // per part: the last part its set went into
    int counter = 0, stacked = 0, depth = 0, part = 0;
    auto enter = [&](int v) {
      order[v] = low[v] = counter++;
      stack[stacked++] = v;
      path[depth] = v;
      tried[depth++] = begin[v];
    };
    // Nodes that lead nowhere (most off nodes: no strong link) are no parts of their own; a
    // link to one adds just its bit.
    for (int root = 0; root < count; ++root) {
      if (order[root] >= 0 || begin[root] == begin[root + 1]) continue;
      enter(root);
      while (depth > 0) {
        const int v = path[depth - 1];
        if (tried[depth - 1] < begin[v + 1]) {
          const int w = links[tried[depth - 1]++];
          if (begin[w] == begin[w + 1]) continue;
          if (order[w] < 0)
            enter(w);
          else if (part_[w] < 0)  // on the stack
            low[v] = std::min(low[v], order[w]);
          continue;
        }
        --depth;
        if (depth > 0) low[path[depth - 1]] = std::min(low[path[depth - 1]], low[v]);
        if (low[v] != order[v]) continue;
        // v roots a part: its members are on the stack down to v.
        int bottom = stacked - 1;
        while (stack[bottom] != v) --bottom;
        std::uint64_t* bits = bits_.data() + static_cast<std::size_t>(part) * words_;
        for (int k = bottom; k < stacked; ++k) {
          part_[stack[k]] = part;
          if (words_) SetBit(bits, stack[k]);
        }
        for (int k = bottom; k < stacked; ++k)
          for (int e = begin[stack[k]]; e < begin[stack[k] + 1]; ++e) {
            const int w = links[e];
            if (part_[w] == part && table.Removes(stack[k], w)) removing_[part] = 1;
            if (!words_) continue;
            if (begin[w] == begin[w + 1]) {
              SetBit(bits, w);
              continue;
            }
            const int to = part_[w];
            if (to == part || added[to] == part) continue;
            added[to] = part;
            const std::uint64_t* other = &bits_[static_cast<std::size_t>(to) * words_];
            for (int i = 0; i < words_; ++i) bits[i] |= other[i];
          }
        stacked = bottom;
        ++part;
      }
    }
  }

  // A loop lies in one part, and takes something only through a link that removes.
  bool MayLoop(int id) const { return !Sink(id) && removing_[part_[id]]; }
  bool SamePart(int a, int b) const { return !Sink(a) && !Sink(b) && part_[a] == part_[b]; }

  bool Leads(int from, int to) const {
    if (Sink(from)) return from == to;
    return bits_[static_cast<std::size_t>(part_[from]) * words_ + to / 64] >> (to % 64) & 1;
  }

 private:
  bool Sink(int id) const { return table_.Next(id).empty(); }
  static void SetBit(std::uint64_t* bits, int id) {
    bits[id / 64] |= std::uint64_t{1} << (id % 64);
  }

  const LinkTable& table_;
  int words_;
  std::vector<int> part_;            // per number: its strongly connected part
  std::vector<std::uint64_t> bits_;  // per part: the numbers it leads to
  std::vector<char> removing_;       // per part: holds a link that removes
};

// A breadth-first search over a link table: each node keeps its first parent, so the path
// back to the start is the shortest and its node count is the chain's complexity.
class ChainSearch {
 public:
  ChainSearch(const LinkTable& table, const Reachability& reach)
      : table_(table),
        reach_(reach),
        parent_(table.size()),
        depth_(table.size()),
        seen_(table.size(), 0),
        closer_(table.size(), 0),
        linking_(table.size(), 0) {
    queue_.reserve(table.size());
  }

  // The nodes reached from `start` within `maxDepth` links, as far as it takes to reach its
  // negation (with `toNegation`) and to see the cycles close. `closing(from, to)` sees, in the
  // order tried, each link from a node within `maxCycleDepth` links (at least 2, for a loop of 4)
  // to a node linking back to the start, until it says it has its cycle. Such a node is seen
  // whether reached before or not: most are next to the start, and they close longer loops too.
  template <class Closing>
  void Run(int start, bool toNegation, int maxDepth, int maxCycleDepth, Closing&& closing) {
    const std::uint32_t last = stamp_;
    NextStamp(stamp_, seen_);
    if (stamp_ < last) {
      std::fill(closer_.begin(), closer_.end(), 0);
      std::fill(linking_.begin(), linking_.end(), 0);
    }
    const int s = table_.Id(start);
    const int t = toNegation ? s ^ 1 : -1;
    // A target the table does not list is reached through the first node linking to it, of
    // those the start can reach: the negations of the start's own list (see ReachesNegation).
    const bool listed = t < 0 || table_.Carries(t);
    const bool reachable = t >= 0 && ReachesNegation(s);
    if (!listed && reachable)
      for (const int next : table_.Next(s)) linking_[next ^ 1] = stamp_;
    // Each link comes with its contrapositive (on a to off b with on b to off a, off a to on b
    // with off b to on a), so the nodes linking to the start are the negations of those its
    // negation links to.
    bool cycles = false;
    if (maxCycleDepth > 0 && reach_.MayLoop(s))
      for (const int negation : table_.Next(s ^ 1)) {
        closer_[negation ^ 1] = stamp_;
        cycles = true;
      }
    queue_.clear();
    Reach(s, -1, 0);
    bool found = !reachable;
    for (std::size_t head = 0; head < queue_.size(); ++head) {
      const int u = queue_[head];
      const int depth = depth_[u];
      if (depth >= maxCycleDepth) cycles = false;  // any deeper would close too long a cycle
      if (found && !cycles) return;
      const bool closes = cycles && depth >= 2;
      if (depth >= maxDepth && !closes) continue;
      if (found && !reach_.SamePart(u, s)) continue;  // leads to no loop through the start
      for (const int v : table_.Next(u)) {
        if (closes && closer_[v] == stamp_ && closing(table_.NodeOf(u), table_.NodeOf(v)))
          cycles = false;
        if (seen_[v] == stamp_ || depth >= maxDepth) continue;
        Reach(v, u, depth + 1);
        if (!found && (v == t || (!listed && linking_[v] == stamp_ && depth + 1 < maxDepth))) {
          if (v != t) {  // reached only to be counted: it leads nowhere
            seen_[t] = stamp_;
            parent_[t] = v;
            depth_[t] = depth + 2;
          }
          found = true;
        }
      }
    }
  }

  // Whether a search from `start` would look for cycles (see Run).
  bool SeeksCycles(int start, int maxCycleDepth) const {
    const int s = table_.Id(start);
    return maxCycleDepth > 0 && reach_.MayLoop(s) && !table_.Next(s ^ 1).empty();
  }

  // The fewest links from `start` to its negation, if at most `maxDepth`; -1 otherwise. Read
  // backwards and negated, such a chain is another from the start to its negation, so the
  // chain's middle node and that node's negation both lie within half its length of the start:
  // the search goes half as deep as Run's and finds the same length (not which shortest chain).
  int LinksToNegation(int start, int maxDepth) {
    NextStamp(stamp_, seen_);
    const int s = table_.Id(start);
    if (!ReachesNegation(s)) return -1;
    // Nodes of depth `limit` need to be seen, not followed.
    const int limit = maxDepth == INT_MAX ? INT_MAX : maxDepth / 2 + maxDepth % 2;
    int shortest = INT_MAX;
    queue_.clear();
    Reach(s, -1, 0);
    for (std::size_t head = 0; head < queue_.size(); ++head) {
      const int u = queue_[head];
      const int depth = depth_[u];
      // Every node within `depth` is seen: any shorter chain would have met itself by now.
      if (depth >= limit || (shortest != INT_MAX && shortest / 2 <= depth)) break;
      for (const int v : table_.Next(u)) {
        if (seen_[v] == stamp_) continue;
        Reach(v, u, depth + 1);
        if (seen_[v ^ 1] == stamp_) shortest = std::min(shortest, depth + 1 + depth_[v ^ 1]);
      }
    }
    return shortest <= maxDepth ? shortest : -1;
  }

  bool Reached(int node) const { return seen_[table_.Id(node)] == stamp_; }

  // Whether the start `s` (a number) leads to its negation at all. Unlisted, the negation is
  // reached through an on node linking to it, whose negation the start links to: a link reaches
  // an on node only along a strong link, whose reverse makes its negation carry, so that is a
  // node of the start's own list.
  bool ReachesNegation(int s) const {
    if (table_.Carries(s ^ 1)) return reach_.Leads(s, s ^ 1);
    for (const int next : table_.Next(s))
      if (reach_.Leads(s, next ^ 1)) return true;
    return false;
  }

  // The path from the start to `node`, start first.
  std::vector<int> Path(int node) const {
    std::vector<int> path;
    PathInto(node, path);
    return path;
  }
  void PathInto(int node, std::vector<int>& path) const {
    path.clear();
    for (int id = table_.Id(node); id >= 0; id = parent_[id]) path.push_back(table_.NodeOf(id));
    std::reverse(path.begin(), path.end());
  }

 private:
  void Reach(int id, int from, int depth) {
    seen_[id] = stamp_;
    parent_[id] = from;
    depth_[id] = depth;
    queue_.push_back(id);
  }

  const LinkTable& table_;
  const Reachability& reach_;
  std::vector<int> parent_, depth_;     // per number: -1 for the start
  std::vector<std::uint32_t> seen_;     // reached in the search of this stamp
  std::vector<std::uint32_t> closer_;   // links back to the start of this stamp
  std::vector<std::uint32_t> linking_;  // links to the target of this stamp
  std::uint32_t stamp_ = 0;
  std::vector<int> queue_;
};

std::vector<ScaleNode> ChainNodes(const std::vector<int>& path) {
  std::vector<ScaleNode> nodes;
  for (const int node : path) nodes.push_back({{NodeCell(node), NodeDigit(node)}, NodeOn(node)});
  return nodes;
}

// What a continuous loop takes: each of its weak links becomes strong, so a digit linked along
// a house leaves the cells that see both ends. A cell linked to itself would keep just its two
// digits, but the players' scale takes nothing there: a loop whose only gain is there is no
// step, and the others rate as if the cell kept its other digits. A candidate of the loop itself
// never goes. `take(link, candidate)` sees them link by link, each link's in the order of its
// first cell's peers, until it says it has enough.
template <class Take>
void ForCycleRemovals(const Grid& g, const std::vector<int>& cycle, Take&& take) {
  const Shape& shape = g.shape();
  for (std::size_t i = 0; i < cycle.size(); ++i) {
    const int from = cycle[i], to = cycle[(i + 1) % cycle.size()];
    const int a = NodeCell(from), b = NodeCell(to), d = NodeDigit(from);
    if (!NodeOn(from) || a == b) continue;  // on to off along a house: a weak link of digit d
    const std::int16_t* peer = &shape.peers[static_cast<std::size_t>(a) * shape.peerCount];
    for (int k = 0; k < shape.peerCount; ++k) {
      const int cell = peer[k];
      if (cell == b || !g.Has(cell, d) || !g.Sees(cell, b)) continue;
      bool own = false;
      for (const int node : cycle) own = own || (NodeCell(node) == cell && NodeDigit(node) == d);
      if (!own && take(i, Candidate{cell, d})) return;
    }
  }
}

// The removals link by link, each link's by cell, each candidate once.
std::vector<Candidate> CycleRemovals(const Grid& g, const std::vector<int>& cycle) {
  std::vector<Candidate> removals;
  std::size_t begin = 0, link = cycle.size();  // where the current link's removals begin
  auto sortLink = [&] {
    std::sort(removals.begin() + begin, removals.end(),
              [](const Candidate& x, const Candidate& y) { return x.cell < y.cell; });
    begin = removals.size();
  };
  ForCycleRemovals(g, cycle, [&](std::size_t i, const Candidate& c) {
    if (i != link) {
      sortLink();
      link = i;
    }
    if (std::find(removals.begin(), removals.begin() + begin, c) == removals.begin() + begin)
      removals.push_back(c);
    return false;
  });
  sortLink();
  return removals;
}

// Whether a loop takes anything, found without listing it: most loops a search closes take
// nothing.
bool CycleRemoves(const Grid& g, const std::vector<int>& cycle) {
  bool any = false;
  ForCycleRemovals(g, cycle, [&](std::size_t, const Candidate&) { return any = true; });
  return any;
}

bool DistinctCandidates(const std::vector<int>& path) {
  for (std::size_t i = 1; i < path.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (path[i] / 2 == path[j] / 2) return false;
  return true;
}

int DistinctCells(const std::vector<int>& path) {
  std::vector<int> cells;
  for (const int node : path)
    if (std::find(cells.begin(), cells.end(), NodeCell(node)) == cells.end())
      cells.push_back(NodeCell(node));
  return static_cast<int>(cells.size());
}

// The best chain found so far, and how long a chain of a given base and kind may be to beat
// it (one found later wins only when it is strictly easier).
class EasiestChain {
 public:
  bool CanWin(double difficulty, int complexity, int kind) const {
    if (!found_) return true;
    ScaleChoice probe;
    probe.step.difficulty = difficulty;
    probe.complexity = complexity;
    probe.kind = kind;
    probe.order = best_.order + 1;
    return EasierChoice(probe, best_);
  }
  // The most nodes a chain of `base` and `kind` may have to win (asked for every start, so
  // kept until the best changes).
  int MaxComplexity(double base, int kind) {
    if (!found_) return INT_MAX;
    for (const Limit& l : limits_)
      if (l.base == base && l.kind == kind) return l.complexity;
    int c = 0;
    while (CanWin(base + ChainLengthTerm(c + 1), c + 1, kind)) ++c;
    limits_.push_back({base, kind, c});
    return c;
  }
  // `position`: where the offer comes in the scan, so that offers found apart (one digit at a
  // time) compare as if found in one scan.
  void Offer(ScaleStep s, int kind, int position) {
    const int complexity = s.complexity;
    if (!CanWin(s.difficulty, complexity, kind)) return;
    best_ = {std::move(s), complexity, kind, position};
    found_ = true;
    limits_.clear();
  }
  // The best of this search and `other` (one found apart, with positions).
  void Adopt(const ScaleChoice& other) {
    if (found_ && !EasierChoice(other, best_)) return;
    best_ = other;
    found_ = true;
    limits_.clear();
  }
  bool found() const { return found_; }
  const ScaleChoice& best() const { return best_; }
  bool Take(ScaleStep& step) const {
    if (!found_) return false;
    step = best_.step;
    return true;
  }

 private:
  struct Limit {
    double base;
    int kind, complexity;
  };
  ScaleChoice best_;
  bool found_ = false;
  std::vector<Limit> limits_;
};

// How many links out a search must go for chains of `maxComplexity` nodes.
int DepthFor(int maxComplexity) {
  return maxComplexity == INT_MAX ? INT_MAX : maxComplexity - 1;
}

}  // namespace

namespace {

const Links kPasses[] = {
    {true, false, true, false},  // X: one digit along houses
    {true, false, false, true},  // Y: bivalue cells joined by a shared digit
    {true, true, true, true},    // X+Y
};
const double kCycleBase[] = {6.5, 6.5, 7.0};
const double kChainBase[] = {6.6, 0, 7.0};

// One pass of `kind` from the numbered starts, into `best`. Offers carry their place in the
// scan (cell, digit, then cycle, chain off, chain on), so that passes over different digits
// compare as one.
void ChainPass(const Grid& g, const Numbering& numbers, int kind, EasiestChain& best) {
  const LinkTable table(g, numbers, kPasses[kind]);
  const Reachability reach(table, kind != 1);  // Y cycles look for no chain's end
  ChainSearch search(table, reach);
  std::vector<int> cycle;  // the loop a search closes, kept between closings
  for (int index = 0; index < g.cells() && !ScaleCancelled(); ++index) {  // row by row
    const int cell = RowMajorCell(g, index);
    for (std::uint32_t m = g.cand(cell) & numbers.digits(); m; m &= m - 1) {
      const int digit = std::countr_zero(m);
      if (kind == 1 && CountDigits(g.cand(cell)) != 2) continue;
      const int position = (index * 32 + digit) * 4;
      const int on = Node(cell, digit, true), off = Node(cell, digit, false);
      // From "on": a cycle back to the start (the first, the shortest: longer ones through
      // the same start score more), or the start turned off. Only as deep as could still win.
      const int maxCycle = best.MaxComplexity(kCycleBase[kind], kind);
      const int maxChain = kind == 1 ? 0 : best.MaxComplexity(kChainBase[kind], kind);
      // Without cycles to look for, the chain's length alone says whether it could win; its
      // nodes are found only then.
      auto mayWin = [&](int from, int maxComplexity) {
        const int links = search.LinksToNegation(from, DepthFor(maxComplexity));
        return links >= 0 &&
               best.CanWin(kChainBase[kind] + ChainLengthTerm(links + 1), links + 1, kind);
      };
      const bool searched =
          kind == 1 || search.SeeksCycles(on, DepthFor(maxCycle)) || mayWin(on, maxChain);
      if (searched)
        search.Run(on, kind != 1, DepthFor(std::max(maxCycle, maxChain)), DepthFor(maxCycle),
                   [&](int from, int to) {
                     search.PathInto(from, cycle);
                     cycle.push_back(to);
                     if (cycle.size() < 4 || !DistinctCandidates(cycle) || !CycleRemoves(g, cycle))
                       return false;
                     std::vector<Candidate> removals = CycleRemovals(g, cycle);
                     ScaleStep s;
                     s.complexity = static_cast<int>(cycle.size());
                     s.name = kind == 0   ? (DistinctCells(cycle) == 4 ? "Generalized X-Wing"
                                                                       : "Bidirectional X-Cycle")
                              : kind == 1 ? "Bidirectional Y-Cycle"
                                          : "Bidirectional Cycle";
                     s.difficulty = kCycleBase[kind] + ChainLengthTerm(s.complexity);
                     s.removals = std::move(removals);
                     s.chain = ChainNodes(cycle);
                     best.Offer(std::move(s), kind, position);
                     return true;  // the first cycle found is the start's
                   });
      if (kind == 1) continue;  // Y chains count only as cycles
      auto chain = [&](int to, const Candidate& c, bool placed, int phase) {
        if (!search.Reached(to)) return;
        const std::vector<int> path = search.Path(to);
        ScaleStep s;
        s.complexity = static_cast<int>(path.size());
        s.name =
            kind == 0 ? (s.complexity == 6 ? "Turbot Fish" : "Forcing X-Chain") : "Forcing Chain";
        s.difficulty = kChainBase[kind] + ChainLengthTerm(s.complexity);
        if (!best.CanWin(s.difficulty, s.complexity, kind)) return;
        (placed ? s.placements : s.removals) = {c};
        s.chain = ChainNodes(path);
        best.Offer(std::move(s), kind, position + phase);
      };
      if (searched) chain(off, {cell, digit}, false, 1);
      // From "off": the start turned on.
      const int maxBack = best.MaxComplexity(kChainBase[kind], kind);
      if (maxBack < 2) continue;
      if (!mayWin(off, maxBack)) continue;
      search.Run(off, true, DepthFor(maxBack), -1, [](int, int) { return false; });
      chain(on, {cell, digit}, true, 2);
    }
  }
}

// What a walk keeps of the X pass: X links keep to one digit, so a digit whose candidates are
// as they were has the same best X chain or cycle as then.
struct KeptXChains {
  std::vector<std::uint32_t> cand;  // the grid's candidates then
  struct Digit {
    bool found = false;
    ScaleChoice best;
  };
  std::vector<Digit> digits;  // per digit
};

bool SameDigit(const std::vector<std::uint32_t>& before, const Grid& g, int digit) {
  for (int cell = 0; cell < g.cells(); ++cell)
    if ((before[cell] ^ g.cand(cell)) >> digit & 1) return false;
  return true;
}

}  // namespace

bool ScaleForcingChainsAndCycles(const Grid& g, ScaleStep& step) {
  return ScaleForcingChainsAndCycles(g, step, nullptr);
}

bool ScaleForcingChainsAndCycles(const Grid& g, ScaleStep& step, ScaleKept* kept) {
  EasiestChain best;                 // kinds 0, 1, 2: X, Y, X+Y
  std::optional<Numbering> numbers;  // of every candidate, made only for a pass over all digits
  auto all = [&]() -> const Numbering& { return numbers ? *numbers : numbers.emplace(g); };
  if (!kept) {
    ChainPass(g, all(), 0, best);
  } else {
    // Each digit on its own, found anew only where its candidates changed, then the easiest
    // of them as the one scan over all digits would take it.
    const auto* before = static_cast<const KeptXChains*>(kept->get());
    if (before && static_cast<int>(before->cand.size()) != g.cells()) before = nullptr;
    auto now = std::make_shared<KeptXChains>();
    now->cand.resize(g.cells());
    for (int cell = 0; cell < g.cells(); ++cell) now->cand[cell] = g.cand(cell);
    now->digits.resize(g.n() + 1);
    for (int d = 1; d <= g.n() && !ScaleCancelled(); ++d) {
      if (before && SameDigit(before->cand, g, d)) {
        now->digits[d] = before->digits[d];
      } else {
        EasiestChain own;
        ChainPass(g, Numbering(g, DigitBit(d)), 0, own);
        now->digits[d] = {own.found(), own.best()};
      }
      if (now->digits[d].found) best.Adopt(now->digits[d].best);
    }
    if (!ScaleCancelled()) *kept = std::move(now);
  }
  for (int kind = 1; kind < 3; ++kind) {
    // A later pass has a base no lower, so it may have nothing left to beat.
    if (best.MaxComplexity(kCycleBase[kind], kind) < 4 &&
        (kind == 1 || best.MaxComplexity(kChainBase[kind], kind) < 2))
      continue;
    if (kind == 1)
      ChainPass(g, Numbering(g, ~0u, true), kind, best);
    else
      ChainPass(g, all(), kind, best);
  }
  return best.Take(step);
}

// The same search as the triplets': the reference takes pairs of cells that share no house as
// readily as aligned ones, and reads the pairs row by row.
bool ScaleAlignedPairExclusion(const Grid& g, ScaleStep& step) {
  return ScaleAlignedExclusion(g, 2, step);
}

}  // namespace numquill
