/*
 * Wires the menu, pointer and keyboard to one board and paints that board into an image the view
 * shows. A command changes the board or hands it to the file session, the search runner, the step
 * panel or a solve command, which call back into the window to record, ask or repaint. An edit
 * follows one order: change the board, record a snapshot with AddToUndo, then Repaint. While a
 * search runs the worker owns the board, so painting reads the runner's copy instead. Closing the
 * window during a search takes two passes, joined by closeAfterSearch_.
 */
#include "app/mainwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>

#include "app/boardview.h"
#include "app/export.h"
#include "app/qtdialogs.h"
#include "app/settings.h"
#include "board/charset.h"
#include "dialogs/aboutbox.h"
#include "dialogs/quickstart.h"
#include "input/qtkeys.h"
#include "solve/commands.h"
#include "solve/solver.h"

namespace numquill {

// The order of construction matters. The dialogs come first because the panel and the session
// receive them; the session must exist before CreateMenu attaches menu items to it; and FormCreate
// comes last, since its first Repaint needs the view, runner, panel and canvas. Dialogs passed in
// stay the caller's and must outlive their use by the window.
TForm1::TForm1(Dialogs* dialogs, QWidget* parent) : QMainWindow(parent), dialogs_(dialogs) {
  if (!dialogs_) {
    ownDialogs_ = std::make_unique<QtDialogs>(this);
    dialogs_ = ownDialogs_.get();
  }
  setWindowTitle(QStringLiteral("Numquill - Entering 0"));
  // The board, and below it the panel that explains a step, hidden until one is shown.
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  view_ = new BoardView(this);
  view_->setParent(central);
  layout->addWidget(view_, 1);
  panel_ = std::make_unique<StepPanel>(board_, *dialogs_, *this, this, new QLabel(central));
  layout->addWidget(panel_->Widget());
  session_ = std::make_unique<FileSession>(board_, *dialogs_, *this);
  runner_ = std::make_unique<SearchRunner>(this, [this] { Repaint(); });
  setCentralWidget(central);
  view_->setFocus();
  setWindowIcon(QIcon(QPixmap::fromImage(ProgramIcon(64))));
  CreateMenu();
  // Gives the view its design size before any layout has run, because FormCreate computes the cell
  // width from the view's size.
  view_->resize(DesignClientWidth, DesignClientHeight);
  PlaceAtDesignSize();
  canvas_ = std::make_unique<Canvas>(buffer_, view_->palette());
  FormCreate();
}

TForm1::~TForm1() = default;

QWidget* TForm1::view() const {
  return view_;
}
int TForm1::ClientWidth() const {
  return view_->width();
}
int TForm1::ClientHeight() const {
  return view_->height();
}

// NewGame comes first as it creates the cursor, whose colour ReadDisplaySettings reads and sets.
// MarkClean follows it, so the empty starting board is what counts as saved.
void TForm1::FormCreate() {
  history_.Clear();
  geometry_.OffsetX = geometry_.OffsetY = 8;
  NewGame(false);
  session_->MarkClean();
  ReadDisplaySettings();
}

// Used in both directions: it gives ReadDisplaySettings its starting values and FormCloseQuery the
// values to store. It needs the cursor and the "Use keyboard" action to exist.
DisplaySettings TForm1::CurrentDisplaySettings() const {
  DisplaySettings settings;
  settings.CursorColor = selCell_->FColor;
  settings.UseKeyboard = Enablekeyboard1->isChecked();
  settings.EnteredHighlightColor = highlights_.EnteredHighlightColor;
  settings.PossibilityHighlightColor = highlights_.PossibilityHighlightColor;
  return settings;
}

// Restores the window's place and the four display values. If the settings file itself has a
// fault, it warns and returns before opening the store, so the design size and the present values
// stay. A fault found while reading the values is reported only after they have been applied.
void TForm1::ReadDisplaySettings() {
  if (const std::string fault = SettingsFileFault(); !fault.empty()) {
    dialogs_->MessageDlg(fault, MsgType::Warning, MsgButtons::Ok);
    return;
  }
  // ReadSettings starts from the values in force, not from blank ones.
  DisplaySettings settings = CurrentDisplaySettings();
  QSettings store(SettingsOrganisation, SettingsApplication);
  // Where the window was last time; a key of its own, apart from the four display values.
  if (const QByteArray geometry = store.value(WindowGeometryKey).toByteArray(); !geometry.isEmpty())
    if (!restoreGeometry(geometry) || !SaneGeometry(frameGeometry())) PlaceAtDesignSize();
  const std::string fault = ReadSettings(store, settings);
  selCell_->FColor = settings.CursorColor;
  Enablekeyboard1->setChecked(settings.UseKeyboard);
  highlights_.EnteredHighlightColor = settings.EnteredHighlightColor;
  highlights_.PossibilityHighlightColor = settings.PossibilityHighlightColor;
  if (!fault.empty()) dialogs_->MessageDlg(fault, MsgType::Error, MsgButtons::Ok);
}

bool TForm1::SaneGeometry(const QRect& frame) {
  // A size the board can be played at, no larger than the desktop, and enough of the window on
  // some screen to take hold of it: a stored value may come from another screen or be damaged.
  QRect desktop;
  // One screen must show a piece of at least 100 by 50 pixels. With two 1920-wide screens side by
  // side, a 400-wide frame at x = 1900 shows 20 pixels on the first and 380 on the second, so it
  // passes; at x = 3790 only 50 are left and it fails. With no screen at all the answer is false.
  bool reachable = false;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect available = screen->availableGeometry();
    // Grows the rectangle to enclose all the screens, so a window spanning two of them is not
    // judged too large.
    desktop |= available;
    const QRect seen = available & frame;
    reachable = reachable || (seen.width() >= 100 && seen.height() >= 50);
  }
  return reachable && frame.width() >= 200 && frame.height() >= 200 &&
         frame.width() <= desktop.width() && frame.height() <= desktop.height();
}

