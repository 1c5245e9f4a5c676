// Key codes: Qt events to the program's own codes, the NumLock window, symbols.
#include <gtest/gtest.h>

#include "input/keyboard.h"
#include "input/qtkeys.h"

namespace numquill {
namespace {

TEST(Keys, NumLockWindow) {
  const KeyPress left{vk::Left, false};
  EXPECT_EQ(TranslateNumLock(left, true, 4.99), (KeyPress{vk::Numpad0 + 4, true}));
  EXPECT_EQ(TranslateNumLock(left, true, 5.0), left);  // 5.0 itself is outside the window
  // One second is well inside the window, so it is the false flag alone that leaves the key as it
  // was.
  EXPECT_EQ(TranslateNumLock(left, false, 1.0), left);
  // Any key in the window gets Shift; only the ten navigation keys change.
  EXPECT_EQ(TranslateNumLock({'7', false}, true, 1.0), (KeyPress{'7', true}));
  // The order matters: the index is the digit on the same keypad key, so Left at index 4 must come
  // out as Numpad0 + 4.
  const std::uint16_t navigation[] = {vk::Insert, vk::End,   vk::Down, vk::Next, vk::Left,
                                      vk::Clear,  vk::Right, vk::Home, vk::Up,   vk::Prior};
  // An elapsed time of 0.0 is the near end of the window and belongs to it, unlike 5.0 at the far
  // end.
  for (int d = 0; d < 10; ++d)
    EXPECT_EQ(TranslateNumLock({navigation[d], false}, true, 0.0).key, vk::Numpad0 + d) << d;
}

TEST(Keys, SymbolOfKey) {
  EXPECT_EQ(KeyToSymbol('0'), '0');
  EXPECT_EQ(KeyToSymbol('Z'), 'Z');
  EXPECT_EQ(KeyToSymbol(vk::Numpad0 + 9), '9');
  EXPECT_EQ(KeyToSymbol(vk::Shift), 0);
  EXPECT_EQ(KeyToSymbol(vk::Left), 0);
  // 112 is also the character code of 'p', so a key code must not be passed through as if it were
  // a character.
  EXPECT_EQ(KeyToSymbol(112), 0);  // F1
}

TEST(Keys, FromQt) {
  const auto shift = Qt::ShiftModifier, keypad = Qt::KeypadModifier;
  struct Case {
    const char* what;
    int key;
    Qt::KeyboardModifiers modifiers;
    // Matters in the X11 rows, where the digit row is known by position and not by symbol: 10 is
    // the key of '1', 14 that of '5' and 19 that of '0'. The rows for other platforms leave it 0.
    std::uint32_t scanCode;
    bool x11;
    KeyPress press;
    // What the event reveals about NumLock: on or off for a keypad key, and empty for the other
    // keys, which say nothing about it.
    std::optional<bool> numLock;
  };
  const Case cases[] = {
      {"digit", Qt::Key_5, {}, 0, false, {'5', false}, {}},
      {"letter with Ctrl is the letter",
       Qt::Key_A,
       Qt::ControlModifier,
       0,
       false,
       {'A', false},
       {}},
      {"arrow", Qt::Key_Down, {}, 0, false, {vk::Down, false}, {}},
      {"Shift", Qt::Key_Shift, shift, 0, false, {vk::Shift, true}, {}},
      {"keypad digit, NumLock on", Qt::Key_4, keypad, 0, false, {vk::Numpad0 + 4, false}, true},
      {"keypad 4, NumLock off", Qt::Key_Left, keypad, 0, false, {vk::Left, false}, false},
      {"keypad 5, NumLock off", Qt::Key_Clear, keypad, 0, false, {vk::Clear, false}, false},
      // X11: Shift inverts NumLock on the keypad.
      {"Shift+keypad 4, NumLock on",
       Qt::Key_Left,
       shift | keypad,
       0,
       true,
       {vk::Numpad0 + 4, true},
       true},
      {"Shift+keypad 0, NumLock on",
       Qt::Key_Insert,
       shift | keypad,
       0,
       true,
       {vk::Numpad0, true},
       true},
      {"Shift+keypad 4, NumLock off", Qt::Key_4, shift | keypad, 0, true, {vk::Left, true}, false},
      // Shift with the digit row: the symbol on the key does not matter, the key does.
      {"Shift+5 on X11", Qt::Key_Percent, shift, 14, true, {'5', true}, {}},
      {"Shift+0 on X11", Qt::Key_ParenRight, shift, 19, true, {'0', true}, {}},
      {"AZERTY 1 on X11", Qt::Key_Ampersand, {}, 10, true, {'1', false}, {}},
      {"Shift+5 elsewhere", Qt::Key_Percent, shift, 0, false, {'5', true}, {}},
      {"no symbol", Qt::Key_F7, {}, 73, true, {0, false}, {}},
  };
  for (const Case& c : cases) {
    // Both results are checked for each row, since a keypad event can give the right key and still
    // report the wrong NumLock state.
    const TranslatedKey t = TranslateQtKey(c.key, c.modifiers, c.scanCode, c.x11);
    EXPECT_EQ(t.press, c.press) << c.what;
    EXPECT_EQ(t.numLockOn, c.numLock) << c.what;
  }
}

}  // namespace
}  // namespace numquill
