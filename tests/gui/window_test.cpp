// The main window, driven the way a user drives it: menu actions, shortcuts and clicks, with the
// dialogs scripted.
#include <sys/stat.h>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMenuBar>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "app/mainwindow.h"
#include "board/textpuzzle.h"
#include "dialogs/searchprogress.h"
#include "fileio/puzzlefile.h"
#include "logic/generator.h"
#include "scripted_dialogs.h"
#include "solve/solver.h"
#include "test_util.h"

namespace numquill {

namespace {

constexpr char kPuzzle[] =
    "53..7....6..195....98....6.8...6...34..8.3..17...2...6.6....28....419..5....8..79";

// The menu as text: captions with their shortcuts, submenus indented, separators as "-".
QString MenuTree(const QList<QAction*>& actions, const QString& indent = QString()) {
  QString out;
  for (const QAction* a : actions) {
    if (a->isSeparator()) {
      out += indent + "-\n";
      continue;
    }
    out += indent + a->text();
    if (!a->shortcut().isEmpty()) out += " [" + a->shortcut().toString() + "]";
    if (a->isCheckable()) out += a->isChecked() ? " (checked)" : " (unchecked)";
    out += "\n";
    if (a->menu()) out += MenuTree(a->menu()->actions(), indent + "  ");
  }
  return out;
}

}  // namespace

class WindowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::ScriptedDialogs> dialogs;
  std::unique_ptr<TForm1> form;
  QTemporaryDir settingsDir;

  QString SettingsFile() const { return settingsDir.filePath("Marrowfen/Numquill.conf"); }
  void WriteSettingsFile(const QByteArray& text) {
    QDir().mkpath(settingsDir.filePath("Marrowfen"));
    QFile f(SettingsFile());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("[General]\n" + text);
  }
  QString StoredValue(const char* name) {
    return QSettings(SettingsFile(), QSettings::IniFormat).value(name).toString();
  }
  // A fresh window, as at start-up, reading the settings file as it stands.
  void Start() {
    form.reset();
    dialogs = std::make_unique<test::ScriptedDialogs>();
    form = std::make_unique<TForm1>(dialogs.get());
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(form->view(), key, modifiers);
    // The click lets Shift go; a key within 5 ms of that would count as shifted (NumLock rule).
    if (modifiers.testFlag(Qt::ShiftModifier)) QTest::qWait(10);
  }

  QAction* Action(const char* name) {
    QAction* a = form->findChild<QAction*>(name);
    if (!a) qFatal("no action %s", name);
    return a;
  }
  void Trigger(const char* name) { Action(name)->trigger(); }
  QPoint CellCentre(int column, int row) {
    const BoardGeometry& g = form->geometry();
    return {g.OffsetX + (column - 1) * g.CellWidth + g.CellWidth / 2,
            g.OffsetY + (row - 1) * g.CellWidth + g.CellWidth / 2};
  }
  void Click(int column, int row, Qt::MouseButton button = Qt::LeftButton,
             Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseClick(form->view(), button, modifiers, CellCentre(column, row));
  }
  void Load(const std::string& text) {
    form->board() = test::FromText(text);
    form->Repaint();
  }
  TColor PixelAt(QPoint p) { return FromQColor(QColor::fromRgb(form->image().pixel(p))); }
  // Pixels of a colour in the cell at column, row.
  int PixelsInCell(int column, int row, TColor color) {
    const BoardGeometry& g = form->geometry();
    int found = 0;
    for (int dx = 0; dx < g.CellWidth; ++dx)
      for (int dy = 0; dy < g.CellWidth; ++dy)
        found += PixelAt({g.OffsetX + (column - 1) * g.CellWidth + dx,
                          g.OffsetY + (row - 1) * g.CellWidth + dy}) == color;
    return found;
  }

 private slots:
  // The tests keep their settings in a folder of their own, never the user's.
  void initTestCase() {
    QVERIFY(settingsDir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
  }
  void init() {
    QFile::remove(SettingsFile());
    Start();
  }
  void cleanup() { form.reset(); }

  void startUp() {
    QCOMPARE(form->windowTitle(), QString("Numquill - Entering 0"));
    QCOMPARE(form->view()->size(), QSize(392, 402));
    QCOMPARE(form->geometry().CellWidth, 41);
    QCOMPARE(form->geometry().OffsetX, 11);
    QCOMPARE(form->geometry().OffsetY, 16);
    Board& b = form->board();
    QCOMPARE(b.GridSize, 9);
    QCOMPARE(b.CurrentDigit, 0);
    for (int x = 1; x <= 9; ++x)
      for (int y = 1; y <= 9; ++y) {
        QCOMPARE(b.Cells[x][y].Value, 0);
        for (int d = 1; d <= 9; ++d) QVERIFY(b.Cells[x][y].Possible[d]);
      }
    QCOMPARE(form->SelCell().GetPos(), (TPoint{1, 1}));
    QCOMPARE(form->SelCell().FColor, clRed);
    QCOMPARE(form->history().UndoList.size(), size_t{1});
    Trigger("Undo1");
    QCOMPARE(form->history().UndoList.size(), size_t{1});
    QVERIFY(form->KeyboardMode());
    // The face colour around the board, the board's paper inside.
    QCOMPARE(form->image().pixelColor(2, 2), form->view()->palette().color(QPalette::Window));
    QCOMPARE(form->image().pixelColor(11 + 5 * 41 - 3, 16 + 5 * 41 - 3),
             form->view()->palette().color(QPalette::Base));
  }

  void menuTree() {
    const QString expected =
        "&File\n"
        "  &New\n"
        "    &This size [Ctrl+N]\n"
        "    Other size... [Ctrl+Shift+N]\n"
        "    -\n"
        "    2x2\n"
        "    3x3\n"
        "    4x4\n"
        "    5x5\n"
        "  New puzzle... [F9]\n"
        "  &Reset [Ctrl+R]\n"
        "  &Open... [Ctrl+O]\n"
        "  Open recent\n"
        "  Next puzzle [Alt+Right]\n"
        "  Previous puzzle [Alt+Left]\n"
        "  &Save... [Ctrl+S]\n"
        "  Export picture...\n"
        "  Print...\n"
        "  &Quit [Ctrl+Q]\n"
        "&Edit\n"
        "  &Undo [Ctrl+Z]\n"
        "  &Redo [Ctrl+Y]\n"
        "  Copy puzzle as text [Ctrl+Ins]\n"
        "  Paste puzzle [Shift+Ins]\n"
        "  -\n"
        "  &Options\n"
        "    &Cursor color... [Ctrl+C]\n"
        "    Use keyboard [Ctrl+K] (checked)\n"
        "    Change character set... [Ctrl+H]\n"
        "    Increase cursor size [Ctrl+I]\n"
        "    Decrease cursor size [Ctrl+D]\n"
        "    Entered digit highlight color...\n"
        "    Possible cell highlight color...\n"
        "&Locking\n"
        "  &Lock all [Ctrl+L]\n"
        "  &Unlock all [Ctrl+U]\n"
        "&Solve\n"
        "  &Single cell [F2]\n"
        "  &Complete puzzle [F3]\n"
        "  Solve (Brute force) [F4]\n"
        "  Check for unique solution [F5]\n"
        "  -\n"
        "  Explain next step [F6]\n"
        "  Apply step [F7]\n"
        "  Rate puzzle [F8]\n"
        "  Check entries [F10]\n"
        "&Help\n"
        "  &Quick start [F1]\n"
        "  &About...\n";
    QCOMPARE(MenuTree(form->menuBar()->actions()), expected);
  }

  void newGameSizes_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("n");
    QTest::newRow("2x2") << "N2x21" << 4;
    QTest::newRow("3x3") << "N3x31" << 9;
    QTest::newRow("4x4") << "N4x41" << 16;
    QTest::newRow("5x5") << "N5x51" << 25;
  }
  void newGameSizes() {
    QFETCH(QString, action);
    QFETCH(int, n);
    form->SelCell().FColor = 0x00FF0000;
    Click(2, 2);
    Trigger(action.toUtf8().constData());
    QCOMPARE(form->board().GridSize, n);
    QCOMPARE(form->geometry().CellWidth, (392 - 16) / n);
    QCOMPARE(form->SelCell().FColor, clRed);
    QCOMPARE(form->SelCell().GetPos(), (TPoint{1, 1}));
    QCOMPARE(form->history().UndoList.size(), size_t{1});
    Trigger("New1");  // "This size" keeps the box sizes
    QCOMPARE(form->board().GridSize, n);
  }

