// The four commands of the Solve menu, shared by the window and the command line.
#pragma once

#include "board/board.h"
#include "solve/host.h"

namespace numquill {

// Fills the forced cells (one, or as many as counting reaches); in complete mode it offers the
// trial solver when counting stops short. Records one history step and checks the board.
void DoSolve(Board& board, bool SingleCell, SolveHost& host);

void SingleCellCommand(Board& board, SolveHost& host);
void CompletePuzzleCommand(Board& board, SolveHost& host);
void BruteForceCommand(Board& board, SolveHost& host);

enum class Uniqueness { Full, None, Unique, Multiple, Cancelled };
// Reports none, one or several solutions and leaves the board exactly as it was.
Uniqueness UniqueSolutionCommand(Board& board, SolveHost& host);

}  // namespace numquill
