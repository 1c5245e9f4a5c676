/*
 * Converts between a board and its one-line text. ParseTextPuzzle has ReadTextPuzzle check
 * everything into a TextPuzzleCells first, and changes the board only once that succeeds. Skipped
 * decides what counts as a cell for counting, reading and locating a fault alike, so the three
 * agree on positions.
 */
#include "board/textpuzzle.h"

#include <array>
#include <vector>

#include "board/charset.h"
#include "board/printable.h"

namespace numquill {

namespace {

bool Skipped(char c, const TextPuzzleOptions& options) {
  if (c == ' ' || c == '\t' || c == '\r') return true;
  // Without allowDecorations a line break counts as a cell.
  return options.allowDecorations && (c == '|' || c == '-' || c == '+' || c == '\n');
}

// The symbol of the k-th cell (from 1).
char SymbolAt(std::string_view text, const TextPuzzleOptions& options, int k) {
  for (char c : text)
    if (!Skipped(c, options) && --k == 0) return c;
  return 0;
}

int SquareSide(int cells) {
  for (int n = 4; n <= MaxGridSize; ++n)
    if (n * n == cells) return n;
  return 0;
}

}  // namespace

int CountTextCells(std::string_view text, const TextPuzzleOptions& options) {
  int count = 0;
  for (char c : text) count += !Skipped(c, options);
  return count;
}

std::string ReadTextPuzzle(std::string_view text, const TextPuzzleOptions& options,
                           TextPuzzleCells& puzzle) {
  const std::array<std::uint8_t, 256> digitOf = SymbolTable(options.symbols);
  // Read into the cells as they come (kNoSymbol where a cell holds none); a count past the
  // biggest board is wrong anyway.
  constexpr std::uint8_t kNoSymbol = 0xFF;
  int count = 0;
  for (char c : text) {
    if (Skipped(c, options)) continue;
    if (count < MaxGridSize * MaxGridSize) {
      const std::uint8_t d = digitOf[static_cast<unsigned char>(c)];
      // '.' and '0' are tested before the table, so they mean empty whatever the symbols are.
      puzzle.values[count] = c == '.' || c == '0' ? 0 : d == 0 ? kNoSymbol : d;
    }
    // Counting goes on past the array's end so that the message can give the true number of cells.
    ++count;
  }

  int boxWidth = options.boxWidth, boxHeight = options.boxHeight;
  // If either side is 0, both are worked out from the count: 81 cells give 3x3, while 36 could be
  // 3x2 or 2x3 and is refused.
  if (boxWidth == 0 || boxHeight == 0) {
    const int side = SquareSide(count);
    // Only a side with one box shape tells it (4, 9, 16, 25); 6 fits 3x2 and 2x3.
    if (const std::vector<BoxShape> shapes = BoxShapesFor(count); shapes.size() == 1) {
      boxWidth = shapes[0].width;
      boxHeight = shapes[0].height;
    } else if (side != 0) {
      return std::to_string(count) + " cells make a " + std::to_string(side) + "x" +
             std::to_string(side) + " board whose box shape is not known; give it as WxH";
    } else {
      return std::to_string(count) + " cells are not a square board of 4x4 to 25x25 cells";
    }
  }
  const int n = boxWidth * boxHeight;
  if (count != n * n) {
    return std::to_string(count) + " cells, but a board with " + std::to_string(boxWidth) + "x" +
           std::to_string(boxHeight) + " boxes has " + std::to_string(n * n);
  }
  for (int i = 0; i < count; ++i) {
    // One comparison catches both faults, a digit above n and kNoSymbol, which is 255.
    if (puzzle.values[i] <= n) continue;
    const char c = SymbolAt(text, options, i + 1);
    return "cell " + std::to_string(i + 1) + " holds '" + Printable(std::string_view(&c, 1)) +
           "', which is not a symbol of a " + std::to_string(n) + "x" + std::to_string(n) +
           " board";
  }
  puzzle.boxWidth = boxWidth;
  puzzle.boxHeight = boxHeight;
  return {};
}

std::string ParseTextPuzzle(std::string_view text, const TextPuzzleOptions& options, Board& board) {
  TextPuzzleCells puzzle;
  if (std::string fault = ReadTextPuzzle(text, options, puzzle); !fault.empty()) return fault;
  const int n = puzzle.boxWidth * puzzle.boxHeight;
  board.SetBoxSize(puzzle.boxWidth, puzzle.boxHeight);
  board.ClearBoard(false);
  for (int y = 1; y <= n; ++y) {
    for (int x = 1; x <= n; ++x) {
      TCell& cell = board.Cells[x][y];
      // The text runs row by row while Cells takes the column first: with n = 9, column 3 of row 2
      // is values[11].
      cell.Value = puzzle.values[(y - 1) * n + (x - 1)];
      cell.Locked = cell.Value != 0;
    }
  }
  board.FindPossibilities();
  return {};
}

std::string FormatTextPuzzle(const Board& board, std::string_view symbols) {
  const int n = board.GridSize;
  std::string text;
  text.reserve(static_cast<std::size_t>(n) * n);
  for (int y = 1; y <= n; ++y) {
    for (int x = 1; x <= n; ++x) {
      const int v = board.Cells[x][y].Value;
      // The symbols must reach at least the board's largest digit, as digit v is read at v - 1.
      text += v == 0 ? '.' : symbols[v - 1];
    }
  }
  return text;
}

// Returns a view into the caller's text, so it lasts no longer than that text. Leading blanks
// stay, since Skipped passes over them later.
std::string_view PuzzleLine(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
    line.remove_suffix(1);
  const std::size_t first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos || line[first] == '#') return {};
  return line;
}

}  // namespace numquill
