// The learning search's questions put to CaDiCaL, a general SAT solver (Debian's libcadical).
//
// Same questions as SatSearch, other road: the board becomes the direct encoding (a variable per
// open cell and candidate; every cell and every unit holds each digit at least and at most
// once, the latter as pairs of clauses), a limit becomes assumptions, an excluded completion or
// a refuted set of branches a clause. CaDiCaL's inprocessing (vivification, subsumption,
// elimination of variables) and its restarts and phases make it the stronger prover of "there
// is no other completion" on the hardest big boards; it has no fixed branch order, so it serves
// the questions without one.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "solve/learningsearch.h"
#include "solve/shape.h"

namespace CaDiCaL {
class Solver;
}

namespace numquill {

class CadicalSearch : public LearningSearch {
 public:
  explicit CadicalSearch(const Shape& shape);
  ~CadicalSearch() override;

  void Start(const std::uint8_t* value, const std::uint32_t* cand) override;
  void Narrow(const std::uint8_t* value, const std::uint32_t* cand) override;
  // The limit's literals become assumptions of every run.
  void Limit(const std::uint8_t* value, const std::uint32_t* cand) override;
  void Refute(const std::vector<int>& digits) override;
  // Sets CaDiCaL's phases.
  void Hint(const std::vector<std::uint8_t>& completion) override;
  // Checks for a stop through CaDiCaL's terminator, every few conflicts and propagations.
  int Run(long long conflicts, SearchControl* control,
          std::vector<std::uint8_t>& solution) override;

 private:
  class Stop;
  // CaDiCaL's variable for a cell and digit (from 1).
  static int Var(int cell, int digit) { return CellDigit(cell, digit) + 1; }
  void Clause(const std::vector<int>& lits);

  const Shape& shape_;
  std::unique_ptr<CaDiCaL::Solver> solver_;
  std::unique_ptr<Stop> terminator_;
  // The question's candidates (none where value_ has a digit).
  std::vector<std::uint32_t> cand_;
  std::vector<int> assumptions_;
  bool unsat_ = false;
};

}  // namespace numquill
