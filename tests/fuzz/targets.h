// What the fuzzers exercise, shared with the regression test that replays their findings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "board/board.h"
#include "board/history.h"
#include "board/sdkformat.h"
#include "board/textpuzzle.h"

namespace numquill::fuzz {

// Any bytes: either refused, or a board that writes back and reads again to the same cells.
inline void SdkReader(const std::uint8_t* data, std::size_t size) {
  Board loaded;
  if (!ReadSdk(std::span(data, size), loaded).empty()) return;
  Board board;
  AdoptLoaded(board, loaded);
  const auto bytes = WriteSdk(board);
  Board again;
  if (!ReadSdk(bytes, again).empty()) __builtin_trap();
  Board other;
  AdoptLoaded(other, again);
  if (!other.SameCells(board)) __builtin_trap();
  // The snapshot text of any accepted board loads back the same way.
  Board restored = other;
  LoadFromBuffer(restored, SerializeBuffer(board, {1, 1}));
  restored.FindPossibilities();
  if (!restored.SameCells(board)) __builtin_trap();
}

// Any text, with and without a box shape and decorations.
inline void TextReader(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return;
  TextPuzzleOptions options;
  options.boxWidth = 2 + data[0] % 4;
  options.boxHeight = 2 + (data[0] >> 2) % 4;
  if (data[0] & 0x10) options.boxWidth = options.boxHeight = 0;
  options.allowDecorations = data[0] & 0x20;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  Board board;
  if (!ParseTextPuzzle(text, options, board).empty()) return;
  Board again;
  TextPuzzleOptions same;
  same.boxWidth = board.BoxWidth;
  same.boxHeight = board.BoxHeight;
  if (!ParseTextPuzzle(FormatTextPuzzle(board), same, again).empty()) __builtin_trap();
  if (!again.SameCells(board)) __builtin_trap();
}

}  // namespace numquill::fuzz
