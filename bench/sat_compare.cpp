// Side by side: our trial solver against a general SAT solver (CaDiCaL, linked as a library) on
// the same puzzles, one line at a time, CPU time of this process.
//
//   numquill_sat_compare [--cadical | --numquill] [--find] [--dimacs] FILE [LINE]
//
// --numquill (the default) counts completions up to 2 (--find: the first completion in column
// order), as the window's commands do. --cadical checks uniqueness the way a general solver is
// used for it: the direct encoding (one variable per open cell and digit not excluded by a given,
// at-least-one and pairwise at-most-one per cell and per unit and digit), solve, block the
// solution found with one clause, solve again. --dimacs writes that encoding instead, for the
// `cadical` program. Each line prints "line count seconds"; scripts/sat-compare.sh runs every
// line of a file in a process of its own, both ways, under a time limit.
//
// Knobs for looking closer: --config=sat (or unsat, plain) sets CaDiCaL's configuration,
// --option=NAME=VALUE one of its options;
// --learner=own|cadical picks our learning search, --learn-only leaves count mode's question to
// it alone, --roads=walk|inorder picks find mode's roads; --cancel-after=MS cancels our search
// after MS milliseconds and tells how long it took to stop.
#include <sys/resource.h>

#include <cadical.hpp>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "board/textpuzzle.h"
#include "solve/engine.h"
#include "solve/solver.h"

namespace {

using numquill::Board;

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The direct encoding of a board's open cells, variables numbered 1.. in cell order.
struct Encoding {
  int vars = 0;
  std::vector<std::vector<int>> clauses;
  std::vector<int> varOf;  // (cell * (n + 1) + digit) -> variable, 0 where there is none
};

Encoding Encode(const Board& board) {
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

// 0, 1 or 2 completions, by solving, blocking the one found, and solving again.
int CountWithCadical(const Encoding& e, const std::string& config,
                     const std::vector<std::string>& options) {
  CaDiCaL::Solver solver;
  if (!config.empty()) solver.configure(config.c_str());
  for (const auto& option : options) solver.set_long_option(option.c_str());
  for (const auto& clause : e.clauses) {
    for (int lit : clause) solver.add(lit);
    solver.add(0);
  }
  if (solver.solve() != 10) return 0;
  std::vector<int> block;
  for (int v = 1; v <= e.vars; ++v)
    if (solver.val(v) > 0) block.push_back(-v);
  for (int lit : block) solver.add(lit);
  solver.add(0);
  return solver.solve() == 10 ? 2 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  bool cadical = false, find = false, dimacs = false, learnOnly = false;
  std::string learner, roads, config;
  std::vector<std::string> cadicalOptions;
  int cancelAfter = 0;
  std::vector<std::string> rest;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--cadical")
      cadical = true;
    else if (arg == "--numquill")
      cadical = false;
    else if (arg.starts_with("--config="))
      config = arg.substr(9);
    else if (arg.starts_with("--option="))
      cadicalOptions.push_back("--" + arg.substr(9));
    else if (arg == "--find")
      find = true;
    else if (arg == "--dimacs")
      dimacs = true;
    else if (arg == "--learn-only")
      learnOnly = true;
    else if (arg.starts_with("--learner="))
      learner = arg.substr(10);
    else if (arg.starts_with("--roads="))
      roads = arg.substr(8);
    else if (arg.starts_with("--cancel-after="))
      cancelAfter = std::stoi(arg.substr(15));
    else
      rest.push_back(arg);
  }
  if (rest.empty() || rest.size() > 2) {
    std::cerr << "usage: numquill_sat_compare [--cadical | --numquill] [--find] [--dimacs] FILE "
                 "[LINE]\n";
    return 2;
  }
  std::ifstream in(rest[0]);
  if (!in) {
    std::cerr << "cannot open " << rest[0] << "\n";
    return 2;
  }
  const long only = rest.size() == 2 ? std::stol(rest[1]) : 0;
  std::string line;
  for (long number = 1; std::getline(in, line); ++number) {
    if (only != 0 && number != only) continue;
    const std::string_view text = numquill::PuzzleLine(line);
    if (text.empty()) continue;
    Board board;
    const std::string fault = numquill::ParseTextPuzzle(text, {}, board);
    if (!fault.empty()) {
      std::cerr << "line " << number << ": " << fault << "\n";
      return 2;
    }
    if (dimacs) {
      const Encoding e = Encode(board);
      std::printf("p cnf %d %zu\n", e.vars, e.clauses.size());
      for (const auto& clause : e.clauses) {
        for (int lit : clause) std::printf("%d ", lit);
        std::printf("0\n");
      }
      continue;
    }
    const double start = CpuSeconds();
    int count;
    if (cadical) {
      count = CountWithCadical(Encode(board), config, cadicalOptions);
    } else {
      numquill::EngineOptions options;
      options.learnFromStart = learnOnly;
      if (roads == "walk") options.roads = numquill::EngineOptions::Roads::Walk;
      if (roads == "inorder") options.roads = numquill::EngineOptions::Roads::InOrder;
      if (learner == "own") options.learner = numquill::EngineOptions::Learner::Own;
      if (learner == "cadical") options.learner = numquill::EngineOptions::Learner::Cadical;
      numquill::SearchEngine engine(numquill::GetShape(board.BoxWidth, board.BoxHeight), options);
      numquill::SearchControl control;
      std::chrono::steady_clock::time_point asked;
      std::thread canceller;
      if (cancelAfter > 0)
        canceller = std::thread([&] {
          std::this_thread::sleep_for(std::chrono::milliseconds(cancelAfter));
          asked = std::chrono::steady_clock::now();
          control.cancel = true;
        });
      count = !engine.Load(board) ? 0
              : find              ? engine.FindFirst(&control)
                                  : engine.Count(2, &control);
      if (canceller.joinable()) {
        const auto late = std::chrono::steady_clock::now() - asked;
        canceller.join();
        std::fprintf(stderr, "stopped %.1f ms after the cancel\n",
                     std::chrono::duration<double, std::milli>(late).count());
      }
    }
    std::printf("%ld %d %.3f\n", number, count, CpuSeconds() - start);
    std::fflush(stdout);
  }
  return 0;
}
