// The reasoning on whole public sets, one pass each:
//   rate/SET       the rater on the players' scale, per puzzle: mean, median and worst time, the
//                  levels it gave and how many it could not finish by logic (`not_finished`);
//   sound/SET      every step the finder takes, checked against the engine's solution:
//                  `wrong_steps` must be 0 (puzzles with one solution only);
//   scale-sound/SET the same for the players' scale's steps.
//
//   build/bench/numquill_logic_bench                        # everything (a few minutes)
//   generate/...   new puzzles per level and shape: median and worst time, puzzles a second,
//                  the share of cells given; qqwing/generate/... the same count from
//                  `qqwing --generate` at its nearest level, when it is installed.
//   build/bench/numquill_logic_bench --benchmark_filter='rate/top1465'
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "logic/generator.h"
#include "logic/reasoning.h"
#include "logic/scale.h"
#include "solve/solver.h"
#include "test_util.h"

namespace {

using numquill::Board;

struct Set {
  const char* name;
  const char* file;
  int boxWidth, boxHeight;
  double minGiven = 0;  // only puzzles with at least this share of cells given
  int every = 1;        // only every k-th puzzle (the first, the k+1-th, ...)
  double maxEr = 1e9;   // scale-sound: the hardest producer asked
};

const Set kRated[] = {
    {"top1465", "top1465.txt", 3, 3},
    {"top95", "top95.txt", 3, 3},
    // Nested forcing chains take about a second a puzzle: a sample of the set.
    {"forum-hardest-1106-every-20th", "forum-hardest-1106.txt", 3, 3, 0, 20},
    {"lewis-16x16-half-given", "lewis-16x16.txt", 4, 4, 0.5},
    {"lewis-25x25-half-given", "lewis-25x25.txt", 5, 5, 0.5},
};
const Set kSound[] = {
    {"top95", "top95.txt", 3, 3},
    {"top1465", "top1465.txt", 3, 3},
    {"forum-hardest-1106", "forum-hardest-1106.txt", 3, 3},
    {"janko-16x16", "janko-16x16.txt", 4, 4},
    {"aco-6x6", "aco-6x6-box3x2.txt", 3, 2},
    {"aco-12x12", "aco-12x12-box4x3.txt", 4, 3},
    {"minimal-25x25", "minimal-25x25.txt", 5, 5},
};
// The scale's steps: every producer on the 9x9 sets and the smaller shapes, up to dynamic chains
// (8.5 and their length) on the big boards, where nested ones take hours.
const Set kScaleSound[] = {
    {"top95", "top95.txt", 3, 3},
    {"top1465", "top1465.txt", 3, 3},
    {"forum-hardest-1106-every-20th", "forum-hardest-1106.txt", 3, 3, 0, 20},
    {"aco-6x6", "aco-6x6-box3x2.txt", 3, 2},
    {"aco-12x12", "aco-12x12-box4x3.txt", 4, 3},
    {"janko-16x16", "janko-16x16.txt", 4, 4, 0, 1, 8.9},
    {"lewis-16x16", "lewis-16x16.txt", 4, 4, 0, 1, 8.9},
    {"minimal-25x25", "minimal-25x25.txt", 5, 5, 0, 1, 8.9},
    {"lewis-25x25", "lewis-25x25.txt", 5, 5, 0, 1, 8.9},
};

std::vector<Board> Load(const Set& set) {
  std::vector<Board> boards;
  int index = 0;
  for (const Board& b : numquill::test::ReadSet(set.file, set.boxWidth, set.boxHeight)) {
    if (index++ % set.every != 0) continue;
    int given = 0;
    for (int x = 1; x <= b.GridSize; ++x)
      for (int y = 1; y <= b.GridSize; ++y) given += b.Cells[x][y].Value != 0;
    if (given >= set.minGiven * b.GridSize * b.GridSize) boards.push_back(b);
  }
  return boards;
}

void Rate(benchmark::State& state, const Set* set) {
  const std::vector<Board> boards = Load(*set);
  std::vector<double> ms;
  int levels[5] = {}, stuck = 0;
  for (auto _ : state) {
    ms.clear();
    for (const Board& b : boards) {
      const auto start = std::chrono::steady_clock::now();
      const numquill::Rating r = numquill::RatePuzzle(b);
      ms.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count());
      ++levels[static_cast<int>(r.level)];
      stuck += !r.finished;
    }
  }
  std::sort(ms.begin(), ms.end());
  double sum = 0;
  for (const double t : ms) sum += t;
  state.counters["puzzles"] = static_cast<double>(ms.size());
  state.counters["mean_ms"] = sum / static_cast<double>(ms.size());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["worst_ms"] = ms.back();
  static const char* const names[] = {"easy", "medium", "hard", "expert", "extreme"};
  for (int k = 0; k < 5; ++k) state.counters[names[k]] = levels[k];
  state.counters["not_finished"] = stuck;
}

