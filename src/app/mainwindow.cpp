#include "app/mainwindow.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QRandomGenerator>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "app/boardview.h"
#include "app/export.h"
#include "app/qtdialogs.h"
#include "app/settings.h"
#include "board/charset.h"
#include "board/printable.h"
#include "board/sdkformat.h"
#include "board/textpuzzle.h"
#include "dialogs/aboutbox.h"
#include "dialogs/quickstart.h"
#include "fileio/puzzlefile.h"
#include "input/qtkeys.h"
#include "logic/reasoning.h"
#include "solve/commands.h"
#include "solve/solver.h"

namespace numquill {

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
  panel_ = new QLabel(central);
  panel_->setObjectName("StepPanel");
  panel_->setWordWrap(true);
  panel_->setContentsMargins(8, 4, 8, 4);
  panel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  panel_->hide();
  layout->addWidget(panel_);
  runner_ = std::make_unique<SearchRunner>(this, [this] { Repaint(); });
  setCentralWidget(central);
  view_->setFocus();
  setWindowIcon(QIcon(QPixmap::fromImage(ProgramIcon(64))));
  CreateMenu();
  view_->resize(DesignClientWidth, DesignClientHeight);
  resize(DesignClientWidth, DesignClientHeight + menuBar()->sizeHint().height());
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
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

void TForm1::FormCreate() {
  history_.Clear();
  geometry_.OffsetX = geometry_.OffsetY = 8;
  NewGame(false);
  MarkClean();
  ReadDisplaySettings();
}

DisplaySettings TForm1::CurrentDisplaySettings() const {
  DisplaySettings settings;
  settings.CursorColor = selCell_->FColor;
  settings.UseKeyboard = Enablekeyboard1->isChecked();
  settings.EnteredHighlightColor = highlights_.EnteredHighlightColor;
  settings.PossibilityHighlightColor = highlights_.PossibilityHighlightColor;
  return settings;
}

void TForm1::ReadDisplaySettings() {
  if (const std::string fault = SettingsFileFault(); !fault.empty()) {
    dialogs_->MessageDlg(fault, MsgType::Warning, MsgButtons::Ok);
    return;
  }
  DisplaySettings settings = CurrentDisplaySettings();
  QSettings store(SettingsOrganisation, SettingsApplication);
  // Where the window was last time; a key of its own, apart from the four display values.
  if (const QByteArray geometry = store.value(WindowGeometryKey).toByteArray(); !geometry.isEmpty())
    restoreGeometry(geometry);
  const std::string fault = ReadSettings(store, settings);
  selCell_->FColor = settings.CursorColor;
  Enablekeyboard1->setChecked(settings.UseKeyboard);
  highlights_.EnteredHighlightColor = settings.EnteredHighlightColor;
  highlights_.PossibilityHighlightColor = settings.PossibilityHighlightColor;
  if (!fault.empty()) dialogs_->MessageDlg(fault, MsgType::Error, MsgButtons::Ok);
}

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

void TForm1::closeEvent(QCloseEvent* event) {
  if (Searching()) {
    // Stop the search first; the window closes once the command has unwound.
    runner_->Cancel();
    closeAfterSearch_ = true;
    event->ignore();
    return;
  }
  // Also the close that follows a cancelled search asks about a changed board.
  closeAfterSearch_ = false;
  if (!MaySave()) {
    event->ignore();
    return;
  }
  FormCloseQuery();
  event->accept();
}

void TForm1::CreateMenu() {
  auto menu = [](QMenu* parent, const char* name, const char* caption) {
    QMenu* m = parent->addMenu(QString::fromUtf8(caption));
    m->setObjectName(QString::fromUtf8(name));
    return m;
  };
  auto item = [this](QMenu* m, const char* name, const char* caption, QKeySequence shortcut,
                     void (TForm1::*handler)()) {
    QAction* a = m->addAction(QString::fromUtf8(caption));
    a->setObjectName(QString::fromUtf8(name));
    a->setShortcut(shortcut);
    if (handler) connect(a, &QAction::triggered, this, handler);
    return a;
  };
  auto top = [this](const char* name, const char* caption) {
    QMenu* m = menuBar()->addMenu(QString::fromUtf8(caption));
    m->setObjectName(QString::fromUtf8(name));
    return m;
  };
  const QKeySequence none;
  const auto ctrl = [](Qt::Key key) { return QKeySequence(Qt::CTRL | key); };

  QMenu* file = top("File1", "&File");
  QMenu* newMenu = menu(file, "New2", "&New");
  item(newMenu, "New1", "&This size", ctrl(Qt::Key_N), &TForm1::New1Click);
  item(newMenu, "Othersize1", "Other size...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N),
       &TForm1::Othersize1Click);
  newMenu->addSeparator()->setObjectName("N2");
  for (int k = 2; k <= 5; ++k) {
    const std::string caption = std::to_string(k) + "x" + std::to_string(k);
    const std::string name = "N" + caption + "1";
    QAction* a = item(newMenu, name.c_str(), caption.c_str(), none, nullptr);
    connect(a, &QAction::triggered, this, [this, k] {
      if (MaySave()) NewGame(k, k);
    });
  }
  item(file, "Newpuzzle1", "New puzzle...", QKeySequence(Qt::Key_F9), &TForm1::NewPuzzleClick);
  item(file, "Reset1", "&Reset", ctrl(Qt::Key_R), &TForm1::Reset1Click);
  item(file, "Load1", "&Open...", ctrl(Qt::Key_O), &TForm1::Load1Click);
  recentMenu_ = menu(file, "Openrecent1", "Open recent");
  UpdateRecentMenu();
  Nextpuzzle1 = item(file, "Nextpuzzle1", "Next puzzle", QKeySequence(Qt::ALT | Qt::Key_Right),
                     &TForm1::NextPuzzleClick);
  Previouspuzzle1 = item(file, "Previouspuzzle1", "Previous puzzle",
                         QKeySequence(Qt::ALT | Qt::Key_Left), &TForm1::PreviousPuzzleClick);
  UpdateCollectionActions();
  item(file, "Save1", "&Save...", ctrl(Qt::Key_S), &TForm1::Save1Click);
  item(file, "Exportpicture1", "Export picture...", none, &TForm1::ExportPictureClick);
  item(file, "Print1", "Print...", none, &TForm1::PrintClick);
  item(file, "Quit1", "&Quit", ctrl(Qt::Key_Q), &TForm1::Quit1Click);

  QMenu* edit = top("Edit1", "&Edit");
  item(edit, "Undo1", "&Undo", ctrl(Qt::Key_Z), &TForm1::Undo1Click);
  item(edit, "Redo1", "&Redo", ctrl(Qt::Key_Y), &TForm1::Redo1Click);
  // The desktop's clipboard keys that take no letter from the keyboard handler.
  item(edit, "Copypuzzle1", "Copy puzzle as text", QKeySequence(Qt::CTRL | Qt::Key_Insert),
       &TForm1::CopyPuzzleClick);
  item(edit, "Pastepuzzle1", "Paste puzzle", QKeySequence(Qt::SHIFT | Qt::Key_Insert),
       &TForm1::PastePuzzleClick);
  edit->addSeparator()->setObjectName("N1");
  QMenu* options = menu(edit, "Options1", "&Options");
  item(options, "Cursorcolor1", "&Cursor color...", ctrl(Qt::Key_C), &TForm1::Cursorcolor1Click);
  Enablekeyboard1 = item(options, "Enablekeyboard1", "Use keyboard", ctrl(Qt::Key_K), nullptr);
  Enablekeyboard1->setCheckable(true);
  Enablekeyboard1->setChecked(true);
  item(options, "Changecharset1", "Change character set...", ctrl(Qt::Key_H),
       &TForm1::Changecharset1Click);
  item(options, "Increasecursorsize1", "Increase cursor size", ctrl(Qt::Key_I),
       &TForm1::Increasecursorsize1Click);
  item(options, "Decreasecursorsize1", "Decrease cursor size", ctrl(Qt::Key_D),
       &TForm1::Decreasecursorsize1Click);
  item(options, "Entereddigithighlightcolor1", "Entered digit highlight color...", none,
       &TForm1::Entereddigithighlightcolor1Click);
  item(options, "Possiblecellhighlightcolor1", "Possible cell highlight color...", none,
       &TForm1::Possiblecellhighlightcolor1Click);

  QMenu* locking = top("Locking1", "&Locking");
  item(locking, "Lockall1", "&Lock all", ctrl(Qt::Key_L), &TForm1::Lockall1Click);
  item(locking, "Unlockall1", "&Unlock all", ctrl(Qt::Key_U), &TForm1::Unlockall1Click);

  QMenu* solve = top("Solve1", "&Solve");
  item(solve, "Singlecell1", "&Single cell", QKeySequence(Qt::Key_F2), &TForm1::Singlecell1Click);
  item(solve, "Completepuzzle1", "&Complete puzzle", QKeySequence(Qt::Key_F3),
       &TForm1::Completepuzzle1Click);
  item(solve, "Solveusingbruteforce1", "Solve (Brute force)", QKeySequence(Qt::Key_F4),
       &TForm1::Solveusingbruteforce1Click);
  item(solve, "Checkforuniquesolution1", "Check for unique solution", QKeySequence(Qt::Key_F5),
       &TForm1::Checkforuniquesolution1Click);
  solve->addSeparator()->setObjectName("N3");
  item(solve, "Explainnextstep1", "Explain next step", QKeySequence(Qt::Key_F6),
       &TForm1::ExplainStepClick);
  item(solve, "Applystep1", "Apply step", QKeySequence(Qt::Key_F7), &TForm1::ApplyStepClick);
  item(solve, "Ratepuzzle1", "Rate puzzle", QKeySequence(Qt::Key_F8), &TForm1::RatePuzzleClick);

  QMenu* help = top("Help1", "&Help");
  item(help, "Quickstart1", "&Quick start", QKeySequence(Qt::Key_F1), &TForm1::Quickstart1Click);
  item(help, "About1", "&About...", none, &TForm1::About1Click);
}

// ---- new game --------------------------------------------------------------------------------

void TForm1::NewCursor() {
  geometry_.CellWidth = CellWidthFor(ClientWidth(), ClientHeight(), board_.GridSize);
  selCell_ = std::make_unique<TSelCell>(geometry_.CellWidth);
}

void TForm1::NewGame(bool KeepLocked) {
  if (!KeepLocked) {
    history_.Clear();
    LeaveCollection();
  }
  board_.ClearBoard(KeepLocked);
  NewCursor();
  board_.FindPossibilities();
  AddToUndo();
  Repaint();
}

void TForm1::NewGame(int x, int y) {
  board_.SetBoxSize(x, y);
  NewGame(false);
}

void TForm1::New1Click() {
  if (MaySave()) NewGame(false);
}
void TForm1::Othersize1Click() {
  if (!MaySave()) return;
  int x = 0, y = 0;
  if (dialogs_->SelectPuzzleSize(x, y)) NewGame(x, y);
}

void TForm1::Reset1Click() {
  NewGame(true);
}
void TForm1::Quit1Click() {
  close();
}

// ---- painting --------------------------------------------------------------------------------

void TForm1::FormResize() {
  ::numquill::FormResize(geometry_, selCell_.get(), ClientWidth(), ClientHeight(), board_.GridSize);
  PaintBuffer();
  view_->update();
}

void TForm1::PaintBuffer() {
  // On a scaled screen the image has the screen's resolution, so lines and text come out sharp;
  // the board's geometry stays in logical pixels.
  const int scale = std::max(1, qRound(view_->devicePixelRatioF()));
  const QSize size(std::max(ClientWidth(), 1) * scale, std::max(ClientHeight(), 1) * scale);
  if (buffer_.size() != size) {
    buffer_ = QImage(size, QImage::Format_RGB32);
    buffer_.setDevicePixelRatio(scale);
  }
  canvas_->SetScale(scale);
  buffer_.fill(ToQColor(clBtnFace, view_->palette()));
  const Board& shown = runner_->ShownBoard() ? *runner_->ShownBoard() : board_;
  const std::optional<StepMarks> marks = shownStep_ && !noteShown_ && !runner_->ShownBoard()
                                             ? std::optional(MarksOf(*shownStep_))
                                             : std::nullopt;
  ::numquill::FormPaint(*canvas_, shown, geometry_, *selCell_, highlights_,
                        marks ? &*marks : nullptr);
}

void TForm1::Repaint() {
  PaintBuffer();
  view_->repaint();
}

void TForm1::ShowCursor() {
  if (buffer_.isNull()) return;
  selCell_->Show(*canvas_, geometry_);
  view_->update();
}

// ---- long searches ---------------------------------------------------------------------------

int TForm1::RunSearch(const char* what, const std::function<int(SearchControl*)>& search) {
  const int result = runner_->Run(what, board_, search, searchThrottleMicros);
  if (closeAfterSearch_) QTimer::singleShot(0, this, &QWidget::close);
  return result;
}

// ---- pointer ---------------------------------------------------------------------------------

void TForm1::FormMouseDown(MouseButton button, bool shift, int X, int Y) {
  ::numquill::FormMouseDown(board_, *selCell_, geometry_, button, shift, X, Y, *this);
}

// ---- keyboard --------------------------------------------------------------------------------

std::int64_t TForm1::Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void TForm1::FormKeyDown(KeyPress press) {
  const double msSinceShiftUp = static_cast<double>(Now() - LastShiftUp) / 1e6;
  press = TranslateNumLock(press, numLockOn_, msSinceShiftUp);
  const char caption =
      ::numquill::FormKeyDown(board_, *selCell_, geometry_, press, KeyboardMode(), *this);
  if (caption) setWindowTitle(QStringLiteral("Numquill - Entering ") + QChar::fromLatin1(caption));
}

void TForm1::FormKeyUp(std::uint16_t key) {
  if (key == vk::Shift) LastShiftUp = Now();
}

void TForm1::KeyEvent(QKeyEvent* event, bool down) {
  if (down && event->key() == Qt::Key_Escape && shownStep_) {
    ShowStep(std::nullopt);
    Repaint();
    return;
  }
  static const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
  const TranslatedKey key =
      TranslateQtKey(event->key(), event->modifiers(), event->nativeScanCode(), x11);
  if (key.numLockOn) numLockOn_ = *key.numLockOn;
  if (down)
    FormKeyDown(key.press);
  else
    FormKeyUp(key.press.key);
}

// ---- history ---------------------------------------------------------------------------------

void TForm1::AddToUndo() {
  // Any edit of the board ends the step shown.
  if (!applyingStep_) ShowStep(std::nullopt);
  history_.AddToUndo(SerializeBuffer(board_, {selCell_->FPosX, selCell_->FPosY}));
}

void TForm1::Undo1Click() {
  std::string text;
  if (history_.Undo(text)) ShowSnapshot(text);
}

void TForm1::Redo1Click() {
  std::string text;
  if (history_.Redo(text)) ShowSnapshot(text);
}

void TForm1::ShowSnapshot(const std::string& text) {
  ShowStep(std::nullopt);
  const CursorPos pos = LoadFromBuffer(board_, text);
  selCell_->Move(pos.x, pos.y, board_.GridSize);
  board_.FindPossibilities();
  Repaint();
}

// ---- files -----------------------------------------------------------------------------------

bool TForm1::ReadPuzzle(const std::string& path) {
  auto loaded = std::make_unique<Board>();
  std::vector<std::string> puzzles;
  const std::string fault = ReadPuzzleFileOrText(path, *loaded, puzzles);
  if (!fault.empty()) {
    dialogs_->MessageDlg(fault, MsgType::Error, MsgButtons::Ok);
    return false;
  }
  if (puzzles.empty()) {
    AdoptLoaded(board_, *loaded);
    LeaveCollection();
    StartTakenOver();
  } else {
    // Text puzzles: the first one now, the others through Next and Previous puzzle.
    const std::vector<std::string> before = std::move(collection_);
    const int index = collectionIndex_;
    const BoxShape shape = collectionShape_;
    collection_ = std::move(puzzles);
    collectionShape_ = {};
    if (!ShowCollectionPuzzle(0)) {
      collection_ = before;
      collectionIndex_ = index;
      collectionShape_ = shape;
      return false;
    }
  }
  RememberFile(path);
  return true;
}

void TForm1::LeaveCollection() {
  collection_.clear();
  collectionIndex_ = 0;
  UpdateCollectionActions();
}

void TForm1::UpdateCollectionActions() {
  if (!Nextpuzzle1) return;
  Nextpuzzle1->setEnabled(collectionIndex_ + 1 < static_cast<int>(collection_.size()));
  Previouspuzzle1->setEnabled(collectionIndex_ > 0 && !collection_.empty());
}

bool TForm1::ShowCollectionPuzzle(int index) {
  const std::string& text = collection_[index];
  TextPuzzleOptions options;
  options.symbols = board_.CharSet;
  // The shape asked for earlier, for the lines of that many cells.
  const int n = collectionShape_.width * collectionShape_.height;
  if (n * n == CountTextCells(text, options)) {
    options.boxWidth = collectionShape_.width;
    options.boxHeight = collectionShape_.height;
  }
  const std::string where =
      "Puzzle " + std::to_string(index + 1) + " of " + std::to_string(collection_.size()) + ": ";
  // Sides such as 6 or 12 fit more than one box shape: asked once for the whole file.
  if (options.boxWidth == 0 && BoxShapesFor(CountTextCells(text, options)).size() > 1) {
    int w = 0, h = 0;
    if (!dialogs_->SelectPuzzleSize(w, h)) return false;
    options.boxWidth = w;
    options.boxHeight = h;
    collectionShape_ = {w, h};
  }
  auto scratch = std::make_unique<Board>(board_);
  if (const std::string fault = ParseTextPuzzle(text, options, *scratch); !fault.empty()) {
    dialogs_->MessageDlg(where + "this is not a puzzle: " + fault + ".", MsgType::Error,
                         MsgButtons::Ok);
    // Next and Previous go on past it; the board stays as it was.
    collectionIndex_ = index;
    UpdateCollectionActions();
    return false;
  }
  board_ = *scratch;
  collectionIndex_ = index;
  StartTakenOver();
  UpdateCollectionActions();
  if (collection_.size() > 1)
    ShowNote("puzzle " + std::to_string(index + 1) + " of " + std::to_string(collection_.size()));
  return true;
}

void TForm1::NextPuzzleClick() {
  if (collectionIndex_ + 1 >= static_cast<int>(collection_.size()) || !MaySave()) return;
  if (ShowCollectionPuzzle(collectionIndex_ + 1)) Repaint();
}

void TForm1::PreviousPuzzleClick() {
  if (collectionIndex_ <= 0 || collection_.empty() || !MaySave()) return;
  if (ShowCollectionPuzzle(collectionIndex_ - 1)) Repaint();
}

QStringList TForm1::RecentFiles() const {
  if (!SettingsFileFault().empty()) return {};
  return QSettings(SettingsOrganisation, SettingsApplication).value(RecentFilesKey).toStringList();
}

void TForm1::SetRecentFiles(const QStringList& files) {
  if (!SettingsFileFault().empty()) return;
  QSettings(SettingsOrganisation, SettingsApplication).setValue(RecentFilesKey, files);
  UpdateRecentMenu();
}

void TForm1::RememberFile(const std::string& path) {
  const QString absolute = QFileInfo(QString::fromStdString(path)).absoluteFilePath();
  QStringList files = RecentFiles();
  files.removeAll(absolute);
  files.prepend(absolute);
  while (files.size() > MaxRecentFiles) files.removeLast();
  SetRecentFiles(files);
}

void TForm1::UpdateRecentMenu() {
  recentMenu_->clear();
  const QStringList files = RecentFiles();
  int k = 0;
  for (const QString& file : files) {
    QAction* a = recentMenu_->addAction(QStringLiteral("&%1 %2").arg(++k).arg(file));
    a->setObjectName(QStringLiteral("Recent%1").arg(k));
    connect(a, &QAction::triggered, this, [this, file] { OpenRecent(file); });
  }
  recentMenu_->setEnabled(!files.isEmpty());
}

void TForm1::OpenRecent(const QString& file) {
  if (!QFileInfo::exists(file)) {
    QStringList files = RecentFiles();
    files.removeAll(file);
    SetRecentFiles(files);
    std::string text = "\"";
    text.append(Printable(file.toStdString()))
        .append("\" is no longer there; it has been taken off the list.");
    dialogs_->MessageDlg(text, MsgType::Warning, MsgButtons::Ok);
    return;
  }
  if (!MaySave()) return;
  openFileName_ = file.toStdString();
  if (!ReadPuzzle(openFileName_)) return;
  board_.FindPossibilities();
  Repaint();
}

void TForm1::StartTakenOver() {
  NewCursor();
  history_.Clear();
  AddToUndo();
  MarkClean();
}

void TForm1::Load1Click() {
  if (!MaySave()) return;
  if (dialogs_->OpenFileName(openFileName_) && !ReadPuzzle(openFileName_)) return;
  board_.FindPossibilities();
  Repaint();
}

void TForm1::OpenAtStart(const std::string& path) {
  openFileName_ = path;  // the open dialog offers it next
  if (ReadPuzzle(path)) Repaint();
}

// ---- puzzles as text -------------------------------------------------------------------------

void TForm1::CopyPuzzleClick() {
  QGuiApplication::clipboard()->setText(
      QString::fromStdString(FormatTextPuzzle(board_, board_.CharSet)));
}

void TForm1::PastePuzzleClick() {
  const std::string text = QGuiApplication::clipboard()->text().toStdString();
  TextPuzzleOptions options;
  options.symbols = board_.CharSet;
  options.allowDecorations = true;
  const int cells = CountTextCells(text, options);
  if (cells == 0) {
    dialogs_->MessageDlg("The clipboard holds no puzzle.", MsgType::Error, MsgButtons::Ok);
    return;
  }
  // Sides such as 6 or 12 fit more than one box shape: the size dialog asks which.
  if (BoxShapesFor(cells).size() > 1) {
    int w = 0, h = 0;
    if (!dialogs_->SelectPuzzleSize(w, h)) return;
    if (w * h * w * h != cells) {
      dialogs_->MessageDlg("The pasted puzzle has " + std::to_string(cells) + " cells; boxes of " +
                               std::to_string(w) + "x" + std::to_string(h) + " make a board of " +
                               std::to_string(w * h * w * h) + ".",
                           MsgType::Error, MsgButtons::Ok);
      return;
    }
    options.boxWidth = w;
    options.boxHeight = h;
  }
  if (!MaySave()) return;
  // A new game of that size with the digits as locked givens, and a fresh history; a text that is
  // no puzzle leaves the board as it was.
  if (const std::string fault = ParseTextPuzzle(text, options, board_); !fault.empty()) {
    dialogs_->MessageDlg("This is not a puzzle: " + fault + ".", MsgType::Error, MsgButtons::Ok);
    return;
  }
  LeaveCollection();
  StartTakenOver();
  Repaint();
}

void TForm1::Save1Click() {
  SaveAs();
}

bool TForm1::SaveAs() {
  if (!dialogs_->SaveFileName(saveFileName_)) return false;
  const std::string fault = SavePuzzleFile(saveFileName_, board_);
  if (!fault.empty()) {
    dialogs_->MessageDlg(fault, MsgType::Error, MsgButtons::Ok);
    return false;
  }
  MarkClean();
  RememberFile(saveFileName_);
  return true;
}

void TForm1::ExportPictureClick() {
  if (!dialogs_->ExportFileName(exportFileName_)) return;
  const bool candidates =
      dialogs_->MessageDlg("Show the candidates in the picture?", MsgType::Confirmation,
                           MsgButtons::YesNo) == MsgResult::Yes;
  const std::string fault = ExportBoard(board_, exportFileName_, candidates);
  if (!fault.empty()) dialogs_->MessageDlg(fault, MsgType::Error, MsgButtons::Ok);
}

void TForm1::PrintClick() {
  const bool candidates = dialogs_->MessageDlg("Print the candidates too?", MsgType::Confirmation,
                                               MsgButtons::YesNo) == MsgResult::Yes;
  dialogs_->PrintImage(PaperImage(board_, candidates));
}

void TForm1::MarkClean() {
  cleanState_ = SerializeBuffer(board_, {1, 1}).substr(2);
}

bool TForm1::Changed() const {
  if (SerializeBuffer(board_, {1, 1}).substr(2) == cleanState_) return false;
  const int n = board_.GridSize;
  for (int x = 1; x <= n; ++x)
    for (int y = 1; y <= n; ++y) {
      const TCell& cell = board_.Cells[x][y];
      if (cell.Value != 0 || (cell.Impossible.Bits() & FullMask(n)) != 0) return true;
    }
  return false;
}

bool TForm1::MaySave() {
  if (!Changed()) return true;
  switch (dialogs_->MessageDlg("Save changes to this puzzle?", MsgType::Confirmation,
                               MsgButtons::YesNoCancel)) {
    case MsgResult::Yes:
      return SaveAs();
    case MsgResult::No:
      return true;
    default:
      return false;
  }
}

// ---- options ---------------------------------------------------------------------------------

void TForm1::Cursorcolor1Click() {
  if (!dialogs_->PickColor(colorDialogColor_)) return;
  selCell_->FColor = colorDialogColor_;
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
  Repaint();
}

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
  for (const char* text : QuickStartTexts)
    dialogs_->MessageDlg(text, MsgType::Information, MsgButtons::Ok);
}

