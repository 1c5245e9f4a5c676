/*
 * Tests the text snapshots of a board and the undo history that stores them. SerializeBuffer turns
 * a board and a cursor into one string and LoadFromBuffer reads it back. History keeps such
 * strings in UndoList, the last one being the current state, while undone ones wait in RedoList.
 * The long test joins both: it records thousands of snapshots, then walks back and forward through
 * them.
 */
#include <gtest/gtest.h>

#include "board/history.h"
#include "test_util.h"

namespace numquill {
namespace {

using test::Empty;

TEST(Snapshot, LayoutAndLengths) {
  Board b = Empty(2, 2);
  const std::string text = SerializeBuffer(b, {2, 3});
  EXPECT_EQ(text, "23" + std::string(96, '0'));

  Board b9 = Empty(3, 3);
  EXPECT_EQ(SerializeBuffer(b9, {1, 1}), "11" + std::string(81 * 11, '0'));

  // Two cursor characters, then N + 2 for each of the N * N cells: value, lock and N marks. A 2x3
  // box has N = 6, so 2 + 36 * 8 = 290.
  const int lengths[][3] = {{2, 3, 290},  {2, 4, 642},  {2, 5, 1202}, {3, 4, 2018},
                            {3, 5, 3827}, {4, 4, 4610}, {4, 5, 8802}, {5, 5, 16877}};
  for (const auto& l : lengths) EXPECT_EQ(SerializeBuffer(Empty(l[0], l[1]), {1, 1}).size(), l[2]);

  Board big = Empty(5, 5);
  big.Cells[1][1].Value = 25;
  big.Cells[1][2].Value = 10;
  big.Cells[1][2].Locked = true;
  big.Cells[1][2].Impossible.Set(25, true);
  // Numbers are single characters counted up from '0', so 25 becomes 'I' and 10 becomes ':'. The
  // row runs fastest: cell [1][2] starts at 2 + 27, and its mark for digit d lies 1 + d further
  // on.
  const std::string t = SerializeBuffer(big, {25, 1});
  EXPECT_EQ(t.substr(0, 2), "I1");
  EXPECT_EQ(t[2], 'I');
  EXPECT_EQ(t.substr(2 + 27, 2), ":1");
  EXPECT_EQ(t[2 + 27 + 1 + 25], '1');
}

TEST(Snapshot, RoundTripKeepsValuesLocksMarksAndCursor) {
  Board b = Empty(3, 2);
  b.Cells[2][5].Value = 4;
  b.Cells[2][5].Locked = true;
  b.Cells[6][1].Impossible.Set(6, true);
  b.Cells[6][1].Impossible.Set(20, true);  // above N: not part of the text
  const std::string text = SerializeBuffer(b, {4, 6});
  Board other = Empty(3, 2);
  EXPECT_EQ(LoadFromBuffer(other, text), (CursorPos{4, 6}));
  other.FindPossibilities();
  b.Cells[6][1].Impossible.Set(20, false);
  b.FindPossibilities();
  EXPECT_TRUE(other.SameCells(b));
}

TEST(History, UndoRedoRules) {
  History h;
  std::string text;
  EXPECT_FALSE(h.Undo(text));
  h.AddToUndo("a");
  EXPECT_FALSE(h.Undo(text));  // the first text cannot be undone
  h.AddToUndo("a");            // a repeat adds nothing
  EXPECT_EQ(h.UndoList.size(), 1u);
  h.AddToUndo("b");
  h.AddToUndo("c");
  // Undo moves the current text to RedoList and hands out the one before it: with a, b, c the
  // first call gives b and leaves c to redo.
  ASSERT_TRUE(h.Undo(text));
  EXPECT_EQ(text, "b");
  ASSERT_TRUE(h.Undo(text));
  EXPECT_EQ(text, "a");
  EXPECT_FALSE(h.Undo(text));
  ASSERT_TRUE(h.Redo(text));
  EXPECT_EQ(text, "b");
  EXPECT_EQ(h.RedoList, std::vector<std::string>{"c"});

  h.AddToUndo("b");  // adds nothing, yet ends the chance to redo
  EXPECT_TRUE(h.RedoList.empty());
  EXPECT_EQ(h.UndoList, (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(h.Redo(text));
}

// Many edits of a big board, a change of size among them, and every text given back exactly.
TEST(History, LongHistoriesAreExactAndSmall) {
  History h;
  Board b = Empty(5, 5);
  std::vector<std::string> recorded;
  auto record = [&](CursorPos cursor) {
    recorded.push_back(SerializeBuffer(b, cursor));
    h.AddToUndo(recorded.back());
  };
  record({1, 1});
  for (int k = 0; k < 5000; ++k) {
    const int x = 1 + k % 25, y = 1 + (k / 25) % 25;
    if (k % 3 == 2) {
      b.Cells[x][y].Impossible.Set(1 + k % 25, !b.Cells[x][y].Impossible[1 + k % 25]);
    } else {
      b.Cells[x][y].Value = static_cast<std::uint8_t>(b.Cells[x][y].Value ? 0 : 1 + k % 25);
      b.Cells[x][y].Locked = k % 7 == 0;
    }
    record({x, y});
  }
  // A board of another size in the middle of it.
  const Board big = b;
  b = Empty(2, 3);
  record({6, 6});
  b = big;
  record({25, 25});

  // Neighbouring texts differ in cursor or cells, so none was dropped as a repeat.
  EXPECT_EQ(h.UndoList.size(), recorded.size());
  EXPECT_LT(h.UndoList.MemoryBytes(), 500'000u);  // 5,003 texts of 16.9 KB: 84 MB in full
  std::string text;
  // The condition also steps k down, so the first Undo is compared with the text before the last.
  for (std::size_t k = recorded.size() - 1; k-- > 0;) {
    ASSERT_TRUE(h.Undo(text));
    ASSERT_EQ(text, recorded[k]) << k;
  }
  EXPECT_FALSE(h.Undo(text));
  EXPECT_LT(h.RedoList.MemoryBytes(), 500'000u);
  for (std::size_t k = 1; k < recorded.size(); ++k) {
    ASSERT_TRUE(h.Redo(text));
    ASSERT_EQ(text, recorded[k]) << k;
  }
  EXPECT_EQ(h.UndoList, recorded);
}

}  // namespace
}  // namespace numquill
