/*
 * Turns a board into .sdk bytes and back. Reading takes two steps: ReadSdk checks the bytes while
 * filling a scratch board, and AdoptLoaded copies that board into the live one, so a fault found
 * halfway does not touch the live board. LooksLikeSdk is a quick test on the first byte to choose
 * between this format and text.
 */
#include "board/sdkformat.h"

namespace numquill {

std::vector<std::uint8_t> WriteSdk(const Board& board) {
  const int n = board.GridSize;
  std::vector<std::uint8_t> bytes{0, 2, board.BoxWidth, board.BoxHeight};
  bytes.reserve(4 + static_cast<std::size_t>(n) * n * (n + 2));
  for (int x = 1; x <= n; ++x) {
    for (int y = 1; y <= n; ++y) {
      const TCell& cell = board.Cells[x][y];
      bytes.push_back(cell.Value);
      bytes.push_back(cell.Locked ? 1 : 0);
      for (int k = 1; k <= n; ++k) bytes.push_back(cell.Impossible[k] ? 1 : 0);
    }
  }
  return bytes;
}

std::string ReadSdk(std::span<const std::uint8_t> bytes, Board& loaded) {
  constexpr const char* Short = "Read beyond end of file";
  std::size_t pos = 0;
  auto next = [&](std::uint8_t& out) {
    if (pos >= bytes.size()) return false;
    out = bytes[pos++];
    return true;
  };
  std::uint8_t width = 0, height = 0, version = 1;
  if (!next(width)) return Short;
  // A leading 0 cannot be a box width, so it announces a version byte and the real width follows.
  // Without it the file is version 1.
  if (width == 0 && (!next(version) || !next(width))) return Short;
  if (!next(height)) return Short;
  if (width < 2 || width > 5 || height < 2 || height > 5) {
    return "Unsupported box size " + std::to_string(width) + "x" + std::to_string(height) +
           " (each side must be 2 to 5)";
  }
  const int n = width * height;
  const bool marks = version >= 2;
  const std::size_t record = marks ? n + 2 : 2;
  // Checking the whole length here lets the loop index without tests. A 9x9 board of version 2
  // needs 81 records of 11 bytes, so 891 after the header.
  if (bytes.size() - pos < record * n * n) return Short;

  loaded.SetBoxSize(width, height);
  auto where = [](int x, int y) {
    return "cell in column " + std::to_string(x) + ", row " + std::to_string(y);
  };
  for (int x = 1; x <= n; ++x) {
    for (int y = 1; y <= n; ++y) {
      TCell& cell = loaded.Cells[x][y];
      const std::uint8_t value = bytes[pos], lock = bytes[pos + 1];
      if (value > n) {
        return "The " + where(x, y) + " holds " + std::to_string(value) + ", more than " +
               std::to_string(n);
      }
      if (lock > 1) return "The " + where(x, y) + " has a lock byte of " + std::to_string(lock);
      cell.Value = value;
      cell.Locked = lock == 1;
      for (int k = 1; k <= n; ++k) {
        const std::uint8_t mark = marks ? bytes[pos + 1 + k] : 0;
        if (mark > 1) {
          return "The " + where(x, y) + " has a mark byte of " + std::to_string(mark) +
                 " for digit " + std::to_string(k);
        }
        cell.Impossible.Set(k, mark == 1);
      }
      pos += record;
    }
  }
  return {};
}

void AdoptLoaded(Board& board, const Board& loaded) {
  board.SetBoxSize(loaded.BoxWidth, loaded.BoxHeight);
  const int n = board.GridSize;
  for (int x = 1; x <= n; ++x) {
    for (int y = 1; y <= n; ++y) {
      TCell& cell = board.Cells[x][y];
      const TCell& from = loaded.Cells[x][y];
      cell.Value = from.Value;
      cell.Locked = from.Locked;
      // Marks within FullMask(n) come from the file; the other bits keep what the board had.
      cell.Impossible.SetBits((cell.Impossible.Bits() & ~FullMask(n)) |
                              (from.Impossible.Bits() & FullMask(n)));
    }
  }
  board.FindPossibilities();
}

bool LooksLikeSdk(std::span<const std::uint8_t> bytes) {
  // Printable text starts at 0x20, well above these values.
  return !bytes.empty() && (bytes[0] == 0 || (bytes[0] >= 2 && bytes[0] <= 5));
}

}  // namespace numquill
