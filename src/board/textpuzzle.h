// Puzzles as one line of text: row-major (row 1 columns 1..N, then row 2 ...), '.' or '0' for an
// empty cell, digit d written as the d-th symbol of the character set, case ignored.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "board/board.h"

namespace numquill {

struct TextPuzzleOptions {
  int boxWidth = 0;  // 0: inferred from the length for 4x4, 9x9, 16x16 and 25x25
  int boxHeight = 0;
  std::string_view symbols = DefaultCharSet;
  // Also skip the grid decorations '|', '-', '+' and line breaks, for pasted text.
  bool allowDecorations = false;
};

// Number of cells the text holds once spaces (and decorations, if allowed) are skipped.
int CountTextCells(std::string_view text, const TextPuzzleOptions& options);

// A puzzle read from text, before it becomes a board: box shape and digits, row-major.
struct TextPuzzleCells {
  int boxWidth = 0, boxHeight = 0;
  std::array<std::uint8_t, MaxGridSize * MaxGridSize> values;
};

// Reads and checks the text; an empty string on success, else what is wrong.
std::string ReadTextPuzzle(std::string_view text, const TextPuzzleOptions& options,
                           TextPuzzleCells& puzzle);

// Reads the text into `board` as a new puzzle: its digits become locked givens without marks,
// candidates computed. Returns an empty string on success, else what is wrong (board untouched).
std::string ParseTextPuzzle(std::string_view text, const TextPuzzleOptions& options, Board& board);

// A line of a file of puzzles without its trailing blanks (and carriage return); empty for a
// blank line or a comment (first non-blank '#').
std::string_view PuzzleLine(std::string_view line);

// The board as one line in the same form, '.' for empty cells.
std::string FormatTextPuzzle(const Board& board, std::string_view symbols = DefaultCharSet);

}  // namespace numquill
