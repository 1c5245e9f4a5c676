// Entered digits judged against the solution of the givens (the locked cells): which of them
// differ, so a player can find a wrong entry before it leads anywhere.
#pragma once

#include <string>
#include <vector>

#include "board/board.h"
#include "logic/step.h"
#include "solve/searchcontrol.h"

namespace numquill {

struct EntryCheck {
  bool cancelled = false;
  int givens = 0;
  // Solutions of the givens alone: 0, 1, or 2 for several. Entries are judged only at 1.
  int solutions = 0;
  // The entered digits (not locked) that differ from the solution, and the solution's digit.
  struct Wrong {
    int cell = 0;
    int entered = 0, solution = 0;
  };
  std::vector<Wrong> wrong;
};

// Counts the givens' solutions and, when there is one, compares the entries with it. Runs two
// searches, each checking `control`.
EntryCheck CheckEntries(const Board& board, SearchControl* control = nullptr);

// "r2c6 holds 4; the solution has 7 there" for each wrong entry, joined into one sentence.
std::string WrongEntriesText(const Board& board, const EntryCheck& check);

// What the check says: the wrong entries, that all entries agree, or why it cannot judge.
std::string EntryCheckText(const Board& board, const EntryCheck& check);

}  // namespace numquill
