// The board as the reasoning sees it: digits and candidates of every cell in cell order, with
// the names players use for cells, units and digits, and the two moves a step makes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/board.h"
#include "solve/shape.h"

namespace numquill {

// "a", "a and b", "a, b and c" (or with " or " before the last).
std::string JoinWords(const std::vector<std::string>& words, const char* last = " and ");

class Grid {
 public:
  // The board's digits, and its candidates as the window shows them (the user's impossible
  // marks taken out); `symbols` name the digits.
  explicit Grid(const Board& board);

  const Shape& shape() const { return *shape_; }
  int n() const { return shape_->n; }
  int cells() const { return shape_->cells; }
  int value(int cell) const { return value_[cell]; }
  // Every cell's digit (0 empty), in cell order.
  const std::vector<std::uint8_t>& values() const { return value_; }
  // Candidates of an empty cell (0 for a filled one).
  std::uint32_t cand(int cell) const { return cand_[cell]; }
  bool Has(int cell, int digit) const { return cand_[cell] >> digit & 1; }
  int EmptyCells() const { return empty_; }

  // Units: 0..N-1 the columns, N..2N-1 the rows, 2N..3N-1 the boxes (left to right, top to
  // bottom). A unit's cells in order, and its unit of each kind for a cell.
  int UnitCell(int unit, int position) const { return shape_->units[unit * n() + position]; }
  int ColumnOf(int cell) const { return shape_->unitOf[cell * 3]; }
  int RowOf(int cell) const { return shape_->unitOf[cell * 3 + 1]; }
  int BoxOf(int cell) const { return shape_->unitOf[cell * 3 + 2]; }
  // The positions in `unit` where `digit` is a candidate, bit k for the unit's k-th cell.
  std::uint32_t Places(int unit, int digit) const { return places_[unit * (n() + 1) + digit]; }
  // The unit that holds every one of `cells` (not empty), a box first, then a row, then a
  // column; -1 when none does.
  int UnitHolding(const std::vector<int>& cells) const;
  // Two different cells that share a row, column or box (inline: the pattern searches ask it
  // in their innermost loops).
  bool Sees(int a, int b) const {
    const std::int16_t* ua = &shape_->unitOf[static_cast<std::size_t>(a) * 3];
    const std::int16_t* ub = &shape_->unitOf[static_cast<std::size_t>(b) * 3];
    return a != b && (ua[0] == ub[0] || ua[1] == ub[1] || ua[2] == ub[2]);
  }

  // "r4c6", "row 4", "column 6", "box 5", and the digit's symbol.
  std::string CellName(int cell) const;
  std::string UnitName(int unit) const;
  std::string DigitName(int digit) const;
  // "r1c2, r1c5 and r3c2"
  std::string CellList(const std::vector<int>& cells) const;

  // Writes the digit into the cell and takes it from the candidates of the cell's peers.
  void Place(int cell, int digit);
  void Remove(int cell, int digit);

 private:
  const Shape* shape_;
  std::string symbols_;
  std::vector<std::uint8_t> value_;
  std::vector<std::uint32_t> cand_;
  // Places of every digit in every unit, kept with the candidates: the techniques ask for them
  // far more often than anything else.
  std::vector<std::uint32_t> places_;
  int empty_ = 0;
};

}  // namespace numquill
