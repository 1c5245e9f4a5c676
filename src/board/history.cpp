#include "board/history.h"

namespace numquill {

std::string SerializeBuffer(const Board& board, CursorPos cursor) {
  const int n = board.GridSize;
  std::string text;
  text.reserve(2 + static_cast<std::size_t>(n) * n * (n + 2));
  auto put = [&text](int v) { text += static_cast<char>(48 + v); };
  put(cursor.x);
  put(cursor.y);
  for (int x = 1; x <= n; ++x) {
    for (int y = 1; y <= n; ++y) {
      const TCell& cell = board.Cells[x][y];
      put(cell.Value);
      put(cell.Locked ? 1 : 0);
      for (int k = 1; k <= n; ++k) put(cell.Impossible[k] ? 1 : 0);
    }
  }
  return text;
}

CursorPos LoadFromBuffer(Board& board, std::string_view buffer) {
  const int n = board.GridSize;
  const CursorPos cursor{buffer[0] - 48, buffer[1] - 48};
  std::size_t p = 2;
  for (int x = 1; x <= n; ++x) {
    for (int y = 1; y <= n; ++y) {
      TCell& cell = board.Cells[x][y];
      cell.Value = static_cast<std::uint8_t>(buffer[p] - 48);
      cell.Locked = buffer[p + 1] == '1';
      for (int k = 1; k <= n; ++k) cell.Impossible.Set(k, buffer[p + 1 + k] == '1');
      p += n + 2;
    }
  }
  return cursor;
}

void History::AddToUndo(std::string text) {
  RedoList.clear();
  if (UndoList.empty() || UndoList.back() != text) UndoList.push_back(std::move(text));
}

bool History::Undo(std::string& text) {
  if (UndoList.size() < 2) return false;
  RedoList.push_back(std::move(UndoList.back()));
  UndoList.pop_back();
  text = UndoList.back();
  return true;
}

bool History::Redo(std::string& text) {
  if (RedoList.empty()) return false;
  UndoList.push_back(std::move(RedoList.back()));
  RedoList.pop_back();
  text = UndoList.back();
  return true;
}

void History::Clear() {
  UndoList.clear();
  RedoList.clear();
}

}  // namespace numquill
