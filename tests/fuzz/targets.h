// What the fuzzers exercise, shared with the regression test that replays their findings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "board/board.h"
#include "board/history.h"
#include "board/sdkformat.h"
#include "board/textpuzzle.h"
#include "cli/cli.h"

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

// numquill-cli with any arguments (the bytes before the first NUL, one a line) and any standard
// input (the rest). It never writes a file (-o is dropped), reads no path but standard input,
// makes at most one new puzzle (--count is dropped) and gives each search a fifth of a second.
// It must end with a known exit code, a line per answer, and messages without raw control
// bytes.
inline void CliRunner(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t split = std::min(bytes.find('\0'), bytes.size());
  std::vector<std::string> args;
  std::istringstream lines{std::string(bytes.substr(0, split))};
  bool dropNext = false, positional = false;
  for (std::string arg; std::getline(lines, arg);) {
    if (std::exchange(dropNext, false)) continue;
    if (arg == "-o" || arg == "--count") {
      dropNext = true;
      continue;
    }
    const bool value = !args.empty() && (args.back() == "--box" || args.back() == "--timeout");
    // The first word is the command; any other is the file, always standard input.
    if (!value && !arg.empty() && arg[0] != '-' && std::exchange(positional, true)) arg = "-";
    args.push_back(arg);
  }
  args.push_back("--timeout");
  args.push_back("0.2");
  std::istringstream in(std::string(bytes.substr(std::min(split + 1, bytes.size()))));
  std::ostringstream out, err;
  const int code = RunCli(args, in, out, err);
  if (code < 0 || code > 3) __builtin_trap();
  for (const char c : err.str())
    if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\r') __builtin_trap();
  const std::string answers = out.str();
  if (!answers.empty() && answers.back() != '\n' && !args.empty() && args[0] != "-h" &&
      args[0] != "--help")
    __builtin_trap();
}

}  // namespace numquill::fuzz
