/*
 * Runs the solving commands against a host that records what they show, repaint and record, and
 * compares that log and the board with what is expected. The first test checks the messages of
 * each command in order, with a fixed answer to the question. The second checks the board left
 * behind after success, failure and cancelling. Each case starts from a fresh board, since the
 * commands change the one they get.
 */
#include <gtest/gtest.h>

#include <functional>

#include "solve/commands.h"
#include "solve/solver.h"
#include "test_util.h"

namespace numquill {
namespace {

using test::Empty;
using test::FromText;
using test::RecordingHost;
using test::Shown;

constexpr const char* Solution9 =
    "534678912672195348198342567859761423426853791713924856961537284287419635345286179";
constexpr const char* Classic =  // counting alone finishes it
    "53..7....6..195....98....6.8...6...34..8.3..17...2...6.6....28....419..5....8..79";
constexpr const char* Hard =  // unique, needs trials
    "4.....8.5.3..........7......2.....6.....8.4......1.......6.3.7.5..2.....1.4......";

// An otherwise empty board whose centre cell has every digit marked: it has no completion, yet no
// digit repeats, so the closing check reports a dead end and not a repeat.
Board WithDeadCell() {
  Board b = Empty(3, 3);
  for (int d = 1; d <= 9; ++d) b.Cells[5][5].Impossible.Set(d, true);
  b.FindPossibilities();
  return b;
}

Board LastCellOpen() {
  std::string text = Solution9;
  // The text runs row by row, so index 80 is cell (9,9), where only the 9 fits.
  text[80] = '.';
  return FromText(text);
}

const Shown NotSure{MsgType::Warning, msg::NotSure};
const Shown Question{MsgType::Confirmation, msg::TryPossibilities};
const Shown CantSolve{MsgType::Error, msg::CantSolve};
const Shown Solved{MsgType::Information, msg::Solved};
const Shown DeadEnd{MsgType::Warning, msg::DeadEnd};

// `board` is a function so that each case builds its own board. `answer` matters only where
// Question is among the expected messages.
struct Case {
  const char* name;
  std::function<Board()> board;
  std::function<void(Board&, SolveHost&)> command;
  MsgResult answer;
  std::vector<Shown> expected;
  int recordings;
};

TEST(SolveCommands, MessageSequences) {
  auto single = [](Board& b, SolveHost& h) { SingleCellCommand(b, h); };
  auto complete = [](Board& b, SolveHost& h) { CompletePuzzleCommand(b, h); };
  auto brute = [](Board& b, SolveHost& h) { BruteForceCommand(b, h); };
  auto unique = [](Board& b, SolveHost& h) { UniqueSolutionCommand(b, h); };
  auto full = [] { return FromText(Solution9); };
  auto empty = [] { return Empty(3, 3); };
  auto classic = [] { return FromText(Classic); };
  auto hard = [] { return FromText(Hard); };
  const MsgResult yes = MsgResult::Yes, no = MsgResult::No;

  // A full board makes every command return without a word or a recording. On other boards the
  // solving commands record once, even when nothing could be placed, and the uniqueness check does
  // not record.
  const Case cases[] = {
      {"single on full board", full, single, yes, {}, 0},
      {"complete on full board", full, complete, yes, {}, 0},
      {"brute force on full board", full, brute, yes, {}, 0},
      {"unique on full board", full, unique, yes, {}, 0},
      {"single fills the last cell", LastCellOpen, single, yes, {Solved}, 1},
      {"single with nothing forced", empty, single, yes, {NotSure}, 1},
      {"complete by counting", classic, complete, yes, {Solved}, 1},
      {"complete, stops short, No", hard, complete, no, {NotSure, Question}, 1},
      {"complete, stops short, Yes", hard, complete, yes, {NotSure, Question, Solved}, 1},
      {"complete on a dead cell, Yes",
       WithDeadCell,
       complete,
       yes,
       {NotSure, Question, CantSolve, DeadEnd},
       1},
      {"brute force solves", hard, brute, yes, {Solved}, 1},
      {"brute force on a dead cell", WithDeadCell, brute, yes, {CantSolve, DeadEnd}, 1},
      {"unique", hard, unique, yes, {{MsgType::Information, msg::Unique}}, 0},
      {"no solution", WithDeadCell, unique, yes, {{MsgType::Information, msg::NoSolution}}, 0},
      {"several", empty, unique, yes, {{MsgType::Information, msg::Multiple}}, 0},
  };
  for (const Case& c : cases) {
    Board b = c.board();
    RecordingHost host;
    host.answer = c.answer;
    c.command(b, host);
    EXPECT_EQ(host.shown, c.expected) << c.name;
    EXPECT_EQ(host.recordings, c.recordings) << c.name;
  }
}

TEST(SolveCommands, BoardEffects) {
  {  // Single cell places exactly one digit.
    Board b = FromText(Classic);
    const Board before = b;
    RecordingHost host;
    SingleCellCommand(b, host);
    // Comparing all 81 cells catches both a second digit placed and a given that was changed.
    int changed = 0;
    for (int x = 1; x <= 9; ++x)
      for (int y = 1; y <= 9; ++y) changed += b.Cells[x][y].Value != before.Cells[x][y].Value;
    EXPECT_EQ(changed, 1);
  }
  {  // A failed trial search keeps the digits counting placed.
    Board b = FromText(Classic);
    b.Cells[9][1].Impossible.Set(2, true);  // the solution has 2 at (9,1): no solution now
    b.FindPossibilities();
    RecordingHost host;
    host.answer = MsgResult::Yes;
    // The copy gets counting alone and so shows what must be left once the trial search has
    // failed. It shares the host, but only the boards are compared here.
    Board counted = b;
    SolveSudoku(counted, false, host);
    CompletePuzzleCommand(b, host);
    EXPECT_TRUE(b.SameCells(counted));
  }
  {  // A cancelled trial takes back what counting placed, records nothing and says nothing more.
    struct CancellingHost : RecordingHost {
      // Hands the search a control that is already cancelled, so each search is stopped from the
      // start and no timing is involved.
      int RunSearch(const char*, const std::function<int(SearchControl*)>& search) override {
        SearchControl control;
        control.cancel = true;
        return search(&control);
      }
    } host;
    host.answer = MsgResult::Yes;
    // Row 1 lacks only its last digit, so counting places the 9 at (9,1) before the trial begins.
    Board b =
        FromText("12345678." + std::string(72, '.'));  // counting places the 9; many solutions
    const Board before = b;
    Board counted = b;
    SilentHost silent;
    SolveSudoku(counted, false, silent);
    ASSERT_FALSE(counted.SameCells(before));  // counting does place digits here
    CompletePuzzleCommand(b, host);
    // Unlike a failed search, a cancelled one also gives up the digits that counting placed before
    // the question.
    EXPECT_TRUE(b.SameCells(before));
    EXPECT_EQ(host.shown, (std::vector<Shown>{NotSure, Question}));
    EXPECT_EQ(host.repaints, 2);  // counting's own repaint, and the one after the restore
    EXPECT_EQ(host.recordings, 0);
    // The host keeps adding to its log, so the earlier messages are dropped to show that the next
    // two commands stay silent when cancelled. The recordings are not reset and must still be 0
    // after all three.
    host.shown.clear();
    BruteForceCommand(b, host);
    EXPECT_EQ(UniqueSolutionCommand(b, host), Uniqueness::Cancelled);
    EXPECT_TRUE(b.SameCells(before));
    EXPECT_TRUE(host.shown.empty());
    EXPECT_EQ(host.recordings, 0);
  }
  {  // Check for unique solution restores every field, candidates included.
    // The mark makes one cell's candidates differ from those of a plain empty board, so a restore
    // that lost marks would show. Enough freedom remains for several completions.
    Board b = Empty(2, 3);
    b.Cells[2][2].Impossible.Set(3, true);
    b.FindPossibilities();
    const Board before = b;
    RecordingHost host;
    EXPECT_EQ(UniqueSolutionCommand(b, host), Uniqueness::Multiple);
    EXPECT_TRUE(b.SameCells(before));
    EXPECT_EQ(host.repaints, 1);
  }
  {  // A repeated digit: no solution, and the closing check says why.
    // Both 1s stand in row 1, at (1,1) and (2,1).
    Board b = FromText("11" + std::string(79, '.'));
    RecordingHost host;
    EXPECT_EQ(UniqueSolutionCommand(b, host), Uniqueness::None);
    // Drops the message of the uniqueness check, so that the list below holds only what the trial
    // search shows.
    host.shown.clear();
    BruteForceCommand(b, host);
    EXPECT_EQ(host.shown, (std::vector<Shown>{CantSolve, {MsgType::Warning, msg::RepeatedDigit}}));
  }
}

}  // namespace
}  // namespace numquill
