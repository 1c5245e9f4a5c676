// Time per puzzle of the trial solver, in count mode and find mode, on public puzzle sets; the
// literal reference runs on the same puzzles for comparison (one pass, it is slow).
//
//   build/bench/numquill_bench --benchmark_filter=top95
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "board/history.h"
#include "solve/solver.h"
#include "test_util.h"
#ifdef NUMQUILL_HAVE_LITERAL
#include "literal.h"
#endif

namespace {

using numquill::Board;

struct Set {
  const char* file;
  int boxWidth, boxHeight;
  std::size_t stride;    // every stride-th puzzle
  std::size_t from = 0;  // lines before this one are left out
};

const std::vector<Board>& Puzzles(const Set& set) {
  static std::map<std::string, std::vector<Board>> cache;
  auto& boards = cache[std::string(set.file) + "/" + std::to_string(set.stride) + "/" +
                       std::to_string(set.from)];
  if (!boards.empty()) return boards;
  const std::vector<Board> all = numquill::test::ReadSet(set.file, set.boxWidth, set.boxHeight);
  for (std::size_t i = set.from; i < all.size(); ++i)
    if (i % set.stride == 0 && !all[i].IsFull()) boards.push_back(all[i]);
  return boards;
}

void Engine(benchmark::State& state, Set set, bool count) {
  const auto& boards = Puzzles(set);
  std::size_t i = 0;
  for (auto _ : state) {
    Board b = boards[i++ % boards.size()];
    benchmark::DoNotOptimize(numquill::SolveBruteForce(b, count));
  }
  state.counters["puzzles"] = static_cast<double>(boards.size());
}

#ifdef NUMQUILL_HAVE_LITERAL
void Literal(benchmark::State& state, Set set, bool count) {
  const auto& boards = Puzzles(set);
  std::size_t i = 0, gaveUp = 0;
  for (auto _ : state) {
    Board b = boards[i++ % boards.size()];
    literal::Budget budget{2'000'000};
    benchmark::DoNotOptimize(literal::SolveBruteForce(b, count, budget));
    gaveUp += budget.exhausted;
  }
  state.counters["gave_up"] = static_cast<double>(gaveUp);
}
#endif

const Set top95{"top95.txt", 3, 3, 1};
const Set top1465{"top1465.txt", 3, 3, 1};
const Set forum1106{"forum-hardest-1106.txt", 3, 3, 1};
const Set janko16{"janko-16x16.txt", 4, 4, 1};
// The sparse Lewis boards (below 30% given on 16x16, 55% on 25x25) still take seconds each in
// find mode; they are left out here until the engine is faster.
const Set lewis16{"lewis-16x16.txt", 4, 4, 1, 600};
const Set lewis25{"lewis-25x25.txt", 5, 5, 1, 1100};

int Register() {
  struct Named {
    const char* name;
    Set set;
  } sets[] = {
      {"top95", top95},         {"top1465", top1465},           {"forum-hardest-1106", forum1106},
      {"janko-16x16", janko16}, {"lewis-16x16-dense", lewis16}, {"lewis-25x25-dense", lewis25}};
  for (const Named& s : sets) {
    for (bool count : {true, false}) {
      const std::string mode = count ? "count/" : "find/";
      benchmark::RegisterBenchmark(("engine/" + mode + s.name).c_str(), Engine, s.set, count)
          ->Unit(benchmark::kMicrosecond);
    }
  }
#ifdef NUMQUILL_HAVE_LITERAL
  const Named literalSets[] = {{"top95", top95}, {"top1465-every5th", {"top1465.txt", 3, 3, 5}}};
  for (const Named& s : literalSets) {
    for (bool count : {true, false}) {
      const std::string mode = count ? "count/" : "find/";
      const auto n = static_cast<benchmark::IterationCount>(Puzzles(s.set).size());
      benchmark::RegisterBenchmark(("literal/" + mode + s.name).c_str(), Literal, s.set, count)
          ->Unit(benchmark::kMicrosecond)
          ->Iterations(n);
    }
  }
#endif
  return 0;
}

// The undo history of a long session on a 25x25 board: 5,000 single-cell edits (goal: under
// 10 MB held). One iteration records them all; "history_bytes" is what the history holds.
void HistoryOf5000Edits(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    numquill::History h;
    Board b = numquill::test::Empty(5, 5);
    h.AddToUndo(numquill::SerializeBuffer(b, {1, 1}));
    for (int k = 0; k < 5000; ++k) {
      const int x = 1 + k % 25, y = 1 + (k / 25) % 25;
      b.Cells[x][y].Value = static_cast<std::uint8_t>(b.Cells[x][y].Value ? 0 : 1 + k % 25);
      h.AddToUndo(numquill::SerializeBuffer(b, {x, y}));
    }
    bytes = h.UndoList.MemoryBytes();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["history_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(HistoryOf5000Edits)->Unit(benchmark::kMillisecond);

const int registered = Register();

}  // namespace

BENCHMARK_MAIN();
