// The panel below the board that explains the next logical step, applies it as the user would,
// and rates the puzzle; also the place for a line with no step behind it (a new puzzle's name).
#pragma once

#include <QLabel>
#include <QScrollArea>
#include <QString>
#include <QWidget>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/dialogs.h"
#include "board/board.h"
#include "display/boardpainter.h"
#include "logic/entries.h"
#include "logic/step.h"
#include "solve/host.h"

namespace numquill {

class StepPanel {
 public:
  // `label` holds the panel's text; Widget() is what the window lays out below the board.
  StepPanel(Board& board, Dialogs& dialogs, SolveHost& host, QWidget* window, QLabel* label);

  QWidget* Widget() const;

  // Solve › Explain next step (a hint in three presses: where to look, the pattern, what it
  // does), Apply step (at any press), Rate puzzle.
  void Explain();
  void Apply();
  void Rate();
  // Marks the entries that differ from the givens' solution, or says why it cannot judge.
  void Check();

  // Shows the step (or hides the panel without one).
  void ShowStep(std::optional<Step> step);
  void ShowNote(const std::string& text);
  void Hide() { ShowStep(std::nullopt); }

  // What the panel shows, a step or a note, if anything, and its text.
  const Step* Shown() const { return shownStep_ ? &*shownStep_ : nullptr; }
  bool NoteShown() const { return noteShown_; }
  QString Text() const;
  // The step's marks on the board, while a step (not a note) is shown.
  std::optional<StepMarks> Marks() const;

 private:
  // Finds the next step (the solution count runs as a long search), with the wrong entries
  // behind a fault; false when cancelled.
  bool FindStep(Step& step, std::vector<std::pair<int, int>>& wrong);
  void RunCheck(EntryCheck& check);
  // "Look at box 5: Pointing.": the first press of a hint.
  std::string LookAt(const Step& step) const;
  // The panel's text for the press the hint is at.
  void ShowPress();

  Board& board_;
  Dialogs& dialogs_;
  SolveHost& host_;
  QWidget* window_;
  QLabel* label_;
  QScrollArea* area_ = nullptr;
  std::optional<Step> shownStep_;
  bool noteShown_ = false;
  // How far the hint shown has gone: 1 where to look, 2 the pattern, 3 what it does.
  int press_ = 3;
  // Entries in red with the step: column, row.
  std::vector<std::pair<int, int>> wrong_;
};

}  // namespace numquill
