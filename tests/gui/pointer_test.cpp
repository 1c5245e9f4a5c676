#include <gtest/gtest.h>

#include "board/history.h"
#include "input/pointer.h"
#include "solve/solver.h"
#include "test_util.h"

namespace numquill {
namespace {

// A window without a window: records snapshots with the cursor, counts repaints and boxes.
struct Pad : test::RecordingHost {
  Board board = test::Empty(3, 3);
  BoardGeometry geometry{41, 11, 16};
  TSelCell cursor{41};
  History history;

  Pad() { history.AddToUndo(SerializeBuffer(board, {1, 1})); }
  void AddToUndo() override {
    ++recordings;
    history.AddToUndo(SerializeBuffer(board, {cursor.FPosX, cursor.FPosY}));
  }
  // A press in the middle of a cell, or at a pixel offset from the board's corner.
  void Press(int column, int row, MouseButton button = MouseButton::Left, bool shift = false) {
    PressAt(geometry.OffsetX + (column - 1) * 41 + 20, geometry.OffsetY + (row - 1) * 41 + 20,
            button, shift);
  }
  void PressAt(int X, int Y, MouseButton button = MouseButton::Left, bool shift = false) {
    FormMouseDown(board, cursor, geometry, button, shift, X, Y, *this);
  }
};

TEST(Pointer, LeftPressEntersRefusesAndClears) {
  Pad pad;
  pad.board.CurrentDigit = 5;
  pad.Press(2, 3);
  EXPECT_EQ(pad.board.Cells[2][3].Value, 5);
  EXPECT_FALSE(pad.board.Cells[2][9].Possible[5]);
  EXPECT_EQ(pad.history.UndoList.size(), 2u);
  EXPECT_EQ(pad.repaints, 1);

  pad.Press(2, 9);  // 5 is no candidate there: only the cursor moves, which is recorded
  EXPECT_EQ(pad.board.Cells[2][9].Value, 0);
  EXPECT_EQ(pad.history.UndoList.size(), 3u);
  std::string text;
  pad.history.Undo(text);
  pad.Press(2, 9);  // same cell again: nothing new recorded, yet the redo list is emptied
  EXPECT_EQ(pad.history.UndoList.size(), 3u);
  EXPECT_TRUE(pad.history.RedoList.empty());

  pad.board.CurrentDigit = 0;
  pad.Press(2, 3);
  EXPECT_EQ(pad.board.Cells[2][3].Value, 0);
  EXPECT_TRUE(pad.board.Cells[2][9].Possible[5]);
}

TEST(Pointer, ShiftMarksRightLocksMiddleOnlyMoves) {
  Pad pad;
  pad.board.CurrentDigit = 4;
  pad.Press(1, 1);
  pad.Press(1, 1, MouseButton::Right);
  EXPECT_TRUE(pad.board.Cells[1][1].Locked);
  pad.Press(1, 1, MouseButton::Left, true);  // marks work on locked cells too
  EXPECT_TRUE(pad.board.Cells[1][1].Impossible[4]);
  pad.Press(1, 1, MouseButton::Right);
  EXPECT_FALSE(pad.board.Cells[1][1].Locked);

  const int recorded = pad.recordings;
  pad.Press(5, 5, MouseButton::Right);  // empty cell: cursor moves, nothing recorded
  EXPECT_EQ(pad.recordings, recorded);
  EXPECT_EQ(pad.cursor.GetPos(), (TPoint{5, 5}));
  pad.Press(6, 7, MouseButton::Middle);
  EXPECT_EQ(pad.cursor.GetPos(), (TPoint{6, 7}));
  EXPECT_EQ(pad.recordings, recorded);
}

TEST(Pointer, MarginsWrapOrIgnore) {
  Pad pad;
  pad.board.CurrentDigit = 7;
  const int ox = pad.geometry.OffsetX, oy = pad.geometry.OffsetY, row4 = oy + 3 * 41 + 20;
  pad.PressAt(ox - 40, row4);  // less than a cell left of the board: column 1
  EXPECT_EQ(pad.board.Cells[1][4].Value, 7);
  pad.PressAt(ox + 9 * 41 + 5, row4);  // just right of the board: cursor to column 1, no edit
  EXPECT_EQ(pad.cursor.GetPos(), (TPoint{1, 4}));
  pad.PressAt(ox - 41 - 5, row4);  // a cell and a bit left: column 0 wraps to 9, no edit
  EXPECT_EQ(pad.cursor.GetPos(), (TPoint{9, 4}));
  EXPECT_EQ(pad.board.Cells[9][4].Value, 0);
  pad.PressAt(ox - 2 * 41 - 1, row4);  // too far: the cursor stays
  pad.PressAt(ox + 10 * 41 + 1, row4);
  EXPECT_EQ(pad.cursor.GetPos(), (TPoint{9, 4}));
  EXPECT_EQ(pad.repaints, 5);

  pad.geometry.CellWidth = 0;  // a collapsed board has no cells
  pad.PressAt(0, 0);
  EXPECT_EQ(pad.cursor.GetPos(), (TPoint{9, 4}));
}

TEST(Pointer, EveryPressReportsSolvedOrDeadEnd) {
  Pad pad;
  pad.board = test::FromText(
      "534678912672195348198342567859761423426853791713924856961537284287419635345286179");
  pad.PressAt(0, 0, MouseButton::Middle);
  pad.Press(3, 3, MouseButton::Right);
  ASSERT_EQ(pad.shown.size(), 2u);
  EXPECT_EQ(pad.shown[1].text, msg::Solved);
}

}  // namespace
}  // namespace numquill
