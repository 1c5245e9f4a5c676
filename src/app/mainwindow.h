// The main window: owns the board, its history and cursor, paints the board on an off-screen
// image shown in one blit, and runs every menu command.
#pragma once

#include <QAction>
#include <QImage>
#include <QMainWindow>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/dialogs.h"
#include "app/filesession.h"
#include "app/searchrunner.h"
#include "app/settings.h"
#include "app/steppanel.h"
#include "board/board.h"
#include "board/history.h"
#include "display/boardpainter.h"
#include "display/canvas.h"
#include "display/selcell.h"
#include "input/keyboard.h"
#include "input/pointer.h"
#include "logic/step.h"

namespace numquill {

class BoardView;

class TForm1 : public QMainWindow, public FileSessionHost {
  Q_OBJECT

 public:
  // The design size of the client area (the board view below the menu bar).
  static constexpr int DesignClientWidth = 392;
  static constexpr int DesignClientHeight = 402;

  // Without `dialogs` the window shows Qt's own boxes; tests pass a scripted set.
  explicit TForm1(Dialogs* dialogs = nullptr, QWidget* parent = nullptr);
  ~TForm1() override;

  void NewGame(bool KeepLocked);
  void NewGame(int x, int y);
  void FormMouseDown(MouseButton button, bool shift, int X, int Y);
  // Keys in the program's own codes (the Qt events are translated at the edge).
  void FormKeyDown(KeyPress press);
  void FormKeyUp(std::uint16_t key);
  // Opens a puzzle named on the command line, as "Open..." would; a bad file gives its error box
  // and leaves the empty board.
  void OpenAtStart(const std::string& path);
  // Writes the settings; the close always goes ahead.
  void FormCloseQuery();
  // The monotonic clock of the Shift-release window, in nanoseconds.
  static std::int64_t Now();
  std::int64_t LastShiftUp = 0;
  void FormResize();

  // SolveHost: the solve commands repaint, ask and record through these.
  void Repaint() override;
  MsgResult MessageDlg(const std::string& text, MsgType type, MsgButtons buttons) override;
  void AddToUndo() override;
  // Runs the search on a worker thread. The window keeps painting (the search's own board, at
  // screen rate) and takes no other input; after a moment a progress box offers Cancel.
  int RunSearch(const char* what, const std::function<int(SearchControl*)>& search) override;
  bool Searching() const { return runner_->Running(); }
  // Tests slow every trial down by this many microseconds.
  std::uint32_t searchThrottleMicros = 0;
  int ProgressBoxesShown() const { return runner_->ProgressBoxesShown(); }
  static constexpr int ProgressDelayMs = SearchRunner::ProgressDelayMs;

  Board& board() { return board_; }
  const History& history() const { return history_; }
  TSelCell& SelCell() { return *selCell_; }
  const BoardGeometry& geometry() const { return geometry_; }
  const Highlights& highlights() const { return highlights_; }
  // The painted board, as last shown.
  const QImage& image() const { return buffer_; }
  QWidget* view() const;
  int ClientWidth() const;
  int ClientHeight() const;
  bool KeyboardMode() const { return Enablekeyboard1->isChecked(); }

 public slots:
  void New1Click();
  void Reset1Click();
  void Load1Click();
  void Save1Click();
  void Quit1Click();
  void Undo1Click();
  void Redo1Click();
  void Cursorcolor1Click();
  void Increasecursorsize1Click();
  void Decreasecursorsize1Click();
  void Entereddigithighlightcolor1Click();
  void Possiblecellhighlightcolor1Click();
  void Lockall1Click();
  void Unlockall1Click();
  void Singlecell1Click();
  void Completepuzzle1Click();
  void Solveusingbruteforce1Click();
  void Checkforuniquesolution1Click();
  void Othersize1Click();
  void Changecharset1Click();
  void Quickstart1Click();
  void About1Click();
  // The board as one line of text (as numquill-cli reads it), and back as a new puzzle.
  void CopyPuzzleClick();
  void PastePuzzleClick();
  // The next logical step shown in the panel below the board and on the board; applied as the
  // user would make it; the puzzle's difficulty.
  void ExplainStepClick();
  // A generated puzzle, taken over like a pasted one.
  void NewPuzzleClick();
  // The board as a picture file, or on paper.
  void ExportPictureClick();
  void PrintClick();
  // Through a file of text puzzles.
  void NextPuzzleClick();
  void PreviousPuzzleClick();
  void ApplyStepClick();
  void RatePuzzleClick();
  // The entered digits that differ from the solution of the givens, in red.
  void CheckEntriesClick();

 public:
  // The step shown, if any, and the panel's text.
  const Step* ShownStep() const { return panel_->Shown(); }
  QString PanelText() const { return panel_->Text(); }

  // FileSessionHost
  void StartTakenOver() override;
  void ShowNote(const std::string& text) override { panel_->ShowNote(text); }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  friend class BoardView;
  void FormCreate();
  void ReadDisplaySettings();
  DisplaySettings CurrentDisplaySettings() const;
  // Whether a restored window frame can be used as it is.
  static bool SaneGeometry(const QRect& frame);
  void PlaceAtDesignSize();
  // Loads a history text with its cursor position, then candidates and a repaint.
  void ShowSnapshot(const std::string& text);
  void KeyEvent(QKeyEvent* event, bool down);
  void CreateMenu();
  void PaintBuffer();
  // Draws the cursor straight onto the shown image, without a full repaint.
  void ShowCursor();
  // The cell width for the client area and the board size, and a fresh red cursor at 1, 1.
  void NewCursor();

  Board board_;
  // While a search runs the worker owns board_; the window shows the runner's copy of it.
  std::unique_ptr<SearchRunner> runner_;
  bool closeAfterSearch_ = false;
  History history_;
  BoardGeometry geometry_;
  std::unique_ptr<TSelCell> selCell_;
  Highlights highlights_;
  TColor colorDialogColor_ = clRed;

  std::unique_ptr<Dialogs> ownDialogs_;
  Dialogs* dialogs_;
  BoardView* view_;
  QImage buffer_;
  std::unique_ptr<Canvas> canvas_;
  std::unique_ptr<FileSession> session_;
  std::unique_ptr<StepPanel> panel_;
  std::string exportFileName_;

  QAction* Enablekeyboard1 = nullptr;
  // Until a keypad key tells otherwise.
  bool numLockOn_ = true;
};

}  // namespace numquill
