// What the searches know of a box shape, and the encodings they share.
#pragma once

#include <cstdint>
#include <vector>

namespace numquill {

// Cell and unit tables of one box shape. Cells are numbered as CellIndex numbers them: cell i is
// column i / N + 1, row i % N + 1. Units 0..N-1 are the columns (cells top to bottom), N..2N-1
// the rows (left to right), 2N..3N-1 the boxes (column by column inside the box); a cell's
// position in a unit is its index there.
struct Shape {
  int boxWidth = 0, boxHeight = 0, n = 0, cells = 0, peerCount = 0;
  std::uint32_t full = 0;
  std::vector<std::int16_t> units;   // 3N units of N cells
  std::vector<std::int16_t> peers;   // peerCount cells per cell
  std::vector<std::int16_t> unitOf;  // per cell: its column, row and box unit
  std::vector<std::int8_t> posIn;    // per cell: its position in each of them
};

const Shape& GetShape(int boxWidth, int boxHeight);

// "This cell (or unit) holds this digit" as one number, as the learning search numbers its
// variables and backtracking hands over its branches: cell * 32 + digit.
constexpr int CellDigit(int cell, int digit) {
  return cell * 32 + digit;
}
constexpr int CellOf(int cellDigit) {
  return cellDigit >> 5;
}
constexpr int DigitOf(int cellDigit) {
  return cellDigit & 31;
}

// Moves a stamp on. Once it wraps the marks are cleared, so no mark made with an earlier stamp
// can pass for the new one (after 2^32 probes or conflicts: an hour or a day of searching).
void NextStamp(std::uint32_t& stamp, std::vector<std::uint32_t>& marks);

}  // namespace numquill
