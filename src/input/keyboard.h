// Keyboard entry: the program's own key codes (the classic virtual-key numbers), the NumLock
// fix-up for Shift with a keypad digit, cursor keys and digit choice.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "display/selcell.h"
#include "solve/host.h"

namespace numquill {

namespace vk {
inline constexpr std::uint16_t Back = 8, Clear = 12, Shift = 16, Prior = 33, Next = 34, End = 35,
                               Home = 36, Left = 37, Up = 38, Right = 39, Down = 40, Insert = 45,
                               Delete = 46, Digit0 = 48, LetterA = 65, Numpad0 = 96;
// Keypad keys 0..9 as they come without NumLock.
inline constexpr std::uint16_t KeypadNavigation[10] = {Insert, End,   Down, Next, Left,
                                                       Clear,  Right, Home, Up,   Prior};
}  // namespace vk

// The character a key stands for without Shift: "0".."9" for the digit keys of the main
// keyboard and the keypad, "A".."Z" for the letter keys, 0 for any other key.
char KeyToSymbol(std::uint16_t key);

// With NumLock on, a key that comes less than 5 ms after a Shift release is the keypad digit
// the platform reported as a navigation key with Shift let go: it gets its digit and Shift back.
struct KeyPress {
  std::uint16_t key = 0;
  bool shift = false;
  friend bool operator==(KeyPress, KeyPress) = default;
};
KeyPress TranslateNumLock(KeyPress press, bool numLockOn, double msSinceShiftUp);

// Cursor keys move the cursor (with wrap-around) and repaint; a symbol among the first N of the
// character set, or "0", chooses the digit and, in keyboard mode, is entered in the cursor cell
// as a left press there (Shift marks instead). Returns the accepted symbol in upper case, for
// the caption, or 0 when the key chose nothing. Delete and Backspace act as "0".
char FormKeyDown(Board& board, TSelCell& cursor, const BoardGeometry& geometry, KeyPress press,
                 bool keyboardMode, SolveHost& host);

}  // namespace numquill
