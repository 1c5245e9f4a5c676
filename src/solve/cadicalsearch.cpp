#include "solve/cadicalsearch.h"

#include <algorithm>
#include <bit>
#include <cadical.hpp>
#include <climits>

#include "board/bits.h"

namespace numquill {

class CadicalSearch::Stop : public CaDiCaL::Terminator {
 public:
  const std::atomic<bool>* stop = nullptr;
  SearchControl* control = nullptr;
  // CaDiCaL asks at every conflict and decision, and every few steps of its inprocessing: each
  // ask counts as a trial, so the progress a window shows keeps moving.
  bool terminate() override {
    return Stopped() || (control && !control->Trial([](std::vector<std::uint8_t>&) {}));
  }
  bool Stopped() const {
    return (stop && stop->load(std::memory_order_relaxed)) ||
           (control && control->cancel.load(std::memory_order_relaxed));
  }
};

CadicalSearch::CadicalSearch(const Shape& shape)
    : shape_(shape), terminator_(std::make_unique<Stop>()) {}

CadicalSearch::~CadicalSearch() = default;

void CadicalSearch::Clause(const std::vector<int>& lits) {
  for (int lit : lits) solver_->add(lit);
  solver_->add(0);
}

void CadicalSearch::Start(const std::uint8_t* value, const std::uint32_t* cand) {
  const int cells = shape_.cells, n = shape_.n;
  solver_ = std::make_unique<CaDiCaL::Solver>();
  // CaDiCaL writes its messages to standard output (e.g. "c found falsified original clause"
  // when an excluded completion was the last one), where numquill-cli prints its boards.
  solver_->set("quiet", 1);
  solver_->set("report", 0);
  solver_->set("verbose", 0);
  // Tuned for satisfiable formulas; on the hardest 25x25 boards it finds the first completion in
  // about half the time, and proves there is no other one faster too.
  solver_->configure("sat");
  solver_->connect_terminator(terminator_.get());
  value_.assign(value, value + cells);
  cand_.assign(cand, cand + cells);
  for (int i = 0; i < cells; ++i)
    if (value[i] != 0) cand_[i] = 0;
  assumptions_.clear();
  unsat_ = false;
  std::vector<int> lits;
  auto exactlyOne = [&] {
    Clause(lits);
    for (std::size_t a = 0; a < lits.size(); ++a)
      for (std::size_t b = a + 1; b < lits.size(); ++b) Clause({-lits[a], -lits[b]});
  };
  for (int i = 0; i < cells; ++i) {
    if (value[i] != 0) continue;
    lits.clear();
    for (std::uint32_t m = cand_[i]; m; m &= m - 1) lits.push_back(Var(i, std::countr_zero(m)));
    exactlyOne();
  }
  for (int u = 0; u < 3 * n; ++u) {
    const std::int16_t* unit = &shape_.units[u * n];
    for (int d = 1; d <= n; ++d) {
      bool placed = false;
      lits.clear();
      for (int k = 0; k < n; ++k) {
        placed = placed || value_[unit[k]] == d;
        if (cand_[unit[k]] >> d & 1) lits.push_back(Var(unit[k], d));
      }
      if (!placed) exactlyOne();
    }
  }
}

void CadicalSearch::Narrow(const std::uint8_t* value, const std::uint32_t* cand) {
  for (int i = 0; i < shape_.cells; ++i) {
    if (cand_[i] == 0) continue;
    if (value[i] != 0) {
      Clause({Var(i, value[i])});
      for (std::uint32_t m = cand_[i] & ~DigitBit(value[i]); m; m &= m - 1)
        Clause({-Var(i, std::countr_zero(m))});
      cand_[i] = 0;
      value_[i] = value[i];
      continue;
    }
    for (std::uint32_t m = cand_[i] & ~cand[i]; m; m &= m - 1)
      Clause({-Var(i, std::countr_zero(m))});
    cand_[i] &= cand[i];
  }
}

void CadicalSearch::Limit(const std::uint8_t* value, const std::uint32_t* cand) {
  assumptions_.clear();
  for (int i = 0; i < shape_.cells; ++i) {
    if (cand_[i] == 0) continue;
    if (value[i] != 0) {
      assumptions_.push_back(Var(i, value[i]));
      continue;
    }
    for (std::uint32_t m = cand_[i] & ~cand[i]; m; m &= m - 1)
      assumptions_.push_back(-Var(i, std::countr_zero(m)));
  }
}

void CadicalSearch::Refute(const std::vector<int>& digits) {
  std::vector<int> lits;
  for (int cd : digits) {
    const int i = CellOf(cd), d = DigitOf(cd);
    if (value_[i] == d) continue;      // settled: the literal is true
    if (!(cand_[i] >> d & 1)) return;  // ruled out: the clause holds already
    lits.push_back(-Var(i, d));
  }
  Clause(lits);
}

void CadicalSearch::Hint(const std::vector<std::uint8_t>& completion) {
  for (int i = 0; i < shape_.cells; ++i)
    for (std::uint32_t m = cand_[i]; m; m &= m - 1) {
      const int d = std::countr_zero(m);
      solver_->phase(d == completion[i] ? Var(i, d) : -Var(i, d));
    }
}

int CadicalSearch::Run(long long conflicts, SearchControl* control,
                       std::vector<std::uint8_t>& solution) {
  if (unsat_) return 0;
  terminator_->stop = stop_;
  terminator_->control = control;
  if (conflicts >= 0)
    solver_->limit("conflicts", static_cast<int>(std::min<long long>(conflicts, INT_MAX)));
  for (int lit : assumptions_) solver_->assume(lit);
  const int result = solver_->solve();
  if (result == 20) {
    if (assumptions_.empty()) unsat_ = true;
    return 0;
  }
  if (result != 10) return terminator_->Stopped() ? SearchCancelled : OverBudget;
  solution = value_;
  for (int i = 0; i < shape_.cells; ++i)
    for (std::uint32_t m = cand_[i]; m; m &= m - 1) {
      const int d = std::countr_zero(m);
      if (solver_->val(Var(i, d)) > 0) solution[i] = static_cast<std::uint8_t>(d);
    }
  return 1;
}

}  // namespace numquill