  void resetKeepsLockedAndHistory() {
    Load(kPuzzle);
    form->board().Cells[1][1].Impossible.Set(4, true);
    form->board().Cells[2][1].Locked = false;  // the 3 in column 2 is the user's own
    form->AddToUndo();
    Trigger("Reset1");
    QCOMPARE(form->board().Cells[1][1].Value, 5);
    QVERIFY(form->board().Cells[1][1].Impossible[4]);
    QCOMPARE(form->board().Cells[2][1].Value, 0);
    Trigger("Undo1");
    QCOMPARE(form->board().Cells[2][1].Value, 3);
  }

  void pointerEditsAndHistory() {
    form->board().CurrentDigit = 5;
    Click(2, 3);
    QCOMPARE(form->board().Cells[2][3].Value, 5);
    QVERIFY(!form->board().Cells[2][9].Possible[5]);
    Click(2, 3, Qt::RightButton);
    QVERIFY(form->board().Cells[2][3].Locked);
    Click(4, 4, Qt::LeftButton, Qt::ShiftModifier);
    QVERIFY(form->board().Cells[4][4].Impossible[5]);
    QCOMPARE(form->SelCell().GetPos(), (TPoint{4, 4}));
    QCOMPARE(form->history().UndoList.size(), size_t{4});

    // Undo and redo through their shortcuts.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(!form->board().Cells[4][4].Impossible[5]);
    QCOMPARE(form->SelCell().GetPos(), (TPoint{2, 3}));
    QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(form->board().Cells[2][3].Value, 0);
    QVERIFY(form->board().Cells[2][9].Possible[5]);
    QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);  // nothing left to undo
    QCOMPARE(form->history().UndoList.size(), size_t{1});
    QTest::keyClick(form.get(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(form->board().Cells[2][3].Value, 5);
    QVERIFY(!form->board().Cells[2][9].Possible[5]);
    QCOMPARE(form->history().RedoList.size(), size_t{2});
    QVERIFY(dialogs->shown.empty());
  }

  void doubleClickIsTwoPresses() {
    // X11 delivers a double click as press, release, double-click, release.
    Load(kPuzzle);
    QTest::mouseClick(form->view(), Qt::RightButton, {}, CellCentre(1, 1));
    QVERIFY(!form->board().Cells[1][1].Locked);
    QTest::mouseDClick(form->view(), Qt::RightButton, {}, CellCentre(1, 1));
    QVERIFY(form->board().Cells[1][1].Locked);
  }

  void solvedBoardAnnouncesOnEveryPress() {
    Load("534678912672195348198342567859761423426853791713924856961537284287419635345286179");
    QTest::mouseClick(form->view(), Qt::MiddleButton, {}, QPoint(1, 1));
    Click(9, 9, Qt::RightButton);
    QCOMPARE(dialogs->shown.size(), size_t{2});
    QCOMPARE(dialogs->shown[1], (test::Box{MsgType::Information, msg::Solved}));
  }

  void completeWithDeadCellAnsweredYes() {
    // Row 1 holds 1..8 and column 9 a 9 lower down: the last cell of row 1 has no candidate.
    Load("12345678.........9" + std::string(81 - 18, '.'));
    form->board().CurrentDigit = 0;
    dialogs->answers = {MsgResult::Yes};
    const size_t before = form->history().UndoList.size();
    Trigger("Completepuzzle1");
    const std::vector<test::Box> expected{{MsgType::Warning, msg::NotSure},
                                          {MsgType::Confirmation, msg::TryPossibilities},
                                          {MsgType::Error, msg::CantSolve},
                                          {MsgType::Warning, msg::DeadEnd}};
    QCOMPARE(test::Describe(dialogs->shown), test::Describe(expected));
    QCOMPARE(form->history().UndoList.size(), before + 1);  // the command records one step
  }

  void solveCommandsMessages() {
    Load(kPuzzle);
    Trigger("Checkforuniquesolution1");
    QCOMPARE(dialogs->shown.back(), (test::Box{MsgType::Information, msg::Unique}));
    QCOMPARE(form->board().Cells[3][1].Value, 0);  // the board is left as it was
    Trigger("Solveusingbruteforce1");
    QCOMPARE(dialogs->shown.back(), (test::Box{MsgType::Information, msg::Solved}));
    QCOMPARE(form->board().Cells[3][1].Value, 4);
    const size_t boxes = dialogs->shown.size(), recorded = form->history().UndoList.size();
    for (const char* name :
         {"Singlecell1", "Completepuzzle1", "Solveusingbruteforce1", "Checkforuniquesolution1"})
      Trigger(name);  // a full board: nothing at all happens
    QCOMPARE(dialogs->shown.size(), boxes);
    QCOMPARE(form->history().UndoList.size(), recorded);
    Trigger("Undo1");
    QCOMPARE(form->board().Cells[3][1].Value, 0);
    QCOMPARE(form->ProgressBoxesShown(), 0);  // quick searches show no progress box
  }

  void longSearchShowsProgressAndCancelRestores() {
    Load("12345678." + std::string(72, '.'));  // counting places the 9, then trials are needed
    form->AddToUndo();
    const std::string before = SerializeBuffer(form->board(), {1, 1});
    const auto undo = form->history().UndoList;
    const QImage shownBefore = form->image();
    // Its first completion takes a few dozen trials: at 50 ms each, well past the box's delay.
    form->searchThrottleMicros = 50000;
    dialogs->answers = {MsgResult::Yes};
    bool sawBox = false, boardShownChanging = false, inputHeld = false;
    QTimer::singleShot(TForm1::ProgressDelayMs + 300, this, [&] {
      auto* box = form->findChild<SearchProgress*>();
      sawBox = box && box->isVisible();
      boardShownChanging = form->image() != shownBefore;
      // Clicks and shortcuts do nothing while the search runs.
      form->board().CurrentDigit = 4;
      Click(5, 5);
      QTest::keyClick(form->view(), Qt::Key_Z, Qt::ControlModifier);
      inputHeld = form->history().UndoList == undo && form->Searching();
      if (box) QTest::mouseClick(box->CancelButton, Qt::LeftButton);
    });
    Trigger("Completepuzzle1");
    QVERIFY(sawBox);
    QVERIFY(boardShownChanging);
    QVERIFY(inputHeld);
    QVERIFY(!form->Searching());
    QCOMPARE(SerializeBuffer(form->board(), {1, 1}), before);
    QCOMPARE(form->history().UndoList, undo);
    QCOMPARE(test::Describe(dialogs->shown),
             test::Describe({{MsgType::Warning, msg::NotSure},
                             {MsgType::Confirmation, msg::TryPossibilities}}));
    QCOMPARE(form->image(), shownBefore);  // painted as before the command
  }

  void escapeCancelsBeforeTheBoxShows() {
    form->searchThrottleMicros = 20000;
    const std::string before = SerializeBuffer(form->board(), {1, 1});
    const QImage shownBefore = form->image();
    for (const char* command : {"Checkforuniquesolution1", "Solveusingbruteforce1"}) {
      QTimer::singleShot(200, this, [&] { QTest::keyClick(form->view(), Qt::Key_Escape); });
      Trigger(command);
      QCOMPARE(form->ProgressBoxesShown(), 0);
      QVERIFY(dialogs->shown.empty());
      QCOMPARE(SerializeBuffer(form->board(), {1, 1}), before);
      QCOMPARE(form->image(), shownBefore);  // the search's board is not left on the screen
    }
  }

  void explainShowsTheStepAndApplyMakesIt() {
    Load(kPuzzle);
    form->AddToUndo();
    const QSize viewSize = form->view()->size();
    const QImage before = form->image();
    auto count = [&](int column, int row, TColor color) {
      return PixelsInCell(column, row, color);
    };
    QCOMPARE(count(7, 9, StepCellColor), 0);
    // A hint in three presses: where to look, then the pattern, then what it does.
    Trigger("Explainnextstep1");
    QCOMPARE(form->PanelText(), QString("Look at box 9: Hidden single."));
    QVERIFY(form->ShownStep());
    QCOMPARE(form->view()->size(), viewSize);  // the window grew by the panel, not the board
    QCOMPARE(count(7, 9, StepCellColor), 0);
    QCOMPARE(count(7, 9, StepUnitColor), 0);
    // The pattern: the cell tinted, its box outlined.
    Trigger("Explainnextstep1");
    QVERIFY(form->PanelText().startsWith("Look at box 9: Hidden single. Its pattern is marked"));
    QVERIFY(count(7, 9, StepCellColor) > 100);
    QVERIFY(count(9, 7, StepUnitColor) > 20 && count(8, 8, StepUnitColor) == 0);
    QCOMPARE(count(6, 9, StepUnitColor), 0);
    QCOMPARE(count(7, 9, StepPlacementColor), 0);
    // What it does: the placement framed in green.
    Trigger("Explainnextstep1");
    QCOMPARE(form->PanelText(), QString("Hidden single: in box 9, 1 fits only r9c7."));
    QVERIFY(count(7, 9, StepCellColor) > 100);
    QVERIFY(count(7, 9, StepPlacementColor) > 20);
    QVERIFY(dialogs->shown.empty());

    // Apply: the digit goes in as if typed, one undo record, panel and marks gone.
    const size_t recorded = form->history().UndoList.size();
    Trigger("Applystep1");
    QCOMPARE(form->board().Cells[7][9].Value, 1);
    QVERIFY(!form->board().Cells[7][9].Locked);
    QCOMPARE(form->history().UndoList.size(), recorded + 1);
    QVERIFY(!form->ShownStep());
    QCOMPARE(form->PanelText(), QString());
    QCOMPARE(form->view()->size(), viewSize);
    Trigger("Undo1");
    QCOMPARE(form->image(), before);  // everything as it was, to the pixel
    // Apply at the first press makes the whole step.
    Trigger("Explainnextstep1");
    QCOMPARE(form->PanelText(), QString("Look at box 9: Hidden single."));
    Trigger("Applystep1");
    QCOMPARE(form->board().Cells[7][9].Value, 1);
    Trigger("Undo1");

    // Esc, and any edit, take the step away.
    Trigger("Explainnextstep1");
    QVERIFY(form->ShownStep());
    Key(Qt::Key_Escape);
    QVERIFY(!form->ShownStep());
    QCOMPARE(form->image(), before);
    Trigger("Explainnextstep1");
    Trigger("Lockall1");
    QVERIFY(!form->ShownStep());

    // Apply with nothing shown finds the step itself.
    const size_t beforeApply = form->history().UndoList.size();
    Trigger("Applystep1");
    QCOMPARE(form->history().UndoList.size(), beforeApply + 1);
  }

  // Once a step has been shown, the window keeps its height whatever the panel says, or not.
  void panelKeepsTheWindowSteady() {
    Load(kPuzzle);
    Trigger("Explainnextstep1");
    const QSize window = form->size(), view = form->view()->size();
    Key(Qt::Key_Escape);
    QCOMPARE(form->PanelText(), QString());
    QCOMPARE(form->size(), window);
    Load("11" + std::string(79, '.'));
    Trigger("Explainnextstep1");  // a fault, another sentence
    QCOMPARE(form->size(), window);
    Load(std::string(81, '.'));
    Trigger("Explainnextstep1");  // several solutions: the longest sentence of the three
    QVERIFY(!form->PanelText().isEmpty());
    QCOMPARE(form->size(), window);
    Trigger("New1");
    QCOMPARE(form->size(), window);
    QCOMPARE(form->view()->size(), view);
  }

  // Entries judged by the givens' solution: two wrong ones named and drawn in red; Explain's
  // fault names them the same way; a puzzle of several solutions cannot be judged.
  void checkEntriesMarksWrongDigits() {
    Load(kPuzzle);  // its digits are locked givens
    auto enter = [&](int x, int y, int digit) {
      form->board().CurrentDigit = static_cast<std::uint8_t>(digit);
      form->board().EnterDigit(x, y);
      form->board().FindPossibilities();
    };
    const std::string solution = [] {
      Board b = test::FromText(kPuzzle);
      SolveBruteForce(b, false);
      return FormatTextPuzzle(b);
    }();
    auto solved = [&](int x, int y) { return solution[(y - 1) * 9 + (x - 1)] - '0'; };
    // Two wrong digits that are still candidates, and one right one.
    std::vector<std::pair<int, int>> wrong;
    for (int y = 1; y <= 9 && wrong.size() < 2; ++y)
      for (int x = 1; x <= 9 && wrong.size() < 2; ++x) {
        const TCell& c = form->board().Cells[x][y];
        if (c.Value != 0 || (wrong.size() == 1 && (x == wrong[0].first || y == wrong[0].second)))
          continue;
        for (int d = 1; d <= 9; ++d)
          if (c.Possible[d] && d != solved(x, y)) {
            enter(x, y, d);
            wrong.emplace_back(x, y);
            break;
          }
      }
    QCOMPARE(wrong.size(), size_t{2});
    int rx = 0, ry = 0;
    for (int y = 9; y >= 1 && !rx; --y)
      for (int x = 9; x >= 1 && !rx; --x)
        if (form->board().Cells[x][y].Value == 0 &&
            form->board().Cells[x][y].Possible[solved(x, y)]) {
          enter(x, y, solved(x, y));
          rx = x, ry = y;
        }
    form->board().CurrentDigit = 0;
    form->Repaint();
    Trigger("Checkentries1");
    const Board& b = form->board();
    std::string expected;
    for (const auto& [x, y] : wrong)
      expected += (expected.empty() ? "" : ". ") + std::string("r") + std::to_string(y) + "c" +
                  std::to_string(x) + " holds " + std::to_string(b.Cells[x][y].Value) +
                  "; the solution has " + std::to_string(solved(x, y)) + " there";
    QCOMPARE(form->PanelText(), QString::fromStdString(expected + "."));
    // The wrong digits red, the right one not.
    auto redInk = [&](int x, int y) { return PixelsInCell(x, y, clRed); };
    for (const auto& [x, y] : wrong) QVERIFY(redInk(x, y) > 20);
    QCOMPARE(redInk(rx, ry), 0);
    // The board has no solution now: Explain says so and names the same entries.
    Key(Qt::Key_Escape);
    Trigger("Explainnextstep1");
    QVERIFY2(form->PanelText().startsWith("Fault: ") &&
                 form->PanelText().endsWith(QString::fromStdString(expected + ".")),
             qPrintable(form->PanelText()));
    for (const auto& [x, y] : wrong) QVERIFY(redInk(x, y) > 20);

    // Givens of several solutions, and none at all.
    Load("1" + std::string(80, '.'));
    Trigger("Checkentries1");
    QCOMPARE(form->PanelText(),
             QString("The givens (locked cells) have several solutions, so the entries cannot be "
                     "judged."));
    Trigger("Unlockall1");
    Trigger("Checkentries1");
    QVERIFY(form->PanelText().startsWith("There are no givens"));
  }

  void explainNamesAFaultAndRateReportsTheLevel() {
    Load("11" + std::string(79, '.'));
    Trigger("Explainnextstep1");
    QCOMPARE(form->PanelText(), QString("Fault: 1 appears twice in row 1 (r1c1 and r1c2)."));
    Load(kPuzzle);
    Trigger("Ratepuzzle1");
    QCOMPARE(dialogs->shown.size(), size_t{1});
    QCOMPARE(dialogs->shown[0].kind, std::string("information"));
    const Rating rating = RatePuzzle(form->board());
    char score[64];
    std::snprintf(score, sizeof score, "Score: %.1f (ER %.1f, EP %.1f, ED %.1f)\n", rating.er,
                  rating.er, rating.ep, rating.ed);
    QVERIFY2(dialogs->shown[0].text.starts_with("Level: easy\n" + std::string(score)),
             dialogs->shown[0].text.c_str());
    QVERIFY(dialogs->shown[0].text.find("\n  Hidden Single: ") != std::string::npos);
    QCOMPARE(form->board().Cells[3][1].Value, 0);  // rating leaves the board as it was
  }

  // Rate judges the puzzle, not how far the player has come: a generated medium puzzle, half
  // filled in, is still medium; the next step is rated from where the player stands.
  void rateJudgesTheGivensOfAHalfPlayedPuzzle() {
    GenerateOptions options;
    options.level = Level::Medium;
    options.seed = 4242;
    const Generated made = GeneratePuzzle(options);
    QVERIFY(made.ok);
    Board solved = made.board;
    QCOMPARE(SolveBruteForce(solved, false), 1);
    form->board() = made.board;
    int empty = 0;
    for (int y = 1; y <= 9; ++y)
      for (int x = 1; x <= 9; ++x) empty += made.board.Cells[x][y].Value == 0;
    // The first half of the empty cells, row by row, filled in as entries.
    int filled = 0;
    for (int y = 1; y <= 9; ++y)
      for (int x = 1; x <= 9; ++x)
        if (form->board().Cells[x][y].Value == 0 && filled < empty / 2) {
          form->board().Cells[x][y].Value = solved.Cells[x][y].Value;
          ++filled;
        }
    form->board().FindPossibilities();
    Trigger("Ratepuzzle1");
    QCOMPARE(dialogs->shown.size(), size_t{1});
    const std::string& text = dialogs->shown[0].text;
    QVERIFY2(text.starts_with("Level: " + std::string(LevelName(made.rating.level)) + "\n"),
             text.c_str());
    QVERIFY2(text.find("\n\nRated: the givens (locked cells).\nNext step from here: ") !=
                 std::string::npos,
             text.c_str());
    QCOMPARE(form->board().Cells[1][1].Value, made.board.Cells[1][1].Value == 0
                                                  ? solved.Cells[1][1].Value
                                                  : made.board.Cells[1][1].Value);
    // Without locked cells, the board as it stands is rated, and said to be.
    Trigger("Unlockall1");
    Trigger("Ratepuzzle1");
    QVERIFY(dialogs->shown.back().text.find("Rated: the board as it stands") != std::string::npos);
  }

  void newPuzzleArrivesLikeAPastedOne() {
    Load(kPuzzle);
    const std::string before = SerializeBuffer(form->board(), {1, 1});
    dialogs->puzzles = {std::nullopt};  // cancelled: nothing changes
    Trigger("Newpuzzle1");
    QCOMPARE(SerializeBuffer(form->board(), {1, 1}), before);

    GenerateOptions asked;
    asked.boxWidth = 3;
    asked.boxHeight = 2;
    asked.level = Level::Easy;
    asked.symmetry = Symmetry::Rotate;
    asked.seed = 5;
    dialogs->puzzles = {asked};
    Trigger("Newpuzzle1");
    Board& b = form->board();
    QCOMPARE(b.GridSize, 6);
    QCOMPARE(FormatTextPuzzle(b), FormatTextPuzzle(GeneratePuzzle(asked).board));
    for (int x = 1; x <= 6; ++x)
      for (int y = 1; y <= 6; ++y) QCOMPARE(b.Cells[x][y].Locked, b.Cells[x][y].Value != 0);
    QCOMPARE(form->history().UndoList.size(), size_t{1});
    QCOMPARE(form->PanelText(), QString("6x6 (3x2 boxes) easy, rotate, seed 5"));
    QCOMPARE(form->geometry().CellWidth, (392 - 16) / 6);
    // The note is no step: Apply finds the first one.
    Trigger("Applystep1");
    QCOMPARE(form->history().UndoList.size(), size_t{2});
    QCOMPARE(form->PanelText(), QString());
  }

  void makingAPuzzleCountsItsTrialsAndKeepsItsBoardsHidden() {
    Load(kPuzzle);
    const std::string before = SerializeBuffer(form->board(), {1, 1});
    const QImage shownBefore = form->image();
    form->searchThrottleMicros = 2000;  // thousands of trials: seconds
    GenerateOptions asked;
    asked.seed = 7;
    dialogs->puzzles = {asked};
    QString status;
    bool boardAsItWas = false;
    QTimer::singleShot(TForm1::ProgressDelayMs + 300, this, [&] {
      auto* box = form->findChild<SearchProgress*>();
      if (!box) return;
      status = box->findChild<QLabel*>("Status")->text();
      // The generator's boards would show the new puzzle's solution.
      boardAsItWas = form->image() == shownBefore;
      QTest::mouseClick(box->CancelButton, Qt::LeftButton);
    });
    Trigger("Newpuzzle1");
    QVERIFY2(status.contains(" trials, ") && !status.startsWith("0 trials"), qPrintable(status));
    QVERIFY(boardAsItWas);
    QCOMPARE(SerializeBuffer(form->board(), {1, 1}), before);  // cancelled: as it was
  }

  void deleteBackspaceAndTheClipboardKeys() {
    for (const Qt::Key clear : {Qt::Key_Delete, Qt::Key_Backspace}) {
      Key(Qt::Key_5);
      QCOMPARE(form->board().Cells[1][1].Value, 5);
      Key(clear);  // as 0 does: the cell cleared, the caption says so
      QCOMPARE(form->board().Cells[1][1].Value, 0);
      QCOMPARE(form->board().CurrentDigit, 0);
      QCOMPARE(form->windowTitle(), QString("Numquill - Entering 0"));
    }
    Load(kPuzzle);
    Key(Qt::Key_Insert, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString(kPuzzle));
    QGuiApplication::clipboard()->setText(QString(16, '.'));
    // Shift with keypad 0 is a digit for the board (NumLock), never Paste.
    QTest::keyClick(form->view(), Qt::Key_Insert, Qt::ShiftModifier | Qt::KeypadModifier);
    QCOMPARE(form->board().GridSize, 9);
    Key(Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(form->board().GridSize, 4);
    // Ctrl+Shift+C and V are marks of C and V again on boards that have them.
    form->NewGame(4, 4);
    Key(Qt::Key_C, Qt::ShiftModifier);
    QVERIFY(form->board().Cells[1][1].Impossible[12]);
  }

  void faultsAreDrawnInRed() {
    const QImage clean = form->image();
    Load("5...5" + std::string(76, '.'));  // 5 twice in row 1
    const BoardGeometry& g = form->geometry();
    auto redIn = [&](int column, int row) {
      for (int x = 0; x < g.CellWidth; ++x)
        for (int y = 0; y < g.CellWidth; ++y)
          if (PixelAt({g.OffsetX + (column - 1) * g.CellWidth + x,
                       g.OffsetY + (row - 1) * g.CellWidth + y}) == clRed)
            return true;
      return false;
    };
    QVERIFY(redIn(1, 1));
    QVERIFY(redIn(5, 1));
    QVERIFY(!redIn(2, 1));
    // An empty cell with no candidate left: a red frame.
    Load("12345678." + std::string(72, '.'));
    form->board().Cells[9][1].Impossible.Set(9, true);
    form->board().FindPossibilities();
    form->Repaint();
    QVERIFY(redIn(9, 1));
    QVERIFY(!redIn(8, 1));
    // A board without faults paints as before.
    Load(std::string(81, '.'));
    QCOMPARE(form->image(), clean);
  }

  void changedBoardsAskBeforeTheyGo() {
    QTemporaryDir dir;
    const std::string path = dir.filePath("kept.sdk").toStdString();
    // Unchanged or empty: no question, whatever goes.
    Trigger("New1");
    Trigger("N4x41");
    QVERIFY(dialogs->shown.empty());
    form->board().CurrentDigit = 3;
    Click(2, 2);  // a change
    const std::string changed = SerializeBuffer(form->board(), {1, 1});
    const test::Box question{MsgType::Confirmation, "Save changes to this puzzle?"};
    // Cancel: nothing happens, for every way the board could go.
    QGuiApplication::clipboard()->setText(QString(16, '.'));
    for (const char* action :
         {"New1", "Othersize1", "N2x21", "Load1", "Pastepuzzle1", "Newpuzzle1", "Quit1"}) {
      dialogs->shown.clear();
      dialogs->answers = {MsgResult::Cancel};
      Trigger(action);
      QCOMPARE(dialogs->shown, std::vector<test::Box>{question});
      QCOMPARE(SerializeBuffer(form->board(), {1, 1}), changed);
      QVERIFY(form->isVisible());
    }
    // Yes with the save dialog cancelled cancels too; Yes with a name saves and goes on.
    dialogs->answers = {MsgResult::Yes};
    Trigger("New1");
    QCOMPARE(SerializeBuffer(form->board(), {1, 1}), changed);
    dialogs->answers = {MsgResult::Yes};
    dialogs->files = {path};
    Trigger("New1");
    QVERIFY(QFile::exists(QString::fromStdString(path)));
    QCOMPARE(form->board().Cells[2][2].Value, 0);
    // Saved, then unchanged: no question; changed again, No goes on.
    dialogs->files = {path};
    Trigger("Load1");
    dialogs->shown.clear();
    Trigger("New1");
    QVERIFY(dialogs->shown.empty());
    Click(2, 2);
    dialogs->answers = {MsgResult::No};
    Trigger("Quit1");
    QVERIFY(!form->isVisible());
  }

  void windowSizeAndPlaceAreKept() {
    form->resize(700, 640);
    form->move(40, 30);
    form->close();
    Start();
    QCOMPARE(form->size(), QSize(700, 640));
    QCOMPARE(form->view()->size().height(), 640 - form->menuBar()->height());
    // The four display values are still all there is to the reading.
    QVERIFY(dialogs->shown.empty());
    QCOMPARE(StoredValue("UseKeyboard"), QString("1"));
  }

  // A stored geometry is used only when it is a sane size and partly on a screen; otherwise the
  // window comes up at its design size, and that is what the close writes back.
  void hostileGeometryIsNotRestored_data() {
    QTest::addColumn<QRect>("stored");
    QTest::addColumn<QSize>("size");  // the window's size as it comes up
    const QSize design(392, 402 + 19);
    QTest::newRow("huge") << QRect(0, 0, 32767, 32767) << design;
    QTest::newRow("sliver") << QRect(10, 10, 1, 19) << design;
    // Kept in size, and brought onto the screen.
    QTest::newRow("negative") << QRect(-30000, -30000, 500, 500) << QSize(500, 500);
    QTest::newRow("off-screen") << QRect(20000, 20000, 500, 500) << QSize(500, 500);
    QTest::newRow("sane") << QRect(20, 30, 500, 480) << QSize(500, 480);
  }
  void hostileGeometryIsNotRestored() {
    QFETCH(QRect, stored);
    QFETCH(QSize, size);
    QByteArray bytes;
    {
      QWidget probe;  // never shown: its geometry is taken as set
      probe.setGeometry(stored);
      bytes = probe.saveGeometry();
    }
    form.reset();
    {
      QSettings store(SettingsOrganisation, SettingsApplication);
      store.setValue(WindowGeometryKey, bytes);
    }
    Start();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(form->size(), QSize(size.width(), size.height() - 19 + form->menuBar()->height()));
    const QRect seen = screen & form->frameGeometry();
    QVERIFY2(seen.width() >= 100 && seen.height() >= 50, qPrintable(QString("%1,%2 %3x%4")
                                                                        .arg(form->x())
                                                                        .arg(form->y())
                                                                        .arg(form->width())
                                                                        .arg(form->height())));
    form->close();
    Start();
    QVERIFY(screen.intersects(form->frameGeometry()));
    QVERIFY(form->width() <= screen.width() && form->height() <= screen.height());
  }

  void recentFilesNewestFirstAndGoneOnesTakenOff() {
    QTemporaryDir dir;
    std::vector<std::string> paths;
    for (int k = 0; k < 10; ++k) {
      paths.push_back(dir.filePath(QString("p%1.sdk").arg(k)).toStdString());
      QCOMPARE(SavePuzzleFile(paths.back(), test::FromText(kPuzzle)), std::string());
      dialogs->files = {paths.back()};
      Trigger("Load1");
    }
    QMenu* recent = form->findChild<QMenu*>("Openrecent1");
    QCOMPARE(recent->actions().size(), 8);  // the last eight
    QVERIFY(recent->actions()[0]->text().endsWith("p9.sdk"));
    QVERIFY(recent->actions()[7]->text().endsWith("p2.sdk"));
    // Kept for the next run.
    Start();
    recent = form->findChild<QMenu*>("Openrecent1");
    QCOMPARE(recent->actions().size(), 8);
    Trigger("Recent2");  // p8
    QCOMPARE(form->board().Cells[1][1].Value, 5);
    QVERIFY(recent->actions()[0]->text().endsWith("p8.sdk"));
    // A file that has gone: a message, and off the list.
    QFile::remove(QString::fromStdString(paths[7]));
    Trigger("Recent3");
    QCOMPARE(dialogs->shown.size(), size_t{1});
    QCOMPARE(dialogs->shown[0].kind, std::string("warning"));
    QVERIFY(dialogs->shown[0].text.find("p7.sdk\" is no longer there") != std::string::npos);
    QCOMPARE(recent->actions().size(), 7);
  }

  // A settings file with a list far too long, and names that a menu would misread.
  void recentListIsReadUpToItsLimitAndEscaped() {
    QTemporaryDir dir;
    const QString amp = dir.filePath("a&b.sdk"), control = dir.filePath(
                                                     "c\x01"
                                                     "d.sdk");
    QStringList files = {amp, control};
    for (int k = 0; k < 100000; ++k) files << dir.filePath(QString("gone%1.sdk").arg(k));
    form.reset();
    QSettings(SettingsOrganisation, SettingsApplication).setValue(RecentFilesKey, files);
    Start();
    QMenu* recent = form->findChild<QMenu*>("Openrecent1");
    QCOMPARE(recent->actions().size(), 8);
    QCOMPARE(recent->actions()[0]->text(), "&1 " + dir.path() + "/a&&b.sdk");
    QCOMPARE(recent->actions()[1]->text(), "&2 " + dir.path() + "/c\\x01d.sdk");
    // Choosing one writes the list back at its length.
    QCOMPARE(SavePuzzleFile(amp.toStdString(), test::FromText(kPuzzle)), std::string());
    Trigger("Recent1");
    QCOMPARE(form->board().Cells[1][1].Value, 5);
    QCOMPARE(QSettings(SettingsOrganisation, SettingsApplication)
                 .value(RecentFilesKey)
                 .toStringList()
                 .size(),
             8);
  }

  void textFilesOpenAsCollections() {
    QTemporaryDir dir;
    const QString path = dir.filePath("set.txt");
    {
      QFile f(path);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(QByteArray("# three puzzles\n") + kPuzzle + "\n\n" + QByteArray(81, '.') + "\r\n" +
              QByteArray(16, '.') + "\n");
    }
    dialogs->files = {path.toStdString()};
    Trigger("Load1");
    QVERIFY(dialogs->shown.empty());
    QCOMPARE(FormatTextPuzzle(form->board()), std::string(kPuzzle));
    QVERIFY(form->board().Cells[1][1].Locked);
    QCOMPARE(form->PanelText(), QString("puzzle 1 of 3"));
    QVERIFY(!Action("Previouspuzzle1")->isEnabled());
    Trigger("Nextpuzzle1");
    QCOMPARE(form->board().Cells[1][1].Value, 0);
    QCOMPARE(form->PanelText(), QString("puzzle 2 of 3"));
    Trigger("Nextpuzzle1");
    QCOMPARE(form->board().GridSize, 4);
    QCOMPARE(form->PanelText(), QString("puzzle 3 of 3"));
    QVERIFY(!Action("Nextpuzzle1")->isEnabled());
    Trigger("Previouspuzzle1");
    QCOMPARE(form->board().GridSize, 9);
    QCOMPARE(form->history().UndoList.size(), size_t{1});
    // A file without a puzzle is named once, with its first fault; the board stays.
    const std::pair<QByteArray, std::string> junk[] = {
        {"1234\n", "(line 1: a 4x4 grid needs 4 rows of 4 cells; it has only 1)"},
        {QByteArray("\x7f"
                    "ELF\0\x01\n\x02\n",
                    10),
         "(line 1: a 6x6 grid needs 6 rows of 6 cells; line 2 has 1)"},
        {QByteArray(200000, '\n').replace(7, 1, "x"), "(line 8: 1 cells are not a square board"},
        {"# nothing but a comment\n", "Neither a puzzle file nor text puzzles"},
    };
    for (const auto& [bytes, fault] : junk) {
      QFile f(path);
      QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(bytes);
      f.close();
      dialogs->shown.clear();
      dialogs->files = {path.toStdString()};
      Trigger("Load1");
      QCOMPARE(dialogs->shown.size(), size_t{1});
      QVERIFY2(dialogs->shown[0].text.find("Neither a puzzle file nor text puzzles") !=
                       std::string::npos &&
                   dialogs->shown[0].text.find(fault) != std::string::npos,
               dialogs->shown[0].text.c_str());
      QCOMPARE(form->board().GridSize, 9);
    }

    // Entries that are no puzzle are skipped, a header first among them, and counted; a shape
    // asked for once serves the lines of its size only.
    {
      QFile f(path);
      QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write("Puzzles of mine\n" + QByteArray(36, '.') + "\n" + QByteArray(81, '.') + "\nxyz\n" +
              QByteArray(36, '.') + "\n");
    }
    dialogs->shown.clear();
    dialogs->sizes = {std::pair{3, 2}};
    dialogs->files = {path.toStdString()};
    Trigger("Load1");
    QCOMPARE(dialogs->shown.size(), size_t{1});
    QCOMPARE(dialogs->shown[0].kind, std::string("size"));  // asked once for the file
    QCOMPARE(form->PanelText(),
             QString("puzzle 1 of 3; 2 entries that are no puzzles were skipped (line 1: 13 cells "
                     "are not a square board of 4x4 to 25x25 cells)"));
    QCOMPARE(form->board().BoxWidth, 3);
    QCOMPARE(form->board().BoxHeight, 2);
    Trigger("Nextpuzzle1");
    QCOMPARE(form->board().GridSize, 9);
    QCOMPARE(form->PanelText(), QString("puzzle 2 of 3"));
    Trigger("Nextpuzzle1");  // past "xyz", with the shape chosen before
    QCOMPARE(form->board().BoxWidth, 3);
    QCOMPARE(form->board().BoxHeight, 2);
    QCOMPARE(dialogs->shown.size(), size_t{1});
  }

  void exportAndPrintPaintTheBoardAlone() {
    QTemporaryDir dir;
    Load(kPuzzle);
    form->board().CurrentDigit = 4;
    Click(3, 1);  // an entered digit, plain
    const std::string png = dir.filePath("board.png").toStdString();
    dialogs->files = {png};
    dialogs->answers = {MsgResult::No};  // no candidates
    Trigger("Exportpicture1");
    QImage image(QString::fromStdString(png));
    QVERIFY(!image.isNull());
    const int cell = 720 / 9, margin = cell / 3;
    QCOMPARE(image.size(), QSize(9 * cell + 2 * margin + 2, 9 * cell + 2 * margin + 2));
    auto ink = [&](int column, int row) {
      int dark = 0;
      for (int x = 4; x < cell - 4; ++x)
        for (int y = 4; y < cell - 4; ++y)
          dark += qGray(image.pixel(margin + (column - 1) * cell + x,
                                    margin + (row - 1) * cell + y)) < 128;
      return dark;
    };
    QCOMPARE(image.pixel(1, 1), qRgb(255, 255, 255));
    QCOMPARE(ink(3, 1) > 0, true);
    QVERIFY(ink(1, 1) > ink(3, 1));  // the given 5 bold, the entered 4 plain
    QCOMPARE(ink(4, 1), 0);          // an empty cell, candidates left out
    dialogs->files = {png};
    dialogs->answers = {MsgResult::Yes};
    Trigger("Exportpicture1");
    QVERIFY(ink(4, 1) == 0);
    image.load(QString::fromStdString(png));
    QVERIFY(ink(4, 1) > 0);  // asked for: the candidates are there

    for (const char* name : {"board.pdf", "board.svg"}) {
      const QString path = dir.filePath(name);
      dialogs->files = {path.toStdString()};
      Trigger("Exportpicture1");
      QFile f(path);
      QVERIFY(f.open(QIODevice::ReadOnly));
      const QByteArray bytes = f.readAll();
      // Drawings, not pictures: lines and text, and no image inside.
      if (QString(name).endsWith("pdf")) {
        QVERIFY(bytes.startsWith("%PDF-"));
        QVERIFY(bytes.trimmed().endsWith("%%EOF"));
        QVERIFY(!bytes.contains("/Subtype /Image"));
        QProcess text;
        text.start("pdftotext", {"-layout", path, "-"});
        QVERIFY2(text.waitForFinished(30000), "pdftotext (poppler-utils) is needed");
        const QString words = QString::fromUtf8(text.readAllStandardOutput()).simplified();
        QVERIFY2(words.startsWith("5 3 4 7"), qPrintable(words));
      } else {
        QVERIFY(bytes.contains("<svg") && !bytes.contains("<image"));
        QVERIFY(bytes.contains(">5</text>") && bytes.contains(">4</text>"));
      }
    }
    dialogs->files = {dir.filePath("board.gif").toStdString()};
    dialogs->shown.clear();
    Trigger("Exportpicture1");
    QCOMPARE(dialogs->shown.back().kind, std::string("error"));
    // A device is no place for a picture, and the message says a picture.
    QVERIFY(QFile::link("/dev/null", dir.filePath("null.png")));
    dialogs->files = {dir.filePath("null.png").toStdString()};
    Trigger("Exportpicture1");
    QVERIFY2(dialogs->shown.back().text.ends_with("cannot hold a picture)"),
             dialogs->shown.back().text.c_str());

    Trigger("Print1");
    QCOMPARE(dialogs->printed.size(), size_t{1});
    QCOMPARE(dialogs->printed[0].width(), 2008 / 9 * 9 + 2 * (2008 / 9 / 3) + 2);
  }

  void closingDuringASearchCancelsItAndCloses() {
    // The window manager's close, at any moment of a long search: before the progress box, and
    // with it up.
    for (const int delay : {100, TForm1::ProgressDelayMs + 300}) {
      Start();
      form->searchThrottleMicros = 20000;
      const std::string before = SerializeBuffer(form->board(), {1, 1});
      bool boxUp = false, modal = true;
      QTimer::singleShot(delay, this, [&] {
        auto* box = form->findChild<SearchProgress*>();
        boxUp = box && box->isVisible();
        // A modal box would keep the window manager's close from reaching the window at all.
        modal = QGuiApplication::modalWindow() != nullptr;
        form->windowHandle()->close();
      });
      Trigger("Solveusingbruteforce1");
      QCOMPARE(boxUp, delay > TForm1::ProgressDelayMs);
      QVERIFY(!modal);
      QTRY_VERIFY_WITH_TIMEOUT(!form->isVisible(), 2000);
      QCOMPARE(SerializeBuffer(form->board(), {1, 1}), before);
      QVERIFY(dialogs->shown.empty());
      QCOMPARE(StoredValue("UseKeyboard"), QString("1"));  // the close wrote the settings
      QFile::remove(SettingsFile());
    }
  }

  void closingAChangedBoardDuringASearchStillAsks() {
    form->board().CurrentDigit = 1;
    Click(1, 1);  // a change worth keeping
    const std::string changed = SerializeBuffer(form->board(), {1, 1});
    form->searchThrottleMicros = 20000;
    dialogs->answers = {MsgResult::Cancel};
    QTimer::singleShot(TForm1::ProgressDelayMs + 200, this, [&] { form->windowHandle()->close(); });
    Trigger("Solveusingbruteforce1");
    QTRY_VERIFY_WITH_TIMEOUT(!dialogs->shown.empty(), 2000);
    QCOMPARE(dialogs->shown.back(),
             (test::Box{MsgType::Confirmation, "Save changes to this puzzle?"}));
    QVERIFY(form->isVisible());  // Cancel: the window stays, the board as it was
    QCOMPARE(SerializeBuffer(form->board(), {1, 1}), changed);
  }

  void pipesInPlaceOfFilesAreRefused() {
    QTemporaryDir dir;
    const QByteArray fifo = QFile::encodeName(dir.filePath("pipe.sdk"));
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    form->OpenAtStart(fifo.toStdString());  // with no writer, reading it would wait for good
    QCOMPARE(dialogs->shown.size(), size_t{1});
    QVERIFY(dialogs->shown[0].text.find("Not a regular file") != std::string::npos);
    QCOMPARE(form->board().GridSize, 9);

    // The settings file: the defaults, a warning, and the pipe left alone at the close.
    QDir().mkpath(settingsDir.filePath("Marrowfen"));
    QCOMPARE(::mkfifo(QFile::encodeName(SettingsFile()).constData(), 0600), 0);
    Start();
    QCOMPARE(dialogs->shown.size(), size_t{1});
    QCOMPARE(dialogs->shown[0].kind, std::string("warning"));
    QVERIFY(dialogs->shown[0].text.find("not a regular file") != std::string::npos);
    QCOMPARE(form->SelCell().FColor, clRed);
    form->close();
    QVERIFY(!form->isVisible());
    QVERIFY(QFileInfo(SettingsFile()).exists() && !QFileInfo(SettingsFile()).isFile());
    QFile::remove(SettingsFile());
  }

  void copyAndPasteEveryShape() {
    for (int w = 2; w <= 5; ++w)
      for (int h = 2; h <= 5; ++h) {
        form->NewGame(w, h);
        Board& b = form->board();
        const int n = w * h;
        // A valid full board, two cells in three kept.
        for (int x = 1; x <= n; ++x)
          for (int y = 1; y <= n; ++y)
            if ((x + 2 * y) % 3 != 0)
              b.Cells[x][y].Value = (w * ((y - 1) % h) + (y - 1) / h + (x - 1)) % n + 1;
        b.FindPossibilities();
        const std::string text = FormatTextPuzzle(b, b.CharSet);
        Trigger("Copypuzzle1");
        QCOMPARE(QGuiApplication::clipboard()->text().toStdString(), text);

        form->NewGame(w == 3 && h == 3 ? 2 : 3, 3);
        if (w != h) dialogs->sizes = {std::pair{w, h}};
        Trigger("Pastepuzzle1");
        QCOMPARE(b.BoxWidth, w);
        QCOMPARE(b.BoxHeight, h);
        QCOMPARE(FormatTextPuzzle(b, b.CharSet), text);
        QVERIFY(b.Cells[2][1].Locked && !b.Cells[1][1].Locked);
        QCOMPARE(form->history().UndoList.size(), size_t{1});
        QCOMPARE(form->geometry().CellWidth, (392 - 16) / n);
      }
    QVERIFY(dialogs->shown.size() == 12);  // the size dialog, for the 12 non-square shapes
  }

  void pasteReadsDecoratedText() {
    QGuiApplication::clipboard()->setText(
        "+-----+-----+\n| 1 0 | 0 0 |\n| 0 0 | 0 2 |\n+-----+-----+\n| 0 3 | 0 0 |\n"
        "| 0 0 | 4 0 |\n+-----+-----+\n");
    Trigger("Pastepuzzle1");
    QCOMPARE(form->board().GridSize, 4);
    QCOMPARE(FormatTextPuzzle(form->board(), form->board().CharSet),
             std::string("1......2.3....4."));
    QVERIFY(dialogs->shown.empty());
  }

  void pasteRefusesWhatIsNoPuzzle_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fault");
    QTest::newRow("empty") << "  \n"
                           << "The clipboard holds no puzzle.";
    QTest::newRow("length") << QString(80, '.') << "80 cells are not a square board";
    QTest::newRow("symbol") << "1234567X9" + QString(72, '.') << "cell 8 holds 'X'";
    QTest::newRow("beyond N") << "A" + QString(80, '.') << "cell 1 holds 'A'";
    QTest::newRow("wrong shape chosen") << QString(36, '.') << "boxes of 3x3 make a board of 81";
    QTest::newRow("shape cancelled") << QString(36, '.') << "";
  }
  void pasteRefusesWhatIsNoPuzzle() {
    QFETCH(QString, text);
    QFETCH(QString, fault);
    Load(kPuzzle);
    form->AddToUndo();
    const std::string before = SerializeBuffer(form->board(), {1, 1});
    const auto undo = form->history().UndoList;
    QGuiApplication::clipboard()->setText(text);
    if (QTest::currentDataTag() == QByteArray("wrong shape chosen"))
      dialogs->sizes = {std::pair{3, 3}};
    Trigger("Pastepuzzle1");
    QCOMPARE(SerializeBuffer(form->board(), {1, 1}), before);
    QCOMPARE(form->history().UndoList, undo);
    const std::vector<test::Box> errors = [&] {
      std::vector<test::Box> e;
      for (const test::Box& b : dialogs->shown)
        if (b.kind == "error") e.push_back(b);
      return e;
    }();
    if (fault.isEmpty()) {
      QVERIFY(errors.empty());
    } else {
      QCOMPARE(errors.size(), size_t{1});
      QVERIFY2(errors[0].text.find(fault.toStdString()) != std::string::npos,
               errors[0].text.c_str());
    }
  }

  void saveAndOpen() {
    QTemporaryDir dir;
    const std::string path = dir.filePath("p.sdk").toStdString();
    Load(kPuzzle);
    form->board().Cells[3][1].Impossible.Set(2, true);
    form->board().CurrentDigit = 7;
    const std::string saved = SerializeBuffer(form->board(), {1, 1});
    Click(5, 5, Qt::MiddleButton);

    dialogs->files = {path};
    Trigger("Save1");
    QVERIFY(dialogs->shown.empty());
    QCOMPARE(QFileInfo(QString::fromStdString(path)).size(), qint64{895});

    Trigger("N4x41");
    dialogs->files = {std::nullopt};  // cancelled: nothing changes
    Trigger("Load1");
    QCOMPARE(form->board().GridSize, 16);

    dialogs->files = {path};
    Trigger("Load1");
    QCOMPARE(form->board().GridSize, 9);
    QCOMPARE(SerializeBuffer(form->board(), {1, 1}), saved);
    QCOMPARE(form->SelCell().GetPos(), (TPoint{1, 1}));
    QCOMPARE(form->history().UndoList.size(), size_t{1});
    QCOMPARE(form->geometry().CellWidth, 41);
    QVERIFY(!form->board().Cells[4][1].Possible[5]);
    // Each dialog offers the name last chosen in it.
    Trigger("Load1");
    QCOMPARE(dialogs->filesOffered, (std::vector<std::string>{"", "", "", path}));
  }

  void openAtStart() {
    QTemporaryDir dir;
    const std::string path = dir.filePath("start.sdk").toStdString();
    Load(kPuzzle);
    dialogs->files = {path};
    Trigger("Save1");
    Start();
    form->OpenAtStart(path);
    QCOMPARE(form->board().Cells[1][1].Value, 5);
    QVERIFY(form->board().Cells[1][1].Locked);
    QCOMPARE(form->history().UndoList.size(), size_t{1});
    Trigger("Load1");  // the open dialog offers the file given at start
    QCOMPARE(dialogs->filesOffered.back(), path);

    Start();
    form->OpenAtStart(dir.filePath("missing.sdk").toStdString());
    QCOMPARE(dialogs->shown.size(), size_t{1});
    QCOMPARE(dialogs->shown[0].kind, std::string("error"));
    QCOMPARE(form->board().Cells[1][1].Value, 0);
    QCOMPARE(form->board().GridSize, 9);
  }

  void failedOpenAndSaveChangeNothing() {
    QTemporaryDir dir;
    const QString shortFile = dir.filePath("short.sdk");
    QFile f(shortFile);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("\x00\x02\x03\x03\x05", 5));
    f.close();
    form->board().CurrentDigit = 4;
    Click(3, 3);
    const std::string before = SerializeBuffer(form->board(), {3, 3});
    const auto undo = form->history().UndoList;

    dialogs->files = {shortFile.toStdString()};
    dialogs->answers = {MsgResult::No};  // the board has changed: not saved
    Trigger("Load1");
    QCOMPARE(dialogs->shown.size(), size_t{2});
    QCOMPARE(dialogs->shown[0], (test::Box{MsgType::Confirmation, "Save changes to this puzzle?"}));
    QCOMPARE(dialogs->shown[1].kind, std::string("error"));
    QVERIFY(dialogs->shown[1].text.find("Read beyond end of file") != std::string::npos);
    QCOMPARE(SerializeBuffer(form->board(), {3, 3}), before);
    QCOMPARE(form->SelCell().GetPos(), (TPoint{3, 3}));
    QCOMPARE(form->history().UndoList, undo);

    dialogs->files = {dir.filePath("missing/dir/p.sdk").toStdString()};
    Trigger("Save1");
    QCOMPARE(dialogs->shown.size(), size_t{3});
    QCOMPARE(dialogs->shown[2].kind, std::string("error"));
    QVERIFY(dialogs->shown[2].text.find("does not exist") != std::string::npos);
    QCOMPARE(form->history().UndoList, undo);
  }

