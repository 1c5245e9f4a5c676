#include "input/qtkeys.h"

namespace numquill {

namespace {

// Keypad keys 0..9 without NumLock.
constexpr int kKeypadNavigation[10] = {
    Qt::Key_Insert, Qt::Key_End,   Qt::Key_Down, Qt::Key_PageDown, Qt::Key_Left,
    Qt::Key_Clear,  Qt::Key_Right, Qt::Key_Home, Qt::Key_Up,       Qt::Key_PageUp};
constexpr std::uint16_t kNavigationCodes[10] = {vk::Insert, vk::End,   vk::Down,  vk::Next,
                                                vk::Left,   vk::Clear, vk::Right, vk::Home,
                                                vk::Up,     vk::Prior};

int NavigationIndex(int key) {
  for (int d = 0; d < 10; ++d)
    if (kKeypadNavigation[d] == key) return d;
  return -1;
}

// Shift with a digit of the main row on a US layout, for platforms without X11 key codes.
int ShiftedDigit(int key) {
  switch (key) {
    case Qt::Key_ParenRight:
      return 0;
    case Qt::Key_Exclam:
      return 1;
    case Qt::Key_At:
      return 2;
    case Qt::Key_NumberSign:
      return 3;
    case Qt::Key_Dollar:
      return 4;
    case Qt::Key_Percent:
      return 5;
    case Qt::Key_AsciiCircum:
      return 6;
    case Qt::Key_Ampersand:
      return 7;
    case Qt::Key_Asterisk:
      return 8;
    case Qt::Key_ParenLeft:
      return 9;
    default:
      return -1;
  }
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
      if (shift) return {code(kNavigationCodes[d]), false};
      return {code(vk::Numpad0 + d), true};
    }
    if (const int d = NavigationIndex(key); d >= 0) {
      // A navigation key with Shift held means NumLock is on: Shift with the digit.
      if (shift) return {code(vk::Numpad0 + d), true};
      return {code(kNavigationCodes[d]), false};
    }
  }
  if (const int d = NavigationIndex(key); d >= 0) return {code(kNavigationCodes[d]), {}};
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return {code(vk::Digit0 + key - Qt::Key_0), {}};
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return {code(vk::LetterA + key - Qt::Key_A), {}};
  if (key == Qt::Key_Shift) return {code(vk::Shift), {}};
  // Shift with a key of the digit row gives a symbol; the key itself is still the digit.
  if (x11 && scanCode >= 10 && scanCode <= 19)
    return {code(vk::Digit0 + static_cast<int>(scanCode - 9) % 10), {}};
  if (const int d = ShiftedDigit(key); d >= 0 && shift) return {code(vk::Digit0 + d), {}};
  return {code(0), {}};
}

}  // namespace numquill
