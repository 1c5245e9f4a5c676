// Where the puzzle on the board came from and where it goes: the file opened or saved, a file of
// text puzzles walked one by one, the recent files, the clipboard and the generator, and whether
// the board has changed since (the save question).
#pragma once

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QStringList>
#include <cstdint>
#include <string>
#include <vector>

#include "app/dialogs.h"
#include "board/board.h"
#include "logic/generator.h"
#include "solve/host.h"

namespace numquill {

// What the session asks of the window besides repaints, boxes and long searches.
class FileSessionHost : public SolveHost {
 public:
  // A puzzle taken over from outside (a file, the clipboard, the generator) starts like a new
  // game: cell width and a fresh cursor, and a history holding only it.
  virtual void StartTakenOver() = 0;
  // A line in the step panel with no step behind it.
  virtual void ShowNote(const std::string& text) = 0;
};

class FileSession : public QObject {
  Q_OBJECT

 public:
  FileSession(Board& board, Dialogs& dialogs, FileSessionHost& host, QObject* parent = nullptr);

  // File › Open recent, Next and Previous puzzle, kept up to date from here on.
  void AttachMenus(QMenu* recent, QAction* next, QAction* previous);

  // "Open...": false when the board is to stay as it is without a repaint (the user kept a
  // changed board, or the file was refused after its error box).
  bool Open();
  // A puzzle named on the command line; true when it was read.
  bool OpenAtStart(const std::string& path);
  // Through a file of text puzzles; true when another puzzle is on the board.
  bool Next();
  bool Previous();
  // Saves under a name the user picks; false when cancelled or failed (after the error box).
  bool SaveAs();
  // The board as one line of text (as numquill-cli reads it), and back as a new puzzle; true
  // when the paste took the board.
  void Copy() const;
  bool Paste();
  // A generated puzzle, taken over like a pasted one; true when it took the board.
  bool NewPuzzle();

  // Asks "Save changes to this puzzle?" when the board has changed since it was started,
  // opened, saved or pasted and holds a digit or a mark: true to go on (saved, or not wanted),
  // false when the user cancelled or the save did not happen.
  bool MaySave();
  // The board as it was last started, opened, saved or pasted, without the cursor.
  void MarkClean();
  // A new game leaves the file of text puzzles.
  void LeaveCollection();

  // File › Open recent: the last files opened or saved, newest first, kept in the settings.
  static constexpr int MaxRecentFiles = 8;

 private:
  bool Changed() const;
  // Reads a puzzle file into the board with a fresh cursor and history; false after the error
  // box, with nothing changed.
  bool ReadPuzzle(const std::string& path);
  QStringList RecentFiles() const;
  void SetRecentFiles(const QStringList& files);
  void RememberFile(const std::string& path);
  void UpdateRecentMenu();
  void OpenRecent(const QString& file);
  // Shows a puzzle of the collection; at its opening, with what was passed over in the file.
  bool ShowCollectionPuzzle(int index, std::uint64_t skipped = 0,
                            const std::string& firstSkipped = {});
  void UpdateCollectionActions();

  Board& board_;
  Dialogs& dialogs_;
  FileSessionHost& host_;
  std::string openFileName_, saveFileName_;
  std::string cleanState_;
  QMenu* recentMenu_ = nullptr;
  QAction* next_ = nullptr;
  QAction* previous_ = nullptr;
  // A file of text puzzles being walked through, and which one is on the board.
  std::vector<std::string> collection_;
  int collectionIndex_ = 0;
  BoxShape collectionShape_;
  GenerateOptions newPuzzle_;
};

}  // namespace numquill
