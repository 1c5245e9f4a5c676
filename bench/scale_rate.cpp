// Rates puzzles on the players' scale, one line of text a puzzle, and prints a tab-separated
// line for each: puzzle, ER, EP, ED, hardest step, milliseconds (the columns serate prints, so
// scripts/scale-compare.sh can set the two side by side).
//   build/bench/numquill_scale_rate [--box WxH] [--steps] FILE     ('-' for standard input)
// --steps also prints every step of the walk (name, difficulty, what it places and removes)
// and the candidates of the grid it was found on.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "board/textpuzzle.h"
#include "logic/scale.h"

namespace {

void PrintSteps(const numquill::Board& board) {
  numquill::Grid g(board);
  numquill::ScaleStep step;
  while (g.EmptyCells() > 0 && numquill::NextScaleStep(g, true, step)) {
    std::string line;
    for (int y = 1; y <= g.n(); ++y) {
      for (int x = 1; x <= g.n(); ++x) {
        const int cell = numquill::CellIndex(x, y, g.n());
        line += ' ';
        if (g.value(cell)) {
          line += g.DigitName(g.value(cell));
          continue;
        }
        line += '[';
        for (int d = 1; d <= g.n(); ++d)
          if (g.Has(cell, d)) line += g.DigitName(d);
        line += ']';
      }
      line += '\n';
    }
    std::cout << line << "# " << step.name << ' ' << step.difficulty;
    if (step.complexity) std::cout << " (" << step.complexity << " nodes)";
    for (const numquill::Candidate& p : step.placements)
      std::cout << ' ' << g.CellName(p.cell) << '=' << g.DigitName(p.digit);
    for (const numquill::Candidate& r : step.removals)
      std::cout << ' ' << g.CellName(r.cell) << '-' << g.DigitName(r.digit);
    std::cout << '\n';
    numquill::ApplyScaleStep(g, step);
  }
}

}  // namespace

int main(int argc, char** argv) {
  numquill::TextPuzzleOptions options;
  const char* file = nullptr;
  bool steps = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--box") == 0 && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%dx%d", &options.boxWidth, &options.boxHeight) != 2) return 2;
    } else if (std::strcmp(argv[i], "--steps") == 0) {
      steps = true;
    } else {
      file = argv[i];
    }
  }
  if (!file) {
    std::cerr << "usage: numquill_scale_rate [--box WxH] FILE\n";
    return 2;
  }
  std::ifstream in;
  if (std::strcmp(file, "-") != 0) {
    in.open(file);
    if (!in) {
      std::cerr << "cannot read " << file << "\n";
      return 2;
    }
  }
  std::istream& input = std::strcmp(file, "-") == 0 ? std::cin : in;
  std::cout << "puzzle\ter\tep\ted\ttech\tms\n";
  char number[32];
  for (std::string line; std::getline(input, line);) {
    const std::string puzzle(numquill::PuzzleLine(line));
    if (puzzle.empty()) continue;
    auto board = std::make_unique<numquill::Board>();
    const std::string fault = numquill::ParseTextPuzzle(puzzle, options, *board);
    if (!fault.empty()) {
      std::cout << puzzle << "\t0.0\t0.0\t0.0\t" << fault << "\t0\n";
      continue;
    }
    if (steps) PrintSteps(*board);
    const auto start = std::chrono::steady_clock::now();
    const numquill::Rating r = numquill::RateOnScale(*board);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::snprintf(number, sizeof number, "%.1f\t%.1f\t%.1f", r.er, r.ep, r.ed);
    std::cout << puzzle << '\t' << number << '\t' << r.hardest << '\t';
    std::snprintf(number, sizeof number, "%.2f", ms);
    std::cout << number << '\n';
  }
  return 0;
}