void TForm1::About1Click() {
  dialogs_->ShowAbout();
}

// ---- locking ---------------------------------------------------------------------------------

void TForm1::Lockall1Click() {
  board_.LockAll();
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
  return dialogs_->MessageDlg(text, type, buttons);
}

void TForm1::Singlecell1Click() {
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

bool TForm1::FindStep(Step& step) {
  // Unique rectangles need to know the solution is unique: a count, run as a long search.
  const Grid grid(board_);
  int solutions = 2;
  if (!FindFault(grid, step) && grid.EmptyCells() > 0) {
    auto copy = std::make_unique<Board>(board_);
    solutions = RunSearch("Checking for a unique solution",
                          [&](SearchControl* c) { return SolveBruteForce(*copy, true, c); });
    if (solutions == SearchCancelled) return false;
  }
  step = StepFor(grid, solutions);
  return true;
}

StepMarks TForm1::MarksOf(const Step& step) const {
  const int n = board_.GridSize;
  StepMarks marks;
  auto mark = [n](const Candidate& c) {
    return StepMarks::Mark{CellColumn(c.cell, n), CellRow(c.cell, n), c.digit};
  };
  for (const int cell : step.cells) marks.cells.emplace_back(CellColumn(cell, n), CellRow(cell, n));
  for (const Candidate& c : step.pattern) marks.pattern.push_back(mark(c));
  for (const Candidate& c : step.removals) marks.removals.push_back(mark(c));
  for (const Candidate& c : step.placements) marks.placements.push_back(mark(c));
  return marks;
}

QString TForm1::PanelText() const {
  return panel_->isVisible() ? panel_->text() : QString();
}

void TForm1::ShowNote(const std::string& text) {
  Step note;
  note.technique = Technique::Solved;
  note.text = text;
  ShowStep(note);
  noteShown_ = true;
}

void TForm1::ShowStep(std::optional<Step> step) {
  // The window grows and shrinks by the panel, so the board keeps its size and place.
  const int before = panel_->isVisible() ? panel_->height() : 0;
  shownStep_ = std::move(step);
  noteShown_ = false;
  int after = 0;
  if (shownStep_) {
    panel_->setText(QString::fromStdString(shownStep_->text));
    // As many lines as the sentence takes at the window's width, two at least.
    const int lines = 2 * panel_->fontMetrics().lineSpacing() + 8;
    after = std::max(lines, panel_->heightForWidth(view_->width()));
    panel_->setFixedHeight(after);
    panel_->show();
  } else {
    panel_->hide();
  }
  if (after != before) resize(width(), height() + after - before);
}

void TForm1::ExplainStepClick() {
  Step step;
  if (!FindStep(step)) return;
  ShowStep(step);
  Repaint();
}

void TForm1::ApplyStepClick() {
  Step step;
  if (shownStep_ && !noteShown_) {
    step = *shownStep_;
  } else if (!FindStep(step)) {
    return;
  }
  ShowStep(std::nullopt);
  if (!step.Changes()) {
    // Nothing to apply: say why in the panel.
    ShowStep(step);
    Repaint();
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
  AddToUndo();
  Repaint();
  Check(board_, true, *this);
}

void TForm1::NewPuzzleClick() {
  if (!MaySave()) return;
  bool seedGiven = false;
  GenerateOptions options = newPuzzle_;
  if (!dialogs_->NewPuzzle(options, seedGiven)) return;
  if (!seedGiven) options.seed = QRandomGenerator::global()->bounded(1000000000u);
  newPuzzle_ = options;
  Generated made;
  RunSearch("Making a new puzzle", [&](SearchControl* c) {
    made = GeneratePuzzle(options, c);
    return made.cancelled ? SearchCancelled : 0;
  });
  if (made.cancelled) return;  // the board as it was
  if (!made.ok) {
    dialogs_->MessageDlg("No " + PuzzleLabel(options) + " puzzle was found within " +
                             std::to_string(options.attempts) +
                             " full boards; try another seed or level.",
                         MsgType::Warning, MsgButtons::Ok);
    return;
  }
  // Like a pasted puzzle: its digits locked givens, a fresh history; the symbols stay.
  board_.SetBoxSize(made.board.BoxWidth, made.board.BoxHeight);
  board_.Cells = made.board.Cells;
  board_.FindPossibilities();
  LeaveCollection();
  StartTakenOver();
  ShowNote(PuzzleLabel(options));
  Repaint();
}

void TForm1::RatePuzzleClick() {
  Rating rating;
  auto copy = std::make_unique<Board>(board_);
  RunSearch("Rating the puzzle", [&](SearchControl* c) {
    rating = RatePuzzle(*copy, c);
    return rating.cancelled ? SearchCancelled : 0;
  });
  if (rating.cancelled) return;
  if (rating.fault) {
    dialogs_->MessageDlg(rating.faultText, MsgType::Warning, MsgButtons::Ok);
    return;
  }
  char score[16];
  std::snprintf(score, sizeof score, "%.1f", rating.score);
  std::string text = "Level: " + std::string(LevelName(rating.level)) + "\nScore: " + score +
                     "\nHardest technique: " + TechniqueName(rating.hardest) + "\n";
  if (!rating.solved) text += "Logic alone does not finish it: it needs trial.\n";
  text += "\nTechniques used:";
  for (int t = 0; t < static_cast<int>(rating.used.size()); ++t)
    if (rating.used[t] > 0)
      text += "\n  " + std::string(TechniqueName(static_cast<Technique>(t))) + ": " +
              std::to_string(rating.used[t]);
  dialogs_->MessageDlg(text, MsgType::Information, MsgButtons::Ok);
}

}  // namespace numquill
