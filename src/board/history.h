// The board as snapshot text, and the undo/redo history of such texts.
//
// Snapshot text: cursor column and row, then for every cell column by column (x outer, y inner)
// its value, its lock and its N impossible marks, each number v written as the character 48 + v.
#pragma once

#include <cstddef>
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

// A stack of snapshot texts, kept small: the last text whole, each one below it as the bytes in
// which it differs from the one above (a whole text only where the board's size changed). An
// edit on a 25x25 board costs a few bytes instead of 16.5 KB.
class SnapshotStack {
 public:
  std::size_t size() const { return present_ ? below_.size() + 1 : 0; }
  bool empty() const { return size() == 0; }
  const std::string& back() const { return top_; }
  void push_back(std::string text);
  void pop_back();
  void clear();
  // The texts, oldest first, rebuilt from the top down.
  std::vector<std::string> Texts() const;
  // Bytes held, for measuring.
  std::size_t MemoryBytes() const;

  friend bool operator==(const SnapshotStack& a, const SnapshotStack& b) {
    return a.present_ == b.present_ && a.top_ == b.top_ && a.below_ == b.below_;
  }
  friend bool operator==(const SnapshotStack& a, const std::vector<std::string>& b) {
    return a.Texts() == b;
  }

 private:
  // One text can be empty; `present_` tells an empty stack from a stack holding "".
  std::string top_;
  std::vector<std::string> below_;  // below_[k] turns text k + 1 into text k
  bool present_ = false;
};

class History {
 public:
  SnapshotStack UndoList;  // oldest first; the last is the board as last recorded
  SnapshotStack RedoList;  // the most recently undone last

  // Records a text: empties the redo list, and appends the text unless it equals the last one.
  void AddToUndo(std::string text);
  // The text to load for an undo, or false when there is nothing to undo.
  bool Undo(std::string& text);
  bool Redo(std::string& text);
  void Clear();
};

}  // namespace numquill
