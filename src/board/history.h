// The board as snapshot text, and the undo/redo history of such texts.
//
// Snapshot text: cursor column and row, then for every cell column by column (x outer, y inner)
// its value, its lock and its N impossible marks, each number v written as the character 48 + v.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "board/board.h"

namespace numquill {

struct CursorPos {
  int x = 1, y = 1;
  friend bool operator==(CursorPos, CursorPos) = default;
};

std::string SerializeBuffer(const Board& board, CursorPos cursor);
// Sets values, locks and marks 1..N from a text made for the board's size; returns the cursor
// position it holds. Candidates are not recomputed.
CursorPos LoadFromBuffer(Board& board, std::string_view buffer);

class History {
 public:
  std::vector<std::string> UndoList;  // oldest first; the last is the board as last recorded
  std::vector<std::string> RedoList;  // the most recently undone last

  // Records a text: empties the redo list, and appends the text unless it equals the last one.
  void AddToUndo(std::string text);
  // The text to load for an undo, or false when there is nothing to undo.
  bool Undo(std::string& text);
  bool Redo(std::string& text);
  void Clear();
};

}  // namespace numquill
