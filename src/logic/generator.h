// New puzzles of every box shape, with one solution, at a level of the rater, in a symmetry,
// the same for the same seed on every machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/board.h"
#include "logic/reasoning.h"
#include "solve/searchcontrol.h"

namespace numquill {

// Where the givens lie: anywhere, in pairs turned half a turn about the centre, in pairs mirrored
// left to right, or mirrored about the main diagonal (square boxes only).
enum class Symmetry { None, Rotate, Mirror, Diagonal };
const char* SymmetryName(Symmetry symmetry);  // "none", "rotate", "mirror", "diagonal"

struct GenerateOptions {
  int boxWidth = 3, boxHeight = 3;
  Level level = Level::Medium;
  Symmetry symmetry = Symmetry::None;
  std::uint64_t seed = 1;
  // No given can go without losing the single solution (with a symmetry: no group of givens).
  bool minimal = false;
  // Full boards tried before giving up on the level; counted, not timed, so the result does not
  // depend on the machine. Small boards need many where a band is narrow for them (6x6 medium
  // comes from about one board in 500), and cost little each.
  int attempts = 20000;
};

struct Generated {
  bool ok = false;         // a puzzle of the level was found
  bool cancelled = false;  // the control asked to stop
  Board board;             // the puzzle: its digits are locked givens
  Rating rating;           // as far as its level needs (an extreme one's stops past expert)
};

// Fills a full board at random from `seed`, then takes givens away, keeping one solution and
// the symmetry, while the rater keeps the level at most the one asked; tries another full board
// until the level is met.
Generated GeneratePuzzle(const GenerateOptions& options, SearchControl* control = nullptr);

// Whether a box shape's puzzles come at the level, as measured by running the generator over
// many seeds: 4x4 boards are always easy (too few cells for anything past singles), 6x6 boards
// reach expert, the bigger shapes every level. A level out of reach fails whatever the seed.
bool LevelReachable(int boxWidth, int boxHeight, Level level);
// The levels a box shape reaches, easiest first.
std::vector<Level> ReachableLevels(int boxWidth, int boxHeight);
// The level asked for when none is given: the highest one the shape reaches, up to medium.
Level DefaultLevel(int boxWidth, int boxHeight);

// "9x9 hard, seed 1234567": how a puzzle is shared and asked for again.
std::string PuzzleLabel(const GenerateOptions& options);

// A small, fast generator of the same numbers everywhere (splitmix64).
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // 0 .. bound - 1.
  int Below(int bound) { return static_cast<int>(Next() % static_cast<std::uint64_t>(bound)); }

 private:
  std::uint64_t state_;
};

}  // namespace numquill
