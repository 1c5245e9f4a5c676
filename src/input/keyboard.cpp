/*
 * Turns key presses into cursor moves or a digit choice. In keyboard mode the choice goes on to
 * FormMouseDown, so keys and mouse share one path for editing, undo and the completion check.
 */
#include "input/keyboard.h"

#include "board/charset.h"
#include "input/pointer.h"

namespace numquill {

char KeyToSymbol(std::uint16_t key) {
  if (key >= vk::Digit0 && key <= vk::Digit0 + 9) return static_cast<char>(key);
  if (key >= vk::LetterA && key < vk::LetterA + 26) return static_cast<char>(key);
  if (key >= vk::Numpad0 && key <= vk::Numpad0 + 9)
    return static_cast<char>('0' + key - vk::Numpad0);
  return 0;
}

KeyPress TranslateNumLock(KeyPress press, bool numLockOn, double msSinceShiftUp) {
  // Written as a negated comparison so that a NaN time also leaves the press unchanged.
  if (!numLockOn || !(msSinceShiftUp < 5.0)) return press;
  press.shift = true;
  // Keypad 0..9 as they arrive with NumLock overridden by Shift.
  for (int d = 0; d < 10; ++d)
    if (press.key == vk::KeypadNavigation[d])
      press.key = static_cast<std::uint16_t>(vk::Numpad0 + d);
  return press;
}

char FormKeyDown(Board& board, TSelCell& cursor, const BoardGeometry& geometry, KeyPress press,
                 bool keyboardMode, SolveHost& host) {
  const TPoint pos = cursor.GetPos();
  int dx = 0, dy = 0;
  switch (press.key) {
    case vk::Left:
      dx = -1;
      break;
    case vk::Up:
      dy = -1;
      break;
    case vk::Right:
      dx = 1;
      break;
    case vk::Down:
      dy = 1;
      break;
    default:
      break;
  }
  if (dx != 0 || dy != 0) {
    // One step from a cell on the board stays within 0 to N + 1, the range Move wraps.
    cursor.Move(pos.X + dx, pos.Y + dy, board.GridSize);
    host.Repaint();
    return 0;
  }
  const char c = press.key == vk::Back || press.key == vk::Delete ? '0' : KeyToSymbol(press.key);
  if (c == 0) return 0;
  if (c == '0') {
    board.CurrentDigit = 0;
  } else {
    const int p = SymbolIndex(board.CharSet, c);
    // Refused before CurrentDigit changes: on a 9 grid, index 10 leaves the earlier choice
    // standing.
    if (p == 0 || p > board.GridSize) return 0;
    board.CurrentDigit = p;
  }
  if (keyboardMode) {
    // The cell's top-left corner, which HitTest maps back exactly: offset 8, side 30, column 3
    // gives 68, and 60 / 30 + 1 is 3.
    const TPoint at = cursor.GetPointInCell(geometry);
    FormMouseDown(board, cursor, geometry, MouseButton::Left, press.shift, at.X, at.Y, host);
  }
  return c;
}

}  // namespace numquill
