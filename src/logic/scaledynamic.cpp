// Nishio, cell and region forcing chains (static), and dynamic forcing chains. A branch takes
// one candidate as on or off and follows its consequences; a dynamic branch also strikes every
// candidate it turns off from a scratch copy of the grid, so later steps see the smaller grid,
// and a node so derived counts the strikes it rests on among its parents.
//
// One pass runs each start once and keeps what it reached (a start serves its contradiction,
// its double, its cell and every house holding it), then weighs the conclusions easiest kind
// first, counting a conclusion's nodes only as far as it could still beat the best one found.
// At nesting levels 1 to 5 a branch that stalls takes in the finds of nested rules
// (scalenested.h); a chain among them adds its own node count once to what rests on it.
#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "logic/scale.h"
#include "logic/scalenested.h"

namespace numquill {

namespace {

// What one branch reached: its nodes in the order reached, each with its parents (as places in
// that order), a floor under its complexity and the nested chain it was taken in from; the
// node count of each such chain; and its candidates both on and off, as the places of their
// two nodes.
struct BranchView {
  std::span<const int> nodes;
  std::span<const int> parentEnd;  // node i's parents: parents[parentEnd[i] .. parentEnd[i + 1])
  std::span<const int> parents;
  std::span<const int> floor;
  std::span<const int> group;  // per node: its nested chain, or -1
  std::span<const int> groupComplexity;
  std::span<const std::pair<int, int>> contradictions;
};

// Complexity's scratch: marks by stamp (a branch's nodes, then its nested chains) and a stack,
// kept from count to count; and the lists of Common. One a pass: a branch that runs may weigh
// a pass of its own (nested dynamic chains).
struct Marks {
  std::vector<std::uint32_t> seen;
  std::uint32_t stamp = 0;
  std::vector<int> stack;
  std::vector<int> nodes, places;
};

// Walks node i of `b` and all its ancestors once each, depth first (parents in order), while
// `visit(k)` of each node walked returns true.
template <class Visit>
void WalkAncestors(const BranchView& b, int i, Marks& marks, Visit&& visit) {
  const std::size_t size = b.nodes.size() + b.groupComplexity.size();
  if (marks.seen.size() < size) marks.seen.resize(size, 0);
  NextStamp(marks.stamp, marks.seen);
  marks.stack.clear();
  marks.stack.push_back(i);
  while (!marks.stack.empty()) {
    const int k = marks.stack.back();
    marks.stack.pop_back();
    if (marks.seen[k] == marks.stamp) continue;
    marks.seen[k] = marks.stamp;
    if (!visit(k)) return;
    for (int p = b.parentEnd[k]; p < b.parentEnd[k + 1]; ++p) marks.stack.push_back(b.parents[p]);
  }
}

// The distinct nodes among node i of `b` and all its ancestors, and the nodes of each distinct
// nested chain they rest on, counted no further than `limit`: a count that reaches it means
// only "at least that many".
int Complexity(const BranchView& b, int i, int limit, Marks& marks) {
  int count = 0;
  WalkAncestors(b, i, marks, [&](int k) {
    ++count;
    if (const int group = b.group[k]; group >= 0) {
      std::uint32_t& seen = marks.seen[b.nodes.size() + group];
      if (seen != marks.stamp) {
        seen = marks.stamp;
        count += b.groupComplexity[group];
      }
    }
    return count < limit;
  });
  return count;
}

// Adds node i of `b` and all its ancestors to `out` (another branch's may be there already).
void Ancestors(const BranchView& b, int i, std::vector<int>& out, Marks& marks) {
  WalkAncestors(b, i, marks, [&](int k) {
    out.push_back(b.nodes[k]);
    return true;
  });
}

// One branch as it runs: the nodes it reached, each with the parents of its first derivation.
class Branch {
 public:
  explicit Branch(const Grid& g)
      : g_(&g),
        index_(static_cast<std::size_t>(g.cells()) * 64, -1),
        cand_(g.cells()),
        places_(static_cast<std::size_t>(3 * g.n()) * (g.n() + 1)),
        nestedGrid_(g) {
    for (int cell = 0; cell < g.cells(); ++cell) cand_[cell] = g.cand(cell);
    for (int unit = 0; unit < 3 * g.n(); ++unit)
      for (int d = 0; d <= g.n(); ++d) places_[PlacesAt(unit, d)] = g.Places(unit, d);
  }