  void colourCommandsShareOneDialog() {
    const QPoint cursorPixel = CellCentre(1, 1) - QPoint(41 / 2 - 1, 41 / 2 - 1);
    QCOMPARE(PixelAt(cursorPixel), clRed);
    dialogs->colors = {std::nullopt};
    Trigger("Cursorcolor1");  // cancelled
    QCOMPARE(form->SelCell().FColor, clRed);

    dialogs->colors = {TColor{0x0000FF00}};
    Trigger("Cursorcolor1");
    QCOMPARE(form->SelCell().FColor, TColor{0x0000FF00});
    QCOMPARE(PixelAt(cursorPixel), TColor{0x0000FF00});  // drawn at once

    dialogs->colors = {TColor{0x00FFFF00}};
    Trigger("Entereddigithighlightcolor1");
    QCOMPARE(form->highlights().EnteredHighlightColor, TColor{0x00FFFF00});
    dialogs->colors = {std::nullopt};
    Trigger("Possiblecellhighlightcolor1");
    QCOMPARE(form->highlights().PossibilityHighlightColor, clWhite);
    QCOMPARE(dialogs->colorsOffered, (std::vector<TColor>{clRed, clRed, 0x0000FF00, 0x00FFFF00}));
  }

  void cursorSizeStopsAtItsBounds() {
    Trigger("Decreasecursorsize1");
    QCOMPARE(form->SelCell().LineWidth(), 1);
    for (int i = 0; i < 20; ++i) Trigger("Increasecursorsize1");
    QCOMPARE(form->SelCell().LineWidth(), 41 / 4);
  }

