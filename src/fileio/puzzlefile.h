// Reading and writing puzzle files, for the window and the command line alike.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "board/board.h"

namespace numquill {

// The most a puzzle file may hold: a 25x25 board takes 16,879 bytes, and bytes after the last
// record are allowed, but a file far larger is something else (a device, a log) and is refused
// before it is read.
inline constexpr std::size_t MaxPuzzleFileBytes = 64 * 1024;

// Reads a .sdk file into `loaded` (size and cells; see AdoptLoaded). Returns an empty string on
// success, else a message that names the file and the fault.
std::string ReadPuzzleFile(const std::string& path, Board& loaded);

// Opens a puzzle file into `board`: read into a scratch board and taken over only when the whole
// file was read and is sound, so a failed open changes nothing.
std::string OpenPuzzleFile(const std::string& path, Board& board);

// The most a file of text puzzles may hold (a million 9x9 lines is 82 MB; collections players
// keep are far smaller).
inline constexpr std::size_t MaxPuzzleTextBytes = 16 * 1024 * 1024;

// The puzzles of a text file, and what was passed over: entries that are no puzzle, counted,
// with the first one's place and fault.
struct TextPuzzles {
  std::vector<std::string> puzzles;  // each as one line of cells
  std::uint64_t skipped = 0;
  std::string firstSkipped;  // "line 4: a 9x9 grid needs 9 rows of 9 cells; line 7 has 8"
};

// Opens what "Open..." accepts, told apart by content: a .sdk file into `loaded` (as
// ReadPuzzleFile), or text puzzles in any form the text reader takes into `text` (`loaded`
// untouched). Returns an empty string, or a message naming the file and the fault; a text that
// holds no puzzle at all is a fault, named once.
std::string ReadPuzzleFileOrText(const std::string& path, Board& loaded, TextPuzzles& text);

// Writes the board as a version 2 file. See WriteWholeFile.
std::string SavePuzzleFile(const std::string& path, const Board& board);

// The whole of a regular file of at most `limit` bytes; false with a message naming the file
// when it cannot be read, is no regular file (a pipe or a device would block or never end) or
// is larger.
bool ReadAllBytes(const std::string& path, std::string& bytes, std::string& error,
                  std::size_t limit = MaxPuzzleFileBytes);

// Replaces the file at `path` (or, for a symbolic link, the file it points to) with `bytes`, or
// leaves it exactly as it was: the bytes go to a new file beside it, which is flushed to the disk
// and renamed over the old one only when every step succeeded. A target that exists and is not
// a regular file (a folder, a device, a pipe, a socket) is refused. Returns an empty string, or
// a message naming the file and the cause ("Disk full", "File access denied (...)", ...).
// `what` names the contents in that message.
std::string WriteWholeFile(const std::string& path, std::string_view bytes,
                           std::string_view what = "a puzzle");

// "path": fault, with the path's unprintable bytes escaped.
std::string NamedFault(const std::string& path, const std::string& fault);
// The fault of a file larger than `limit` bytes.
std::string TooLargeFault(const std::string& path, std::size_t limit);

// Tests put a failing device under the saves with this: every write of a save goes through
// `call` (the system's write() when null).
using WriteCall = ssize_t (*)(int fd, const void* data, std::size_t size);
void SetWriteCallForTesting(WriteCall call);

}  // namespace numquill