  // Follows `start` to its end. `dynamic` strikes candidates from the scratch grid as they turn
  // off; `y` adds the links inside a cell to those along houses; `level` above 0 takes in that
  // level's nested rules when the links stall. A branch that turns some candidate both on and
  // off goes on all the same: what it reaches still holds of the cases the other branches cover.
  void Run(int start, bool dynamic, bool y, int level) {
    Reset();
    dynamic_ = dynamic;
    y_ = y;
    Mark(start, {});
    if (FollowsStaticLinks(dynamic, y, level)) {
      for (std::size_t head = 0; head < nodes_.size(); ++head) {
        const int self[] = {static_cast<int>(head)};
        const int node = nodes_[head];
        for (int e = linkBegin_[node]; e < linkBegin_[node + 1]; ++e) Mark(links_[e], self);
      }
      return;
    }
    std::size_t head = 0;
    for (;;) {
      for (; head < nodes_.size(); ++head) Follow(static_cast<int>(head));
      if (level == 0 || !Nested(level)) break;
    }
  }

  BranchView View() const {
    return {nodes_, parentEnd_, parents_, floor_, group_, groupComplexity_, contradictions_};
  }

  // Whether a branch of these kinds follows the static links to their end, so that what it
  // reaches is all the links lead to from its start.
  bool FollowsStaticLinks(bool dynamic, bool y, int level) {
    return !dynamic && y && level == 0 && StaticLinks();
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
    floor_.clear();
    group_.clear();
    groupComplexity_.clear();
    contradictions_.clear();
  }

  // `parents` are places in nodes_, all distinct: a node rests on each of them, and on more
  // nodes than any one of them. A node of nested chain `group` also counts that chain, which
  // none of its parents rests on (they were all reached before the chain was found).
  void Mark(int node, std::span<const int> parents, int group = -1) {
    if (index_[node] >= 0) return;
    const int i = static_cast<int>(nodes_.size());
    index_[node] = i;
    nodes_.push_back(node);
    int floor = static_cast<int>(parents.size());
    for (const int p : parents) floor = std::max(floor, floor_[p]);
    floor_.push_back(floor + 1 + (group >= 0 ? groupComplexity_[group] : 0));
    group_.push_back(group);
    if (parents.size() == 1)  // most links: one node leads to the next
      parents_.push_back(parents[0]);
    else
      parents_.insert(parents_.end(), parents.begin(), parents.end());
    parentEnd_.push_back(static_cast<int>(parents_.size()));
    if (index_[node ^ 1] >= 0)
      contradictions_.push_back(NodeOn(node) ? std::pair{i, index_[node ^ 1]}
                                             : std::pair{index_[node ^ 1], i});
    if (dynamic_ && !NodeOn(node)) Strike(NodeCell(node), NodeDigit(node));
  }
  void MarkOnNodes(int node) {  // the parents in parentScratch_, as nodes
    for (int& p : parentScratch_) p = index_[p];
    Mark(node, parentScratch_);
  }

  // The scratch grid's candidates and places of a digit in a unit, kept together as the grid
  // keeps them: Follow asks for places far more often than it strikes. A static branch never
  // strikes, so they stay the grid's own.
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

