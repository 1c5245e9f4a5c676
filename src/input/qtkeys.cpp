#include "input/qtkeys.h"

namespace numquill {

namespace {

// Keypad keys 0..9 without NumLock, as Qt names them (the same order as vk::KeypadNavigation).
constexpr int kKeypadNavigation[10] = {
    Qt::Key_Insert, Qt::Key_End,   Qt::Key_Down, Qt::Key_PageDown, Qt::Key_Left,
    Qt::Key_Clear,  Qt::Key_Right, Qt::Key_Home, Qt::Key_Up,       Qt::Key_PageUp};

// Shift with the digit row's keys 0..9 on a US layout, for platforms without X11 key codes.
constexpr int kShiftedDigits[10] = {Qt::Key_ParenRight,  Qt::Key_Exclam,    Qt::Key_At,
                                    Qt::Key_NumberSign,  Qt::Key_Dollar,    Qt::Key_Percent,
                                    Qt::Key_AsciiCircum, Qt::Key_Ampersand, Qt::Key_Asterisk,
                                    Qt::Key_ParenLeft};

// The index of `key` in a table of ten, or -1.
int IndexIn(const int (&table)[10], int key) {
  for (int d = 0; d < 10; ++d)
    if (table[d] == key) return d;
  return -1;
}

}  // namespace

TranslatedKey TranslateQtKey(int key, Qt::KeyboardModifiers modifiers, std::uint32_t scanCode,
                             bool x11) {
  const bool shift = modifiers.testFlag(Qt::ShiftModifier);
  auto code = [shift](int c) { return KeyPress{static_cast<std::uint16_t>(c), shift}; };

  if (modifiers.testFlag(Qt::KeypadModifier)) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
      const int d = key - Qt::Key_0;
      // A digit with Shift held means NumLock is off: the key is its navigation key.
      if (shift) return {code(vk::KeypadNavigation[d]), false};
      return {code(vk::Numpad0 + d), true};
    }
    if (const int d = IndexIn(kKeypadNavigation, key); d >= 0) {
      // A navigation key with Shift held means NumLock is on: Shift with the digit.
      if (shift) return {code(vk::Numpad0 + d), true};
      return {code(vk::KeypadNavigation[d]), false};
    }
  }
  if (const int d = IndexIn(kKeypadNavigation, key); d >= 0)
    return {code(vk::KeypadNavigation[d]), {}};
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return {code(vk::Digit0 + key - Qt::Key_0), {}};
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return {code(vk::LetterA + key - Qt::Key_A), {}};
  if (key == Qt::Key_Shift) return {code(vk::Shift), {}};
  if (key == Qt::Key_Delete) return {code(vk::Delete), {}};
  if (key == Qt::Key_Backspace) return {code(vk::Back), {}};
  // Shift with a key of the digit row gives a symbol; the key itself is still the digit.
  if (x11 && scanCode >= 10 && scanCode <= 19)
    return {code(vk::Digit0 + static_cast<int>(scanCode - 9) % 10), {}};
  if (const int d = IndexIn(kShiftedDigits, key); d >= 0 && shift)
    return {code(vk::Digit0 + d), {}};
  return {code(0), {}};
}

}  // namespace numquill
