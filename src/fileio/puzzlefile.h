// Reading and writing puzzle files, for the window and the command line alike.
#pragma once

#include <string>

#include "board/board.h"

namespace numquill {

// Reads a .sdk file into `loaded` (size and cells; see AdoptLoaded). Returns an empty string on
// success, else a message that names the file and the fault.
std::string ReadPuzzleFile(const std::string& path, Board& loaded);

// Opens a puzzle file into `board`: read into a scratch board and taken over only when the whole
// file was read and is sound, so a failed open changes nothing.
std::string OpenPuzzleFile(const std::string& path, Board& board);

// Writes the board as a version 2 file. The old file is replaced only once the new one has been
// written completely, so a failed save leaves it as it was.
std::string SavePuzzleFile(const std::string& path, const Board& board);

// The whole file as bytes; false with a message when it cannot be read.
bool ReadAllBytes(const std::string& path, std::string& bytes, std::string& error);

}  // namespace numquill