  // A static branch along houses and cells follows the same links wherever it meets a node, so
  // they are listed once, in the order Follow takes them, for the grid's every node. Only where
  // every empty cell keeps two candidates and every digit two places in a house or none: there
  // nothing is ever left without a candidate, which Follow treats apart.
  bool StaticLinks() {
    if (linksBuilt_) return !linkBegin_.empty();
    linksBuilt_ = true;
    const Grid& g = *g_;
    const Shape& shape = g.shape();
    for (int cell = 0; cell < g.cells(); ++cell)
      if (!g.value(cell) && CountDigits(g.cand(cell)) < 2) return false;
    for (int unit = 0; unit < 3 * g.n(); ++unit)
      for (int d = 1; d <= g.n(); ++d)
        if (CountDigits(g.Places(unit, d)) == 1) return false;
    linkBegin_.assign(static_cast<std::size_t>(g.cells()) * 64 + 1, 0);
    for (int node = 0; node < g.cells() * 64; ++node) {
      linkBegin_[node] = static_cast<int>(links_.size());
      const int cell = NodeCell(node), digit = NodeDigit(node);
      if (!g.Has(cell, digit)) continue;
      const std::uint32_t others = g.cand(cell) & ~DigitBit(digit);
      if (NodeOn(node)) {
        for (std::uint32_t m = others; m; m &= m - 1)
          links_.push_back(Node(cell, std::countr_zero(m), false));
        for (int k = 0; k < 3; ++k) {
          const int unit = shape.unitOf[cell * 3 + k];
          for (std::uint32_t m = g.Places(unit, digit) & ~(1u << shape.posIn[cell * 3 + k]); m;
               m &= m - 1)
            links_.push_back(Node(g.UnitCell(unit, std::countr_zero(m)), digit, false));
        }
        continue;
      }
      if ((others & (others - 1)) == 0)
        links_.push_back(Node(cell, std::countr_zero(others), true));
      for (int k = 0; k < 3; ++k) {
        const int unit = shape.unitOf[cell * 3 + k];
        const std::uint32_t rest = g.Places(unit, digit) & ~(1u << shape.posIn[cell * 3 + k]);
        if ((rest & (rest - 1)) == 0)
          links_.push_back(Node(g.UnitCell(unit, std::countr_zero(rest)), digit, true));
      }
    }
    linkBegin_.back() = static_cast<int>(links_.size());
    return true;
  }

  void Follow(int i) {
    const Grid& g = *g_;
    const int node = nodes_[i];
    const int cell = NodeCell(node), digit = NodeDigit(node);
    const Shape& shape = g.shape();
    const int self[] = {i};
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
      if (left != 0 && (left & (left - 1)) == 0) {
        parentScratch_.clear();
        for (std::uint32_t m = g.cand(cell) & ~left; m; m &= m - 1)
          parentScratch_.push_back(Node(cell, std::countr_zero(m), false));
        MarkOnNodes(Node(cell, std::countr_zero(left), true));
      }
    }
    for (int k = 0; k < 3; ++k) {
      const int unit = shape.unitOf[cell * 3 + k];
      const std::uint32_t others =
          places_[PlacesAt(unit, digit)] & ~(1u << shape.posIn[cell * 3 + k]);
      if (others == 0) EmptiedHouse(unit, digit);
      if (others == 0 || (others & (others - 1)) != 0) continue;
      parentScratch_.clear();
      for (std::uint32_t m = g.Places(unit, digit) & ~others; m; m &= m - 1)
        parentScratch_.push_back(Node(g.UnitCell(unit, std::countr_zero(m)), digit, false));
      MarkOnNodes(Node(g.UnitCell(unit, std::countr_zero(others)), digit, true));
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
    MarkOnNodes(nodeOf(last) ^ 1);
  }

  void EmptiedHouse(int unit, int digit) {
    const Grid& g = *g_;
    Emptied(g.Places(unit, digit),
            [&](int pos) { return Node(g.UnitCell(unit, pos), digit, false); });
  }

  // When the links give nothing more: the finds of the level's first nested rule that takes
  // something off the branch's grid, each resting on the strikes it needs.
  bool Nested(int level) {
    Grid& h = nestedGrid_;
    h = *g_;
    for (const int node : nodes_)
      if (!NodeOn(node)) h.Remove(NodeCell(node), NodeDigit(node));
    bool added = false;
    for (const NestedFind& find : NestedFinds(*g_, h, level)) {
      parentScratch_.clear();
      for (const int node : find.premises) parentScratch_.push_back(index_[node]);
      int group = -1;
      for (const int node : find.removals) {
        if (index_[node] >= 0) continue;
        if (find.complexity > 0 && group < 0) {
          group = static_cast<int>(groupComplexity_.size());
          groupComplexity_.push_back(find.complexity);
        }
        Mark(node, parentScratch_, group);
        added = true;
      }
    }
    return added;
  }

