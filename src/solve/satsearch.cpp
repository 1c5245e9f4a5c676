#include "solve/satsearch.h"

#include <algorithm>
#include <bit>

namespace numquill {

namespace {

// The Luby sequence 1 1 2 1 1 2 4 1 1 2 ..., element x (from 0).
long long Luby(long long x) {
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
  if (vars_ != CellDigit(cells, 0)) {
    vars_ = CellDigit(cells, 0);
    litValue_.resize(2 * static_cast<std::size_t>(vars_));
    phase_.resize(vars_);
    level_.resize(vars_);
    reasonClause_.assign(vars_, -1);
    reasonLit_.assign(vars_, -1);
    activity_.resize(vars_);
    seen_.assign(vars_, 0);
    heapPos_.resize(vars_);
    levelStamp_.assign(vars_ + 1, 0);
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
  learnts_.clear();
  heap_.clear();
  // What the board already settles is true or false from the start, with nothing to propagate:
  // a digit's peers have already lost it.
  for (int i = 0; i < cells; ++i) {
    if (value[i] == 0 && cand[i] == 0) return false;
    const std::uint32_t open = value[i] == 0 ? cand[i] : 0;
    for (int d = 0; d < 32; ++d) {
      const int v = CellDigit(i, d);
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

  std::vector<int> lits;
  for (int i = 0; i < cells; ++i) {
    if (value[i] != 0) continue;
    lits.clear();
    for (std::uint32_t m = cand[i]; m; m &= m - 1)
      lits.push_back(2 * CellDigit(i, std::countr_zero(m)));
    if (AddClause(lits) == -2) return false;
  }
  for (int u = 0; u < 3 * n; ++u) {
    const std::int16_t* unit = &shape_.units[static_cast<std::size_t>(u) * n];
    std::uint32_t placed = 0;
    for (int k = 0; k < n; ++k) placed |= std::uint32_t{1} << value[unit[k]];
    for (int d = 1; d <= n; ++d) {
      if (placed >> d & 1) continue;
      lits.clear();
      for (int k = 0; k < n; ++k)
        if (value[unit[k]] == 0 && (cand[unit[k]] >> d & 1))
          lits.push_back(2 * CellDigit(unit[k], d));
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
  watches_[lits[0]].push_back({index, lits[1]});
  watches_[lits[1]].push_back({index, lits[0]});
  return index;
}

void SatSearch::Enqueue(int lit, int reasonClause, int reasonLit) {
  const int v = Var(lit);
  litValue_[lit] = 1;
  litValue_[Neg(lit)] = 0;
  level_[v] = static_cast<int>(trailLim_.size());
  reasonClause_[v] = reasonClause;
  reasonLit_[v] = reasonLit;
  trail_.push_back(lit);
}

bool SatSearch::Propagate() {
  while (qhead_ < static_cast<int>(trail_.size())) {
    const int p = trail_[qhead_++];
    if (!(p & 1)) {
      // A placement: no other digit in the cell, no same digit in a peer.
      const int v = Var(p), cell = CellOf(v), d = DigitOf(v);
      auto rule_out = [&](int w) {
        if (litValue_[2 * w] == 1) {
          conflict_.assign({Neg(p), 2 * w + 1});
          return false;
        }
        if (litValue_[2 * w] < 0) Enqueue(2 * w + 1, -1, p);
        return true;
      };
      for (int e = 1; e <= shape_.n; ++e)
        if (e != d && !rule_out(CellDigit(cell, e))) return false;
      const std::int16_t* peer = &shape_.peers[static_cast<std::size_t>(cell) * shape_.peerCount];
      for (int k = 0; k < shape_.peerCount; ++k)
        if (!rule_out(CellDigit(peer[k], d))) return false;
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
      if (lits[0] == falseLit) std::swap(lits[0], lits[1]);
      if (Value(lits[0]) == 1) {
        ws[keep++] = {c, lits[0]};
        continue;
      }
      bool moved = false;
      for (int k = 2; k < size; ++k) {
        if (Value(lits[k]) != 0) {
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

void SatSearch::Analyze(std::vector<int>& learnt, int& backLevel) {
  learnt.assign(1, -1);
  const int current = static_cast<int>(trailLim_.size());
  int pathCount = 0, p = -1;
  int index = static_cast<int>(trail_.size()) - 1;
  auto visit = [&](int q) {
    const int v = Var(q);
    if (seen_[v] || level_[v] == 0) return;
    seen_[v] = 1;
    if (!inOrder_) Bump(v);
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
    for (int k = 0; k < ReasonSize(Var(p)); ++k) visit(ReasonLit(Var(p), k));
  }
  learnt[0] = Neg(p);

  // Drop the literals implied by the others (their reasons lead only to literals of the clause).
  std::uint32_t levels = 0;
  for (std::size_t k = 1; k < learnt.size(); ++k) levels |= 1u << (level_[Var(learnt[k])] & 31);
  toClear_.assign(learnt.begin() + 1, learnt.end());
  std::size_t kept = 1;
  for (std::size_t k = 1; k < learnt.size(); ++k) {
    const int v = Var(learnt[k]);
    if (ReasonSize(v) == 0 || !Redundant(learnt[k], levels)) learnt[kept++] = learnt[k];
  }
  learnt.resize(kept);
  for (const int q : toClear_) seen_[Var(q)] = 0;

  backLevel = 0;
  for (std::size_t k = 1; k < learnt.size(); ++k) {
    if (level_[Var(learnt[k])] > backLevel) {
      backLevel = level_[Var(learnt[k])];
      std::swap(learnt[1], learnt[k]);
    }
  }
}

bool SatSearch::Redundant(int lit, std::uint32_t levels) {
  // A depth-first walk back through the reasons. What it finds out about each variable on the
  // way is kept for the next literal (seen_: 1 in the clause or implied by it, 2 not).
  int v = Var(lit), next = 0;
  stack_.clear();
  for (;;) {
    if (next < ReasonSize(v)) {
      const int w = Var(ReasonLit(v, next++));
      if (level_[w] == 0 || seen_[w] == 1) continue;
      if (seen_[w] == 2 || ReasonSize(w) == 0 || !(levels >> (level_[w] & 31) & 1)) {
        // Neither v nor any variable it was reached from follows from the clause.
        stack_.push_back({v, next});
        for (const Step& step : stack_) {
          if (seen_[step.var] == 0) {
            seen_[step.var] = 2;
            toClear_.push_back(2 * step.var);
          }
        }
        return false;
      }
      stack_.push_back({v, next});
      v = w;
      next = 0;
    } else {
      if (seen_[v] == 0) {
        seen_[v] = 1;
        toClear_.push_back(2 * v);
      }
      if (stack_.empty()) return true;
      v = stack_.back().var;
      next = stack_.back().next;
      stack_.pop_back();
    }
  }
}

int SatSearch::Levels(const std::vector<int>& learnt) {
  NextStamp(stamp_, levelStamp_);
  int count = 0;
  for (const int lit : learnt) {
    std::uint32_t& seen = levelStamp_[level_[Var(lit)]];
    if (seen != stamp_) {
      seen = stamp_;
      ++count;
    }
  }
  return count;
}

void SatSearch::Reduce() {
  // Clauses over two levels are kept for good; of the others the newer half with the fewest
  // levels stays. A clause that is the reason for a value on the trail must stay too.
  std::sort(learnts_.begin(), learnts_.end(), [](const Learnt& a, const Learnt& b) {
    return a.levels != b.levels ? a.levels < b.levels : a.clause > b.clause;
  });
  const std::size_t keep = learnts_.size() / 2;
  std::size_t kept = 0;
  for (std::size_t k = 0; k < learnts_.size(); ++k) {
    const int c = learnts_[k].clause;
    const int first = lits_[c];
    const bool locked = Value(first) == 1 && reasonClause_[Var(first)] == c;
    if (k < keep || learnts_[k].levels <= 2 || locked)
      learnts_[kept++] = learnts_[k];
    else
      lits_[c - 1] = -lits_[c - 1];  // gone
  }
  learnts_.resize(kept);

  // Pack what is left: a clause moves to its new place, and its watches and reasons follow.
  std::vector<int> moved(lits_.size(), -1);
  std::size_t to = 0;
  for (std::size_t from = 0; from < lits_.size();) {
    const int size = lits_[from];
    if (size < 0) {
      from += 1 - size;
      continue;
    }
    moved[from + 1] = static_cast<int>(to + 1);
    std::copy(lits_.begin() + from, lits_.begin() + from + 1 + size, lits_.begin() + to);
    from += 1 + size;
    to += 1 + size;
  }
  lits_.resize(to);
  for (auto& ws : watches_) {
    std::size_t keepWatch = 0;
    for (const Watch& w : ws)
      if (moved[w.clause] >= 0) ws[keepWatch++] = {moved[w.clause], w.blocker};
    ws.resize(keepWatch);
  }
  for (const int lit : trail_)
    if (reasonClause_[Var(lit)] >= 0) reasonClause_[Var(lit)] = moved[reasonClause_[Var(lit)]];
  for (Learnt& l : learnts_) l.clause = moved[l.clause];
}

void SatSearch::Backtrack(int level) {
  if (static_cast<int>(trailLim_.size()) <= level) return;
  for (int k = static_cast<int>(trail_.size()) - 1; k >= trailLim_[level]; --k) {
    const int v = Var(trail_[k]);
    nextOpen_ = std::min(nextOpen_, v);
    phase_[v] = litValue_[2 * v];
    litValue_[2 * v] = litValue_[2 * v + 1] = -1;
    if (!inOrder_ && heapPos_[v] < 0) HeapInsert(v);
  }
  trail_.resize(trailLim_[level]);
  trailLim_.resize(level);
  qhead_ = static_cast<int>(trail_.size());
}

void SatSearch::Bump(int v) {
  if ((activity_[v] += bump_) > 1e100) {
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

int SatSearch::PickBranch() {
  if (inOrder_) {
    while (nextOpen_ < vars_ && litValue_[2 * nextOpen_] >= 0) ++nextOpen_;
    return nextOpen_ < vars_ ? nextOpen_ : -1;
  }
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
  conflicts_ = restarts_ = reductions_ = levelsSum_ = 0;
  recentCount_ = recentSum_ = 0;
  std::fill(std::begin(recent_), std::end(recent_), 0);
  nextRestart_ = 100;
  nextReduce_ = pruneOften_ ? 8 : 2000;
  nextOpen_ = 0;
  limit_.clear();
  first_ = -1;
}

template <class Each>
void SatSearch::ForSettled(const std::uint8_t* value, const std::uint32_t* cand, Each&& each) {
  // The digits first: each settles its cell and peers at once, so the other digits of a cell
  // with a value need no literal of their own.
  for (int i = 0; i < shape_.cells; ++i)
    if (value[i] != 0 && Value(2 * CellDigit(i, value[i])) != 1) each(2 * CellDigit(i, value[i]));
  for (int i = 0; i < shape_.cells; ++i) {
    if (value[i] != 0) continue;
    for (int d = 1; d <= shape_.n; ++d)
      if (!(cand[i] >> d & 1) && Value(2 * CellDigit(i, d) + 1) != 1) each(2 * CellDigit(i, d) + 1);
  }
}

void SatSearch::Limit(const std::uint8_t* value, const std::uint32_t* cand) {
  Backtrack(0);
  limit_.clear();
  first_ = -1;
  ForSettled(value, cand, [&](int lit) { limit_.push_back(lit); });
}

void SatSearch::Narrow(const std::uint8_t* value, const std::uint32_t* cand) {
  if (unsat_) return;
  Backtrack(0);
  value_.assign(value, value + shape_.cells);
  // What follows from the new literals, contradictions included, comes out in the next run's
  // first propagation.
  ForSettled(value, cand, [&](int lit) {
    if (Value(lit) == 0)
      unsat_ = true;
    else
      Enqueue(lit, -1, -1);
  });
}

void SatSearch::Refute(const std::vector<int>& digits) {
  if (unsat_) return;
  Backtrack(0);
  std::vector<int> lits;
  for (const int v : digits) {
    const int now = Value(2 * v + 1);
    if (now == 1) return;  // already ruled out
    if (now < 0) lits.push_back(2 * v + 1);
  }
  unsat_ = AddClause(lits) == -2;
}

int SatSearch::Settled(std::vector<std::uint8_t>& values) const {
  values.assign(shape_.cells, 0);
  for (int i = 0; i < shape_.cells; ++i) {
    for (int d = 1; d <= shape_.n && values[i] == 0; ++d)
      if (litValue_[2 * CellDigit(i, d)] == 1) values[i] = static_cast<std::uint8_t>(d);
    if (values[i] == 0) return i;
  }
  return shape_.cells;
}

void SatSearch::Hint(const std::vector<std::uint8_t>& completion) {
  for (int v = 0; v < vars_; ++v) phase_[v] = completion[CellOf(v)] == DigitOf(v);
}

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
      const int levels = learnt_.size() == 1 ? 1 : Levels(learnt_);
      if (learnt_.size() == 1) {
        Enqueue(learnt_[0], -1, -1);
      } else {
        const int c = AddClause(learnt_);
        learnts_.push_back({c, levels});
        Enqueue(learnt_[0], c, -1);
      }
      bump_ /= 0.95;
      // Long learnt clauses slow every propagation down: every few thousand conflicts half of
      // them go.
      if (conflicts_ >= nextReduce_) {
        Reduce();
        nextReduce_ = conflicts_ + (pruneOften_ ? 8 : 2000 + 300 * ++reductions_);
      }
      // Past a limit the question goes to the backtracking searches, which need no memory to go
      // on.
      if ((limit >= 0 && conflicts_ >= limit) || Crowded()) return OverBudget;
      // The digits placed so far are no board to show: the snapshot is left as it was.
      if (control && !control->Trial([](std::vector<std::uint8_t>&) {})) return SearchCancelled;
      if (stop_ && stop_->load(std::memory_order_relaxed)) return SearchCancelled;
      if (restartOnLevels_) {
        levelsSum_ += levels;
        int& slot = recent_[conflicts_ % kRecent];
        recentSum_ += levels - slot;
        slot = levels;
        // The last 50 conflicts' average, four fifths of it, above the average of all.
        if (++recentCount_ >= kRecent &&
            static_cast<double>(recentSum_) * conflicts_ * 4 > levelsSum_ * 5.0 * kRecent) {
          Backtrack(0);
          recentCount_ = 0;
        }
      } else if (conflicts_ >= nextRestart_) {
        Backtrack(0);
        nextRestart_ = conflicts_ + 100 * Luby(++restarts_);
      }
      continue;
    }
    const std::size_t level = trailLim_.size();
    if (level < limit_.size()) {
      const int lit = limit_[level];
      if (Value(lit) == 0) return 0;  // nothing within the limit
      trailLim_.push_back(static_cast<int>(trail_.size()));
      if (Value(lit) < 0) Enqueue(lit, -1, -1);
      continue;
    }
    if (first_ >= 0) {
      // The first of DecideFirst's cells without a digit, its smallest digit not yet ruled out.
      // A digit is only ever ruled out by the rules and the cells before it, as in the cell-order
      // search.
      int open = -1;
      for (int c = first_; c < firstEnd_ && open < 0; ++c)
        for (int d = 1; d <= shape_.n; ++d) {
          const int lit = 2 * CellDigit(c, d), now = Value(lit);
          if (now == 0) continue;
          if (now < 0) open = lit;
          break;
        }
      if (open >= 0) {
        trailLim_.push_back(static_cast<int>(trail_.size()));
        Enqueue(open, -1, -1);
        continue;
      }
    }
    const int v = PickBranch();
    if (v < 0) break;
    trailLim_.push_back(static_cast<int>(trail_.size()));
    Enqueue(2 * v + (inOrder_ || phase_[v] ? 0 : 1), -1, -1);
  }
  solution = value_;
  for (int v = 0; v < vars_; ++v)
    if (litValue_[2 * v] == 1) solution[CellOf(v)] = static_cast<std::uint8_t>(DigitOf(v));
  return 1;
}

}  // namespace numquill
