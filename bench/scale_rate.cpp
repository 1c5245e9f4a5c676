// Rates puzzles on the players' scale, one line of text a puzzle, and prints a tab-separated
// line for each: puzzle, ER, EP, ED, hardest step, milliseconds (the columns serate prints, so
// scripts/scale-compare.sh can set the two side by side).
//   build/bench/numquill_scale_rate [--box WxH] FILE     ('-' for standard input)
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "board/textpuzzle.h"
#include "logic/scale.h"

int main(int argc, char** argv) {
  numquill::TextPuzzleOptions options;
  const char* file = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--box") == 0 && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%dx%d", &options.boxWidth, &options.boxHeight) != 2) return 2;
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
    const auto start = std::chrono::steady_clock::now();
    const numquill::ScaleRating r = numquill::RateOnScale(*board);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    std::snprintf(number, sizeof number, "%.1f\t%.1f\t%.1f", r.er, r.ep, r.ed);
    std::cout << puzzle << '\t' << number << '\t' << r.hardest << '\t' << ms << '\n';
  }
  return 0;
}