// Walks every puzzle of one solution step by step with `next` (false when it finds no step; it
// applies the step it found to the grid and hands over its placements and removals), checking
// each against the solution.
template <class Next>
void Walk(benchmark::State& state, const Set* set, Next&& next) {
  const std::vector<Board> boards = Load(*set);
  long long steps = 0, wrong = 0, puzzles = 0, unfinished = 0;
  for (auto _ : state) {
    for (const Board& b : boards) {
      auto solved = std::make_unique<Board>(b);
      if (numquill::SolveBruteForce(*solved, true) != 1) continue;
      numquill::SolveBruteForce(*solved, false);
      ++puzzles;
      const int n = b.GridSize;
      auto solution = [&](int cell) {
        return solved->Cells[numquill::CellColumn(cell, n)][numquill::CellRow(cell, n)].Value;
      };
      numquill::Grid g(b);
      std::vector<numquill::Candidate> placed, removed;
      while (next(g, placed, removed)) {
        ++steps;
        for (const auto& p : placed) wrong += p.digit != solution(p.cell);
        for (const auto& r : removed) wrong += r.digit == solution(r.cell);
      }
      unfinished += g.EmptyCells() > 0;
    }
  }
  state.counters["puzzles"] = static_cast<double>(puzzles);
  state.counters["steps"] = static_cast<double>(steps);
  state.counters["wrong_steps"] = static_cast<double>(wrong);
  state.counters["not_finished"] = static_cast<double>(unfinished);
  if (wrong) state.SkipWithError("a step took the solution's digit");
}

void Sound(benchmark::State& state, const Set* set) {
  Walk(state, set, [](numquill::Grid& g, auto& placed, auto& removed) {
    const numquill::Step s = numquill::NextStep(g, true);
    placed = s.placements;
    removed = s.removals;
    numquill::ApplyStep(g, s);
    return s.Changes();
  });
}

// The players' scale's own steps, up to the set's `maxEr` (nested chains on big boards would
// take hours).
void ScaleSound(benchmark::State& state, const Set* set) {
  Walk(state, set, [set](numquill::Grid& g, auto& placed, auto& removed) {
    numquill::ScaleStep s;
    if (g.EmptyCells() == 0 || !numquill::NextScaleStep(g, true, s, set->maxEr)) return false;
    placed = s.placements;
    removed = s.removals;
    numquill::ApplyScaleStep(g, s);
    return true;
  });
}

struct Generation {
  const char* name;
  int boxWidth, boxHeight;
  numquill::Level level;
  int puzzles;
  const char* qqwingLevel;  // nullptr: no counterpart
};

