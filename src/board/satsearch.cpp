/*
 * Decides whether a board can be completed, by conflict-driven clause learning. Variable v = cell
 * * 32 + digit says that the cell holds the digit; literal 2 * v asserts it and 2 * v + 1 denies
 * it. Start loads a board through Build; Run then alternates Propagate with a guess from
 * PickBranch, and answers a conflict under a guess with Analyze, Backtrack and a learnt clause.
 * trail_ holds the assignments in order and trailLim_ the place where each guess began. This state
 * outlives Run, so a search can be resumed, or narrowed by Exclude to ask for another completion.
 */
#include "board/satsearch.h"

#include <algorithm>
#include <bit>

namespace numquill {

namespace {

// The Luby sequence 1 1 2 1 1 2 4 1 1 2 ..., element x (from 0).
long long Luby(long long x) {
  // Finds the smallest block of length 2^k - 1 that reaches x, then narrows to the part holding x
  // until x is a block's last element. For x = 6 the size grows 1, 3, 7 with seq 2, and 6 ends
  // that block, so the result is 4.
  long long size = 1, seq = 0;
  while (size < x + 1) {
    ++seq;
    size = 2 * size + 1;
  }
  while (size - 1 != x) {
    size = (size - 1) >> 1;
    --seq;
    x %= size;
  }
  return 1LL << seq;
}

}  // namespace

bool SatSearch::Build(const std::uint8_t* value, const std::uint32_t* cand) {
  const int cells = shape_.cells, n = shape_.n;
  // The arrays keep their size from one question to the next: setting up is then a fill, not a
  // round of allocations, which counts when questions take a millisecond.
  if (vars_ != cells * 32) {
    vars_ = cells * 32;
    litValue_.resize(2 * static_cast<std::size_t>(vars_));
    phase_.resize(vars_);
    level_.resize(vars_);
    // The reasons are not refilled for the next question: they are read for variables above level
    // 0 alone, and Enqueue has written both by then. seen_ needs no refill either, as Analyze
    // leaves it all zero.
    reasonClause_.assign(vars_, -1);
    reasonLit_.assign(vars_, -1);
    activity_.resize(vars_);
    seen_.assign(vars_, 0);
    heapPos_.resize(vars_);
    watches_.resize(2 * static_cast<std::size_t>(vars_));
  }
  std::fill(level_.begin(), level_.end(), 0);
  std::fill(activity_.begin(), activity_.end(), 0.0);
  std::fill(phase_.begin(), phase_.end(), 1);  // a placement first: it propagates far more
  std::fill(heapPos_.begin(), heapPos_.end(), -1);
  for (auto& w : watches_) w.clear();
  bump_ = 1;
  trail_.clear();
  trailLim_.clear();
  qhead_ = 0;
  lits_.clear();
  heap_.clear();
  // What the board already settles is true or false from the start, with nothing to propagate:
  // a digit's peers have already lost it.
  for (int i = 0; i < cells; ++i) {
    if (value[i] == 0 && cand[i] == 0) return false;
    const std::uint32_t open = value[i] == 0 ? cand[i] : 0;
    for (int d = 0; d < 32; ++d) {
      const int v = i * 32 + d;
      if (open >> d & 1) {
        litValue_[2 * v] = litValue_[2 * v + 1] = -1;
        HeapInsert(v);
      } else {
        const std::int8_t holds = value[i] != 0 && value[i] == d;
        litValue_[2 * v] = holds;
        litValue_[2 * v + 1] = static_cast<std::int8_t>(holds ^ 1);
      }
    }
  }

  // Some candidate must go in each empty cell, and below, each missing digit must go somewhere in
  // its unit. That two digits cannot share a cell, nor peers a digit, is not stored as clauses:
  // Propagate applies it directly.
  std::vector<int> lits;
  for (int i = 0; i < cells; ++i) {
    if (value[i] != 0) continue;
    lits.clear();
    for (std::uint32_t m = cand[i]; m; m &= m - 1)
      lits.push_back(2 * (i * 32 + std::countr_zero(m)));
    if (AddClause(lits) == -2) return false;
  }
  for (int u = 0; u < 3 * n; ++u) {
    const std::int16_t* unit = &shape_.units[static_cast<std::size_t>(u) * n];
    std::uint32_t placed = 0;
    // An empty cell sets bit 0, which no digit from 1 to n tests.
    for (int k = 0; k < n; ++k) placed |= std::uint32_t{1} << value[unit[k]];
    for (int d = 1; d <= n; ++d) {
      if (placed >> d & 1) continue;
      lits.clear();
      for (int k = 0; k < n; ++k)
        if (value[unit[k]] == 0 && (cand[unit[k]] >> d & 1)) lits.push_back(2 * (unit[k] * 32 + d));
      if (AddClause(lits) == -2) return false;
    }
  }
  return true;
}

// Returns the clause's place in lits_, -1 for a unit clause (enqueued), -2 when it cannot hold.
int SatSearch::AddClause(const std::vector<int>& lits) {
  if (lits.empty()) return -2;
  if (lits.size() == 1) {
    const int v = Value(lits[0]);
    if (v == 0) return -2;
    if (v < 0) Enqueue(lits[0], -1, -1);
    return -1;
  }
  // A clause is its size followed by its literals, and known by where the literals start: a
  // look at a clause then touches one place in memory.
  lits_.push_back(static_cast<int>(lits.size()));
  const int index = static_cast<int>(lits_.size());
  lits_.insert(lits_.end(), lits.begin(), lits.end());
  // A clause is filed under its first two literals and looked at again when one of them turns
  // false. Callers must therefore put literals there that are open, or, for a learnt clause, that
  // reopen first on backtracking.
  watches_[lits[0]].push_back({index, lits[1]});
  watches_[lits[1]].push_back({index, lits[0]});
  return index;
}

// The literal must still be open. Its consequences wait until Propagate reaches it on the trail.
// At most one of the two reasons is given; with both -1 it is a guess or a fact of level 0.
void SatSearch::Enqueue(int lit, int reasonClause, int reasonLit) {
  const int v = Var(lit);
  litValue_[lit] = 1;
  litValue_[Neg(lit)] = 0;
  level_[v] = static_cast<int>(trailLim_.size());
  reasonClause_[v] = reasonClause;
  reasonLit_[v] = reasonLit;
  trail_.push_back(lit);
}

// Works through the trail from qhead_ until nothing more follows. On failure conflict_ holds
// literals that are all false, though one of them has to be true.
bool SatSearch::Propagate() {
  while (qhead_ < static_cast<int>(trail_.size())) {
    const int p = trail_[qhead_++];
    if (!(p & 1)) {
      // A placement: no other digit in the cell, no same digit in a peer.
      const int v = Var(p), cell = v >> 5, d = v & 31;
      auto rule_out = [&](int w) {
        if (litValue_[2 * w] == 1) {
          conflict_.assign({Neg(p), 2 * w + 1});
          return false;
        }
        if (litValue_[2 * w] < 0) Enqueue(2 * w + 1, -1, p);
        return true;
      };
      for (int e = 1; e <= shape_.n; ++e)
        if (e != d && !rule_out(cell * 32 + e)) return false;
      const std::int16_t* peer = &shape_.peers[static_cast<std::size_t>(cell) * shape_.peerCount];
      for (int k = 0; k < shape_.peerCount; ++k)
        if (!rule_out(peer[k] * 32 + d)) return false;
    }
    const int falseLit = Neg(p);
    std::vector<Watch>& ws = watches_[falseLit];
    std::size_t keep = 0, i = 0;
    bool ok = true;
    while (i < ws.size()) {
      const Watch w = ws[i++];
      if (Value(w.blocker) == 1) {
        ws[keep++] = w;
        continue;
      }
      const int c = w.clause;
      int* lits = &lits_[c];
      const int size = lits[-1];
      // Puts the false literal second, so lits[0] is the other watched one and slot 1 is free for
      // a replacement.
      if (lits[0] == falseLit) std::swap(lits[0], lits[1]);
      if (Value(lits[0]) == 1) {
        ws[keep++] = {c, lits[0]};
        continue;
      }
      bool moved = false;
      for (int k = 2; k < size; ++k) {
        if (Value(lits[k]) != 0) {
          // The new watch is not false, so it differs from falseLit and the push goes to another
          // list; ws stays valid while it is being walked and compacted.
          std::swap(lits[1], lits[k]);
          watches_[lits[1]].push_back({c, lits[0]});
          moved = true;
          break;
        }
      }
      if (moved) continue;
      ws[keep++] = {c, lits[0]};
      if (Value(lits[0]) == 0) {
        conflict_.assign(lits, lits + size);
        while (i < ws.size()) ws[keep++] = ws[i++];
        ok = false;
        break;
      }
      Enqueue(lits[0], c, -1);
    }
    ws.resize(keep);
    if (!ok) return false;
  }
  return true;
}

// Hands over the false literals that forced v, from its clause or from the single placement that
// ruled it out. A guess has none.
template <class Each>
void SatSearch::ForReason(int v, Each&& each) const {
  if (reasonClause_[v] >= 0) {
    const int* lits = &lits_[reasonClause_[v]];
    for (int k = 0; k < lits[-1]; ++k)
      if (Var(lits[k]) != v) each(lits[k]);
  } else if (reasonLit_[v] >= 0) {
    each(Neg(reasonLit_[v]));
  }
}

// Walks the trail backwards from the conflict, replacing literals of the current level by their
// reasons until one is left. pathCount is the number of marked ones still to meet. Needs at least
// one guess on the trail, which Run checks first.
void SatSearch::Analyze(std::vector<int>& learnt, int& backLevel) {
  learnt.assign(1, -1);
  const int current = static_cast<int>(trailLim_.size());
  int pathCount = 0, p = -1;
  int index = static_cast<int>(trail_.size()) - 1;
  auto visit = [&](int q) {
    const int v = Var(q);
    if (seen_[v] || level_[v] == 0) return;
    seen_[v] = 1;
    Bump(v);
    if (level_[v] >= current)
      ++pathCount;
    else
      learnt.push_back(q);
  };
  for (const int q : conflict_) visit(q);
  for (;;) {
    while (!seen_[Var(trail_[index])]) --index;
    p = trail_[index--];
    seen_[Var(p)] = 0;
    if (--pathCount == 0) break;
    ForReason(Var(p), visit);
  }
  learnt[0] = Neg(p);

  // Drop the literals implied by the others (their reasons lead only to literals of the clause).
  std::uint32_t levels = 0;
  // Levels are folded into 32 bits, so 3 and 35 share a bit. A clash merely lets Redundant search
  // further before it gives up.
  for (std::size_t k = 1; k < learnt.size(); ++k) levels |= 1u << (level_[Var(learnt[k])] & 31);
  // Copied before the clause shrinks, because dropped literals are marked in seen_ too and must be
  // cleared.
  toClear_.assign(learnt.begin() + 1, learnt.end());
  std::size_t kept = 1;
  for (std::size_t k = 1; k < learnt.size(); ++k) {
    const int v = Var(learnt[k]);
    if ((reasonClause_[v] < 0 && reasonLit_[v] < 0) || !Redundant(learnt[k], levels))
      learnt[kept++] = learnt[k];
  }
  learnt.resize(kept);
  for (const int q : toClear_) seen_[Var(q)] = 0;

  // Finds the highest level among the other literals and moves its literal to slot 1, where it is
  // watched. With levels 7, 2, 5, 3 the search goes back to level 5, and learnt[0] is then the one
  // open literal.
  backLevel = 0;
  for (std::size_t k = 1; k < learnt.size(); ++k) {
    if (level_[Var(learnt[k])] > backLevel) {
      backLevel = level_[Var(learnt[k])];
      std::swap(learnt[1], learnt[k]);
    }
  }
}

// Follows the reasons of lit depth first; it fails on reaching a guess, or a level that the clause
// does not touch. Marks made on success stay and shorten later calls, while a failure takes back
// its own.
bool SatSearch::Redundant(int lit, std::uint32_t levels) {
  stack_.assign(1, lit);
  const std::size_t mark = toClear_.size();
  while (!stack_.empty()) {
    const int v = Var(stack_.back());
    stack_.pop_back();
    bool ok = true;
    ForReason(v, [&](int q) {
      const int w = Var(q);
      if (!ok || seen_[w] || level_[w] == 0) return;
      if ((reasonClause_[w] >= 0 || reasonLit_[w] >= 0) && (levels >> (level_[w] & 31) & 1)) {
        seen_[w] = 1;
        stack_.push_back(q);
        toClear_.push_back(q);
      } else {
        ok = false;
      }
    });
    if (!ok) {
      for (std::size_t k = mark; k < toClear_.size(); ++k) seen_[Var(toClear_[k])] = 0;
      toClear_.resize(mark);
      return false;
    }
  }
  return true;
}

void SatSearch::Backtrack(int level) {
  if (static_cast<int>(trailLim_.size()) <= level) return;
  for (int k = static_cast<int>(trail_.size()) - 1; k >= trailLim_[level]; --k) {
    const int v = Var(trail_[k]);
    // The old value is remembered before it is wiped, so the next guess on v tries it again.
    phase_[v] = litValue_[2 * v];
    litValue_[2 * v] = litValue_[2 * v + 1] = -1;
    if (heapPos_[v] < 0) HeapInsert(v);
  }
  trail_.resize(trailLim_[level]);
  trailLim_.resize(level);
  // What remains was fully propagated before the next guess was made, so only literals added from
  // here on need work.
  qhead_ = static_cast<int>(trail_.size());
}

void SatSearch::Bump(int v) {
  if ((activity_[v] += bump_) > 1e100) {
    // Scaling the activities and the increment by one factor keeps their order, so the heap needs
    // no rebuilding.
    for (double& a : activity_) a *= 1e-100;
    bump_ *= 1e-100;
  }
  if (heapPos_[v] >= 0) HeapUp(heapPos_[v]);
}

void SatSearch::HeapInsert(int v) {
  heapPos_[v] = static_cast<int>(heap_.size());
  heap_.push_back(v);
  HeapUp(heapPos_[v]);
}

// Moves larger parents down into the gap and writes v once at the end. Positions 3 and 4 both have
// parent 1.
void SatSearch::HeapUp(int pos) {
  const int v = heap_[pos];
  while (pos > 0) {
    const int parent = (pos - 1) / 2;
    if (activity_[heap_[parent]] >= activity_[v]) break;
    heap_[pos] = heap_[parent];
    heapPos_[heap_[pos]] = pos;
    pos = parent;
  }
  heap_[pos] = v;
  heapPos_[v] = pos;
}

void SatSearch::HeapDown(int pos) {
  const int v = heap_[pos], size = static_cast<int>(heap_.size());
  for (;;) {
    int child = 2 * pos + 1;
    if (child >= size) break;
    if (child + 1 < size && activity_[heap_[child + 1]] > activity_[heap_[child]]) ++child;
    if (activity_[heap_[child]] <= activity_[v]) break;
    heap_[pos] = heap_[child];
    heapPos_[heap_[pos]] = pos;
    pos = child;
  }
  heap_[pos] = v;
  heapPos_[v] = pos;
}

// Takes the most active open variable. Assigned ones may still sit in the heap and are dropped
// here; Backtrack puts them back, so an empty heap means that everything is assigned.
int SatSearch::PickBranch() {
  while (!heap_.empty()) {
    const int v = heap_[0];
    heapPos_[v] = -1;
    heap_[0] = heap_.back();
    heap_.pop_back();
    if (!heap_.empty()) {
      heapPos_[heap_[0]] = 0;
      HeapDown(0);
    }
    if (litValue_[2 * v] < 0) return v;
  }
  return -1;
}

void SatSearch::Start(const std::uint8_t* value, const std::uint32_t* cand) {
  value_.assign(value, value + shape_.cells);
  unsat_ = !Build(value, cand);
  conflicts_ = restarts_ = 0;
  nextRestart_ = 100;
}

// Adds a clause saying that at least one empty cell differs from the completion. Digits already
// forced at level 0 cannot differ and are left out; if that leaves nothing, no other completion
// exists and the search becomes unsatisfiable.
void SatSearch::Exclude(const std::vector<std::uint8_t>& completion) {
  if (unsat_) return;
  Backtrack(0);
  std::vector<int> lits;
  for (int i = 0; i < shape_.cells; ++i) {
    if (value_[i] != 0) {
      if (value_[i] != completion[i]) return;  // no completion of this board
      continue;
    }
    const int lit = 2 * (i * 32 + completion[i]) + 1;
    const int now = Value(lit);
    if (now == 1) return;  // already differs
    if (now < 0) lits.push_back(lit);
  }
  unsat_ = AddClause(lits) == -2;
}

// Sets which value a guess tries first and rules nothing out. Call it after Start, which resets
// these preferences.
void SatSearch::Hint(const std::vector<std::uint8_t>& completion) {
  for (int v = 0; v < vars_; ++v) phase_[v] = completion[v >> 5] == (v & 31);
}

// Returns 1 with a solution, 0 when there is none, or OverBudget or SearchCancelled. A negative
// budget means no limit; otherwise it counts from this call. Both stops come after the conflict
// has been learnt, so a later call goes on from there.
int SatSearch::Run(long long conflicts, SearchControl* control,
                   std::vector<std::uint8_t>& solution) {
  if (unsat_) return 0;
  const long long limit = conflicts < 0 ? -1 : conflicts_ + conflicts;
  for (;;) {
    if (!Propagate()) {
      if (trailLim_.empty()) {
        unsat_ = true;
        return 0;
      }
      ++conflicts_;
      int backLevel = 0;
      Analyze(learnt_, backLevel);
      Backtrack(backLevel);
      // AddClause enqueues a single literal itself, so sending one through the other branch would
      // put it on the trail twice.
      if (learnt_.size() == 1)
        Enqueue(learnt_[0], -1, -1);
      else
        Enqueue(learnt_[0], AddClause(learnt_), -1);
      // Raising the increment stands in for decaying every activity: a bump 14 conflicts later
      // weighs about twice as much.
      bump_ /= 0.95;
      // Learnt clauses are kept, not pruned: past a limit the question goes to the backtracking
      // searches, which need no memory to go on.
      if ((limit >= 0 && conflicts_ >= limit) || Crowded()) return OverBudget;
      // The digits placed so far are no board to show: the snapshot is left as it was.
      if (control && !control->Trial([](std::vector<std::uint8_t>&) {})) return SearchCancelled;
      if (conflicts_ >= nextRestart_) {
        Backtrack(0);
        // Restarts fall at 100, 200 and 400 conflicts when no call ends in between, as Luby(1) is
        // 1 and Luby(2) is 2.
        nextRestart_ = conflicts_ + 100 * Luby(++restarts_);
      }
      continue;
    }
    const int v = PickBranch();
    if (v < 0) break;
    trailLim_.push_back(static_cast<int>(trail_.size()));
    Enqueue(2 * v + (phase_[v] ? 0 : 1), -1, -1);
  }
  solution = value_;
  for (int v = 0; v < vars_; ++v)
    if (litValue_[2 * v] == 1) solution[v >> 5] = static_cast<std::uint8_t>(v & 31);
  return 1;
}

}  // namespace numquill