  const Grid* g_;
  std::vector<int> index_;                    // per node: its place in nodes_, or -1
  std::vector<std::uint32_t> cand_, places_;  // the scratch grid
  std::vector<int> nodes_, parentEnd_, parents_, floor_;
  std::vector<int> group_;            // per node: the nested chain it was taken in from, or -1
  std::vector<int> groupComplexity_;  // per nested chain: its node count
  std::vector<std::pair<int, int>> contradictions_;
  std::vector<int> parentScratch_;
  Grid nestedGrid_;
  bool dynamic_ = false, y_ = true;
  bool linksBuilt_ = false;
  std::vector<int> linkBegin_, links_;  // StaticLinks': per node, the nodes it leads to
};

// The branches of one pass, each run once and kept in flat tables; what each reached also as
// a bitset over the grid's candidates, two bits each, so nodes common to branches are a few
// ANDs.
class Pass {
 public:
  Pass(const Grid& g, bool dynamic, bool y, int level)
      : g_(&g),
        branch_(g),
        dense_(static_cast<std::size_t>(g.cells()) * 64, -1),
        keptOf_(dense_.size(), -1),
        where_(dense_.size(), -1),
        dynamic_(dynamic),
        y_(y),
        level_(level) {
    int count = 0;
    for (int cell = 0; cell < g.cells(); ++cell)
      for (std::uint32_t m = g.cand(cell); m; m &= m - 1) {
        dense_[Node(cell, std::countr_zero(m), false)] = count++;
        dense_[Node(cell, std::countr_zero(m), true)] = count++;
      }
    words_ = (count + 63) / 64;
  }

  const Grid& grid() const { return *g_; }

  // The branch from `start`, run the first time it is asked for. Its handle stays good for the
  // pass; a view of it only until the next branch runs.
  int Run(int start) {
    if (keptOf_[start] >= 0) return keptOf_[start];
    branch_.Run(start, dynamic_, y_, level_);
    const BranchView b = branch_.View();
    Kept k{Size(nodes_),          Size(parents_), Size(groupComplexity_), Size(contradictions_),
           Size(bits_),           Size(b.nodes),  Size(b.parents),        Size(b.groupComplexity),
           Size(b.contradictions)};
    nodes_.insert(nodes_.end(), b.nodes.begin(), b.nodes.end());
    parentEnd_.insert(parentEnd_.end(), b.parentEnd.begin(), b.parentEnd.end());
    parents_.insert(parents_.end(), b.parents.begin(), b.parents.end());
    floor_.insert(floor_.end(), b.floor.begin(), b.floor.end());
    group_.insert(group_.end(), b.group.begin(), b.group.end());
    groupComplexity_.insert(groupComplexity_.end(), b.groupComplexity.begin(),
                            b.groupComplexity.end());
    contradictions_.insert(contradictions_.end(), b.contradictions.begin(), b.contradictions.end());
    bits_.resize(bits_.size() + words_, 0);
    for (const int node : b.nodes) SetBit(k.bits, dense_[node]);
    keptOf_[start] = Size(kept_);
    kept_.push_back(k);
    return keptOf_[start];
  }

  // The branch from `start` for one look: the kept one, else run without keeping it (the view
  // lasts until the next branch runs).
  BranchView Look(int start) {
    if (keptOf_[start] >= 0) return View(keptOf_[start]);
    branch_.Run(start, dynamic_, y_, level_);
    return branch_.View();
  }

  // Whether the branches of `starts` could share a conclusion. Where every branch follows the
  // static links to their end, what the links lead to from each start (worked out for all of
  // them at once) says; elsewhere they may.
  bool MayMeet(std::span<const int> starts) {
    if (!reachBuilt_) {
      reachBuilt_ = true;
      if (branch_.FollowsStaticLinks(dynamic_, y_, level_)) reach_.emplace(*g_);
    }
    if (!reach_) return true;
    int compact[32];
    for (std::size_t j = 0; j < starts.size(); ++j) compact[j] = reach_->Of(starts[j]);
    return reach_->Common(std::span<const int>(compact, starts.size()), meet_);
  }

  // A static branch derives each node from one parent, so its floors are its complexities;
  // not so once nested finds (several premises, chains of their own) come in.
  bool ExactFloors() const { return !dynamic_ && level_ == 0; }

  BranchView View(int handle) const {
    const Kept& k = kept_[handle];
    // parentEnd_ holds count + 1 entries a branch, so branch h's begin at nodes + h.
    return {std::span(nodes_).subspan(k.nodes, k.count),
            std::span(parentEnd_).subspan(k.nodes + handle, k.count + 1),
            std::span(parents_).subspan(k.parents, k.parentCount),
            std::span(floor_).subspan(k.nodes, k.count),
            std::span(group_).subspan(k.nodes, k.count),
            std::span(groupComplexity_).subspan(k.groups, k.groupCount),
            std::span(contradictions_).subspan(k.contradictions, k.contradictionCount)};
  }