  void lockingRecords() {
    Trigger("Lockall1");  // nothing to lock: records nothing new, yet ends the chance to redo
    QCOMPARE(form->history().UndoList.size(), size_t{1});
    Load(kPuzzle);
    Trigger("Unlockall1");
    QVERIFY(!form->board().Cells[1][1].Locked);
    QCOMPARE(form->board().Cells[1][1].Value, 5);
    Trigger("Lockall1");
    QVERIFY(form->board().Cells[1][1].Locked);
    Trigger("Undo1");
    QVERIFY(!form->board().Cells[1][1].Locked);
  }

  void keyboardModeToggles() {
    Trigger("Enablekeyboard1");
    QVERIFY(!form->KeyboardMode());
    Trigger("Enablekeyboard1");
    QVERIFY(form->KeyboardMode());
  }

  void quitClosesAndWritesSettings() {
    QVERIFY(!QFile::exists(SettingsFile()));
    Trigger("Quit1");
    QVERIFY(!form->isVisible());
    QCOMPARE(StoredValue("CursorColor"), QString("255"));
    QCOMPARE(StoredValue("UseKeyboard"), QString("1"));
    QCOMPARE(StoredValue("EnteredHighlightColor"), QString("16777215"));
    QCOMPARE(StoredValue("PossibilityHighlightColor"), QString("16777215"));
  }

