// The window's figures on a 25x25 board in an 800 x 800 client area: one full paint (every empty
// cell showing its candidates, both highlights on) and one click (edit, candidates, recording,
// paint, check).
//
//   build/bench/numquill_window_bench   (offscreen: it needs no display)
#include <benchmark/benchmark.h>

#include <QApplication>
#include <fstream>
#include <string>

#include "app/mainwindow.h"
#include "board/textpuzzle.h"
#include "scripted_dialogs.h"

namespace {

using namespace numquill;

// A window with the first minimal 25x25 puzzle: few givens, so nearly every cell shows many marks.
struct Window {
  test::ScriptedDialogs dialogs;
  TForm1 form{&dialogs};

  Window() {
    std::ifstream in(std::string(NUMQUILL_TEST_DATA) + "/minimal-25x25.txt");
    std::string line;
    while (std::getline(in, line) && (line.empty() || line[0] == '#')) {
    }
    TextPuzzleOptions options;
    options.boxWidth = options.boxHeight = 5;
    form.NewGame(5, 5);
    if (!ParseTextPuzzle(line, options, form.board()).empty()) std::abort();
    form.board().CurrentDigit = 1;
    form.board().FindPossibilities();
    // Both highlights in colours of their own, so both flood fills really run.
    dialogs.colors = {TColor{0x0000FFFF}, TColor{0x00FFFF00}};
    form.Entereddigithighlightcolor1Click();
    form.Possiblecellhighlightcolor1Click();
    form.show();
    form.resize(800, 800 + form.height() - form.view()->height());
    QApplication::processEvents();
    if (form.ClientWidth() != 800 || form.ClientHeight() != 800) std::abort();
  }
};

void BM_Paint25x25(benchmark::State& state) {
  Window w;
  for (auto _ : state) w.form.Repaint();
}
BENCHMARK(BM_Paint25x25)->Unit(benchmark::kMillisecond);

void BM_Click25x25(benchmark::State& state) {
  Window w;
  const BoardGeometry g = w.form.geometry();
  // An empty cell: alternately enter a digit there and clear it again.
  int column = 1, row = 1;
  while (w.form.board().Cells[column][row].Value != 0) ++row;
  int digit = 1;
  while (!w.form.board().Cells[column][row].Possible[digit]) ++digit;
  const int X = g.OffsetX + (column - 1) * g.CellWidth + 3,
            Y = g.OffsetY + (row - 1) * g.CellWidth + 3;
  bool enter = true;
  for (auto _ : state) {
    w.form.board().CurrentDigit = enter ? digit : 0;
    w.form.FormMouseDown(MouseButton::Left, false, X, Y);
    enter = !enter;
  }
  if (w.form.history().UndoList.size() < 2) state.SkipWithError("the click changed nothing");
}
BENCHMARK(BM_Click25x25)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
