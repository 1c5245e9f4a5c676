// Small helpers shared by the unit tests.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/textpuzzle.h"
#include "solve/host.h"

namespace numquill::test {

// A board read from one text line (the givens locked), candidates computed.
inline Board FromText(const std::string& text, int boxWidth = 0, int boxHeight = 0) {
  Board b;
  TextPuzzleOptions options;
  options.boxWidth = boxWidth;
  options.boxHeight = boxHeight;
  const std::string fault = ParseTextPuzzle(text, options, b);
  if (!fault.empty()) throw std::runtime_error(fault);
  return b;
}

// An empty board of the given box shape, as a new game leaves it.
inline Board Empty(int boxWidth, int boxHeight) {
  Board b;
  b.SetBoxSize(boxWidth, boxHeight);
  b.ClearBoard(false);
  b.FindPossibilities();
  return b;
}

// The rows of the board, top to bottom, as digit indices separated by spaces and rows by ';'.
inline std::string Rows(const Board& b) {
  std::string s;
  for (int y = 1; y <= b.GridSize; ++y) {
    if (y > 1) s += "; ";
    for (int x = 1; x <= b.GridSize; ++x) {
      if (x > 1) s += ' ';
      s += std::to_string(b.Cells[x][y].Value);
    }
  }
  return s;
}

inline std::vector<std::string> ReadLines(const std::string& name) {
  std::ifstream in(std::string(NUMQUILL_TEST_DATA) + "/" + name);
  if (!in) throw std::runtime_error("missing test data " + name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  return lines;
}

// Every puzzle of a set in the test data, in file order.
inline std::vector<Board> ReadSet(const std::string& name, int boxWidth, int boxHeight) {
  std::vector<Board> boards;
  for (const std::string& line : ReadLines(name))
    boards.push_back(FromText(line, boxWidth, boxHeight));
  return boards;
}

struct Shown {
  MsgType type;
  std::string text;
  friend bool operator==(const Shown&, const Shown&) = default;
};

// Records every box and repaint in order; answers questions from a script.
class RecordingHost : public SolveHost {
 public:
  MsgResult answer = MsgResult::No;
  std::vector<Shown> shown;
  int repaints = 0;
  int recordings = 0;

  MsgResult MessageDlg(const std::string& text, MsgType type, MsgButtons buttons) override {
    shown.push_back({type, text});
    return buttons == MsgButtons::YesNo ? answer : MsgResult::Ok;
  }
  void Repaint() override { ++repaints; }
  void AddToUndo() override { ++recordings; }
};

}  // namespace numquill::test
