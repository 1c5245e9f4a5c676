// The puzzle board: cells, box shape, the digit under entry and the display symbols.
//
// Conventions used everywhere in the code:
//   BoxWidth  = columns per box, BoxHeight = rows per box, GridSize N = BoxWidth * BoxHeight.
//   Cells[x][y] is column x, row y, both counted from 1 (index 0 is unused).
//   Whole-board loops run column by column (x outer, y inner); digits ascend.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "board/bits.h"

namespace numquill {

inline constexpr int MaxGridSize = 25;
inline constexpr const char* DefaultCharSet = "123456789ABCDEFGHIJKLMNOP";

// The cells of an N x N board in one index, column by column as every whole-board loop runs:
// column x, row y (both from 1) is cell (x - 1) * N + (y - 1).
constexpr int CellIndex(int x, int y, int n) {
  return (x - 1) * n + (y - 1);
}
constexpr int CellColumn(int cell, int n) {
  return cell / n + 1;
}
constexpr int CellRow(int cell, int n) {
  return cell % n + 1;
}

// Box shapes, W columns by H rows, sides 2 to 5.
struct BoxShape {
  int width = 0, height = 0;
  friend bool operator==(BoxShape, BoxShape) = default;
};
// The shapes whose board has `cells` cells (none, one, or a shape and its transpose).
std::vector<BoxShape> BoxShapesFor(int cells);
// How many of them, without building the list: for reading many puzzles.
int BoxShapeCount(int cells);

// A set of digits 1..25 kept as one 32-bit mask (bit d = digit d).
class DigitSet {
 public:
  constexpr bool operator[](int d) const { return (bits_ >> d) & 1u; }
  constexpr void Set(int d, bool on) {
    bits_ = on ? (bits_ | DigitBit(d)) : (bits_ & ~DigitBit(d));
  }
  constexpr void Toggle(int d) { bits_ ^= DigitBit(d); }
  constexpr std::uint32_t Bits() const { return bits_; }
  constexpr void SetBits(std::uint32_t bits) { bits_ = bits; }
  friend constexpr bool operator==(DigitSet, DigitSet) = default;

 private:
  std::uint32_t bits_ = 0;
};

struct TCell {
  std::uint8_t Value = 0;  // 0 empty, else the digit index 1..N
  bool Locked = false;     // a given of the puzzle
  DigitSet Possible;       // candidates, written only by FindPossibilities
  DigitSet Impossible;     // digits the user ruled out in this cell
  friend bool operator==(const TCell&, const TCell&) = default;
};

using CellGrid = std::array<std::array<TCell, MaxGridSize + 1>, MaxGridSize + 1>;

class Board {
 public:
  std::uint8_t BoxWidth = 3;
  std::uint8_t BoxHeight = 3;
  std::uint8_t GridSize = 9;
  std::uint8_t CurrentDigit = 0;
  std::string CharSet = DefaultCharSet;
  CellGrid Cells{};

  // First column and row of the box that holds (x, y).
  int BoxLeft(int x) const { return (x - 1) / BoxWidth * BoxWidth + 1; }
  int BoxTop(int y) const { return (y - 1) / BoxHeight * BoxHeight + 1; }

  void ClearBoard(bool KeepLocked);
  void SetBoxSize(int x, int y);
  void LockAll();
  void UnlockAll();
  void EnterDigit(int x, int y);
  void ToggleImpossible(int x, int y);
  bool ToggleLock(int x, int y);

  // Recomputes the candidates of every cell in use from values and impossible marks.
  void FindPossibilities();

  // True when some digit stands twice in a row, column or box (only files and text bring one).
  bool HasRepeatedDigit() const;
  bool IsFull() const;

  // The N x N cells in use compare equal, with the box shape.
  bool SameCells(const Board& other) const;
};

// The values of the cells in use in cell order, and back.
std::vector<std::uint8_t> ValuesInCellOrder(const Board& board);
void SetValuesInCellOrder(Board& board, std::span<const std::uint8_t> values);

// A saved image of the cells in use, all four fields.
class BoardCopy {
 public:
  void Save(const Board& board);
  void Restore(Board& board) const;

 private:
  CellGrid cells_{};
};

}  // namespace numquill
