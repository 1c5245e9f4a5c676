#include "logic/generator.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <vector>

#include "solve/solver.h"

namespace numquill {

namespace {

template <class T>
void Shuffle(std::vector<T>& items, Random& random) {
  for (int k = static_cast<int>(items.size()) - 1; k > 0; --k)
    std::swap(items[k], items[random.Below(k + 1)]);
}

std::vector<int> Permutation(int n, Random& random) {
  std::vector<int> p(n);
  std::iota(p.begin(), p.end(), 0);
  Shuffle(p, random);
  return p;
}

// A random full board: the boxes on the diagonal (which share no row or column) filled at
// random, the rest by the trial solver, then the board's symmetries applied at random: digits
// relabelled, rows moved within their bands and bands among themselves, the same for columns.
// 1 when filled, 0 when the diagonal boxes admit no completion, SearchCancelled.
int FullBoard(int w, int h, Random& random, Board& board, SearchControl* control) {
  const int n = w * h;
  board.SetBoxSize(w, h);
  board.ClearBoard(false);
  for (int box = 0; box < std::min(w, h); ++box) {
    const std::vector<int> digits = Permutation(n, random);
    for (int k = 0; k < n; ++k)
      board.Cells[box * w + k % w + 1][box * h + k / w + 1].Value =
          static_cast<std::uint8_t>(digits[k] + 1);
  }
  board.FindPossibilities();
  if (const int found = SolveBruteForce(board, false, control); found != 1) return found;

  const std::vector<int> label = Permutation(n, random);
  // Rows: W bands of H rows; columns: H stacks of W columns.
  std::vector<int> rows, columns;
  for (const int band : Permutation(w, random))
    for (const int r : Permutation(h, random)) rows.push_back(band * h + r);
  for (const int stack : Permutation(h, random))
    for (const int c : Permutation(w, random)) columns.push_back(stack * w + c);
  const bool transpose = w == h && random.Below(2) == 1;
  auto full = std::make_unique<Board>(board);
  for (int x = 1; x <= n; ++x)
    for (int y = 1; y <= n; ++y) {
      const int from = full->Cells[columns[x - 1] + 1][rows[y - 1] + 1].Value;
      TCell& to = transpose ? board.Cells[y][x] : board.Cells[x][y];
      to.Value = static_cast<std::uint8_t>(label[from - 1] + 1);
    }
  return 1;
}

// The cells that come and go together under the symmetry, each group once.
std::vector<std::vector<std::pair<int, int>>> Groups(int n, Symmetry symmetry) {
  std::vector<std::vector<std::pair<int, int>>> groups;
  std::vector<bool> taken(static_cast<std::size_t>(n) * n);
  for (int x = 1; x <= n; ++x)
    for (int y = 1; y <= n; ++y) {
      if (taken[CellIndex(x, y, n)]) continue;
      std::pair<int, int> other{x, y};
      if (symmetry == Symmetry::Rotate) other = {n + 1 - x, n + 1 - y};
      if (symmetry == Symmetry::Mirror) other = {n + 1 - x, y};
      if (symmetry == Symmetry::Diagonal) other = {y, x};
      std::vector<std::pair<int, int>> group{{x, y}};
      if (other != std::pair{x, y}) group.push_back(other);
      for (const auto& [gx, gy] : group) taken[CellIndex(gx, gy, n)] = true;
      groups.push_back(group);
    }
  return groups;
}

// 1 when the board has one solution, 0 or 2 otherwise, SearchCancelled.
int Solutions(const Board& board, SearchControl* control) {
  auto copy = std::make_unique<Board>(board);
  return SolveBruteForce(*copy, true, control);
}

// Counts a step of the generator's own (a board begun, a given tried) as a trial, so the
// progress shown moves also where its checks need no branching; false once cancelled.
bool Tick(SearchControl* control) {
  return !control || control->Trial([](std::vector<std::uint8_t>&) {});
}

Generated Cancelled(Generated& result) {
  result.cancelled = true;
  return std::move(result);
}

Generated Generate(const GenerateOptions& options, SearchControl* control) {
  Generated result;
  const int w = options.boxWidth, h = options.boxHeight, n = w * h;
  const Symmetry symmetry =
      options.symmetry == Symmetry::Diagonal && w != h ? Symmetry::None : options.symmetry;
  const double cap = MaxScore(options.level);
  Random random(options.seed);
  Board& board = result.board;
  for (int attempt = 0; attempt < options.attempts; ++attempt) {
    if (!Tick(control)) return Cancelled(result);
    const int filled = FullBoard(w, h, random, board, control);
    if (filled == SearchCancelled) return Cancelled(result);
    if (filled != 1) continue;
    board.FindPossibilities();
    // Take away what can go, group by group in random order: the solution stays single and the
    // level at most the one asked.
    auto groups = Groups(n, symmetry);
    Shuffle(groups, random);
    // On big boards proving the solution single gets dear as the givens thin out: there the
    // taking away stops once at most half the cells are given and the level is the one asked.
    const int stopAtGiven = n >= 16 && !options.minimal ? n * n / 2 : 0;
    int given = n * n;
    for (const auto& group : groups) {
      if (!Tick(control)) return Cancelled(result);
      std::uint8_t kept[2];
      for (std::size_t k = 0; k < group.size(); ++k) {
        kept[k] = board.Cells[group[k].first][group[k].second].Value;
        board.Cells[group[k].first][group[k].second].Value = 0;
      }
      board.FindPossibilities();
      // A given that a single forces back (its cell's only candidate, or its digit's only place
      // in a unit) changes neither the solution nor, beyond singles, the level: no search needed.
      bool forced = true;
      for (std::size_t k = 0; k < group.size(); ++k)
        forced &= CountPossValue(board, kept[k], group[k].first, group[k].second) == 1;
      bool keep = forced;
      if (!forced) {
        const int solutions = Solutions(board, control);
        if (solutions == SearchCancelled) return Cancelled(result);
        keep = solutions == 1;
      }
      if (keep && !forced && options.level != Level::Extreme && !options.minimal) {
        const Rating rating = RatePuzzle(board, 1, cap, control);
        if (rating.cancelled) return Cancelled(result);
        keep = rating.er <= cap + 1e-9;
      }
      if (!keep) {
        for (std::size_t k = 0; k < group.size(); ++k)
          board.Cells[group[k].first][group[k].second].Value = kept[k];
        board.FindPossibilities();
        continue;
      }
      given -= static_cast<int>(group.size());
      if (given <= stopAtGiven) {
        const Rating rating = RatePuzzle(board, 1, cap, control);
        if (rating.cancelled) return Cancelled(result);
        if (LevelOf(rating.er) == options.level) break;
      }
    }
    // Rated as far as the level needs: an extreme one only past expert, since the rest of its
    // walk (nested chains on a big board) can take minutes and changes nothing here.
    result.rating = RatePuzzle(
        board, 1, options.level == Level::Extreme ? MaxScore(Level::Expert) : cap, control);
    if (result.rating.cancelled) return Cancelled(result);
    if (result.rating.level != options.level) continue;
    board.LockAll();
    board.FindPossibilities();
    result.ok = true;
    return result;
  }
  return result;
}

}  // namespace

// The highest level of each box shape, by box width and height (2 to 5), as the generator made
// them on the scale's bands: over 100 seeds a level and each of no symmetry, rotate and mirror
// on boards up to 10x10, 20 seeds with none on the bigger ones. No 4x4 puzzle went past easy (the
// givens leave nothing for more than singles) and no 6x6 one past expert; 8x8 made extreme from
// four seeds in five without symmetry but one in five with mirror, so it is not offered; every
// bigger shape made each level from every seed (25x25 extreme within two minutes but one).
constexpr Level kHighestLevel[4][4] = {
    {Level::Easy, Level::Expert, Level::Expert, Level::Extreme},
    {Level::Expert, Level::Extreme, Level::Extreme, Level::Extreme},
    {Level::Expert, Level::Extreme, Level::Extreme, Level::Extreme},
    {Level::Extreme, Level::Extreme, Level::Extreme, Level::Extreme},
};

bool LevelReachable(int boxWidth, int boxHeight, Level level) {
  if (boxWidth < 2 || boxWidth > 5 || boxHeight < 2 || boxHeight > 5) return false;
  return level <= kHighestLevel[boxWidth - 2][boxHeight - 2];
}

std::vector<Level> ReachableLevels(int boxWidth, int boxHeight) {
  std::vector<Level> levels;
  for (const Level level : {Level::Easy, Level::Medium, Level::Hard, Level::Expert, Level::Extreme})
    if (LevelReachable(boxWidth, boxHeight, level)) levels.push_back(level);
  return levels;
}

Level DefaultLevel(int boxWidth, int boxHeight) {
  return LevelReachable(boxWidth, boxHeight, Level::Medium) ? Level::Medium : Level::Easy;
}

const char* SymmetryName(Symmetry symmetry) {
  static const char* const names[] = {"none", "rotate", "mirror", "diagonal"};
  return names[static_cast<int>(symmetry)];
}

std::string PuzzleLabel(const GenerateOptions& options) {
  const int n = options.boxWidth * options.boxHeight;
  std::string label = std::to_string(n) + "x" + std::to_string(n);
  if (options.boxWidth != options.boxHeight)
    label += " (" + std::to_string(options.boxWidth) + "x" + std::to_string(options.boxHeight) +
             " boxes)";
  label += std::string(" ") + LevelName(options.level);
  if (options.symmetry != Symmetry::None)
    label += std::string(", ") + SymmetryName(options.symmetry);
  if (options.minimal) label += ", minimal";
  return label + ", seed " + std::to_string(options.seed);
}

Generated GeneratePuzzle(const GenerateOptions& options, SearchControl* control) {
  if (!control) return Generate(options, nullptr);
  const bool shared = control->shareDigits;
  control->shareDigits = false;
  Generated result = Generate(options, control);
  control->shareDigits = shared;
  return result;
}

}  // namespace numquill
