// The .sdk puzzle file as bytes. Version 2 (written): 0, 2, BoxWidth, BoxHeight, then per cell,
// column by column, Value, Locked and N impossible marks. Version 1 (read only): BoxWidth,
// BoxHeight, then Value and Locked per cell.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "board/board.h"

namespace numquill {

std::vector<std::uint8_t> WriteSdk(const Board& board);

// Reads a whole file into `loaded` (its size and cells). Returns an empty string when the file
// is sound, else what is wrong with it; bytes after the last record are ignored.
std::string ReadSdk(std::span<const std::uint8_t> bytes, Board& loaded);

// Takes over the size and cells of a board read by ReadSdk, and recomputes the candidates. The
// digit under entry and the character set stay as they are.
void AdoptLoaded(Board& board, const Board& loaded);

// True when the bytes look like a puzzle file rather than a text puzzle.
bool LooksLikeSdk(std::span<const std::uint8_t> bytes);

}  // namespace numquill
