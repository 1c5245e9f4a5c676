#include "app/steppanel.h"

#include <QScrollArea>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "logic/entries.h"
#include "logic/reasoning.h"
#include "solve/solver.h"

namespace numquill {

StepPanel::StepPanel(Board& board, Dialogs& dialogs, SolveHost& host, QWidget* window,
                     QLabel* label)
    : board_(board), dialogs_(dialogs), host_(host), window_(window), label_(label) {
  label_->setObjectName("StepPanel");
  label_->setWordWrap(true);
  label_->setContentsMargins(8, 4, 8, 4);
  label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // A sentence longer than the panel scrolls inside it; the panel keeps its height.
  area_ = new QScrollArea(label_->parentWidget());
  area_->setObjectName("StepPanelArea");
  area_->setWidget(label_);
  area_->setWidgetResizable(true);
  area_->setFrameShape(QFrame::NoFrame);
  area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area_->hide();
}

QWidget* StepPanel::Widget() const {
  return area_;
}

QString StepPanel::Text() const {
  return shownStep_ ? label_->text() : QString();
}

std::optional<StepMarks> StepPanel::Marks() const {
  if (!shownStep_ || noteShown_) return std::nullopt;
  const int n = board_.GridSize;
  StepMarks marks;
  auto mark = [n](const Candidate& c) {
    return StepMarks::Mark{CellColumn(c.cell, n), CellRow(c.cell, n), c.digit};
  };
  // A hint shows its pattern from the second press on, what it does at the third.
  if (press_ >= 2) {
    const int w = board_.BoxWidth, h = board_.BoxHeight;
    for (const int unit : shownStep_->units) {
      // Columns, rows, then boxes left to right and top to bottom, as the reasoning counts them.
      const int kind = unit / n, k = unit % n;
      if (kind == 0) marks.units.push_back({k + 1, 1, k + 1, n});
      if (kind == 1) marks.units.push_back({1, k + 1, n, k + 1});
      if (kind == 2) {
        const int x = k % (n / w) * w + 1, y = k / (n / w) * h + 1;
        marks.units.push_back({x, y, x + w - 1, y + h - 1});
      }
    }
    for (const Link& l : shownStep_->links)
      marks.links.push_back({mark(l.from), mark(l.to), l.strong});
    for (const int cell : shownStep_->cells)
      marks.cells.emplace_back(CellColumn(cell, n), CellRow(cell, n));
    for (const Candidate& c : shownStep_->pattern) marks.pattern.push_back(mark(c));
  }
  if (press_ >= 3) {
    for (const Candidate& c : shownStep_->removals) marks.removals.push_back(mark(c));
    for (const Candidate& c : shownStep_->placements) marks.placements.push_back(mark(c));
  }
  marks.wrong = wrong_;
  return marks;
}

void StepPanel::ShowNote(const std::string& text) {
  Step note;
  note.technique = Technique::Solved;
  note.text = text;
  ShowStep(note);
  noteShown_ = true;
}

void StepPanel::ShowStep(std::optional<Step> step) {
  shownStep_ = std::move(step);
  noteShown_ = false;
  press_ = 3;
  wrong_.clear();
  label_->setText(shownStep_ ? QString::fromStdString(shownStep_->text) : QString());
  if (!shownStep_ || area_->isVisible()) return;
  // The first step or note makes room below the board, three lines high, and the room stays, so
  // the window keeps its size from then on; the board keeps its size and place.
  const int height = 3 * label_->fontMetrics().lineSpacing() + 8;
  area_->setFixedHeight(height);
  area_->show();
  window_->resize(window_->width(), window_->height() + height);
}

bool StepPanel::FindStep(Step& step, std::vector<std::pair<int, int>>& wrong) {
  // Uniqueness steps need to know the solution is unique: a count, and the step after it, run
  // as one long search (the hardest steps take a while on big boards).
  const Grid grid(board_);
  if (FindFault(grid, step) || grid.EmptyCells() == 0) {
    step = StepFor(grid, 2);
  } else {
    auto copy = std::make_unique<Board>(board_);
    const int result = host_.RunSearch("Looking for the next step", [&](SearchControl* c) {
      const int solutions = SolveBruteForce(*copy, true, c);
      if (solutions == SearchCancelled) return SearchCancelled;
      step = StepFor(grid, solutions, c);
      return c && c->cancel.load(std::memory_order_relaxed) ? SearchCancelled : 0;
    });
    if (result == SearchCancelled) return false;
  }
  wrong.clear();
  if (step.technique != Technique::Fault) return true;
  // A fault often comes from a wrong entry: named, when the givens tell the solution.
  EntryCheck check;
  RunCheck(check);
  if (check.cancelled) return false;
  if (!check.wrong.empty()) {
    step.text.append(" ").append(WrongEntriesText(board_, check));
    for (const EntryCheck::Wrong& w : check.wrong)
      wrong.emplace_back(CellColumn(w.cell, board_.GridSize), CellRow(w.cell, board_.GridSize));
  }
  return true;
}

void StepPanel::RunCheck(EntryCheck& check) {
  auto copy = std::make_unique<Board>(board_);
  host_.RunSearch("Checking the entries", [&](SearchControl* c) {
    check = CheckEntries(*copy, c);
    return check.cancelled ? SearchCancelled : 0;
  });
}

void StepPanel::Check() {
  EntryCheck check;
  RunCheck(check);
  if (check.cancelled) return;
  Step step;
  step.technique = check.wrong.empty() ? Technique::Solved : Technique::Fault;
  step.text = EntryCheckText(board_, check);
  ShowStep(step);
  for (const EntryCheck::Wrong& w : check.wrong)
    wrong_.emplace_back(CellColumn(w.cell, board_.GridSize), CellRow(w.cell, board_.GridSize));
  host_.Repaint();
}

namespace {

// A technique's step, as against a fault, a stuck board or a full one: a hint in three presses.
bool IsHint(const Step& step) {
  return step.technique < Technique::Fault;
}

}  // namespace

std::string StepPanel::LookAt(const Step& step) const {
  // The unit that holds the whole pattern, a box first; else the pattern's first cells.
  std::vector<int> cells = step.cells;
  for (const auto* list : {&step.placements, &step.removals})
    if (cells.empty())
      for (const Candidate& c : *list) cells.push_back(c.cell);
  const Grid g(board_);
  std::string where = step.units.empty() ? std::string() : g.UnitName(step.units.front());
  if (where.empty() && !cells.empty()) {
    const int unit = g.UnitHolding(cells);
    if (unit >= 0) where = g.UnitName(unit);
  }
  if (where.empty()) {
    if (cells.size() > 4) cells.resize(4);
    where = cells.empty() ? std::string("the board") : g.CellList(cells);
  }
  return "Look at " + where + ": " + StepName(step) + ".";
}

void StepPanel::ShowPress() {
  const std::string look = LookAt(*shownStep_);
  label_->setText(QString::fromStdString(
      press_ == 1   ? look
      : press_ == 2 ? look + " Its pattern is marked; Explain again shows what it does."
                    : shownStep_->text));
}

void StepPanel::Explain() {
  // The hint shown goes a press further: where to look, the pattern, what it does.
  if (shownStep_ && !noteShown_ && IsHint(*shownStep_) && press_ < 3) {
    ++press_;
    ShowPress();
    host_.Repaint();
    return;
  }
  Step step;
  std::vector<std::pair<int, int>> wrong;
  if (!FindStep(step, wrong)) return;
  ShowStep(step);
  wrong_ = std::move(wrong);
  if (IsHint(step)) {
    press_ = 1;
    ShowPress();
  }
  host_.Repaint();
}

void StepPanel::Apply() {
  Step step;
  if (shownStep_ && !noteShown_) {
    step = *shownStep_;
  } else if (std::vector<std::pair<int, int>> wrong; !FindStep(step, wrong)) {
    return;
  }
  Hide();
  if (!step.Changes()) {
    // Nothing to apply: say why in the panel.
    ShowStep(step);
    host_.Repaint();
    return;
  }
  // As the user would: digits through entry, removals as impossible marks; one undo record.
  const int n = board_.GridSize;
  const std::uint8_t digit = board_.CurrentDigit;
  for (const Candidate& r : step.removals) {
    TCell& cell = board_.Cells[CellColumn(r.cell, n)][CellRow(r.cell, n)];
    if (!cell.Impossible[r.digit]) cell.Impossible.Set(r.digit, true);
  }
  for (const Candidate& p : step.placements) {
    board_.FindPossibilities();
    board_.CurrentDigit = static_cast<std::uint8_t>(p.digit);
    board_.EnterDigit(CellColumn(p.cell, n), CellRow(p.cell, n));
  }
  board_.CurrentDigit = digit;
  board_.FindPossibilities();
  host_.AddToUndo();
  host_.Repaint();
  ::numquill::Check(board_, true, host_);
}

void StepPanel::Rate() {
  // The puzzle is its givens when it has any, so the rating does not fall as the player fills
  // cells in; the board as it stands otherwise.
  auto copy = std::make_unique<Board>(board_);
  int givens = 0;
  for (int x = 1; x <= board_.GridSize; ++x)
    for (int y = 1; y <= board_.GridSize; ++y) givens += board_.Cells[x][y].Locked;
  if (givens > 0) {
    copy->ClearBoard(true);
    copy->FindPossibilities();
  }
  Rating rating;
  host_.RunSearch("Rating the puzzle", [&](SearchControl* c) {
    rating = RatePuzzle(*copy, c);
    return rating.cancelled ? SearchCancelled : 0;
  });
  if (rating.cancelled) return;
  if (rating.fault) {
    dialogs_.MessageDlg(rating.faultText, MsgType::Warning, MsgButtons::Ok);
    return;
  }
  auto score = [](double value) {
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", value);
    return std::string(text);
  };
  std::string text = "Level: " + std::string(LevelName(rating.level)) +
                     "\nScore: " + score(rating.er) + " (ER " + score(rating.er) + ", EP " +
                     score(rating.ep) + ", ED " + score(rating.ed) + ")\n";
  if (rating.steps > 0) text += "Hardest technique: " + rating.hardest + "\n";
  if (!rating.finished) text += "Logic alone does not finish it: it needs trial.\n";
  if (!rating.used.empty()) text += "\nTechniques used:";
  for (const TechniqueUse& use : rating.used)
    text += "\n  " + use.name + ": " + std::to_string(use.count) +
            (use.count > 1 ? " steps" : " step") + ", up to " + score(use.hardest);
  text += givens > 0 ? "\n\nRated: the givens (locked cells)."
                     : "\n\nRated: the board as it stands (no cell is locked).";
  // And where the player stands now.
  Step next;
  std::vector<std::pair<int, int>> wrong;
  if (FindStep(next, wrong)) {
    if (next.technique == Technique::Solved)
      text += "\nThe board is full.";
    else if (next.technique == Technique::Fault || next.technique == Technique::Stuck)
      text += "\nFrom here: " + next.text;
    else
      text += "\nNext step from here: " + StepName(next) + ", " + score(next.difficulty) + ".";
  }
  dialogs_.MessageDlg(text, MsgType::Information, MsgButtons::Ok);
}

}  // namespace numquill
