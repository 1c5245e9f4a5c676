// The one reader of puzzles in text, for files, the clipboard and the command line. It takes
// the forms other programs write:
//   - one puzzle a line (row-major, '.' or '0' for an empty cell);
//   - a grid of N lines of N cells, with or without the decorations '|', '-', '+', '*', '=';
//   - comment lines starting with '#', '//' or ';', and blank lines, which also end a grid.
// It reads a line at a time, so a file of millions of puzzles takes no more memory than one.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "board/textpuzzle.h"

namespace numquill {

// A puzzle as one line of cells (decorations gone for grids), or why an entry is no puzzle.
struct TextEntry {
  std::string text;    // the cells, row-major; empty for a fault
  std::string fault;   // empty for a puzzle
  std::uint64_t line;  // where the entry starts, from 1
};

class TextPuzzleReader {
 public:
  // The shape in `options` (when given) tells rows of a grid from one-line puzzles; the symbols
  // tell which digits a line holds.
  explicit TextPuzzleReader(const TextPuzzleOptions& options);

  // The next line, without its line break; entries it completes become ready.
  void Feed(std::string_view line);
  // The end of the text: a grid left open is a fault.
  void End();
  // Takes the oldest ready entry; false when none is ready.
  bool Next(TextEntry& entry);
  // The number of the last line fed.
  std::uint64_t LineNumber() const { return number_; }

 private:
  // A line of N cells, while a grid is open or could start.
  struct Row {
    std::string cells;
    std::uint64_t line;
    bool decorated;
  };
  void Line(std::string_view text, bool blank);
  void OneLine(std::string cells, std::uint64_t line);
  // Closes the rows held: a whole grid, or the fault of a grid cut short (`cause` says why).
  void CloseGrid(const std::string& cause);
  // The rows of 16 cells held until it is known whether they are a 16x16 grid or 4x4 puzzles.
  void SettleSixteen();
  std::string Cells(std::string_view text) const;
  int FullRows() const;

  TextPuzzleOptions options_;
  std::uint64_t number_ = 0;
  int side_ = 0;  // the side of the open grid, 0 when none is open
  std::vector<Row> rows_;
  std::deque<TextEntry> ready_;
};

// The side of a grid row of `cells` cells: a side that some box shape makes, or 0.
int GridSide(int cells);

// Splits `text` into lines and reads them all, handing each entry to `each` as it is ready.
void ReadTextEntries(std::string_view text, const TextPuzzleOptions& options,
                     const std::function<void(TextEntry&)>& each);
// The same, all entries kept.
std::vector<TextEntry> ReadTextEntries(std::string_view text, const TextPuzzleOptions& options);

}  // namespace numquill