  // The nodes every branch of `handles` reached, none of them about the starts' own candidates,
  // in the order the first reached them; with each one's place in every branch, branch by
  // branch (the first entry of each row is the place in the first branch).
  void Common(std::span<const int> handles, std::span<const int> starts, std::vector<int>& nodes,
              std::vector<int>& places) {
    nodes.clear();
    places.clear();
    common_.assign(bits_.begin() + kept_[handles[0]].bits,
                   bits_.begin() + kept_[handles[0]].bits + words_);
    for (std::size_t j = 1; j < handles.size(); ++j)
      for (int w = 0; w < words_; ++w) common_[w] &= bits_[kept_[handles[j]].bits + w];
    for (const int s : starts) {
      ClearBit(common_, dense_[s]);
      ClearBit(common_, dense_[s ^ 1]);
    }
    bool any = false;
    for (const std::uint64_t w : common_) any = any || w != 0;
    if (!any) return;
    const BranchView first = View(handles[0]);
    for (int i = 0; i < Size(first.nodes); ++i)
      if (HasBit(common_, dense_[first.nodes[i]])) nodes.push_back(first.nodes[i]);
    const std::size_t count = handles.size();
    places.resize(nodes.size() * count);
    for (std::size_t j = 0; j < count; ++j) {
      const BranchView b = View(handles[j]);
      for (int i = 0; i < Size(b.nodes); ++i) where_[b.nodes[i]] = i;
      for (std::size_t x = 0; x < nodes.size(); ++x) places[x * count + j] = where_[nodes[x]];
      for (const int node : b.nodes) where_[node] = -1;
    }
  }

  bool Reached(int handle, int node) const {
    const int id = dense_[node];
    return bits_[kept_[handle].bits + id / 64] >> (id % 64) & 1;
  }

 private:
  struct Kept {
    int nodes, parents, groups, contradictions, bits;  // where its tables begin
    int count, parentCount, groupCount, contradictionCount;
  };
  template <class T>
  static int Size(const T& v) {
    return static_cast<int>(v.size());
  }
  void SetBit(int at, int id) { bits_[at + id / 64] |= std::uint64_t{1} << (id % 64); }
  static void ClearBit(std::vector<std::uint64_t>& bits, int id) {
    bits[id / 64] &= ~(std::uint64_t{1} << (id % 64));
  }
  static bool HasBit(const std::vector<std::uint64_t>& bits, int id) {
    return bits[id / 64] >> (id % 64) & 1;
  }

  const Grid* g_;
  Branch branch_;
  bool reachBuilt_ = false;
  std::optional<StaticGraph> reach_;
  std::vector<std::uint64_t> meet_;  // MayMeet's
  std::vector<int> dense_;           // per node: its number among the grid's candidates' nodes
  std::vector<int> keptOf_;          // per start node: its handle, or -1
  std::vector<int> where_;           // per node: its place in the branch being read, or -1
  std::vector<Kept> kept_;
  std::vector<int> nodes_, parentEnd_, parents_, floor_, group_, groupComplexity_;
  std::vector<std::pair<int, int>> contradictions_;
  std::vector<std::uint64_t> bits_, common_;
  int words_ = 0;
  bool dynamic_, y_;
  int level_;
};

enum Kind { kDouble = 0, kCell = 4, kRegion = 5, kContradiction = 6 };

// The easiest conclusion offered: by complexity (the difficulty follows it, all offers sharing
// a base), then kind, then the order offered. Offers of one kind come in the order the scale
// finds them, so a later one of equal complexity and kind never wins. With `collect` each
// offer is handed on instead, with what it rests on (the dynamic chains nested in others'
// branches), unless one as easy came earlier for the same node: the nested rule takes the node
// from the easiest chain, the first of equal ones, so it never uses the later.
class Best {
 public:
  Best() = default;
  Best(const DynamicConclusion* collect, const Grid& g)
      : collect_(collect), collected_(static_cast<std::size_t>(g.cells()) * 64, INT_MAX) {}
  bool Collecting() const { return collect_ != nullptr; }

