#include "board/textpuzzle.h"

#include <vector>

#include "board/charset.h"
#include "board/printable.h"

namespace numquill {

namespace {

bool Skipped(char c, const TextPuzzleOptions& options) {
  if (c == ' ' || c == '\t' || c == '\r') return true;
  return options.allowDecorations && (c == '|' || c == '-' || c == '+' || c == '\n');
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

std::string ParseTextPuzzle(std::string_view text, const TextPuzzleOptions& options, Board& board) {
  std::vector<char> cells;
  for (char c : text)
    if (!Skipped(c, options)) cells.push_back(c);
  const int count = static_cast<int>(cells.size());

  int boxWidth = options.boxWidth, boxHeight = options.boxHeight;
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
  std::vector<std::uint8_t> values(cells.size());
  for (int i = 0; i < count; ++i) {
    const char c = cells[i];
    if (c == '.' || c == '0') continue;
    const int d = SymbolIndex(options.symbols, c);
    if (d == 0 || d > n) {
      return "cell " + std::to_string(i + 1) + " holds '" + Printable(std::string_view(&c, 1)) +
             "', which is not a symbol of a " + std::to_string(n) + "x" + std::to_string(n) +
             " board";
    }
    values[i] = static_cast<std::uint8_t>(d);
  }

  board.SetBoxSize(boxWidth, boxHeight);
  board.ClearBoard(false);
  for (int y = 1; y <= n; ++y) {
    for (int x = 1; x <= n; ++x) {
      TCell& cell = board.Cells[x][y];
      cell.Value = values[(y - 1) * n + (x - 1)];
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
      text += v == 0 ? '.' : symbols[v - 1];
    }
  }
  return text;
}

std::string_view PuzzleLine(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
    line.remove_suffix(1);
  const std::size_t first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos || line[first] == '#') return {};
  return line;
}

}  // namespace numquill
