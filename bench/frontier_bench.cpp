// The trial solver on whole public sets, one pass each, in count mode (capped at 2, as the
// "Check for unique solution" command asks) and find mode (the first completion in column order,
// as "Solve (Brute force)" leaves it): per-puzzle mean, median and worst time. `qqwing --solve
// --count-solutions` runs on the same 9x9 sets for comparison, when it is installed, and CaDiCaL's
// uniqueness check on the 16x16 and 25x25 sets (cadical/count/...).
//
//   build/bench/numquill_frontier_bench                       # everything (a few minutes)
//   build/bench/numquill_frontier_bench --benchmark_filter=minimal
//
// A puzzle that takes longer than the cap (10 s) is stopped and counted in `over_cap`.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cadical_reference.h"
#include "solve/solver.h"
#include "test_util.h"

namespace {

using numquill::Board;
using Clock = std::chrono::steady_clock;

constexpr auto kCap = std::chrono::seconds(10);

struct Set {
  const char* name;
  const char* file;  // nullptr: the empty board of every box shape
  int boxWidth = 0, boxHeight = 0;
  // qqwing counts every solution, so it runs only where puzzles have few.
  bool qqwing = false;
  // CaDiCaL's uniqueness check beside count mode, on the big boards.
  bool cadical = false;
};

const Set kSets[] = {
    {"top1465", "top1465.txt", 3, 3, true},
    {"forum-hardest-1106", "forum-hardest-1106.txt", 3, 3, true},
    {"lewis-9x9", "lewis-9x9.txt", 3, 3},  // from empty boards up
    {"aco-6x6", "aco-6x6-box3x2.txt", 3, 2},
    {"aco-12x12", "aco-12x12-box4x3.txt", 4, 3},
    {"janko-16x16", "janko-16x16.txt", 4, 4, false, true},
    {"lewis-16x16", "lewis-16x16.txt", 4, 4, false, true},
    {"minimal-25x25", "minimal-25x25.txt", 5, 5, false, true},
    {"lewis-25x25", "lewis-25x25.txt", 5, 5, false, true},
};
const Set kEmptyBoards{"empty-all-16-shapes", nullptr};

// Read when a benchmark first needs them, so a filter that picks one set reads only that one.
const std::vector<Board>& Boards(const Set& set) {
  static std::map<const Set*, std::vector<Board>> loaded;
  std::vector<Board>& boards = loaded[&set];
  if (!boards.empty()) return boards;
  if (set.file) {
    boards = numquill::test::ReadSet(set.file, set.boxWidth, set.boxHeight);
  } else {
    for (int w = 2; w <= 5; ++w)
      for (int h = 2; h <= 5; ++h) boards.push_back(numquill::test::Empty(w, h));
  }
  return boards;
}

// Stops the running search when it passes the cap.
class Watchdog {
 public:
  Watchdog()
      : thread_([this] {
          std::unique_lock<std::mutex> lock(mutex_);
          while (!quit_) {
            if (control_ && Clock::now() > deadline_) control_->cancel = true;
            wake_.wait_for(lock, std::chrono::milliseconds(20));
          }
        }) {}
  ~Watchdog() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  void Watch(numquill::SearchControl* control) {
    const std::lock_guard<std::mutex> lock(mutex_);
    control_ = control;
    deadline_ = Clock::now() + kCap;
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  numquill::SearchControl* control_ = nullptr;
  Clock::time_point deadline_;
  bool quit_ = false;
  std::thread thread_;
};

void Report(benchmark::State& state, std::vector<double> ms, int overCap) {
  std::sort(ms.begin(), ms.end());
  state.counters["puzzles"] = static_cast<double>(ms.size());
  state.counters["median_ms"] = ms.empty() ? 0 : ms[ms.size() / 2];
  // The mean of the same per-puzzle times; the benchmark's own time also counts setting up.
  double sum = 0;
  for (const double m : ms) sum += m;
  state.counters["mean_ms"] = ms.empty() ? 0 : sum / static_cast<double>(ms.size());
  state.counters["worst_ms"] = ms.empty() ? 0 : ms.back();
  state.counters["over_cap"] = overCap;
}

void Engine(benchmark::State& state, const Set* set, bool count) {
  const std::vector<Board>& boards = Boards(*set);
  Watchdog watchdog;
  std::vector<double> ms;
  int overCap = 0;
  for (auto _ : state) {
    for (const Board& puzzle : boards) {
      Board b = puzzle;
      numquill::SearchControl control;
      watchdog.Watch(&control);
      const auto start = Clock::now();
      const int result = numquill::SolveBruteForce(b, count, &control);
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      watchdog.Watch(nullptr);
      overCap += result == numquill::SearchCancelled;
    }
  }
  Report(state, ms, overCap);
}

// CaDiCaL on the direct encoding: solve, block the solution, solve again (cadical_reference.h).
void Cadical(benchmark::State& state, const Set* set) {
  std::vector<double> ms;
  int overCap = 0;
  for (auto _ : state) {
    for (const Board& puzzle : Boards(*set)) {
      const auto start = Clock::now();
      const int result = numquill::bench::CountWithCadical(
          numquill::bench::Encode(puzzle), {}, {}, [&] { return Clock::now() - start > kCap; });
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      overCap += result < 0;
    }
  }
  Report(state, ms, overCap);
}

// qqwing counts all solutions; it reads the whole set from standard input in one process.
void Qqwing(benchmark::State& state, const Set* set) {
  const std::size_t puzzles = Boards(*set).size();
  if (std::system("command -v qqwing > /dev/null 2>&1") != 0) {
    state.SkipWithError("qqwing is not installed (apt install qqwing)");
    return;
  }
  const std::string command = std::string("qqwing --solve --count-solutions --nosolution ") +
                              "--one-line < " + NUMQUILL_TEST_DATA + "/" + set->file +
                              " > /dev/null";
  double seconds = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) state.SkipWithError("qqwing failed");
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
  }
  state.counters["puzzles"] = static_cast<double>(puzzles);
  state.counters["mean_ms"] = seconds * 1000 / static_cast<double>(puzzles);
}

int Register() {
  auto add = [](const std::string& name, auto function, const Set* set, auto... rest) {
    benchmark::RegisterBenchmark(name.c_str(), function, set, rest...)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  };
  for (const Set& set : kSets) {
    for (bool count : {true, false})
      add(std::string("engine/") + (count ? "count/" : "find/") + set.name, Engine, &set, count);
    if (set.qqwing) add(std::string("qqwing/count/") + set.name, Qqwing, &set);
    if (set.cadical) add(std::string("cadical/count/") + set.name, Cadical, &set);
  }
  add("engine/find/empty-all-16-shapes", Engine, &kEmptyBoards, false);
  return 0;
}

const int registered = Register();

}  // namespace

BENCHMARK_MAIN();
