/*
 * Holds the same candidates in two forms, digits per cell and positions per unit and digit, and
 * words cells, units and digits for the step texts. The constructor fills both forms from the
 * board. After that candidates change through Remove, which Place also uses, so the two forms stay
 * in step and a search may read either.
 */
#include "logic/grid.h"

#include <bit>

namespace numquill {

Grid::Grid(const Board& board)
    : shape_(&GetShape(board.BoxWidth, board.BoxHeight)),
      symbols_(board.CharSet),
      value_(shape_->cells),
      cand_(shape_->cells) {
  const int size = board.GridSize;
  const std::uint32_t full = FullMask(size);
  for (int x = 1; x <= size; ++x)
    for (int y = 1; y <= size; ++y) {
      const int cell = CellIndex(x, y, size);
      const TCell& c = board.Cells[x][y];
      value_[cell] = c.Value;
      cand_[cell] = c.Value ? 0 : c.Possible.Bits() & full;
      empty_ += c.Value == 0;
    }
  // Each unit has a row of N + 1 slots, so a digit is its own index: with N = 9, digit 5 of row 2
  // (unit 10) sits at 10 * 10 + 5 = 105.
  places_.assign(static_cast<std::size_t>(3 * size) * (size + 1), 0);
  for (int unit = 0; unit < 3 * size; ++unit)
    for (int k = 0; k < size; ++k)
      for (std::uint32_t m = cand_[UnitCell(unit, k)]; m; m &= m - 1)
        places_[unit * (size + 1) + std::countr_zero(m)] |= 1u << k;
}

void Grid::Remove(int cell, int digit) {
  if (!(cand_[cell] >> digit & 1)) return;
  cand_[cell] &= ~DigitBit(digit);
  for (int k = 0; k < 3; ++k)
    places_[shape_->unitOf[cell * 3 + k] * (n() + 1) + digit] &=
        ~(1u << shape_->posIn[cell * 3 + k]);
}

int Grid::UnitHolding(const std::vector<int>& cells) const {
  for (const int kind : {2, 1, 0}) {
    const int unit = shape_->unitOf[cells.front() * 3 + kind];
    bool all = true;
    for (const int cell : cells) all = all && shape_->unitOf[cell * 3 + kind] == unit;
    if (all) return unit;
  }
  return -1;
}

std::string Grid::CellName(int cell) const {
  return "r" + std::to_string(CellRow(cell, n())) + "c" + std::to_string(CellColumn(cell, n()));
}

std::string Grid::UnitName(int unit) const {
  static const char* const kinds[] = {"column ", "row ", "box "};
  return kinds[unit / n()] + std::to_string(unit % n() + 1);
}

std::string Grid::DigitName(int digit) const {
  return digit >= 1 && digit <= static_cast<int>(symbols_.size())
             ? std::string(1, symbols_[digit - 1])
             : std::to_string(digit);
}

std::string JoinWords(const std::vector<std::string>& words, const char* last) {
  std::string text;
  for (std::size_t k = 0; k < words.size(); ++k) {
    if (k > 0) text += k + 1 == words.size() ? last : ", ";
    text += words[k];
  }
  return text;
}

std::string Grid::CellList(const std::vector<int>& cells) const {
  std::vector<std::string> names;
  for (const int cell : cells) names.push_back(CellName(cell));
  return JoinWords(names);
}

void Grid::Place(int cell, int digit) {
  // Counting only a cell that was empty keeps empty_ right if a filled one is written again.
  if (value_[cell] == 0) --empty_;
  value_[cell] = static_cast<std::uint8_t>(digit);
  // The candidates go one by one through Remove, since zeroing cand_ alone would leave the cell's
  // positions in places_. The loop runs on a copy of the mask, which Remove does not touch.
  for (std::uint32_t m = cand_[cell]; m; m &= m - 1) Remove(cell, std::countr_zero(m));
  const std::int16_t* peer = &shape_->peers[static_cast<std::size_t>(cell) * shape_->peerCount];
  for (int k = 0; k < shape_->peerCount; ++k) Remove(peer[k], digit);
}

}  // namespace numquill
