/*
 * Turns a board and its cursor into a fixed-layout text and back, and keeps stacks of such texts
 * for undo and redo. A stack stores its newest text whole and the older ones as backward changes,
 * so reading the top is direct, while reaching an older text means applying the changes one after
 * another from the top. Undo and redo move the top text between two such stacks and hand the
 * caller the text to load.
 */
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

namespace {

// A change from one text to another: 'F' and the whole new text where their lengths differ;
// otherwise 'D' and, for each run of changed bytes, the gap before it and its length (7 bits a
// byte, high bit set where more follow), then the new bytes. Runs closer than kJoin merge.
constexpr std::size_t kJoin = 4;

// Lowest 7 bits go first: 300 becomes the bytes 0xAC 0x02, and a count below 128 takes one byte.
void PutCount(std::string& out, std::size_t v) {
  while (v >= 0x80) {
    out += static_cast<char>(0x80 | (v & 0x7F));
    v >>= 7;
  }
  out += static_cast<char>(v);
}

std::size_t GetCount(const std::string& in, std::size_t& p) {
  std::size_t v = 0;
  for (int shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(in[p++]);
    v |= static_cast<std::size_t>(byte & 0x7F) << shift;
    if (!(byte & 0x80)) return v;
  }
}

std::string Change(const std::string& from, const std::string& to) {
  if (from.size() != to.size()) return 'F' + to;
  std::string out = "D";
  std::size_t done = 0;
  for (std::size_t i = 0; i < to.size();) {
    if (from[i] == to[i]) {
      ++i;
      continue;
    }
    // `end` stays just past the last changed byte, so equal bytes trailing a run are not stored.
    // From "aaaaaaaa" to "abaabaaa" gives one run, gap 1 and length 4, holding "baab".
    std::size_t end = i + 1, same = 0;
    for (std::size_t j = end; j < to.size() && same < kJoin; ++j) {
      if (from[j] == to[j]) {
        ++same;
      } else {
        same = 0;
        end = j + 1;
      }
    }
    PutCount(out, i - done);
    PutCount(out, end - i);
    out.append(to, i, end - i);
    done = i = end;
  }
  return out;
}

std::string Apply(const std::string& change, std::string text) {
  if (change[0] == 'F') return change.substr(1);
  std::size_t p = 1, at = 0;
  while (p < change.size()) {
    at += GetCount(change, p);
    const std::size_t length = GetCount(change, p);
    // Old and new runs have equal length, so the bytes behind keep their offsets and later gaps
    // still fit.
    text.replace(at, length, change, p, length);
    p += length;
    at += length;
  }
  return text;
}

}  // namespace

void SnapshotStack::push_back(std::string text) {
  // The change leads from the new text back to the old top, so it has to be made before `top_` is
  // overwritten.
  if (present_) below_.push_back(Change(text, top_));
  top_ = std::move(text);
  present_ = true;
}

void SnapshotStack::pop_back() {
  if (below_.empty()) {
    clear();
    return;
  }
  top_ = Apply(below_.back(), std::move(top_));
  below_.pop_back();
}

void SnapshotStack::clear() {
  top_.clear();
  below_.clear();
  present_ = false;
}

std::vector<std::string> SnapshotStack::Texts() const {
  std::vector<std::string> texts(size());
  if (texts.empty()) return texts;
  texts.back() = top_;
  // Each change only fits the text directly above it, hence the order from the newest down.
  for (std::size_t k = below_.size(); k-- > 0;) texts[k] = Apply(below_[k], texts[k + 1]);
  return texts;
}

std::size_t SnapshotStack::MemoryBytes() const {
  std::size_t bytes = sizeof(*this) + top_.capacity() + below_.capacity() * sizeof(std::string);
  for (const std::string& change : below_)
    if (change.capacity() > 15) bytes += change.capacity() + 1;  // beyond the short-string room
  return bytes;
}

void History::AddToUndo(std::string text) {
  RedoList.clear();
  if (UndoList.empty() || UndoList.back() != text) UndoList.push_back(std::move(text));
}

bool History::Undo(std::string& text) {
  // The last entry is the present board, so an undo needs a second one beneath it. With A, B, C
  // recorded, C moves to the redo list and B is returned.
  if (UndoList.size() < 2) return false;
  RedoList.push_back(UndoList.back());
  UndoList.pop_back();
  text = UndoList.back();
  return true;
}

bool History::Redo(std::string& text) {
  if (RedoList.empty()) return false;
  UndoList.push_back(RedoList.back());
  RedoList.pop_back();
  text = UndoList.back();
  return true;
}

void History::Clear() {
  UndoList.clear();
  RedoList.clear();
}

}  // namespace numquill
