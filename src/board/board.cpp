/*
 * Edits the cells of a board and derives their candidates from values and impossible marks. The
 * editing methods leave the candidates as they were, so FindPossibilities must run after a change
 * and before EnterDigit, which accepts only a current candidate. Digits seen in a column, row or
 * box are gathered as bit masks, which turns each test for a clash into one AND.
 */
#include "board/board.h"

namespace numquill {

namespace {

// The box of cell (x, y) as one addition, from a number per column and per row: the callers
// visit every cell, the trial solver's before every search, where a 9x9 search takes only
// microseconds and two divisions per cell would show.
class BoxNumbers {
 public:
  explicit BoxNumbers(const Board& board) {
    for (int i = 1; i <= board.GridSize; ++i) {
      column_[i] = (i - 1) / board.BoxWidth;
      // A band of boxes holds GridSize / BoxWidth = BoxHeight boxes, hence the factor. With boxes
      // 3 wide and 2 high, cell (4, 5) gets 1 + 4 = 5, the last of boxes 0 to 5.
      row_[i] = (i - 1) / board.BoxHeight * board.BoxHeight;
    }
  }
  int operator()(int x, int y) const { return column_[x] + row_[y]; }

 private:
  std::array<int, MaxGridSize + 1> column_{}, row_{};
};

}  // namespace

void Board::ClearBoard(bool KeepLocked) {
  const int n = GridSize;
  for (int x = 1; x <= n; ++x) {
    for (int y = 1; y <= n; ++y) {
      TCell& cell = Cells[x][y];
      // A kept cell is skipped whole, so its impossible marks survive too.
      if (KeepLocked && cell.Locked) continue;
      cell.Value = 0;
      cell.Locked = false;
      // Marks above N belong to no digit of this board and stay as they are.
      cell.Impossible.SetBits(cell.Impossible.Bits() & ~FullMask(n));
    }
  }
  CurrentDigit = 0;
}

// Cells keep their contents, and the product must not exceed MaxGridSize, the limit of the arrays.
void Board::SetBoxSize(int x, int y) {
  BoxWidth = static_cast<std::uint8_t>(x);
  BoxHeight = static_cast<std::uint8_t>(y);
  GridSize = static_cast<std::uint8_t>(x * y);
}

void Board::LockAll() {
  for (int x = 1; x <= GridSize; ++x)
    for (int y = 1; y <= GridSize; ++y)
      if (Cells[x][y].Value != 0) Cells[x][y].Locked = true;
}

void Board::UnlockAll() {
  for (int x = 1; x <= GridSize; ++x)
    for (int y = 1; y <= GridSize; ++y)
      if (Cells[x][y].Value != 0) Cells[x][y].Locked = false;
}

// A digit that is not a candidate is ignored without notice. A filled cell has no candidates after
// FindPossibilities, so replacing its digit takes an entry of 0 and a recount first.
void Board::EnterDigit(int x, int y) {
  TCell& cell = Cells[x][y];
  const int d = CurrentDigit;
  if (cell.Locked) return;
  if (d == 0) {
    cell.Value = 0;
  } else if (d <= GridSize && cell.Possible[d]) {
    cell.Value = static_cast<std::uint8_t>(d);
  }
}

// Works on locked and filled cells as well; the mark affects Possible only at the next
// FindPossibilities.
void Board::ToggleImpossible(int x, int y) {
  const int d = CurrentDigit;
  if (d >= 1 && d <= GridSize) Cells[x][y].Impossible.Toggle(d);
}

bool Board::ToggleLock(int x, int y) {
  TCell& cell = Cells[x][y];
  if (cell.Value == 0) return false;
  cell.Locked = !cell.Locked;
  return true;
}

void Board::FindPossibilities() {
  const int n = GridSize;
  const std::uint32_t full = FullMask(n);
  // Digits present in each column, row and box; a candidate is what none of the three holds.
  std::array<std::uint32_t, MaxGridSize + 1> inColumn{}, inRow{}, inBox{};
  const BoxNumbers boxIndex(*this);
  for (int x = 1; x <= n; ++x) {
    for (int y = 1; y <= n; ++y) {
      const int v = Cells[x][y].Value;
      if (v == 0) continue;
      inColumn[x] |= DigitBit(v);
      inRow[y] |= DigitBit(v);
      inBox[boxIndex(x, y)] |= DigitBit(v);
    }
  }
  for (int x = 1; x <= n; ++x) {
    for (int y = 1; y <= n; ++y) {
      TCell& cell = Cells[x][y];
      std::uint32_t possible = 0;
      // If the column holds 1, 2 and 3, the row 4 and 5, the box 6, and 7 is marked impossible,
      // then 8 and 9 remain on a 9x9 board. A filled cell gets none.
      if (cell.Value == 0)
        possible =
            full & ~cell.Impossible.Bits() & ~(inColumn[x] | inRow[y] | inBox[boxIndex(x, y)]);
      cell.Possible.SetBits((cell.Possible.Bits() & ~full) | possible);
    }
  }
}

// Looks at values alone, so stale candidates do not matter.
bool Board::HasRepeatedDigit() const {
  const int n = GridSize;
  std::array<std::uint32_t, MaxGridSize + 1> inColumn{}, inRow{}, inBox{};
  const BoxNumbers boxIndex(*this);
  for (int x = 1; x <= n; ++x) {
    for (int y = 1; y <= n; ++y) {
      const int v = Cells[x][y].Value;
      if (v == 0) continue;
      const std::uint32_t bit = DigitBit(v);
      const int box = boxIndex(x, y);
      // Tested before the cell's own bit is added, or every digit would clash with itself.
      if ((inColumn[x] | inRow[y] | inBox[box]) & bit) return true;
      inColumn[x] |= bit;
      inRow[y] |= bit;
      inBox[box] |= bit;
    }
  }
  return false;
}

bool Board::IsFull() const {
  for (int x = 1; x <= GridSize; ++x)
    for (int y = 1; y <= GridSize; ++y)
      if (Cells[x][y].Value == 0) return false;
  return true;
}

bool Board::SameCells(const Board& other) const {
  if (BoxWidth != other.BoxWidth || BoxHeight != other.BoxHeight) return false;
  const std::uint32_t full = FullMask(GridSize);
  for (int x = 1; x <= GridSize; ++x) {
    for (int y = 1; y <= GridSize; ++y) {
      const TCell& a = Cells[x][y];
      const TCell& b = other.Cells[x][y];
      // XOR leaves the bits that differ, and `full` drops those above N, which may be left from a
      // larger board.
      if (a.Value != b.Value || a.Locked != b.Locked ||
          ((a.Possible.Bits() ^ b.Possible.Bits()) & full) ||
          ((a.Impossible.Bits() ^ b.Impossible.Bits()) & full))
        return false;
    }
  }
  return true;
}

// The box shape is not stored: Restore goes by the target's GridSize, which should match the one
// saved.
void BoardCopy::Save(const Board& board) {
  for (int x = 1; x <= board.GridSize; ++x)
    for (int y = 1; y <= board.GridSize; ++y) cells_[x][y] = board.Cells[x][y];
}

void BoardCopy::Restore(Board& board) const {
  for (int x = 1; x <= board.GridSize; ++x)
    for (int y = 1; y <= board.GridSize; ++y) board.Cells[x][y] = cells_[x][y];
}

// A board has (w * h) squared cells: 81 gives 1 (3x3), 36 gives 2 (2x3 and 3x2), 50 gives 0.
int BoxShapeCount(int cells) {
  int count = 0;
  for (int w = 2; w <= 5; ++w)
    for (int h = 2; h <= 5; ++h) count += w * h * w * h == cells;
  return count;
}

std::vector<BoxShape> BoxShapesFor(int cells) {
  std::vector<BoxShape> shapes;
  for (int w = 2; w <= 5; ++w)
    for (int h = 2; h <= 5; ++h)
      if (w * h * w * h == cells) shapes.push_back({w, h});
  return shapes;
}

std::vector<std::uint8_t> ValuesInCellOrder(const Board& board) {
  const int n = board.GridSize;
  std::vector<std::uint8_t> values(static_cast<std::size_t>(n) * n);
  for (int x = 1; x <= n; ++x)
    for (int y = 1; y <= n; ++y) values[CellIndex(x, y, n)] = board.Cells[x][y].Value;
  return values;
}

// `values` must hold at least N * N entries. Locks, marks and candidates stay, so callers that
// need candidates recount them afterwards.
void SetValuesInCellOrder(Board& board, std::span<const std::uint8_t> values) {
  const int n = board.GridSize;
  for (int x = 1; x <= n; ++x)
    for (int y = 1; y <= n; ++y) board.Cells[x][y].Value = values[CellIndex(x, y, n)];
}

}  // namespace numquill
