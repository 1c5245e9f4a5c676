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
#include "cadical_reference.h"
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
      const numquill::bench::Encoding e = numquill::bench::Encode(board);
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
      count =
          numquill::bench::CountWithCadical(numquill::bench::Encode(board), config, cadicalOptions);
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
        const auto ended = std::chrono::steady_clock::now();
        canceller.join();
        const auto late = ended - asked;
        std::fprintf(stderr, "stopped %.1f ms after the cancel\n",
                     std::chrono::duration<double, std::milli>(late).count());
      }
    }
    std::printf("%ld %d %.3f\n", number, count, CpuSeconds() - start);
    std::fflush(stdout);
  }
  return 0;
}
