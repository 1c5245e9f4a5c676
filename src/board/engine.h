// The search engine behind the trial solver.
//
// It answers the two questions the trial solver asks, by a faster road than trying the first
// empty cell at every level:
//   - how many completions the board has, capped (count mode);
//   - the first completion in column-by-column order, smallest digit first (find mode).
// A completion is a full board in which no row, column or box repeats a digit and no cell holds a
// digit the user marked impossible there.
//
// State is a plain array of candidate masks (bit d = digit d) and values, indexed by cell in
// column-by-column order, copied on every branch into a stack allocated once per engine.
#pragma once

#include <cstdint>
#include <vector>

#include "board/board.h"
#include "board/host.h"

namespace numquill {

// Cell and unit tables of one box shape. Cell i is column i / N + 1, row i % N + 1.
struct Shape {
  int boxWidth = 0, boxHeight = 0, n = 0, cells = 0, peerCount = 0;
  std::uint32_t full = 0;
  std::vector<std::int16_t> units;  // 3N units of N cells: columns, rows, boxes
  std::vector<std::int16_t> peers;  // peerCount cells per cell
};

const Shape& GetShape(int boxWidth, int boxHeight);

class SearchEngine {
 public:
  explicit SearchEngine(const Shape& shape);

  // Takes the values and impossible marks of the board. Returns false when counting alone proves
  // there is no completion (a repeated digit is the caller's to rule out first).
  bool Load(const Board& board);
  // Completions, capped at `limit`; SearchCancelled when cancelled. Keeps the first one found.
  int Count(int limit, SearchControl* control);
  // 1 with the first completion in Solution(), 0 when there is none, or SearchCancelled.
  int FindFirst(SearchControl* control);
  // Digit of every cell, in cell order.
  const std::vector<std::uint8_t>& Solution() const { return solution_; }

 private:
  struct State {
    std::uint32_t cand[MaxGridSize * MaxGridSize];
    std::uint8_t value[MaxGridSize * MaxGridSize];
    int empty;
  };
  struct Frame {
    int cell;
    std::uint32_t remaining;
  };

  void Copy(State& to, const State& from) const;
  bool Assign(State& s, int cell, int digit);
  bool Propagate(State& s);
  bool LockedCandidates(State& s, bool& changed);
  bool Remove(State& s, int cell, std::uint32_t digits, bool& changed);
  int ChooseCell(const State& s) const;
  static constexpr int SearchOverBudget = -2;
  // Completions of `root` up to `limit`, or SearchOverBudget after `budget` trials (-1: none).
  int Search(const State& root, int limit, SearchControl* control, long long budget);
  int Solve(const State& root, int limit, SearchControl* control);
  int PickDigit(std::uint32_t remaining);
  void Publish(const State& s, SearchControl& control) const;

  const Shape& shape_;
  bool loaded_ = false;
  State root_{};
  State current_{};
  State trial_{};
  std::vector<State> stack_;
  std::vector<Frame> frames_;
  std::vector<std::int16_t> queue_;
  int queueHead_ = 0, queueTail_ = 0;
  std::vector<std::uint8_t> found_;
  std::vector<std::uint8_t> solution_;
  bool randomize_ = false;
  bool lexOrder_ = false;  // branch on the first empty cell, as the first completion is defined
  std::uint64_t rng_ = 0x9E3779B97F4A7C15ULL;
};

}  // namespace numquill
