/*
 * Replaces the puzzle on a board shared with the host, or writes that board out. Replacements the
 * user starts from a running game pass MaySave first; the new puzzle is then read, parsed or
 * generated, put into board_, and announced with StartTakenOver, which has to come after the board
 * is filled. A refused or cancelled step returns false early. Files of several text puzzles stay
 * in collection_, and cleanState_ holds the serialised board against which Changed compares.
 */
#include "app/filesession.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QSettings>
#include <algorithm>
#include <memory>

#include "app/settings.h"
#include "board/history.h"
#include "board/printable.h"
#include "board/sdkformat.h"
#include "board/textpuzzle.h"
#include "board/textreader.h"
#include "fileio/puzzlefile.h"

namespace numquill {

namespace {

// A file name as a menu shows it: '&' is no accelerator, and control characters are written
// as \xHH, as messages write them.
QString MenuText(const QString& name) {
  // The cast to char loses nothing, since only codes below 0x80 reach it.
  QString text;
  for (const QChar c : name) {
    if (c == QLatin1Char('&'))
      text += QStringLiteral("&&");
    else if (c.unicode() < 0x20 || c.unicode() == 0x7F)
      text += QString::fromStdString(Printable(std::string(1, static_cast<char>(c.unicode()))));
    else
      text += c;
  }
  return text;
}

}  // namespace

FileSession::FileSession(Board& board, Dialogs& dialogs, FileSessionHost& host, QObject* parent)
    : QObject(parent), board_(board), dialogs_(dialogs), host_(host) {}

// Until this has run, the two update methods return early. Next and previous must be given
// together, because only next_ is tested for null.
void FileSession::AttachMenus(QMenu* recent, QAction* next, QAction* previous) {
  recentMenu_ = recent;
  next_ = next;
  previous_ = previous;
  UpdateRecentMenu();
  UpdateCollectionActions();
}

// ---- opening ---------------------------------------------------------------------------------

bool FileSession::Open() {
  // Cancelling the file dialog still gives true; only a declined save question or a refused file
  // gives false.
  if (!MaySave()) return false;
  return !dialogs_.OpenFileName(openFileName_) || ReadPuzzle(openFileName_);
}

bool FileSession::OpenAtStart(const std::string& path) {
  // Asks no save question, unlike Open.
  openFileName_ = path;  // the open dialog offers it next
  return ReadPuzzle(path);
}

bool FileSession::ReadPuzzle(const std::string& path) {
  // Read into a board of its own, so a faulty file cannot leave board_ half filled.
  auto loaded = std::make_unique<Board>();
  TextPuzzles text;
  const std::string fault = ReadPuzzleFileOrText(path, *loaded, text);
  if (!fault.empty()) {
    dialogs_.MessageDlg(fault, MsgType::Error, MsgButtons::Ok);
    return false;
  }
  // No text puzzles and no fault means the file was a puzzle file, and its board is already in
  // loaded.
  if (text.puzzles.empty()) {
    AdoptLoaded(board_, *loaded);
    LeaveCollection();
    host_.StartTakenOver();
  } else {
    // Text puzzles: the first one now, the others through Next and Previous puzzle.
    const std::vector<std::string> before = std::move(collection_);
    const int index = collectionIndex_;
    const BoxShape shape = collectionShape_;
    // ShowCollectionPuzzle reads these fields, so the new file's puzzles go in before the call;
    // the old values return if the first puzzle is not shown.
    collection_ = std::move(text.puzzles);
    collectionShape_ = {};
    if (!ShowCollectionPuzzle(0, text.skipped, text.firstSkipped)) {
      collection_ = before;
      collectionIndex_ = index;
      collectionShape_ = shape;
      return false;
    }
  }
  // Reached only after a successful read, so refused files never enter the recent list.
  RememberFile(path);
  return true;
}

// ---- a file of text puzzles ------------------------------------------------------------------

void FileSession::LeaveCollection() {
  collection_.clear();
  collectionIndex_ = 0;
  UpdateCollectionActions();
}

void FileSession::UpdateCollectionActions() {
  if (!next_) return;
  // With 5 puzzles, Next is enabled at indexes 0 to 3; an empty collection disables it, as 1 is
  // not below 0.
  next_->setEnabled(collectionIndex_ + 1 < static_cast<int>(collection_.size()));
  previous_->setEnabled(collectionIndex_ > 0 && !collection_.empty());
}

bool FileSession::ShowCollectionPuzzle(int index, std::uint64_t skipped,
                                       const std::string& firstSkipped) {
  const std::string& text = collection_[index];
  TextPuzzleOptions options;
  options.symbols = board_.CharSet;
  // The shape asked for earlier, for the lines of that many cells.
  const int n = collectionShape_.width * collectionShape_.height;
  // A 3x2 shape gives n = 6 and fits texts of 36 cells; puzzles of another size in the same file
  // do not take it over.
  if (n * n == CountTextCells(text, options)) {
    options.boxWidth = collectionShape_.width;
    options.boxHeight = collectionShape_.height;
  }
  const std::string where =
      "Puzzle " + std::to_string(index + 1) + " of " + std::to_string(collection_.size()) + ": ";
  // Sides such as 6 or 12 fit more than one box shape: asked once for the whole file.
  if (options.boxWidth == 0 && BoxShapesFor(CountTextCells(text, options)).size() > 1) {
    int w = 0, h = 0;
    if (!dialogs_.SelectPuzzleSize(w, h)) return false;
    options.boxWidth = w;
    options.boxHeight = h;
    collectionShape_ = {w, h};
  }
  // Parsed into a copy, which also carries over the board's other settings; board_ is replaced
  // only once the text has proved good.
  auto scratch = std::make_unique<Board>(board_);
  if (const std::string fault = ParseTextPuzzle(text, options, *scratch); !fault.empty()) {
    dialogs_.MessageDlg(where + "this is not a puzzle: " + fault + ".", MsgType::Error,
                        MsgButtons::Ok);
    // Next and Previous go on past it; the board stays as it was.
    collectionIndex_ = index;
    UpdateCollectionActions();
    return false;
  }
  board_ = *scratch;
  collectionIndex_ = index;
  host_.StartTakenOver();
  UpdateCollectionActions();
  std::string note;
  if (collection_.size() > 1)
    note = "puzzle " + std::to_string(index + 1) + " of " + std::to_string(collection_.size());
  // With 12 puzzles and one entry passed over, the note reads "puzzle 1 of 12; 1 entry that is no
  // puzzle was skipped", followed by the first skipped entry in brackets.
  if (skipped > 0)
    note += (note.empty() ? "" : "; ") +
            (skipped == 1 ? std::string("1 entry that is no puzzle was skipped")
                          : std::to_string(skipped) + " entries that are no puzzles were skipped") +
            " (" + firstSkipped + ")";
  if (!note.empty()) host_.ShowNote(note);
  return true;
}

bool FileSession::Next() {
  // The range is tested first, so at the last puzzle no save question appears.
  if (collectionIndex_ + 1 >= static_cast<int>(collection_.size()) || !MaySave()) return false;
  return ShowCollectionPuzzle(collectionIndex_ + 1);
}

bool FileSession::Previous() {
  if (collectionIndex_ <= 0 || collection_.empty() || !MaySave()) return false;
  return ShowCollectionPuzzle(collectionIndex_ - 1);
}

// ---- recent files ----------------------------------------------------------------------------

QStringList FileSession::RecentFiles() const {
  // With a fault in the settings file the list reads as empty, and SetRecentFiles writes nothing,
  // so that file is left alone.
  if (!SettingsFileFault().empty()) return {};
  // The list is ours, but the file is the user's: only its first entries are taken.
  QStringList files =
      QSettings(SettingsOrganisation, SettingsApplication).value(RecentFilesKey).toStringList();
  // A null QString equals an empty one, so this drops blank entries.
  files.removeAll(QString());
  if (files.size() > MaxRecentFiles) files.resize(MaxRecentFiles);
  return files;
}

void FileSession::SetRecentFiles(const QStringList& files) {
  if (!SettingsFileFault().empty()) return;
  QSettings(SettingsOrganisation, SettingsApplication).setValue(RecentFilesKey, files);
  UpdateRecentMenu();
}

void FileSession::RememberFile(const std::string& path) {
  // The absolute path makes one file opened by different relative names a single entry. Removing
  // it before prepending moves a known file to the top without a duplicate, and a ninth entry
  // pushes out the oldest.
  const QString absolute = QFileInfo(QString::fromStdString(path)).absoluteFilePath();
  QStringList files = RecentFiles();
  files.removeAll(absolute);
  files.prepend(absolute);
  while (files.size() > MaxRecentFiles) files.removeLast();
  SetRecentFiles(files);
}

void FileSession::UpdateRecentMenu() {
  if (!recentMenu_) return;
  recentMenu_->clear();
  const QStringList files = RecentFiles();
  int k = 0;
  for (const QString& file : files) {
    // The number becomes the access key, 1 to 8. The name is filled in last, so a "%1" inside it
    // is not taken for a placeholder.
    QAction* a = recentMenu_->addAction(QStringLiteral("&%1 %2").arg(++k).arg(MenuText(file)));
    a->setObjectName(QStringLiteral("Recent%1").arg(k));
    // The name is captured by value because the list it comes from ends with this method.
    connect(a, &QAction::triggered, this, [this, file] { OpenRecent(file); });
  }
  recentMenu_->setEnabled(!files.isEmpty());
}

void FileSession::OpenRecent(const QString& file) {
  // Checked before MaySave, so a missing file leads to no save question.
  if (!QFileInfo::exists(file)) {
    QStringList files = RecentFiles();
    files.removeAll(file);
    SetRecentFiles(files);
    std::string text = "\"";
    text.append(Printable(file.toStdString()))
        .append("\" is no longer there; it has been taken off the list.");
    dialogs_.MessageDlg(text, MsgType::Warning, MsgButtons::Ok);
    return;
  }
  if (!MaySave()) return;
  openFileName_ = file.toStdString();
  if (!ReadPuzzle(openFileName_)) return;
  // The menu action has no caller to finish the job, so the candidates and the repaint are done
  // here.
  board_.FindPossibilities();
  host_.Repaint();
}

// ---- the clipboard and the generator ---------------------------------------------------------

void FileSession::Copy() const {
  QGuiApplication::clipboard()->setText(
      QString::fromStdString(FormatTextPuzzle(board_, board_.CharSet)));
}

bool FileSession::Paste() {
  TextPuzzleOptions options;
  options.symbols = board_.CharSet;
  // The first puzzle of the text, in any form the reader takes; else the first fault.
  const std::vector<TextEntry> entries =
      ReadTextEntries(QGuiApplication::clipboard()->text().toStdString(), options);
  if (entries.empty()) {
    dialogs_.MessageDlg("The clipboard holds no puzzle.", MsgType::Error, MsgButtons::Ok);
    return false;
  }
  // When every entry has a fault, the first entry is used for its message; the empty case has
  // already returned, so front() is valid.
  const auto found = std::find_if(entries.begin(), entries.end(),
                                  [](const TextEntry& e) { return e.fault.empty(); });
  const TextEntry& entry = found != entries.end() ? *found : entries.front();
  const int cells = static_cast<int>(entry.text.size());
  // Sides such as 6 or 12 fit more than one box shape: the size dialog asks which.
  if (entry.fault.empty() && BoxShapesFor(cells).size() > 1) {
    int w = 0, h = 0;
    if (!dialogs_.SelectPuzzleSize(w, h)) return false;
    // Boxes of 3x2 make a side of 6 and 36 cells; any other product than the pasted count is
    // refused before the save question.
    if (w * h * w * h != cells) {
      dialogs_.MessageDlg("The pasted puzzle has " + std::to_string(cells) + " cells; boxes of " +
                              std::to_string(w) + "x" + std::to_string(h) + " make a board of " +
                              std::to_string(w * h * w * h) + ".",
                          MsgType::Error, MsgButtons::Ok);
      return false;
    }
    options.boxWidth = w;
    options.boxHeight = h;
  }
  // Has to come before the parse, which writes straight into board_.
  if (!MaySave()) return false;
  // A new game of that size with the digits as locked givens, and a fresh history; a text that is
  // no puzzle leaves the board as it was.
  const std::string fault =
      entry.fault.empty() ? ParseTextPuzzle(entry.text, options, board_) : entry.fault;
  if (!fault.empty()) {
    dialogs_.MessageDlg("This is not a puzzle: " + fault + ".", MsgType::Error, MsgButtons::Ok);
    return false;
  }
  LeaveCollection();
  host_.StartTakenOver();
  return true;
}

bool FileSession::NewPuzzle() {
  if (!MaySave()) return false;
  bool seedGiven = false;
  // The dialog edits a copy, so cancelling keeps the earlier choices; confirmed ones are stored
  // and offered next time.
  GenerateOptions options = newPuzzle_;
  if (!dialogs_.NewPuzzle(options, seedGiven)) return false;
  // Draws a seed from 0 to 999999999, as the bound itself is excluded.
  if (!seedGiven) options.seed = QRandomGenerator::global()->bounded(1000000000u);
  newPuzzle_ = options;
  Generated made;
  // The callback fills made by reference, so it must have finished when RunSearch returns. Its
  // result tells the host only whether the search was cancelled; finding no puzzle is read from
  // made.ok.
  host_.RunSearch("Making a new puzzle", [&](SearchControl* c) {
    made = GeneratePuzzle(options, c);
    return made.cancelled ? SearchCancelled : 0;
  });
  if (made.cancelled) return false;  // the board as it was
  if (!made.ok) {
    dialogs_.MessageDlg("No " + PuzzleLabel(options) + " puzzle was found within " +
                            std::to_string(options.attempts) +
                            " full boards; try another seed or level.",
                        MsgType::Warning, MsgButtons::Ok);
    return false;
  }
  // Like a pasted puzzle: its digits locked givens, a fresh history; the symbols stay.
  board_.SetBoxSize(made.board.BoxWidth, made.board.BoxHeight);
  // Only the box size and the cells are copied from the generated board.
  board_.Cells = made.board.Cells;
  board_.FindPossibilities();
  LeaveCollection();
  host_.StartTakenOver();
  host_.ShowNote(PuzzleLabel(options));
  return true;
}

// ---- saving and the save question ------------------------------------------------------------

bool FileSession::SaveAs() {
  // Asks for a name each time, offering the one last used here.
  if (!dialogs_.SaveFileName(saveFileName_)) return false;
  const std::string fault = SavePuzzleFile(saveFileName_, board_);
  if (!fault.empty()) {
    dialogs_.MessageDlg(fault, MsgType::Error, MsgButtons::Ok);
    return false;
  }
  // Only after a successful write: a failed save leaves the board counted as changed.
  MarkClean();
  RememberFile(saveFileName_);
  return true;
}

void FileSession::MarkClean() {
  // Changed serialises with the same {1, 1} and drops the same two leading bytes, so moving the
  // cursor is no change. The two expressions must stay alike, or each board would look changed.
  cleanState_ = SerializeBuffer(board_, {1, 1}).substr(2);
}

bool FileSession::Changed() const {
  if (SerializeBuffer(board_, {1, 1}).substr(2) == cleanState_) return false;
  const int n = board_.GridSize;
  for (int x = 1; x <= n; ++x)
    for (int y = 1; y <= n; ++y) {
      const TCell& cell = board_.Cells[x][y];
      // Even a board that differs counts as unchanged when it has no digit and no mark, so
      // emptying it asks nothing. The mask keeps only the bits that belong to this board size.
      if (cell.Value != 0 || (cell.Impossible.Bits() & FullMask(n)) != 0) return true;
    }
  return false;
}

bool FileSession::MaySave() {
  if (!Changed()) return true;
  switch (dialogs_.MessageDlg("Save changes to this puzzle?", MsgType::Confirmation,
                              MsgButtons::YesNoCancel)) {
    case MsgResult::Yes:
      // Cancelling the name dialog or failing to write also gives false, so the caller leaves the
      // puzzle in place.
      return SaveAs();
    case MsgResult::No:
      return true;
    // Closing the box counts as Cancel.
    default:
      return false;
  }
}

}  // namespace numquill
