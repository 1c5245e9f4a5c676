// Qt key events in the program's own key codes. Kept apart from the window so it is a pure
// function of the event's fields.
#pragma once

#include <Qt>
#include <cstdint>
#include <optional>

#include "input/keyboard.h"

namespace numquill {

struct TranslatedKey {
  KeyPress press;
  // What the key tells about NumLock, when it tells anything (keypad keys do).
  std::optional<bool> numLockOn;
};

// `key` and `modifiers` as the key event has them; `scanCode` is the native scan code, and
// `x11` says it is an X11 key code (the digit row is 10..19 there, whatever the layout).
//
// X11 hands keypad keys over already resolved: Shift inverts NumLock, so Shift with keypad 4
// arrives as Left with the keypad flag when NumLock is on, and as 4 when it is off. Both are
// turned into what they mean here: Shift with keypad 4, and the Left arrow.
TranslatedKey TranslateQtKey(int key, Qt::KeyboardModifiers modifiers, std::uint32_t scanCode,
                             bool x11);

}  // namespace numquill
