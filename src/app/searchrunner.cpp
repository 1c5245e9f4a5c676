/*
 * Keeps the window alive during a search by running a nested event loop while a worker thread does
 * the work. Both sides share one SearchControl: the search leaves boards in its snapshot, a timer
 * tick collects them under the mutex, and the cancel flag goes the other way. Run returns only
 * once the worker has ended, so what the search captures by reference stays valid.
 */
#include "app/searchrunner.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>
#include <QWindow>
#include <mutex>
#include <thread>

#include "dialogs/searchprogress.h"

namespace numquill {

SearchRunner::SearchRunner(QWidget* window, std::function<void()> repaint)
    : window_(window), repaint_(std::move(repaint)) {}

// Defined here because the header only forward-declares SearchProgress, and the unique_ptr needs
// the full type to delete it.
SearchRunner::~SearchRunner() = default;

void SearchRunner::Cancel() {
  if (control_) control_->cancel = true;
}

bool SearchRunner::eventFilter(QObject* target, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
      break;
    default:
      return false;
  }
  auto* widget = qobject_cast<QWidget*>(target);
  if (widget && progress_ && (widget == progress_.get() || progress_->isAncestorOf(widget)))
    return false;
  // Esc sets the flag but is still swallowed below, so the window never sees it.
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
    Cancel();
  // Events for the progress box's own window object pass; everything else of ours is held.
  if (!widget && progress_ && target == progress_->windowHandle()) return false;
  return true;
}

bool SearchRunner::ShowSnapshot(SearchControl& control) {
  {
    const std::lock_guard<std::mutex> lock(control.snapshotMutex);
    // Empty means nothing was published since the last tick, so there is nothing to repaint.
    if (control.snapshot.empty()) return false;
    SetValuesInCellOrder(*shown_, control.snapshot);
    control.snapshot.clear();
  }
  // The lock is already released: candidates and painting use shown_, so the search need not wait
  // for them.
  shown_->FindPossibilities();
  repaint_();
  return true;
}

int SearchRunner::Run(const char* what, const Board& board,
                      const std::function<int(SearchControl*)>& search,
                      std::uint32_t throttleMicros) {
  SearchControl control;
  control.throttleMicros = throttleMicros;
  // A separate copy, since the worker may be changing the caller's board while the window paints.
  shown_ = std::make_unique<Board>(board);
  control_ = &control;
  qApp->installEventFilter(this);

  // The worker's quit is queued, so it ends the loop below even when it comes before exec().
  QEventLoop loop;
  int result = 0;
  std::thread worker([&] {
    result = search(&control);
    QMetaObject::invokeMethod(
        &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
  });

  // At screen rate: show the search's board, and after a moment the progress box.
  QElapsedTimer clock;
  clock.start();
  QTimer tick;
  tick.setInterval(33);
  bool shownSnapshot = false;
  connect(&tick, &QTimer::timeout, this, [&] {
    shownSnapshot |= ShowSnapshot(control);
    control.wantSnapshot = true;
    if (!progress_ && clock.elapsed() >= ProgressDelayMs) {
      progress_ = std::make_unique<SearchProgress>(QString::fromUtf8(what), window_);
      connect(progress_.get(), &SearchProgress::Cancelled, this, [this] { Cancel(); });
      ++progressBoxesShown_;
      progress_->show();
    }
    if (progress_) progress_->Update(control.trials.load(), clock.elapsed() / 1000.0);
  });
  tick.start();
  loop.exec();
  // Joined before `result` is read and before `loop` and `control`, which the worker uses by
  // reference, go out of scope.
  worker.join();

  tick.stop();
  qApp->removeEventFilter(this);
  progress_.reset();
  // It points at a local of this call; clearing it also makes Running() false.
  control_ = nullptr;
  shown_.reset();
  if (shownSnapshot) repaint_();  // back to the board itself
  return result;
}

}  // namespace numquill