void TForm1::PlaceAtDesignSize() {
  // Leaves a maximized or full-screen state first, which a restored geometry may have set;
  // otherwise the size below would not be the one shown.
  setWindowState(Qt::WindowNoState);
  // The design size is that of the board view, so the menu bar's height is added on top.
  resize(DesignClientWidth, DesignClientHeight + menuBar()->sizeHint().height());
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

// Stores the window's place and the display values. Faults go to the log instead of a box, so
// nothing here holds up the close. When the settings file has a fault it is left unwritten.
void TForm1::FormCloseQuery() {
  if (const std::string fault = SettingsFileFault(); !fault.empty()) {
    qWarning("Numquill: %s", fault.c_str());
    return;
  }
  QSettings store(SettingsOrganisation, SettingsApplication);
  store.setValue(WindowGeometryKey, saveGeometry());
  // The close goes ahead whatever happens; a failed write only costs the settings.
  if (!WriteSettings(store, CurrentDisplaySettings()))
    qWarning("Numquill: the settings could not be written to %s", qPrintable(store.fileName()));
}

// During a search the first close is refused and only noted; RunSearch then posts a second one,
// which takes the lower path. Settings are written only after MaySave agrees, so a close the user
// backs out of stores nothing.
void TForm1::closeEvent(QCloseEvent* event) {
  if (Searching()) {
    // Stop the search first; the window closes once the command has unwound.
    runner_->Cancel();
    // RunSearch reads this flag when the runner returns, and the next close event that finds no
    // search running clears it.
    closeAfterSearch_ = true;
    event->ignore();
    return;
  }
  // Also the close that follows a cancelled search asks about a changed board.
  closeAfterSearch_ = false;
  if (!session_->MaySave()) {
    event->ignore();
    return;
  }
  FormCloseQuery();
  event->accept();
}

namespace {

// One row of the menu table: a submenu opens with a caption and no handler, and closes with a
// row without a name; a row named "-" is a separator.
struct MenuRow {
  // Becomes the object name, by which the code after the table finds its actions. Renaming a row
  // there means changing the matching findChild call too.
  const char* name;
  const char* caption;
  QKeySequence shortcut;
  // Null for rows that open or close a submenu, for separators, and for items wired after the
  // table or used only for their check mark.
  void (TForm1::*handler)();
  enum Kind { Item, Open, Close } kind = Item;
};

}  // namespace

// Builds the menu bar from a table read top to bottom, then wires by name the items the table
// leaves without a handler.
void TForm1::CreateMenu() {
  const auto ctrl = [](Qt::Key key) { return QKeySequence(Qt::CTRL | key); };
  const auto open = [](const char* name, const char* caption) {
    return MenuRow{name, caption, {}, nullptr, MenuRow::Open};
  };
  const MenuRow close{"", "", {}, nullptr, MenuRow::Close};
  const auto separator = [](const char* name) { return MenuRow{name, "-", {}, nullptr}; };
  const QKeySequence none;
  // Rows must nest: an open row needs its close row, and items and separators must stand inside an
  // open menu, because the loop below uses the top of its stack without checking that there is
  // one.
  const MenuRow rows[] = {
      open("File1", "&File"),
      open("New2", "&New"),
      {"New1", "&This size", ctrl(Qt::Key_N), &TForm1::New1Click},
      {"Othersize1", "Other size...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N),
       &TForm1::Othersize1Click},
      separator("N2"),
      {"N2x21", "2x2", none, nullptr},
      {"N3x31", "3x3", none, nullptr},
      {"N4x41", "4x4", none, nullptr},
      {"N5x51", "5x5", none, nullptr},
      close,
      {"Newpuzzle1", "New puzzle...", QKeySequence(Qt::Key_F9), &TForm1::NewPuzzleClick},
      {"Reset1", "&Reset", ctrl(Qt::Key_R), &TForm1::Reset1Click},
      {"Load1", "&Open...", ctrl(Qt::Key_O), &TForm1::Load1Click},
      open("Openrecent1", "Open recent"),
      close,
      {"Nextpuzzle1", "Next puzzle", QKeySequence(Qt::ALT | Qt::Key_Right),
       &TForm1::NextPuzzleClick},
      {"Previouspuzzle1", "Previous puzzle", QKeySequence(Qt::ALT | Qt::Key_Left),
       &TForm1::PreviousPuzzleClick},
      {"Save1", "&Save...", ctrl(Qt::Key_S), &TForm1::Save1Click},
      {"Exportpicture1", "Export picture...", none, &TForm1::ExportPictureClick},
      {"Print1", "Print...", none, &TForm1::PrintClick},
      {"Quit1", "&Quit", ctrl(Qt::Key_Q), &TForm1::Quit1Click},
      close,
      open("Edit1", "&Edit"),
      {"Undo1", "&Undo", ctrl(Qt::Key_Z), &TForm1::Undo1Click},
      {"Redo1", "&Redo", ctrl(Qt::Key_Y), &TForm1::Redo1Click},
      // The desktop's clipboard keys that take no letter from the keyboard handler.
      {"Copypuzzle1", "Copy puzzle as text", QKeySequence(Qt::CTRL | Qt::Key_Insert),
       &TForm1::CopyPuzzleClick},
      {"Pastepuzzle1", "Paste puzzle", QKeySequence(Qt::SHIFT | Qt::Key_Insert),
       &TForm1::PastePuzzleClick},
      separator("N1"),
      open("Options1", "&Options"),
      {"Cursorcolor1", "&Cursor color...", ctrl(Qt::Key_C), &TForm1::Cursorcolor1Click},
      {"Enablekeyboard1", "Use keyboard", ctrl(Qt::Key_K), nullptr},
      {"Changecharset1", "Change character set...", ctrl(Qt::Key_H), &TForm1::Changecharset1Click},
      {"Increasecursorsize1", "Increase cursor size", ctrl(Qt::Key_I),
       &TForm1::Increasecursorsize1Click},
      {"Decreasecursorsize1", "Decrease cursor size", ctrl(Qt::Key_D),
       &TForm1::Decreasecursorsize1Click},
      {"Entereddigithighlightcolor1", "Entered digit highlight color...", none,
       &TForm1::Entereddigithighlightcolor1Click},
      {"Possiblecellhighlightcolor1", "Possible cell highlight color...", none,
       &TForm1::Possiblecellhighlightcolor1Click},
      close,
      close,
      open("Locking1", "&Locking"),
      {"Lockall1", "&Lock all", ctrl(Qt::Key_L), &TForm1::Lockall1Click},
      {"Unlockall1", "&Unlock all", ctrl(Qt::Key_U), &TForm1::Unlockall1Click},
      close,
      open("Solve1", "&Solve"),
      {"Singlecell1", "&Single cell", QKeySequence(Qt::Key_F2), &TForm1::Singlecell1Click},
      {"Completepuzzle1", "&Complete puzzle", QKeySequence(Qt::Key_F3),
       &TForm1::Completepuzzle1Click},
      {"Solveusingbruteforce1", "Solve (Brute force)", QKeySequence(Qt::Key_F4),
       &TForm1::Solveusingbruteforce1Click},
      {"Checkforuniquesolution1", "Check for unique solution", QKeySequence(Qt::Key_F5),
       &TForm1::Checkforuniquesolution1Click},
      separator("N3"),
      {"Explainnextstep1", "Explain next step", QKeySequence(Qt::Key_F6),
       &TForm1::ExplainStepClick},
      {"Applystep1", "Apply step", QKeySequence(Qt::Key_F7), &TForm1::ApplyStepClick},
      {"Ratepuzzle1", "Rate puzzle", QKeySequence(Qt::Key_F8), &TForm1::RatePuzzleClick},
      {"Checkentries1", "Check entries", QKeySequence(Qt::Key_F10), &TForm1::CheckEntriesClick},
      close,
      open("Help1", "&Help"),
      {"Quickstart1", "&Quick start", QKeySequence(Qt::Key_F1), &TForm1::Quickstart1Click},
      {"About1", "&About...", none, &TForm1::About1Click},
      close,
  };
  // The menus now open, innermost last. After "File1" and "New2" it holds two, so "This size" goes
  // into the New submenu; the close row pops that one and "New puzzle..." lands in File.
  std::vector<QMenu*> open_menus;
  for (const MenuRow& row : rows) {
    const QString name = QString::fromUtf8(row.name), caption = QString::fromUtf8(row.caption);
    if (row.kind == MenuRow::Close) {
      open_menus.pop_back();
    } else if (row.kind == MenuRow::Open) {
      // With nothing open the menu goes on the menu bar, otherwise into the innermost open menu.
      QMenu* m =
          open_menus.empty() ? menuBar()->addMenu(caption) : open_menus.back()->addMenu(caption);
      m->setObjectName(name);
      open_menus.push_back(m);
    } else if (caption == QLatin1String("-")) {
      open_menus.back()->addSeparator()->setObjectName(name);
    } else {
      QAction* a = open_menus.back()->addAction(caption);
      a->setObjectName(name);
      a->setShortcut(row.shortcut);
      if (row.handler) connect(a, &QAction::triggered, this, row.handler);
    }
  }
  // For k = 3 both %1 marks become 3, giving "N3x3", and the added "1" makes the table's name
  // "N3x31". The lambda copies k because it runs long after the loop has ended.
  for (int k = 2; k <= 5; ++k)
    connect(findChild<QAction*>(QStringLiteral("N%1x%1").arg(k) + "1"), &QAction::triggered, this,
            [this, k] {
              if (session_->MaySave()) NewGame(k, k);
            });
  // KeyboardMode and CurrentDisplaySettings dereference this pointer, so it must be set before a
  // key press or a settings read.
  Enablekeyboard1 = findChild<QAction*>(QStringLiteral("Enablekeyboard1"));
  Enablekeyboard1->setCheckable(true);
  Enablekeyboard1->setChecked(true);
  session_->AttachMenus(findChild<QMenu*>(QStringLiteral("Openrecent1")),
                        findChild<QAction*>(QStringLiteral("Nextpuzzle1")),
                        findChild<QAction*>(QStringLiteral("Previouspuzzle1")));
}

// ---- new game --------------------------------------------------------------------------------

void TForm1::NewCursor() {
  // Uses the view's size and the board's present GridSize, so it must run after a change of board
  // size. The width is set before the cursor is built from it.
  geometry_.CellWidth = CellWidthFor(ClientWidth(), ClientHeight(), board_.GridSize);
  // Replaces the cursor object, so a reference obtained from SelCell() must not be kept across a
  // new game or a puzzle taken over.
  selCell_ = std::make_unique<TSelCell>(geometry_.CellWidth);
}

// With KeepLocked the history and the collection stay, so a reset becomes one more step that can
// be undone. Without it the history is emptied first, and the cleared board becomes its first
// entry. The cursor is made before AddToUndo because the snapshot records its position.
void TForm1::NewGame(bool KeepLocked) {
  if (!KeepLocked) {
    history_.Clear();
    session_->LeaveCollection();
  }
  board_.ClearBoard(KeepLocked);
  NewCursor();
  board_.FindPossibilities();
  AddToUndo();
  Repaint();
}

// The box size is set first because the other overload clears the board and then computes the cell
// width from its GridSize.
void TForm1::NewGame(int x, int y) {
  board_.SetBoxSize(x, y);
  NewGame(false);
}

void TForm1::New1Click() {
  if (session_->MaySave()) NewGame(false);
}
// Asks about unsaved changes before the size; refusing either question leaves the board alone.
void TForm1::Othersize1Click() {
  if (!session_->MaySave()) return;
  int x = 0, y = 0;
  if (dialogs_->SelectPuzzleSize(x, y)) NewGame(x, y);
}

// No question about saving here: the history is kept, so Undo brings the entries back.
void TForm1::Reset1Click() {
  NewGame(true);
}
// Goes through closeEvent, so a running search and unsaved changes are handled as for the title
// bar's close.
void TForm1::Quit1Click() {
  close();
}

// ---- painting --------------------------------------------------------------------------------

void TForm1::FormResize() {
  ::numquill::FormResize(geometry_, selCell_.get(), ClientWidth(), ClientHeight(), board_.GridSize);
  // The image is redrawn at once, but update() only schedules showing it, so a burst of resize
  // events can share one paint of the view.
  PaintBuffer();
  view_->update();
}

// Redraws the whole image from the present state without showing it; the caller then asks the view
// to paint.
void TForm1::PaintBuffer() {
  // On a scaled screen the image has the screen's resolution, so lines and text come out sharp;
  // the board's geometry stays in logical pixels.
  const int scale = std::max(1, qRound(view_->devicePixelRatioF()));
  // At a device pixel ratio of 2 a 392 by 402 view gets a 784 by 804 image; a ratio of 1.5 rounds
  // up to 2 as well. The minimum of 1 keeps the image from being null when the view has no width
  // or height.
  const QSize size(std::max(ClientWidth(), 1) * scale, std::max(ClientHeight(), 1) * scale);
  if (buffer_.size() != size) {
    buffer_ = QImage(size, QImage::Format_RGB32);
    // Lets Qt draw the larger image at its logical size, so it fills the view instead of
    // overflowing it.
    buffer_.setDevicePixelRatio(scale);
  }
  canvas_->SetScale(scale);
  buffer_.fill(ToQColor(clBtnFace, view_->palette()));
  // Reading board_ here during a search would race with the worker that is changing it.
  const Board& shown = runner_->ShownBoard() ? *runner_->ShownBoard() : board_;
  // The step's marks belong to board_, so they are left out while the runner's copy is shown.
  const std::optional<StepMarks> marks = runner_->ShownBoard() ? std::nullopt : panel_->Marks();
  ::numquill::FormPaint(*canvas_, shown, geometry_, *selCell_, highlights_,
                        marks ? &*marks : nullptr);
}

// Paints the view before returning, without waiting for the event loop, so a command that goes on
// working has its changes on screen. Use ShowCursor when only the cursor has changed.
void TForm1::Repaint() {
  PaintBuffer();
  view_->repaint();
}

void TForm1::ShowCursor() {
  // Before the first PaintBuffer there is no image to draw on.
  if (buffer_.isNull()) return;
  selCell_->Show(*canvas_, geometry_);
  view_->update();
}

// ---- long searches ---------------------------------------------------------------------------

int TForm1::RunSearch(const char* what, const std::function<int(SearchControl*)>& search) {
  // Blocks the calling command until the runner has a result, though the window goes on painting
  // meanwhile.
  const int result = runner_->Run(what, board_, search, searchThrottleMicros);
  // The zero timer puts the close back in the event loop, so it runs after the command that
  // started the search has returned. Closing right here would happen while that command is still
  // using the board and the window.
  if (closeAfterSearch_) QTimer::singleShot(0, this, &QWidget::close);
  return result;
}

// ---- pointer ---------------------------------------------------------------------------------

void TForm1::FormMouseDown(MouseButton button, bool shift, int X, int Y) {
  ::numquill::FormMouseDown(board_, *selCell_, geometry_, button, shift, X, Y, *this);
}

// ---- keyboard --------------------------------------------------------------------------------

std::int64_t TForm1::Now() {
  // The steady clock never steps back, so a change of the system time cannot distort the Shift
  // interval. Its readings mean something only as differences.
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void TForm1::FormKeyDown(KeyPress press) {
  // Nanoseconds to milliseconds: a Shift released 20,000,000 ns ago gives 20.0. Before the first
  // release LastShiftUp is 0, so the result is the clock's whole reading in milliseconds.
  const double msSinceShiftUp = static_cast<double>(Now() - LastShiftUp) / 1e6;
  press = TranslateNumLock(press, numLockOn_, msSinceShiftUp);
  const char caption =
      ::numquill::FormKeyDown(board_, *selCell_, geometry_, press, KeyboardMode(), *this);
  // A zero character means the title has nothing new to show, so the old one stays.
  if (caption) setWindowTitle(QStringLiteral("Numquill - Entering ") + QChar::fromLatin1(caption));
}

void TForm1::FormKeyUp(std::uint16_t key) {
  // Only Shift's release matters; FormKeyDown measures the time since it.
  if (key == vk::Shift) LastShiftUp = Now();
}

void TForm1::KeyEvent(QKeyEvent* event, bool down) {
  // Escape closes the step panel and goes no further. With no step shown it is translated and
  // handled like other keys.
  if (down && event->key() == Qt::Key_Escape && panel_->Shown()) {
    panel_->Hide();
    Repaint();
    return;
  }
  // Native scan codes depend on the platform, so the translation is told whether this is X11. The
  // platform is fixed for the run, hence one lookup.
  static const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
  const TranslatedKey key =
      TranslateQtKey(event->key(), event->modifiers(), event->nativeScanCode(), x11);
  // Empty when the key says nothing about Num Lock, and then the last known state holds. It is
  // stored before FormKeyDown, which uses it for this same press.
  if (key.numLockOn) numLockOn_ = *key.numLockOn;
  if (down)
    FormKeyDown(key.press);
  else
    FormKeyUp(key.press.key);
}

// ---- history ---------------------------------------------------------------------------------

void TForm1::AddToUndo() {
  // Any edit of the board ends the step shown.
  panel_->Hide();
  // The snapshot is text holding the whole board and the cursor position. It is taken after a
  // change, so the newest entry matches what is on screen.
  history_.AddToUndo(SerializeBuffer(board_, {selCell_->FPosX, selCell_->FPosY}));
}

void TForm1::Undo1Click() {
  std::string text;
  // Undo returns false when there is nothing to go back to, and the board stays as it is.
  if (history_.Undo(text)) ShowSnapshot(text);
}

void TForm1::Redo1Click() {
  std::string text;
  if (history_.Redo(text)) ShowSnapshot(text);
}

// Loads without calling AddToUndo, so moving through the history adds no entries. The cell width
// is not recomputed: choosing another box size clears the history, so older snapshots of a
// different size cannot return.
void TForm1::ShowSnapshot(const std::string& text) {
  panel_->Hide();
  const CursorPos pos = LoadFromBuffer(board_, text);
  // Uses the grid size as it stands after loading, so the move is judged against the board now in
  // place.
  selCell_->Move(pos.x, pos.y, board_.GridSize);
  board_.FindPossibilities();
  Repaint();
}

// ---- files and puzzles from outside --------------------------------------------------------

void TForm1::StartTakenOver() {
  NewCursor();
  history_.Clear();
  AddToUndo();
  session_->MarkClean();
}

void TForm1::Load1Click() {
  if (!session_->Open()) return;
  board_.FindPossibilities();
  Repaint();
}

void TForm1::OpenAtStart(const std::string& path) {
  if (session_->OpenAtStart(path)) Repaint();
}

void TForm1::Save1Click() {
  session_->SaveAs();
}

void TForm1::NextPuzzleClick() {
  if (session_->Next()) Repaint();
}

void TForm1::PreviousPuzzleClick() {
  if (session_->Previous()) Repaint();
}

void TForm1::CopyPuzzleClick() {
  session_->Copy();
}

void TForm1::PastePuzzleClick() {
  if (session_->Paste()) Repaint();
}

void TForm1::NewPuzzleClick() {
  if (session_->NewPuzzle()) Repaint();
}

void TForm1::ExportPictureClick() {
  // The name lives in a member, so a later export starts from what the last one left there.
  ExportPictureCommand(board_, *dialogs_, exportFileName_);
}

void TForm1::PrintClick() {
  PrintCommand(board_, *dialogs_);
}

// ---- options ---------------------------------------------------------------------------------

void TForm1::Cursorcolor1Click() {
  // The three colour commands share colorDialogColor_, so the picker opens on the colour last
  // chosen in any of them, not on the one being changed. With QtDialogs a cancelled picker leaves
  // it untouched.
  if (!dialogs_->PickColor(colorDialogColor_)) return;
  selCell_->FColor = colorDialogColor_;
  // The cursor covers the same place in a new colour, so drawing it over the image is enough.
  ShowCursor();
}

void TForm1::Entereddigithighlightcolor1Click() {
  if (!dialogs_->PickColor(colorDialogColor_)) return;
  highlights_.EnteredHighlightColor = colorDialogColor_;
  Repaint();
}

void TForm1::Possiblecellhighlightcolor1Click() {
  if (!dialogs_->PickColor(colorDialogColor_)) return;
  highlights_.PossibilityHighlightColor = colorDialogColor_;
  Repaint();
}

void TForm1::Increasecursorsize1Click() {
  selCell_->SetLineWidth(selCell_->LineWidth() + 1);
  Repaint();
}

void TForm1::Decreasecursorsize1Click() {
  selCell_->SetLineWidth(selCell_->LineWidth() - 1);
  // A full repaint is needed because a thinner cursor drawn over the old one would leave the old
  // outline showing.
  Repaint();
}

// Asks until it holds a valid set. Entering "ABC" fails the check, so the next pass shows the
// message and asks again, starting from the set in use. Cancel puts the set in use back into t,
// which ends the loop without a change when that set is valid. No history entry is made.
void TForm1::Changecharset1Click() {
  static const std::string prompt =
      "Please set the new charcter set. (Valid chars: 1-9, A-Z, must use 25 characters)";
  std::string t = board_.CharSet;
  do {
    if (!IsValidCharSet(t)) dialogs_->ShowMessage("Invalid character set.");
    t = board_.CharSet;  // the box offers the set in use, never the entry just refused
    if (!dialogs_->InputQuery("Change character set", prompt, t)) t = board_.CharSet;
  } while (!IsValidCharSet(t));
  board_.CharSet = t;
  Repaint();
}

// ---- help ------------------------------------------------------------------------------------

void TForm1::Quickstart1Click() {
  // One box after another, in the order of the table; the answers are not read, so closing a box
  // leads on to the next.
  for (const char* text : QuickStartTexts)
    dialogs_->MessageDlg(text, MsgType::Information, MsgButtons::Ok);
}

void TForm1::About1Click() {
  dialogs_->ShowAbout();
}

// ---- locking ---------------------------------------------------------------------------------

void TForm1::Lockall1Click() {
  board_.LockAll();
  // Recorded like an entry, so Undo takes the locking back.
  AddToUndo();
  Repaint();
}

void TForm1::Unlockall1Click() {
  board_.UnlockAll();
  AddToUndo();
  Repaint();
}

// ---- solving ---------------------------------------------------------------------------------

MsgResult TForm1::MessageDlg(const std::string& text, MsgType type, MsgButtons buttons) {
  // Solve commands ask through the window, so their questions reach the same dialogs as its own,
  // including a set passed to the constructor.
  return dialogs_->MessageDlg(text, type, buttons);
}

void TForm1::Singlecell1Click() {
  // The solve commands work on board_ directly and get the window as host: through it they run
  // searches, record and repaint.
  SingleCellCommand(board_, *this);
}
void TForm1::Completepuzzle1Click() {
  CompletePuzzleCommand(board_, *this);
}
void TForm1::Solveusingbruteforce1Click() {
  BruteForceCommand(board_, *this);
}
void TForm1::Checkforuniquesolution1Click() {
  UniqueSolutionCommand(board_, *this);
}

// ---- reasoning -------------------------------------------------------------------------------

void TForm1::ExplainStepClick() {
  // The panel holds the step, and PaintBuffer fetches its marks at each paint. Recording an edit
  // or loading a snapshot hides it, so a step does not outlive the position it explains.
  panel_->Explain();
}
void TForm1::ApplyStepClick() {
  panel_->Apply();
}
void TForm1::RatePuzzleClick() {
  panel_->Rate();
}
void TForm1::CheckEntriesClick() {
  panel_->Check();
}

}  // namespace numquill