  // Offers of `kind` concluding `node` count only below this complexity.
  int Limit(int kind, int node) const {
    if (collect_) return collected_[node];
    if (!found_) return INT_MAX;
    return kind < kind_ ? complexity_ + 1 : complexity_;
  }
  // `ancestors(out)` adds the nodes the conclusion `node` rests on; asked only when collecting.
  template <class Ancestors>
  void Offer(int node, int complexity, int kind, const std::string& name,
             std::span<const int> starts, Ancestors&& ancestors) {
    if (complexity >= Limit(kind, node)) return;
    if (collect_) {
      collected_[node] = complexity;
      scratch_.clear();
      ancestors(scratch_);
      (*collect_)(node, complexity, scratch_);
      return;
    }
    found_ = true;
    node_ = node;
    complexity_ = complexity;
    kind_ = kind;
    name_ = name;
    starts_.assign(starts.begin(), starts.end());
  }
  bool Take(double base, ScaleStep& step) const {
    if (!found_) return false;
    step = ScaleStep{};
    step.name = name_;
    step.difficulty = base + ChainLengthTerm(complexity_);
    step.complexity = complexity_;
    const Candidate c{NodeCell(node_), NodeDigit(node_)};
    if (NodeOn(node_))
      step.placements = {c};
    else
      step.removals = {c};
    for (const int start : starts_) {
      step.starts.push_back({{NodeCell(start), NodeDigit(start)}, NodeOn(start)});
      if (std::find(step.cells.begin(), step.cells.end(), NodeCell(start)) == step.cells.end())
        step.cells.push_back(NodeCell(start));
    }
    return true;
  }

