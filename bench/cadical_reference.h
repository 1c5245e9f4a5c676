// The reference the hardest boards are measured against: CaDiCaL, a general SAT solver, on the
// direct encoding of a board, checking uniqueness as it is usually done.
#pragma once

#include <cadical.hpp>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "board/board.h"

namespace numquill::bench {

// The direct encoding of a board's open cells, variables numbered 1.. in cell order.
struct Encoding {
  int vars = 0;
  std::vector<std::vector<int>> clauses;
  std::vector<int> varOf;  // (cell * (n + 1) + digit) -> variable, 0 where there is none
};

inline Encoding Encode(const Board& board) {
  const int n = board.GridSize;
  Encoding e;
  e.varOf.assign(n * n * (n + 1), 0);
  auto at = [&](int x, int y) -> const numquill::TCell& { return board.Cells[x][y]; };
  auto var = [&](int x, int y, int d) -> int& {
    return e.varOf[((x - 1) * n + y - 1) * (n + 1) + d];
  };
  std::vector<std::pair<int, int>> cells;
  for (int x = 1; x <= n; ++x)
    for (int y = 1; y <= n; ++y)
      if (at(x, y).Value == 0) cells.push_back({x, y});
  for (auto [x, y] : cells)
    for (int d = 1; d <= n; ++d)
      if (at(x, y).Possible[d]) var(x, y, d) = ++e.vars;
  auto exactlyOne = [&](const std::vector<int>& lits) {
    e.clauses.push_back(lits);
    for (std::size_t i = 0; i < lits.size(); ++i)
      for (std::size_t j = i + 1; j < lits.size(); ++j) e.clauses.push_back({-lits[i], -lits[j]});
  };
  std::vector<int> lits;
  for (int x = 1; x <= n; ++x)
    for (int y = 1; y <= n; ++y) {
      if (at(x, y).Value != 0) continue;
      lits.clear();
      for (int d = 1; d <= n; ++d)
        if (var(x, y, d) != 0) lits.push_back(var(x, y, d));
      exactlyOne(lits);
    }
  // Units as lists of cells: columns, rows, boxes.
  std::vector<std::vector<std::pair<int, int>>> units;
  for (int i = 1; i <= n; ++i) {
    units.emplace_back();
    for (int j = 1; j <= n; ++j) units.back().push_back({i, j});
    units.emplace_back();
    for (int j = 1; j <= n; ++j) units.back().push_back({j, i});
  }
  for (int bx = 1; bx <= n; bx += board.BoxWidth)
    for (int by = 1; by <= n; by += board.BoxHeight) {
      units.emplace_back();
      for (int x = bx; x < bx + board.BoxWidth; ++x)
        for (int y = by; y < by + board.BoxHeight; ++y) units.back().push_back({x, y});
    }
  for (const auto& unit : units)
    for (int d = 1; d <= n; ++d) {
      bool placed = false;
      lits.clear();
      for (const auto& [x, y] : unit) {
        placed = placed || at(x, y).Value == d;
        if (at(x, y).Value == 0 && var(x, y, d) != 0) lits.push_back(var(x, y, d));
      }
      if (!placed) exactlyOne(lits);
    }
  return e;
}

// 0, 1 or 2 completions, by solving, blocking the one found, and solving again; -1 when `stop`
// (asked now and then) said to stop first.
inline int CountWithCadical(const Encoding& e, const std::string& config = {},
                            const std::vector<std::string>& options = {},
                            std::function<bool()> stop = {}) {
  struct Stop : CaDiCaL::Terminator {
    std::function<bool()> stop;
    bool terminate() override { return stop && stop(); }
  } terminator;
  terminator.stop = std::move(stop);
  CaDiCaL::Solver solver;
  // Silent, as in the program: its messages would land among the benchmark's output.
  solver.set("quiet", 1);
  solver.set("report", 0);
  solver.set("verbose", 0);
  solver.connect_terminator(&terminator);
  if (!config.empty()) solver.configure(config.c_str());
  for (const auto& option : options) solver.set_long_option(option.c_str());
  for (const auto& clause : e.clauses) {
    for (int lit : clause) solver.add(lit);
    solver.add(0);
  }
  const int first = solver.solve();
  if (first != 10) return first == 20 ? 0 : -1;
  std::vector<int> block;
  for (int v = 1; v <= e.vars; ++v)
    if (solver.val(v) > 0) block.push_back(-v);
  for (int lit : block) solver.add(lit);
  solver.add(0);
  const int second = solver.solve();
  return second == 10 ? 2 : second == 20 ? 1 : -1;
}

}  // namespace numquill::bench
