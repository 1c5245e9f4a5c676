// Whether a partly filled board has a completion, decided by conflict-driven clause learning.
//
// Some existence questions are beyond a backtracking search with any propagation of ours: a
// sparse 16x16 board whose first columns are fixed can need millions of trials to show that one
// more digit leaves no completion, while a learning solver needs a thousand conflicts. Each cell
// and candidate is a variable; every cell and every unit needs each digit somewhere (clauses,
// watched by two literals), and a true variable rules out its cell's other candidates and its
// digit in the cell's peers directly (no clauses for those). What a conflict proves is learnt as
// a clause (first unique implication point) and shortened; half the learnt clauses go every few
// thousand conflicts. Branching follows the variables that took part in recent conflicts (or,
// in order, the cells one after another), with restarts on the Luby sequence or on clause
// quality.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

#include "solve/engine.h"
#include "solve/learningsearch.h"
#include "solve/searchcontrol.h"

namespace numquill {

class SatSearch : public LearningSearch {
 public:
  // In order, the search branches on the first open variable in cell order, a placement first,
  // so the first completion it finds is the first in cell order, smallest digit first: a
  // variable is only ever set false because the rules and the variables before it (all as in
  // that completion) force it. Otherwise it branches on recent conflicts.
  explicit SatSearch(const Shape& shape, bool inOrder = false) : shape_(shape), inOrder_(inOrder) {}
  // The learnt clauses may grow to about 16 MB.
  bool Crowded() const override { return lits_.size() > (std::size_t{1} << 22); }
  void Start(const std::uint8_t* value, const std::uint32_t* cand) override;
  void Narrow(const std::uint8_t* value, const std::uint32_t* cand) override;
  // The limit's digits and missing candidates are decided first, before any other branch.
  void Limit(const std::uint8_t* value, const std::uint32_t* cand) override;
  void Refute(const std::vector<int>& digits) override;
  void Hint(const std::vector<std::uint8_t>& completion) override;
  bool DecideFirst(int cell, int cells) override {
    first_ = cell;
    firstEnd_ = std::min(cell + cells, shape_.cells);
    return true;
  }
  // Checks for a stop at every conflict.
  int Run(long long conflicts, SearchControl* control,
          std::vector<std::uint8_t>& solution) override;
  // How many cells, from the first in cell order, hold a digit now, with those digits. In
  // order, between runs, these are the first completion's digits as far as some completion
  // keeps them all: a digit is the smallest the rules and the digits before it leave, and a
  // completion with them that differed from the first would come before it.
  int Settled(std::vector<std::uint8_t>& values) const;
  // Restarts when the last clauses learnt span clearly more levels than all so far on average,
  // instead of on a fixed schedule: that suits a question whose answer is likely "none".
  void RestartOnLevels(bool on) { restartOnLevels_ = on; }
  // Drops learnt clauses every few conflicts instead of every few thousand. It must change no
  // result; tests use it to show that.
  void PruneOften(bool on) { pruneOften_ = on; }

 private:
  static int Var(int lit) { return lit >> 1; }
  static int Neg(int lit) { return lit ^ 1; }
  // 1 true, 0 false, -1 unassigned.
  int Value(int lit) const { return litValue_[lit]; }
  bool Build(const std::uint8_t* value, const std::uint32_t* cand);
  // Each literal that a board narrower than the question's (Start's form) settles and the
  // question does not yet.
  template <class Each>
  void ForSettled(const std::uint8_t* value, const std::uint32_t* cand, Each&& each);
  int AddClause(const std::vector<int>& lits);
  // The false literals that made variable `v` take its value (none for a decision); a clause
  // that is a reason holds the literal it made true first.
  int ReasonSize(int v) const {
    return reasonClause_[v] >= 0 ? lits_[reasonClause_[v] - 1] - 1 : reasonLit_[v] >= 0 ? 1 : 0;
  }
  int ReasonLit(int v, int k) const {
    return reasonClause_[v] >= 0 ? lits_[reasonClause_[v] + 1 + k] : Neg(reasonLit_[v]);
  }
  // Whether a literal of a learnt clause follows from the clause's other literals.
  bool Redundant(int lit, std::uint32_t levels);
  void Enqueue(int lit, int reasonClause, int reasonLit);
  // False on a conflict, whose literals (all false) are left in conflict_.
  bool Propagate();
  void Analyze(std::vector<int>& learnt, int& backLevel);
  // Distinct decision levels among a learnt clause's literals: the fewer, the more it will
  // propagate again.
  int Levels(const std::vector<int>& learnt);
  // Drops about half of the learnt clauses, those spanning the most levels, and packs the rest.
  void Reduce();
  void Backtrack(int level);
  void Bump(int var);
  int PickBranch();
  void HeapInsert(int var);
  void HeapUp(int pos);
  void HeapDown(int pos);

  const Shape& shape_;
  const bool inOrder_;
  bool pruneOften_ = false;
  bool restartOnLevels_ = false;
  static constexpr int kRecent = 50;
  int recent_[kRecent] = {}, recentCount_ = 0, recentSum_ = 0;
  long long levelsSum_ = 0;
  int nextOpen_ = 0;  // in order: no variable before it is open
  bool unsat_ = false;
  std::vector<int> limit_;          // Limit's literals, each a decision level of its own
  int first_ = -1, firstEnd_ = -1;  // DecideFirst's cells
  long long conflicts_ = 0, restarts_ = 0, nextRestart_ = 0, reductions_ = 0, nextReduce_ = 0;
  int vars_ = 0;  // variable CellDigit(cell, digit); those that are no candidate are false
  std::vector<std::int8_t> litValue_;  // per literal, as Value() gives it
  std::vector<std::int8_t> phase_;
  std::vector<int> level_, reasonClause_, reasonLit_;
  std::vector<int> trail_, trailLim_;
  int qhead_ = 0;
  std::vector<int> lits_;
  struct Learnt {
    int clause, levels;
  };
  std::vector<Learnt> learnts_;
  std::vector<std::uint32_t> levelStamp_;
  std::uint32_t stamp_ = 0;
  // Per literal, the clauses watching it, each with one of its other literals: while that one
  // is true the clause needs no look.
  struct Watch {
    int clause, blocker;
  };
  std::vector<std::vector<Watch>> watches_;
  std::vector<int> conflict_;
  std::vector<double> activity_;
  double bump_ = 1;
  std::vector<int> heap_, heapPos_;
  std::vector<std::uint8_t> seen_;
  struct Step {
    int var, next;  // the variable and the next of its reason's literals to look at
  };
  std::vector<Step> stack_;
  std::vector<int> toClear_, learnt_;
};

}  // namespace numquill
