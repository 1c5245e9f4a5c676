#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "board/sdkformat.h"
#include "fileio/puzzlefile.h"
#include "test_util.h"

namespace numquill {
namespace {

using test::Empty;
using Bytes = std::vector<std::uint8_t>;

std::string Read(const Bytes& bytes, Board& loaded) {
  return ReadSdk(bytes, loaded);
}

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
      b.Cells[n][1].Value = static_cast<std::uint8_t>(n);
      b.Cells[n][1].Locked = true;
      b.Cells[1][n].Impossible.Set(n, true);
      b.Cells[2][2].Impossible.Set(1, true);
      b.FindPossibilities();
      Board loaded, target = Empty(3, 3);
      ASSERT_EQ(Read(WriteSdk(b), loaded), "");
      AdoptLoaded(target, loaded);
      EXPECT_TRUE(target.SameCells(b)) << w << "x" << h;
    }
  }
}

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
  EXPECT_EQ(WriteSdk(loaded).size(), 895u);

  Bytes marker{0, 1};
  marker.insert(marker.end(), v1.begin(), v1.end());
  Board again;
  ASSERT_EQ(Read(marker, again), "");
  EXPECT_EQ(again.Cells[1][2].Value, 7);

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
  for (const Case& c : cases) {
    Board loaded;
    EXPECT_EQ(Read(c.bytes, loaded), c.fault);
  }
}

class PuzzleFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("numquill-test-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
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

TEST_F(PuzzleFileTest, SaveOnAFullDiskLeavesTheOldFileAsItWas) {
  // A 16 KiB tmpfs holds the old 4x4 file but not a 25x25 one next to it.
  const std::string mountPoint = Path("small");
  std::filesystem::create_directory(mountPoint);
  if (std::system(("mount -t tmpfs -o size=16k tmpfs '" + mountPoint + "' 2>/dev/null").c_str()) !=
      0)
    GTEST_SKIP() << "cannot mount a small tmpfs here";
  const std::string path = mountPoint + "/old.sdk";
  ASSERT_EQ(SavePuzzleFile(path, Empty(2, 2)), "");
  const std::string before = Contents(path);
  const std::string error = SavePuzzleFile(path, Empty(5, 5));
  EXPECT_NE(error.find("Disk full"), std::string::npos) << error;
  EXPECT_EQ(Contents(path), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(mountPoint),
                          std::filesystem::directory_iterator{}),
            1);
  std::system(("umount '" + mountPoint + "'").c_str());
}

}  // namespace
}  // namespace numquill
