/*
 * Runs the solving commands on the caller's board and reports through the host. The commands that
 * fill cells end in FinishRecorded, which makes their result one undo step, while the uniqueness
 * check puts the board back and records nothing. Each command first asks Check and does nothing
 * more when it returns true.
 */
#include "solve/commands.h"

#include <memory>

#include "solve/solver.h"

namespace numquill {

namespace {

// Call this once the board has its final digits: the undo entry comes before the repaint and the
// closing check.
void FinishRecorded(Board& board, SolveHost& host) {
  host.AddToUndo();
  host.Repaint();
  Check(board, true, host);
}

// Runs the trial solver in find mode and reports a failure. False when the user cancelled.
bool TrySolveByTrial(Board& board, SolveHost& host) {
  const int result = host.RunSearch(
      "Solving by trial", [&](SearchControl* c) { return SolveBruteForce(board, false, c); });
  if (result == SearchCancelled) return false;
  if (result == 0) host.MessageDlg(msg::CantSolve, MsgType::Error, MsgButtons::Ok);
  return true;
}

}  // namespace

void DoSolve(Board& board, bool SingleCell, SolveHost& host) {
  // A cancelled trial takes back what counting placed too: the command then leaves no trace.
  // Only completing can go on to a trial.
  std::unique_ptr<BoardCopy> before;
  // Saved before SolveSudoku writes anything; `before` stays null in single-cell mode, which
  // cannot reach the Restore below.
  if (!SingleCell) {
    before = std::make_unique<BoardCopy>();
    before->Save(board);
  }
  if (!SolveSudoku(board, SingleCell, host)) {
    host.MessageDlg(msg::NotSure, MsgType::Warning, MsgButtons::Ok);
    if (!SingleCell && host.MessageDlg(msg::TryPossibilities, MsgType::Confirmation,
                                       MsgButtons::YesNo) == MsgResult::Yes) {
      // Returning here skips FinishRecorded, so a cancelled trial adds no undo step.
      if (!TrySolveByTrial(board, host)) {
        before->Restore(board);
        host.Repaint();
        return;
      }
    }
  }
  // Also reached when counting stopped short and the user declined the trial, or the trial found
  // no solution: what counting filled in stays and is recorded.
  FinishRecorded(board, host);
}

void SingleCellCommand(Board& board, SolveHost& host) {
  if (Check(board)) return;
  DoSolve(board, true, host);
}

void CompletePuzzleCommand(Board& board, SolveHost& host) {
  if (Check(board)) return;
  DoSolve(board, false, host);
}

void BruteForceCommand(Board& board, SolveHost& host) {
  if (Check(board)) return;
  if (!TrySolveByTrial(board, host)) return;
  FinishRecorded(board, host);
}

Uniqueness UniqueSolutionCommand(Board& board, SolveHost& host) {
  if (Check(board)) return Uniqueness::Full;
  auto saved = std::make_unique<BoardCopy>();
  saved->Save(board);
  const int result = host.RunSearch("Checking for a unique solution", [&](SearchControl* c) {
    return SolveBruteForce(board, true, c);
  });
  // Comes before the result is looked at, so the board is back on a cancel too, and before a
  // message appears.
  saved->Restore(board);
  host.Repaint();
  if (result == SearchCancelled) return Uniqueness::Cancelled;
  if (result == 1) {
    host.MessageDlg(msg::Unique, MsgType::Information, MsgButtons::Ok);
    return Uniqueness::Unique;
  }
  if (result == 0) {
    host.MessageDlg(msg::NoSolution, MsgType::Information, MsgButtons::Ok);
    return Uniqueness::None;
  }
  host.MessageDlg(msg::Multiple, MsgType::Information, MsgButtons::Ok);
  return Uniqueness::Multiple;
}

}  // namespace numquill