 private:
  const DynamicConclusion* collect_ = nullptr;
  std::vector<int> collected_;  // per node: the least complexity handed on
  std::vector<int> scratch_;
  bool found_ = false;
  int node_ = 0, complexity_ = 0, kind_ = 0;
  std::string name_;
  std::vector<int> starts_;
};

// The sum of the complexities of one node in several branches (its place in each), or no less
// than `limit` when that sum reaches it.
int SumOfComplexities(Pass& pass, std::span<const int> handles, std::span<const int> places,
                      int limit, Marks& marks) {
  int floor = 0;
  for (std::size_t j = 0; j < handles.size(); ++j) floor += pass.View(handles[j]).floor[places[j]];
  if (floor >= limit) return limit;
  if (pass.ExactFloors()) return floor;
  int sum = 0;
  for (std::size_t j = 0; j < handles.size() && sum < limit; ++j)
    sum += Complexity(pass.View(handles[j]), places[j], limit - sum, marks);
  return sum;
}

// Whether a dynamic branch along houses alone from `start` breaks the board: the same
// inferences as Branch::Follow's without a cell's links, on its digit's places alone and without
// what each rests on, stopping at the first candidate both on and off or house left without a
// place. The rules only ever strike more, so any order of following them meets the same break.
bool BreaksAlongHouses(const Grid& g, int start) {
  const int digit = NodeDigit(start);
  const Shape& shape = g.shape();
  constexpr int kOn = 1, kOff = 2;
  std::array<std::uint8_t, 625> state;   // per cell
  std::array<std::uint32_t, 75> struck;  // per unit: the places turned off
  std::array<int, 2 * 625> queue;        // cell * 2 + on
  std::fill_n(state.begin(), g.cells(), 0);
  std::fill_n(struck.begin(), 3 * g.n(), 0);
  int head = 0, tail = 0;
  auto mark = [&](int cell, bool on) {
    const int flag = on ? kOn : kOff;
    if (state[cell] & flag) return false;
    if (state[cell]) return true;  // the other way already
    state[cell] = static_cast<std::uint8_t>(flag);
    if (!on)
      for (int k = 0; k < 3; ++k)
        struck[shape.unitOf[cell * 3 + k]] |= 1u << shape.posIn[cell * 3 + k];
    queue[tail++] = cell * 2 + on;
    return false;
  };
  if (mark(NodeCell(start), NodeOn(start))) return true;
  while (head < tail) {
    const int cell = queue[head] / 2;
    const bool on = queue[head++] % 2;
    for (int k = 0; k < 3; ++k) {
      const int unit = shape.unitOf[cell * 3 + k];
      const std::uint32_t left = g.Places(unit, digit) & ~struck[unit];
      if (on) {
        for (std::uint32_t m = left & ~(1u << shape.posIn[cell * 3 + k]); m; m &= m - 1)
          if (mark(g.UnitCell(unit, std::countr_zero(m)), false)) return true;
        continue;
      }
      if (left == 0) return true;
      if ((left & (left - 1)) == 0 && mark(g.UnitCell(unit, std::countr_zero(left)), true))
        return true;
    }
  }
  return false;
}

// A start that breaks the board: on makes some candidate both on and off, so the start is off
// (or the other way round). The branch's complexity is that of its cheapest such candidate
// (the first of them on a tie). `keep` keeps the branches for the kinds weighed after.
void Contradiction(Pass& pass, int start, bool keep, const std::string& name, Best& best,
                   Marks& marks) {
  const BranchView b = keep ? pass.View(pass.Run(start)) : pass.Look(start);
  if (b.contradictions.empty()) return;
  int cheapest = best.Limit(kContradiction, start ^ 1);
  std::pair<int, int> at{-1, -1};
  for (const auto& pair : b.contradictions) {
    const auto [up, down] = pair;
    if (b.floor[up] + b.floor[down] >= cheapest) continue;
    const int c = Complexity(b, up, cheapest, marks);
    if (c >= cheapest) continue;
    const int sum = c + Complexity(b, down, cheapest - c, marks);
    if (sum < cheapest) {
      cheapest = sum;
      at = pair;
    }
  }
  const int assumed[] = {start};
  best.Offer(start ^ 1, cheapest, kContradiction, name, assumed, [&](std::vector<int>& out) {
    Ancestors(b, at.second, out, marks);  // the candidate off, then on
    Ancestors(b, at.first, out, marks);
  });
}

// Every start, on then off, row by row: those of cells of `minCandidates` or more.
void Contradictions(Pass& pass, int minCandidates, bool keep, const std::string& name, Best& best,
                    Marks& marks) {
  const Grid& g = pass.grid();
  for (int index = 0; index < g.cells() && !ScaleCancelled(); ++index) {  // row by row
    const int cell = RowMajorCell(g, index);
    const std::uint32_t cand = g.cand(cell);
    if (cand == 0 || (minCandidates >= 2 && (cand & (cand - 1)) == 0)) continue;
    for (std::uint32_t m = cand; m; m &= m - 1)
      for (const bool on : {true, false})
        Contradiction(pass, Node(cell, std::countr_zero(m), on), keep, name, best, marks);
  }
}

// The conclusions every branch of `starts` reaches (none of them about the starts' own
// candidates), each with the sum of its branches' complexities.
void Common(Pass& pass, std::span<const int> starts, const std::string& name, int kind, Best& best,
            Marks& marks) {
  // Most cells' and regions' branches share nothing: where the links' reach says so, none of
  // them need run.
  if (!pass.MayMeet(starts)) return;
  int handles[32];
  for (std::size_t j = 0; j < starts.size(); ++j) handles[j] = pass.Run(starts[j]);
  const std::span<const int> hs(handles, starts.size());
  pass.Common(hs, starts, marks.nodes, marks.places);
  for (std::size_t x = 0; x < marks.nodes.size(); ++x) {
    const std::span<const int> at =
        std::span<const int>(marks.places).subspan(x * starts.size(), starts.size());
    const int c = SumOfComplexities(pass, hs, at, best.Limit(kind, marks.nodes[x]), marks);
    best.Offer(marks.nodes[x], c, kind, name, starts, [&](std::vector<int>& out) {
      for (std::size_t j = 0; j < hs.size(); ++j) Ancestors(pass.View(hs[j]), at[j], out, marks);
    });
  }
}

// Cell forcing chains (every candidate of a cell), then region forcing chains (every place of a
// digit in a house). `minCell` is the fewest candidates a cell needs to be tried.
void CellsAndRegions(Pass& pass, int minCell, bool regionNeedsThree, const std::string& cellName,
                     const std::string& regionName, Best& best, Marks& marks) {
  const Grid& g = pass.grid();
  int starts[32];
  for (int index = 0; index < g.cells() && !ScaleCancelled(); ++index) {  // row by row
    const int cell = RowMajorCell(g, index);
    if (CountDigits(g.cand(cell)) < minCell) continue;
    int count = 0;
    for (std::uint32_t m = g.cand(cell); m; m &= m - 1)
      starts[count++] = Node(cell, std::countr_zero(m), true);
    Common(pass, std::span<const int>(starts, count), cellName, kCell, best, marks);
  }
  for (int unit = 0; unit < 3 * g.n() && !ScaleCancelled(); ++unit)
    for (int d = 1; d <= g.n(); ++d) {
      const std::uint32_t places = g.Places(unit, d);
      if (CountDigits(places) < 2) continue;
      const int first = g.UnitCell(unit, std::countr_zero(places));
      if (regionNeedsThree && CountDigits(g.cand(first)) < 3) continue;
      int count = 0;
      for (std::uint32_t m = places; m; m &= m - 1)
        starts[count++] = Node(g.UnitCell(unit, std::countr_zero(m)), d, true);
      Common(pass, std::span<const int>(starts, count), regionName, kRegion, best, marks);
    }
}

// Double: on and off of one candidate agree (cells of three candidates or more).
void Doubles(Pass& pass, const std::string& name, Best& best, Marks& marks) {
  const Grid& g = pass.grid();
  for (int index = 0; index < g.cells() && !ScaleCancelled(); ++index) {  // row by row
    const int cell = RowMajorCell(g, index);
    if (CountDigits(g.cand(cell)) < 3) continue;
    for (std::uint32_t m = g.cand(cell); m; m &= m - 1) {
      const int start = Node(cell, std::countr_zero(m), true);
      const int starts[] = {start, start ^ 1};
      Common(pass, starts, name, kDouble, best, marks);
    }
  }
}

void DynamicPasses(const Grid& g, int level, Best& best) {
  static const char* const suffixes[] = {"",
                                         " (+)",
                                         " (+ Forcing Chains)",
                                         " (+ Multiple Forcing Chains)",
                                         " (+ Dynamic Forcing Chains)",
                                         " (+ Dynamic Forcing Chains (+ Forcing Chains))"};
  const std::string suffix = suffixes[level];
  const std::string contradiction = "Dynamic Contradiction Forcing Chains" + suffix,
                    dbl = "Dynamic Double Forcing Chains" + suffix,
                    cell = "Dynamic Cell Forcing Chains" + suffix,
                    region = "Dynamic Region Forcing Chains" + suffix;
  Pass pass(g, true, true, level);
  Marks marks;
  // Weighing, the kinds easiest first so each one's count stops as early as it can; collecting,
  // in the scale's order, since a nested rule takes a candidate from the first of equal chains.
  const bool collecting = best.Collecting();
  if (collecting) Contradictions(pass, 2, true, contradiction, best, marks);
  Doubles(pass, dbl, best, marks);
  CellsAndRegions(pass, 2, false, cell, region, best, marks);
  if (!collecting) Contradictions(pass, 2, false, contradiction, best, marks);
}

}  // namespace

bool ScaleNishio(const Grid& g, ScaleStep& step, const ScaleChanges* changes) {
  // Along houses alone a branch keeps to its start's digit, so one whose digit's places are as
  // they were when this search last found nothing finds nothing again.
  const std::uint32_t digits = changes ? changes->Digits() : ~0u;
  // Only the starts that break the board have a branch worth weighing, and most grids have
  // none: then no branch is set up at all.
  std::vector<int> starts;
  for (int index = 0; index < g.cells() && !ScaleCancelled(); ++index) {  // row by row
    const int cell = RowMajorCell(g, index);
    for (std::uint32_t m = g.cand(cell) & digits; m; m &= m - 1)
      for (const bool on : {true, false})
        if (BreaksAlongHouses(g, Node(cell, std::countr_zero(m), on)))
          starts.push_back(Node(cell, std::countr_zero(m), on));
  }
  if (starts.empty()) return false;
  Pass pass(g, true, false, 0);
  Best best;
  Marks marks;
  for (std::size_t i = 0; i < starts.size() && !ScaleCancelled(); ++i)
    Contradiction(pass, starts[i], false, "Nishio Forcing Chains", best, marks);
  return best.Take(7.5, step);
}

bool ScaleCellRegionChains(const Grid& g, ScaleStep& step) {
  Pass pass(g, false, true, 0);
  Best best;
  Marks marks;
  CellsAndRegions(pass, 3, true, "Cell Forcing Chains", "Region Forcing Chains", best, marks);
  return best.Take(8.0, step);
}

bool ScaleDynamicChains(const Grid& g, int level, ScaleStep& step) {
  Best best;
  DynamicPasses(g, level, best);
  return best.Take(8.5 + 0.5 * level, step);
}

void DynamicConclusions(const Grid& g, int level, const DynamicConclusion& found) {
  Best best(&found, g);
  DynamicPasses(g, level, best);
}

}  // namespace numquill
