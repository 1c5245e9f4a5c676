/*
 * Tests the .sdk byte format and the file layer above it. WriteSdk and ReadSdk convert between a
 * Board and bytes in memory; SavePuzzleFile, ReadPuzzleFile and OpenPuzzleFile do the same with a
 * path and report a fault as text, empty on success. The file tests work in a folder made anew for
 * each test and mostly check what a failure leaves behind: the old file, the board in memory and
 * no temporary file. Some swap the write call for one that fails or writes little, and must put it
 * back before going on.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "board/printable.h"
#include "board/sdkformat.h"
#include "fileio/puzzlefile.h"
#include "test_util.h"

namespace numquill {
namespace {

using test::Empty;
using Bytes = std::vector<std::uint8_t>;

// Gives the fault text; an empty string means the bytes were accepted.
std::string Read(const Bytes& bytes, Board& loaded) {
  return ReadSdk(bytes, loaded);
}

// Version 2 is the header 0, 2, box width, box height, then N + 2 bytes a cell: value, lock and
// one byte for each mark. For 3x3 that is 4 + 81 * 11 = 895 bytes.
TEST(SdkFormat, Version2Layout) {
  const Bytes nine = WriteSdk(Empty(3, 3));
  ASSERT_EQ(nine.size(), 895u);
  EXPECT_EQ(Bytes(nine.begin(), nine.begin() + 4), (Bytes{0, 2, 3, 3}));

  Board b = Empty(2, 2);
  Bytes emptyFour{0, 2, 2, 2};
  emptyFour.resize(100);
  EXPECT_EQ(WriteSdk(b), emptyFour);
  b.Cells[2][1].Value = 3;
  b.Cells[2][1].Locked = true;
  b.Cells[2][1].Impossible.Set(4, true);
  const Bytes four = WriteSdk(b);
  // Cells go column by column, so [2][1] is the fifth of a 4x4 grid and starts at 4 + 4 * 6 = 28.
  // Its last byte is the mark for digit 4.
  EXPECT_EQ(Bytes(four.begin() + 28, four.begin() + 34), (Bytes{3, 1, 0, 0, 0, 1}));

  const Bytes ten = WriteSdk(Empty(2, 5));
  EXPECT_EQ(ten.size(), 1204u);
  EXPECT_EQ(ten[2], 2);
  EXPECT_EQ(ten[3], 5);
  EXPECT_EQ(WriteSdk(Empty(5, 5)).size(), 16879u);
}

TEST(SdkFormat, RoundTripEveryBoxShape) {
  for (int w = 2; w <= 5; ++w) {
    for (int h = 2; h <= 5; ++h) {
      Board b = Empty(w, h);
      const int n = w * h;
      // The value and the mark sit in opposite corners, so a reader that swapped columns and rows
      // would be caught. The digit n tests the upper limit for each shape.
      b.Cells[n][1].Value = static_cast<std::uint8_t>(n);
      b.Cells[n][1].Locked = true;
      b.Cells[1][n].Impossible.Set(n, true);
      b.Cells[2][2].Impossible.Set(1, true);
      b.FindPossibilities();
      // The target starts as 3x3, so AdoptLoaded has to change its size for the other shapes.
      Board loaded, target = Empty(3, 3);
      ASSERT_EQ(Read(WriteSdk(b), loaded), "");
      AdoptLoaded(target, loaded);
      EXPECT_TRUE(target.SameCells(b)) << w << "x" << h;
    }
  }
}

// Version 1 has no marker: box width and height come first, then a value and a lock byte for each
// cell, 2 + 81 * 2 = 164 bytes in all. The same bytes are also accepted behind a 0, 1 marker.
TEST(SdkFormat, Version1AndMarkerWithVersion1) {
  Bytes v1{3, 3};
  for (int i = 0; i < 81; ++i) {
    v1.push_back(i == 1 ? 7 : 0);  // column 1, row 2 holds 7, locked
    v1.push_back(i == 1 ? 1 : 0);
  }
  ASSERT_EQ(v1.size(), 164u);
  Board loaded;
  loaded.Cells[1][1].Impossible.Set(5, true);  // old marks must not survive
  ASSERT_EQ(Read(v1, loaded), "");
  EXPECT_EQ(loaded.Cells[1][2].Value, 7);
  EXPECT_TRUE(loaded.Cells[1][2].Locked);
  EXPECT_FALSE(loaded.Cells[1][1].Impossible[5]);
  // Version 1 is only read; saving the board gives the version 2 size.
  EXPECT_EQ(WriteSdk(loaded).size(), 895u);

  Bytes marker{0, 1};
  marker.insert(marker.end(), v1.begin(), v1.end());
  Board again;
  ASSERT_EQ(Read(marker, again), "");
  EXPECT_EQ(again.Cells[1][2].Value, 7);

  // A byte after the last cell is ignored, not a fault.
  Bytes trailing = WriteSdk(Empty(2, 2));
  trailing.push_back(99);
  EXPECT_EQ(Read(trailing, again), "");
}

TEST(SdkFormat, MalformedFilesAreRefused) {
  Bytes shortFile = WriteSdk(Empty(3, 3));
  shortFile.pop_back();
  Bytes badValue = WriteSdk(Empty(2, 2));
  badValue[4] = 5;
  Bytes badLock = WriteSdk(Empty(2, 2));
  badLock[5] = 2;
  Bytes badMark = WriteSdk(Empty(2, 2));
  // The second cell starts at 4 + 6 = 10 and its marks two bytes later, so offset 12 is the mark
  // for digit 1 in column 1, row 2.
  badMark[6 + 6] = 7;
  struct Case {
    Bytes bytes;
    const char* fault;
  } cases[] = {
      {{}, "Read beyond end of file"},
      {{0, 2, 3}, "Read beyond end of file"},
      {shortFile, "Read beyond end of file"},
      {{0, 2, 6, 5}, "Unsupported box size 6x5 (each side must be 2 to 5)"},
      {{0, 2, 0, 3}, "Unsupported box size 0x3 (each side must be 2 to 5)"},
      {{1, 3}, "Unsupported box size 1x3 (each side must be 2 to 5)"},
      {badValue, "The cell in column 1, row 1 holds 5, more than 4"},
      {badLock, "The cell in column 1, row 1 has a lock byte of 2"},
      {badMark, "The cell in column 1, row 2 has a mark byte of 7 for digit 1"},
  };
  // The inputs that hold only a header with a bad size must give the size fault, not the
  // end-of-file one, so the size has to be checked before any cell is read. The input 1, 3 has no
  // leading 0 and is taken as version 1 with a box width of 1.
  for (const Case& c : cases) {
    Board loaded;
    EXPECT_EQ(Read(c.bytes, loaded), c.fault);
  }
}

class PuzzleFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests that run at the same time in separate folders.
    dir_ = std::filesystem::temp_directory_path() /
           ("numquill-test-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    // A test may have taken away the write permission, and without it remove_all could not delete
    // the folder's contents. This also runs after a failed ASSERT.
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all);
    std::filesystem::remove_all(dir_);
  }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::filesystem::path dir_;
};

TEST_F(PuzzleFileTest, SaveOpenAndReadOnlyFile) {
  Board b = Empty(3, 3);
  b.Cells[4][4].Value = 9;
  b.Cells[4][4].Locked = true;
  const std::string path = Path("p.sdk");
  ASSERT_EQ(SavePuzzleFile(path, b), "");
  EXPECT_EQ(Contents(path).size(), 895u);
  // Opening for reading must not ask for write access.
  std::filesystem::permissions(path, std::filesystem::perms::owner_read);
  Board loaded;
  ASSERT_EQ(ReadPuzzleFile(path, loaded), "");
  EXPECT_EQ(loaded.Cells[4][4].Value, 9);

  Board untouched;
  const std::string missing = Path("missing.sdk");
  EXPECT_EQ(ReadPuzzleFile(missing, untouched), "\"" + missing + "\": File not found");
}

TEST_F(PuzzleFileTest, FailedOpenChangesNothing) {
  Board board = Empty(2, 3);
  board.Cells[1][1].Value = 2;
  board.Cells[2][2].Impossible.Set(1, true);
  board.FindPossibilities();
  const Board before = board;
  Bytes shortFile = WriteSdk(Empty(5, 5));
  shortFile.resize(shortFile.size() - 1);
  Bytes badValue = WriteSdk(Empty(3, 3));
  // The fault lies in the last of 81 cells, at 4 + 80 * 11 = 884, so 80 good cells come before it.
  // A reader that filled the caller's board as it went would have changed it by then.
  badValue[4 + 80 * 11] = 10;  // the last cell
  for (const Bytes& bytes : {shortFile, badValue, Bytes{0, 2, 9, 9}}) {
    const std::string path = Path("bad.sdk");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    EXPECT_NE(OpenPuzzleFile(path, board), "");
    EXPECT_TRUE(board.SameCells(before));
    EXPECT_EQ(board.GridSize, 6);
  }
  const std::string good = Path("good.sdk");
  ASSERT_EQ(SavePuzzleFile(good, Empty(5, 5)), "");
  // The chosen digit belongs to the session and not to the file, so a successful open keeps it,
  // while the possibilities are worked out anew for the new size.
  board.CurrentDigit = 4;
  ASSERT_EQ(OpenPuzzleFile(good, board), "");
  EXPECT_EQ(board.GridSize, 25);
  EXPECT_EQ(board.CurrentDigit, 4);
  EXPECT_EQ(board.Cells[25][25].Possible.Bits(), FullMask(25));
}

TEST_F(PuzzleFileTest, FailedSaveLeavesTheOldFileAsItWas) {
  const std::string path = Path("keep.sdk");
  ASSERT_EQ(SavePuzzleFile(path, Empty(2, 2)), "");
  const std::string before = Contents(path);
  // A folder that may not be written: the temporary file cannot be made. Root ignores the mode,
  // so the test also replaces the target by a directory, which no save can overwrite.
  std::filesystem::permissions(
      dir_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const std::string error = SavePuzzleFile(path, Empty(5, 5));
  if (::geteuid() != 0) {
    EXPECT_NE(error, "");
    EXPECT_EQ(Contents(path), before);
  }
  std::filesystem::permissions(dir_, std::filesystem::perms::owner_all);
  const std::string folder = Path("folder.sdk");
  std::filesystem::create_directory(folder);
  EXPECT_NE(SavePuzzleFile(folder, Empty(5, 5)), "");
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_),
                          std::filesystem::directory_iterator{}),
            2);  // no temporary file left behind
}

// Counts entries of any kind directly in the folder, so a leftover temporary file shows up as one
// too many.
std::size_t FilesIn(const std::string& folder) {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                                std::filesystem::directory_iterator{}));
}

// A disk that takes `room` more bytes in all, then reports itself full.
std::size_t room = 0;
// Like a real disk, it first accepts part of the data and fails only on the next call. With room
// for 894 of 895 bytes, the first call can return 894 and the one for the last byte gives ENOSPC.
ssize_t FillingDisk(int fd, const void* data, std::size_t size) {
  if (room == 0) {
    errno = ENOSPC;
    return -1;
  }
  const std::size_t n = std::min(size, room);
  room -= n;
  return ::write(fd, data, n);
}
// A device that takes at most 7 bytes a call, as pipes and some network file systems do.
ssize_t ShortWrites(int fd, const void* data, std::size_t size) {
  return ::write(fd, data, std::min<std::size_t>(size, 7));
}

TEST_F(PuzzleFileTest, SaveThatRunsOutOfRoomKeepsTheOldFile) {
  for (const int side : {3, 4}) {
    const std::string path = Path("old.sdk");
    Board old = Empty(side, side);
    old.Cells[1][1].Value = 1;
    ASSERT_EQ(SavePuzzleFile(path, old), "");
    const std::string before = Contents(path);
    const std::size_t size = before.size();
    Board next = Empty(side, side);
    next.Cells[2][2].Value = 2;
    // Covers no room at all, a single byte, half the file and all but the last byte: 0, 1, 447 and
    // 894 for the 3x3 board.
    for (const std::size_t cut : {std::size_t{0}, std::size_t{1}, size / 2, size - 1}) {
      room = cut;
      SetWriteCallForTesting(FillingDisk);
      const std::string error = SavePuzzleFile(path, next);
      // Takes the hook out before the checks, so that later saves use the real write again.
      SetWriteCallForTesting(nullptr);
      EXPECT_EQ(error, "\"" + path + "\": Disk full") << side << " " << cut;
      EXPECT_EQ(Contents(path), before) << side << " " << cut;
      EXPECT_EQ(FilesIn(dir_.string()), 1u) << "a temporary file was left behind";
    }
    SetWriteCallForTesting(ShortWrites);
    EXPECT_EQ(SavePuzzleFile(path, next), "");
    SetWriteCallForTesting(nullptr);
    const Bytes written = WriteSdk(next);
    EXPECT_EQ(Contents(path), std::string(written.begin(), written.end()));
    std::filesystem::remove(path);
  }
}

TEST_F(PuzzleFileTest, SaveOnAFullDiskLeavesTheOldFileAsItWas) {
  // A small tmpfs: the old file is saved, the rest of the disk filled, and saved again.
  const std::string mountPoint = Path("small");
  std::filesystem::create_directory(mountPoint);
  // Mounting usually needs root, so elsewhere the test is skipped.
  if (std::system(("mount -t tmpfs -o size=64k tmpfs '" + mountPoint + "' 2>/dev/null").c_str()) !=
      0)
    GTEST_SKIP() << "cannot mount a small tmpfs here";
  for (const int side : {3, 4, 5}) {
    const std::string path = mountPoint + "/old.sdk", filler = mountPoint + "/filler";
    ASSERT_EQ(SavePuzzleFile(path, Empty(side, side)), "");
    const std::string before = Contents(path);
    {
      std::ofstream fill(filler, std::ios::binary);
      const std::string block(1024, 'x');
      // The flush sends each block to the disk at once, so the stream turns false as soon as the
      // disk is full. The old file already takes some of the 64 KB, so the 64 blocks cannot all
      // fit.
      for (int k = 0; k < 64 && fill; ++k) fill << block << std::flush;
    }
    Board next = Empty(side, side);
    next.Cells[1][1].Value = 1;
    const std::string error = SavePuzzleFile(path, next);
    EXPECT_NE(error.find("Disk full"), std::string::npos) << side << ": " << error;
    EXPECT_EQ(Contents(path), before) << side;
    // Just the old file and the filler.
    EXPECT_EQ(FilesIn(mountPoint), 2u) << side;
    std::filesystem::remove(path);
    std::filesystem::remove(filler);
  }
  // TearDown cannot remove a folder that is still a mount point.
  std::system(("umount '" + mountPoint + "'").c_str());
}

TEST_F(PuzzleFileTest, SaveRefusesWhatIsNoRegularFile) {
  // The device is reached through a link as well as directly, so the check has to look at what the
  // link points to. The file types are tested again after the loop, because a save could report an
  // error and still have replaced the node.
  const std::string fifo = Path("pipe.sdk"), device = Path("device.sdk"), link = Path("link.sdk"),
                    real = Path("real.sdk");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/null", device);
  for (const std::string& path : {fifo, device, std::string("/dev/null")}) {
    const std::string error = SavePuzzleFile(path, Empty(3, 3));
    EXPECT_NE(error.find("Not a regular file"), std::string::npos) << path << ": " << error;
  }
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  EXPECT_TRUE(std::filesystem::is_symlink(device));
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
  // A link to a regular file: the file it points to gets the puzzle, the link stays.
  ASSERT_EQ(SavePuzzleFile(real, Empty(2, 2)), "");
  std::filesystem::create_symlink(real, link);
  ASSERT_EQ(SavePuzzleFile(link, Empty(3, 3)), "");
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  // The linked file grew from the 100 bytes of a 2x2 board to 895.
  EXPECT_EQ(Contents(real).size(), 895u);
  EXPECT_NE(SavePuzzleFile("", Empty(3, 3)), "");
}

TEST_F(PuzzleFileTest, ReadsRefuseDevicesPipesAndHugeFiles) {
  const std::string fifo = Path("pipe.sdk"), zero = Path("zero.sdk"), huge = Path("huge.sdk");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);  // no writer: reading it would wait for good
  std::filesystem::create_symlink("/dev/zero", zero);
  {
    Bytes bytes = WriteSdk(Empty(3, 3));
    // The start is a valid 3x3 puzzle padded with zeros, so its size is the only ground for
    // refusing it. Cut by one byte to the limit, the same file opens below.
    bytes.resize(MaxPuzzleFileBytes + 1);
    std::ofstream(huge, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
  }
  Board board = Empty(2, 2);
  EXPECT_NE(OpenPuzzleFile(fifo, board).find("Not a regular file"), std::string::npos);
  EXPECT_NE(OpenPuzzleFile(zero, board).find("Not a regular file"), std::string::npos);
  EXPECT_NE(OpenPuzzleFile(huge, board).find("Too large"), std::string::npos);
  EXPECT_EQ(board.GridSize, 4);
  // Bytes after the last record are still allowed, up to the limit.
  std::filesystem::resize_file(huge, MaxPuzzleFileBytes);
  EXPECT_EQ(OpenPuzzleFile(huge, board), "");
  EXPECT_EQ(board.GridSize, 9);
}

TEST_F(PuzzleFileTest, LongNamesAndWriteProtectedFiles) {
  // A name near the file system's limit leaves the new file's own name room to spare.
  const std::string longName = Path((std::string(240, 'n') + ".sdk").c_str());
  EXPECT_EQ(SavePuzzleFile(longName, Empty(2, 2)), "");
  EXPECT_EQ(FilesIn(dir_.string()), 1u);
  // A file the user may not write is not replaced (root may write anything).
  const std::string kept = Path("kept.sdk");
  ASSERT_EQ(SavePuzzleFile(kept, Empty(2, 2)), "");
  // Replacing a file by a rename needs write access to the folder only, so the file's own mode has
  // to be checked for the save to be refused.
  std::filesystem::permissions(kept, std::filesystem::perms::owner_read);
  const std::string before = Contents(kept);
  const std::string error = SavePuzzleFile(kept, Empty(3, 3));
  if (::geteuid() != 0) {
    EXPECT_NE(error.find("File access denied"), std::string::npos) << error;
    EXPECT_EQ(Contents(kept), before);
  }
}

TEST_F(PuzzleFileTest, SavingIntoAFolderThatIsNotThereSaysSo) {
  const std::string path = Path("missing/p.sdk");
  EXPECT_EQ(SavePuzzleFile(path, Empty(2, 2)),
            "\"" + path + "\": The folder \"" + Path("missing") + "\" does not exist");
}

// Bytes outside printable ASCII become \x and two capital hex digits, so a file name with control
// codes cannot act on the terminal that shows the message. The space and the bracket stay as they
// are.
TEST(Messages, QuotedInputIsEscaped) {
  EXPECT_EQ(Printable("a\xff\x1b[31mb\n\x7f z"), "a\\xFF\\x1B[31mb\\x0A\\x7F z");
  Board board;
  const std::string error = ReadPuzzleFile("/nonexistent/\xff\x01.sdk", board);
  EXPECT_EQ(error, "\"/nonexistent/\\xFF\\x01.sdk\": File not found");
}

}  // namespace
}  // namespace numquill
