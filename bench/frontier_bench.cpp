// The trial solver on whole public sets, one pass each, in count mode (capped at 2, as the
// "Check for unique solution" command asks) and find mode (the first completion in column order,
// as "Solve (Brute force)" leaves it): per-puzzle median and worst time. `qqwing --solve
// --count-solutions` runs on the same 9x9 sets for comparison, when it is installed.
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
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "board/solver.h"
#include "board/textpuzzle.h"

namespace {

using numquill::Board;
using Clock = std::chrono::steady_clock;

constexpr auto kCap = std::chrono::seconds(10);

struct Set {
  const char* name;
  const char* file;
  int boxWidth, boxHeight;
};

const Set kSets[] = {
    {"top1465", "top1465.txt", 3, 3},
    {"forum-hardest-1106", "forum-hardest-1106.txt", 3, 3},
    {"lewis-9x9", "lewis-9x9.txt", 3, 3},
    {"aco-6x6", "aco-6x6-box3x2.txt", 3, 2},
    {"aco-12x12", "aco-12x12-box4x3.txt", 4, 3},
    {"janko-16x16", "janko-16x16.txt", 4, 4},
    {"lewis-16x16", "lewis-16x16.txt", 4, 4},
    {"minimal-25x25", "minimal-25x25.txt", 5, 5},
    {"lewis-25x25", "lewis-25x25.txt", 5, 5},
};

std::vector<Board> Read(const Set& set) {
  std::ifstream in(std::string(NUMQUILL_TEST_DATA) + "/" + set.file);
  std::vector<Board> boards;
  numquill::TextPuzzleOptions options;
  options.boxWidth = set.boxWidth;
  options.boxHeight = set.boxHeight;
  for (std::string line; std::getline(in, line);) {
    Board b;
    if (!line.empty() && line[0] != '#' && numquill::ParseTextPuzzle(line, options, b).empty())
      boards.push_back(b);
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
  state.counters["worst_ms"] = ms.empty() ? 0 : ms.back();
  state.counters["over_cap"] = overCap;
}

void Engine(benchmark::State& state, const std::vector<Board>* boards, bool count) {
  Watchdog watchdog;
  std::vector<double> ms;
  int overCap = 0;
  for (auto _ : state) {
    for (const Board& puzzle : *boards) {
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

// qqwing counts all solutions; it reads the whole set from standard input in one process.
void Qqwing(benchmark::State& state, const Set* set, std::size_t puzzles) {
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

std::vector<Board> EmptyBoards() {
  std::vector<Board> boards;
  for (int w = 2; w <= 5; ++w)
    for (int h = 2; h <= 5; ++h) {
      Board b;
      b.SetBoxSize(w, h);
      b.ClearBoard(false);
      b.FindPossibilities();
      boards.push_back(b);
    }
  return boards;
}

int Register() {
  static std::vector<std::vector<Board>> loaded;
  loaded.reserve(std::size(kSets) + 1);
  for (const Set& set : kSets) {
    loaded.push_back(Read(set));
    for (bool count : {true, false}) {
      const std::string name = std::string("engine/") + (count ? "count/" : "find/") + set.name;
      benchmark::RegisterBenchmark(name.c_str(), Engine, &loaded.back(), count)
          ->Iterations(1)
          ->Unit(benchmark::kMillisecond);
    }
    if (set.boxWidth == 3 && set.boxHeight == 3 && std::string(set.name) != "lewis-9x9")
      benchmark::RegisterBenchmark((std::string("qqwing/count/") + set.name).c_str(), Qqwing, &set,
                                   loaded.back().size())
          ->Iterations(1)
          ->Unit(benchmark::kMillisecond);
  }
  loaded.push_back(EmptyBoards());
  benchmark::RegisterBenchmark("engine/find/empty-all-16-shapes", Engine, &loaded.back(), false)
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  return 0;
}

const int registered = Register();

}  // namespace

BENCHMARK_MAIN();