// qqwing's levels beside ours as serate rates them: its simple and easy are our easy, its
// intermediate our medium, its expert mostly our expert.
const Generation kGenerations[] = {
    {"9x9-easy", 3, 3, numquill::Level::Easy, 100, "easy"},
    {"9x9-medium", 3, 3, numquill::Level::Medium, 100, "intermediate"},
    {"9x9-hard", 3, 3, numquill::Level::Hard, 100, nullptr},
    {"9x9-expert", 3, 3, numquill::Level::Expert, 100, "expert"},
    {"9x9-extreme", 3, 3, numquill::Level::Extreme, 50, nullptr},
    {"6x6-medium", 3, 2, numquill::Level::Medium, 50, nullptr},
    {"6x6-expert", 3, 2, numquill::Level::Expert, 50, nullptr},
    {"8x8-expert", 4, 2, numquill::Level::Expert, 50, nullptr},
    {"12x12-extreme", 4, 3, numquill::Level::Extreme, 10, nullptr},
    {"16x16-medium", 4, 4, numquill::Level::Medium, 20, nullptr},
    {"16x16-extreme", 4, 4, numquill::Level::Extreme, 5, nullptr},
    {"25x25-medium", 5, 5, numquill::Level::Medium, 5, nullptr},
    // The rarest band offered: about 45 s a puzzle.
    {"25x25-extreme", 5, 5, numquill::Level::Extreme, 2, nullptr},
};

void Generate(benchmark::State& state, const Generation* g) {
  std::vector<double> ms;
  double given = 0;
  for (auto _ : state) {
    for (int k = 0; k < g->puzzles; ++k) {
      numquill::GenerateOptions o;
      o.boxWidth = g->boxWidth;
      o.boxHeight = g->boxHeight;
      o.level = g->level;
      o.seed = 1000 + static_cast<std::uint64_t>(k);
      const auto start = std::chrono::steady_clock::now();
      const numquill::Generated made = numquill::GeneratePuzzle(o);
      ms.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count());
      if (!made.ok) state.SkipWithError("no puzzle of the level found");
      const int n = made.board.GridSize;
      int filled = 0;
      for (int x = 1; x <= n; ++x)
        for (int y = 1; y <= n; ++y) filled += made.board.Cells[x][y].Value != 0;
      given = std::max(given, static_cast<double>(filled) / (n * n));
    }
  }
  std::sort(ms.begin(), ms.end());
  double sum = 0;
  for (const double t : ms) sum += t;
  state.counters["puzzles_per_s"] = 1000.0 * static_cast<double>(ms.size()) / sum;
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["worst_ms"] = ms.back();
  state.counters["most_given"] = given;
}

void QqwingGenerate(benchmark::State& state, const Generation* g) {
  if (std::system("command -v qqwing > /dev/null 2>&1") != 0) {
    state.SkipWithError("qqwing is not installed (apt install qqwing)");
    return;
  }
  const std::string command = "qqwing --generate " + std::to_string(g->puzzles) + " --difficulty " +
                              g->qqwingLevel + " --one-line > /dev/null";
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) state.SkipWithError("qqwing failed");
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["puzzles_per_s"] = g->puzzles / seconds;
}

int Register() {
  for (const Generation& g : kGenerations) {
    benchmark::RegisterBenchmark((std::string("generate/") + g.name).c_str(), Generate, &g)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    if (g.qqwingLevel)
      benchmark::RegisterBenchmark((std::string("qqwing/generate/") + g.qqwingLevel).c_str(),
                                   QqwingGenerate, &g)
          ->Iterations(1)
          ->Unit(benchmark::kMillisecond);
  }
  for (const Set& set : kRated)
    benchmark::RegisterBenchmark((std::string("rate/") + set.name).c_str(), Rate, &set)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  for (const Set& set : kSound)
    benchmark::RegisterBenchmark((std::string("sound/") + set.name).c_str(), Sound, &set)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  for (const Set& set : kScaleSound)
    benchmark::RegisterBenchmark((std::string("scale-sound/") + set.name).c_str(), ScaleSound, &set)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  return 0;
}

const int registered = Register();

}  // namespace

BENCHMARK_MAIN();
