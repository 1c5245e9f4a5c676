// A search engine for the 9x9 board with 3x3 boxes, the board most puzzles are for.
//
// It answers the same two questions as SearchEngine, with the same results, but keeps the board
// as bit boards: for every digit and every band of three rows, a 27-bit mask of the cells where
// the digit can still go (or stands). A digit's three rows in a band must take three different
// boxes, so the few ways to place it in a band can be read from a table: one table lookup does
// what takes hidden singles and locked candidates of rows and boxes elsewhere. Columns are checked
// across the bands (and, once per branch, a digit's last cell in a column is placed), naked
// singles by counting candidates per cell with a few bit operations.
// Counting branches on a cell with two candidates where there is one; find mode on the first
// open cell in column order, trying a cell of two elsewhere first when that one has more (see
// LookAhead). A state is 236 bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "board/board.h"
#include "solve/searchcontrol.h"

namespace numquill {

class Engine9 {
 public:
  // Takes the values and impossible marks of a 9x9 board with 3x3 boxes. Returns false when
  // there is plainly no completion, always so when a digit stands twice in a row, column or box.
  bool Load(const Board& board);
  // Completions, capped at `limit`; SearchCancelled when cancelled. Keeps the first one found.
  int Count(int limit, SearchControl* control);
  // 1 with the first completion in column order in Solution(), 0 when there is none, or
  // SearchCancelled.
  int FindFirst(SearchControl* control);
  // Digit of every cell, column by column (cell i is column i / 9 + 1, row i % 9 + 1).
  const std::vector<std::uint8_t>& Solution() const { return solution_; }

 private:
  struct State {
    // Digit d (0..8), band b (rows 3b..3b+2) at At(d, b); bit 9 * r + c is row 3b + r, column
    // c. A band's nine digits lie side by side, so a cell leaves all of them a few at a time.
    // One spare entry, always 0, so the masks compare four at a time.
    std::uint32_t digit[28];
    // The masks as last worked through, so a pass only looks at what changed.
    std::uint32_t seen[28];
    // Per band, the cells whose digit is not yet settled.
    std::uint32_t open[3];
  };

  static constexpr int At(int d, int b) { return 9 * b + d; }
  // Takes cells from every digit's mask in band b.
  static void ClearInBand(State& s, int b, std::uint32_t cells);
  // The first digit from `from` on that the open cell at bit `bit` of band b can still take (it
  // must have one).
  static int DigitAt(const State& s, int b, std::uint32_t bit, int from = 0);
  // Settles a cell: digit d at bit `bit` of band b. False when d cannot go there.
  static bool Place(State& s, int d, int b, std::uint32_t bit);
  static std::uint32_t Changed(const State& s);
  static bool Propagate(State& s);
  // Places the digits left with one cell in a column, propagating after each round, until
  // there are none. Worth it once per branch, not on every pass: hard boards then take a sixth
  // to a quarter less time.
  static bool ColumnSingles(State& s);
  // The open cells of band b with exactly two candidates.
  static std::uint32_t Pairs(const State& s, int b);
  // Tries both digits of the first cell of two candidates (in band order): where one fails, the
  // other is placed and propagated.
  enum class Look { Nothing, Placed, Fails };
  static Look LookAhead(State& s);
  // Restricts digit d in band b to the ways it can still be placed there, settling rows left
  // with one cell, until nothing changes.
  static bool UpdateBand(State& s, int d, int b);
  // Whether digit d can still go in every column.
  static bool CoversColumns(const State& s, int d);
  // Completions of `s` (already propagated) up to `limit`, counted into `count`; true when the
  // search is to stop. Uses `s` up.
  // In order, it branches on the first open cell in column order.
  template <bool kInOrder>
  bool Search(State& s, int limit, int& count, SearchControl* control);
  void Record(const State& s, std::vector<std::uint8_t>& values) const;

  int Completions(int limit, bool inOrder, SearchControl* control);

  State root_{};
  bool loaded_ = false;
  bool cancelled_ = false;
  // Branches of three or more in cell order so far, and how many of them go without LookAhead:
  // on the many easy boards it would cost more than it saves.
  int branches_ = 0;
  static constexpr int kPlainBranches = 8;
  std::vector<std::uint8_t> found_ = std::vector<std::uint8_t>(81);
  std::vector<std::uint8_t> solution_ = std::vector<std::uint8_t>(81);
};

}  // namespace numquill