  void settingsAreReadAtStart() {
    WriteSettingsFile(
        "CursorColor=16711680\nUseKeyboard=5\nEnteredHighlightColor=65535\n"
        "PossibilityHighlightColor=65280\n");
    Start();
    QCOMPARE(form->SelCell().FColor, TColor{0xFF0000});
    QVERIFY(form->KeyboardMode());
    QCOMPARE(form->highlights().EnteredHighlightColor, TColor{0x00FFFF});
    QCOMPARE(form->highlights().PossibilityHighlightColor, TColor{0x00FF00});
    QVERIFY(dialogs->shown.empty());
    // A new game brings back a red cursor, and that is what the close writes; the highlights
    // survive it.
    Trigger("New1");
    form->close();
    QCOMPARE(StoredValue("CursorColor"), QString("255"));
    QCOMPARE(StoredValue("UseKeyboard"), QString("1"));
    QCOMPARE(StoredValue("EnteredHighlightColor"), QString("65535"));

    WriteSettingsFile("UseKeyboard=0\n");
    Start();
    QVERIFY(!form->KeyboardMode());
  }

  void badSettingEndsTheReading_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("readBefore");  // values read before the bad one
    QTest::newRow("text cursor colour")
        << QByteArray("CursorColor=blue\nUseKeyboard=0\nEnteredHighlightColor=255\n")
        << "Invalid data type for 'CursorColor'" << 0;
    QTest::newRow("text highlight")
        << QByteArray(
               "CursorColor=65280\nUseKeyboard=0\nEnteredHighlightColor=x\n"
               "PossibilityHighlightColor=255\n")
        << "Invalid data type for 'EnteredHighlightColor'" << 2;
    QTest::newRow("more than 32 bits") << QByteArray("CursorColor=65280\nUseKeyboard=99999999999\n")
                                       << "Failed to get data for 'UseKeyboard'" << 1;
  }
  void badSettingEndsTheReading() {
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    QFETCH(int, readBefore);
    WriteSettingsFile(file);
    Start();
    QCOMPARE(test::Describe(dialogs->shown), "error: " + message + "\n");
    QCOMPARE(form->SelCell().FColor, readBefore >= 1 ? TColor{65280} : clRed);
    QCOMPARE(form->KeyboardMode(), readBefore < 2);
    QCOMPARE(form->highlights().EnteredHighlightColor, clWhite);
    QCOMPARE(form->highlights().PossibilityHighlightColor, clWhite);
    form->close();  // all four are written back as numbers
    QCOMPARE(StoredValue("EnteredHighlightColor"), QString("16777215"));
    QCOMPARE(StoredValue("UseKeyboard"), QString(readBefore < 2 ? "1" : "0"));
  }

  void keyboardEntry() {
    Key(Qt::Key_5);
    QCOMPARE(form->board().Cells[1][1].Value, 5);
    QCOMPARE(form->windowTitle(), QString("Numquill - Entering 5"));
    Key(Qt::Key_Left);  // wraps to column 9
    Key(Qt::Key_Up);    // wraps to row 9
    QCOMPARE(form->SelCell().GetPos(), (TPoint{9, 9}));
    Key(Qt::Key_Down);
    Key(Qt::Key_Right);
    QCOMPARE(form->SelCell().GetPos(), (TPoint{1, 1}));
    const size_t recorded = form->history().UndoList.size();
    Key(Qt::Key_A);  // beyond a 9x9 board's symbols: ignored entirely
    QCOMPARE(form->windowTitle(), QString("Numquill - Entering 5"));
    QCOMPARE(form->board().CurrentDigit, 5);
    QCOMPARE(form->history().UndoList.size(), recorded);

    Key(Qt::Key_Right);
    Key(Qt::Key_7, Qt::ShiftModifier);  // Shift marks instead of entering
    QVERIFY(form->board().Cells[2][1].Impossible[7]);
    QCOMPARE(form->board().Cells[2][1].Value, 0);
    Key(Qt::Key_Left);
    Key(Qt::Key_0, Qt::ShiftModifier);  // Shift with 0: no mark, no cell
    QCOMPARE(form->board().Cells[1][1].Value, 5);
    QCOMPARE(form->windowTitle(), QString("Numquill - Entering 0"));
    Key(Qt::Key_0);
    QCOMPARE(form->board().Cells[1][1].Value, 0);

    Trigger("Enablekeyboard1");  // keyboard mode off: only the digit and the caption change
    const size_t before = form->history().UndoList.size();
    Key(Qt::Key_3);
    QCOMPARE(form->board().CurrentDigit, 3);
    QCOMPARE(form->board().Cells[1][1].Value, 0);
    QCOMPARE(form->history().UndoList.size(), before);
    QCOMPARE(form->windowTitle(), QString("Numquill - Entering 3"));

    Trigger("N4x41");
    Key(Qt::Key_A);
    QCOMPARE(form->board().CurrentDigit, 10);
    QCOMPARE(form->windowTitle(), QString("Numquill - Entering A"));
  }

  void numLockShiftWindow() {
    // With NumLock on, Shift with a keypad digit comes as a navigation key just after a Shift
    // release; later the same key is a navigation key again.
    Key(Qt::Key_4);  // the digit to enter: keypad 4 (reported as a keypad digit)
    form->LastShiftUp = TForm1::Now();
    form->FormKeyDown({vk::Left, false});
    QVERIFY(form->board().Cells[1][1].Impossible[4]);
    QCOMPARE(form->SelCell().GetPos(), (TPoint{1, 1}));
    form->LastShiftUp = TForm1::Now() - 6'000'000;
    form->FormKeyDown({vk::Left, false});
    QCOMPARE(form->SelCell().GetPos(), (TPoint{9, 1}));
    QVERIFY(form->board().Cells[1][1].Impossible[4]);
  }

  void characterSet() {
    dialogs->inputs = {std::string("123456789abcdefghijklmnop")};
    Trigger("Changecharset1");
    QCOMPARE(form->board().CharSet, std::string("123456789abcdefghijklmnop"));
    Trigger("N4x41");
    Key(Qt::Key_B);
    QCOMPARE(form->board().CurrentDigit, 11);
    QCOMPARE(form->windowTitle(), QString("Numquill - Entering B"));

    // Refused entries bring the message and the prompt again, offering the set in use; cancel
    // keeps it.
    dialogs->shown.clear();
    dialogs->inputs = {std::string("123456789ABCDEFGHIJKLMNO"),
                       std::string("0ABCDEFGHIJKLMNOPQRSTUVWX"), std::nullopt};
    Trigger("Changecharset1");
    const std::string prompt =
        "input: Change character set | Please set the new charcter set. (Valid chars: 1-9, A-Z, "
        "must use 25 characters) | 123456789abcdefghijklmnop\n";
    QCOMPARE(test::Describe(dialogs->shown),
             QString::fromStdString(prompt + "message: Invalid character set.\n" + prompt +
                                    "message: Invalid character set.\n" + prompt));
    QCOMPARE(form->board().CharSet, std::string("123456789abcdefghijklmnop"));
  }

  void quickStartShowsNineBoxes() {
    Trigger("Quickstart1");
    QCOMPARE(dialogs->shown.size(), size_t{9});
    for (const test::Box& box : dialogs->shown) QCOMPARE(box.kind, std::string("information"));
    QVERIFY(dialogs->shown[1].text.find("possibities") != std::string::npos);
    QVERIFY(dialogs->shown[8].text.find("(F4)") != std::string::npos);
  }

  void otherSizeAndAbout() {
    dialogs->sizes = {std::pair{2, 5}, std::nullopt};
    Trigger("Othersize1");
    QCOMPARE(form->board().BoxWidth, 2);
    QCOMPARE(form->board().BoxHeight, 5);
    QCOMPARE(form->board().GridSize, 10);
    Trigger("Othersize1");  // cancelled
    QCOMPARE(form->board().GridSize, 10);
    Trigger("About1");
    QCOMPARE(dialogs->shown.back().kind, std::string("about"));
  }
};

}  // namespace numquill

QTEST_MAIN(numquill::WindowTest)
#include "window_test.moc"
