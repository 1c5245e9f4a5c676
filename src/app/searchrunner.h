// Runs a long search off the user-interface thread: the window keeps painting the search's board
// at screen rate and takes no other input; after a moment a progress box offers Cancel, and Esc
// cancels too.
#pragma once

#include <QObject>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "board/board.h"
#include "solve/searchcontrol.h"

namespace numquill {

class SearchProgress;

class SearchRunner : public QObject {
 public:
  // `window` is held while a search runs and parents the progress box; `repaint` paints the
  // window again (it shows ShownBoard() while there is one).
  SearchRunner(QWidget* window, std::function<void()> repaint);
  ~SearchRunner() override;

  // Runs `search` on a worker thread with the board it works on (which the caller must not touch
  // until it returns) and returns its result. `throttleMicros` slows every trial (tests).
  int Run(const char* what, const Board& board, const std::function<int(SearchControl*)>& search,
          std::uint32_t throttleMicros);
  bool Running() const { return control_ != nullptr; }
  void Cancel();
  // While a search runs: a copy of the board as the search last showed it.
  const Board* ShownBoard() const { return shown_.get(); }
  int ProgressBoxesShown() const { return progressBoxesShown_; }
  static constexpr int ProgressDelayMs = 500;

 protected:
  // Installed on the application while a search runs: holds the user's input to the window; Esc
  // there cancels.
  bool eventFilter(QObject* target, QEvent* event) override;

 private:
  // Shows the search's latest board, if it published one since the last call.
  bool ShowSnapshot(SearchControl& control);

  QWidget* window_;
  std::function<void()> repaint_;
  std::unique_ptr<Board> shown_;
  SearchControl* control_ = nullptr;  // set while a search runs
  std::unique_ptr<SearchProgress> progress_;
  int progressBoxesShown_ = 0;
};

}  // namespace numquill
