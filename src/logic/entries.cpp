/*
 * Judges a player's digits by solving a scratch board that holds only the locked cells, so a wrong
 * entry cannot distort the solution it is compared with. CheckEntries collects counts and
 * differences, and the two text functions turn that result into sentences. They need the same
 * board again, since cell and digit names come from it.
 */
#include "logic/entries.h"

#include <memory>

#include "logic/grid.h"
#include "solve/solver.h"

namespace numquill {

EntryCheck CheckEntries(const Board& board, SearchControl* control) {
  EntryCheck check;
  const int n = board.GridSize;
  // The givens alone, without the player's digits and marks.
  auto givens = std::make_unique<Board>();
  givens->SetBoxSize(board.BoxWidth, board.BoxHeight);
  givens->ClearBoard(false);
  for (int x = 1; x <= n; ++x)
    for (int y = 1; y <= n; ++y)
      if (const TCell& cell = board.Cells[x][y]; cell.Locked && cell.Value != 0) {
        givens->Cells[x][y].Value = cell.Value;
        givens->Cells[x][y].Locked = true;
        ++check.givens;
      }
  if (check.givens == 0) return check;
  // The digits above were written straight into the cells, so the candidates are worked out afresh
  // before the search.
  givens->FindPossibilities();
  check.solutions = SolveBruteForce(*givens, true, control);
  if (check.solutions == SearchCancelled) {
    check.cancelled = true;
    return check;
  }
  if (check.solutions != 1) return check;
  // This second search fills givens with the solution, which the loop below reads.
  if (SolveBruteForce(*givens, false, control) == SearchCancelled) {
    check.cancelled = true;
    return check;
  }
  // Row by row, as a player reads the board.
  for (int y = 1; y <= n; ++y)
    for (int x = 1; x <= n; ++x) {
      const TCell& cell = board.Cells[x][y];
      const int solution = givens->Cells[x][y].Value;
      // Empty cells are not wrong: an entered 4 where the solution has 7 is recorded, a 0 is
      // passed over.
      if (!cell.Locked && cell.Value != 0 && cell.Value != solution)
        check.wrong.push_back({CellIndex(x, y, n), cell.Value, solution});
    }
  return check;
}

std::string WrongEntriesText(const Board& board, const EntryCheck& check) {
  const Grid g(board);
  std::vector<std::string> parts;
  for (const EntryCheck::Wrong& w : check.wrong)
    parts.push_back(g.CellName(w.cell) + " holds " + g.DigitName(w.entered) +
                    "; the solution has " + g.DigitName(w.solution) + " there");
  std::string text;
  for (std::size_t k = 0; k < parts.size(); ++k) text += (k ? ". " : "") + parts[k];
  return text.empty() ? text : text + ".";
}

std::string EntryCheckText(const Board& board, const EntryCheck& check) {
  // Tested first because solutions is still 0 when there are no givens, which would otherwise read
  // as having no solution.
  if (check.givens == 0)
    return "There are no givens to judge the entries by: lock the puzzle's digits first "
           "(Locking > Lock all).";
  if (check.solutions == 0)
    return "The givens (locked cells) have no solution, so the entries cannot be judged.";
  if (check.solutions > 1)
    return "The givens (locked cells) have several solutions, so the entries cannot be judged.";
  if (check.wrong.empty()) return "Every entered digit agrees with the solution.";
  return WrongEntriesText(board, check);
}

}  // namespace numquill
