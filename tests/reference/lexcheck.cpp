#include "lexcheck.h"

namespace lexcheck {

namespace {

using numquill::Board;

class Grid {
 public:
  explicit Grid(const Board& b)
      : n_(b.GridSize), w_(b.BoxWidth), h_(b.BoxHeight), used_(3 * n_, 0) {
    value_.assign(n_ * n_, 0);
    banned_.assign(n_ * n_, 0);
    for (int x = 1; x <= n_; ++x)
      for (int y = 1; y <= n_; ++y) {
        for (int d = 1; d <= n_; ++d)
          if (b.Cells[x][y].Impossible[d]) banned_[Index(x, y)] |= 1u << d;
        Set(Index(x, y), b.Cells[x][y].Value);
      }
  }
  int N() const { return n_; }
  int Index(int x, int y) const { return numquill::CellIndex(x, y, n_); }
  int Value(int i) const { return value_[i]; }

  // Puts a digit in a cell (0 empties it), keeping the units' digits in step.
  void Set(int i, int digit) {
    const int x = i / n_, y = i % n_, box = y / h_ * (n_ / w_) + x / w_;
    if (value_[i]) {
      const std::uint32_t bit = 1u << value_[i];
      used_[x] &= ~bit;
      used_[n_ + y] &= ~bit;
      used_[2 * n_ + box] &= ~bit;
    }
    value_[i] = digit;
    if (digit) {
      const std::uint32_t bit = 1u << digit;
      used_[x] |= bit;
      used_[n_ + y] |= bit;
      used_[2 * n_ + box] |= bit;
    }
  }

  // Digits cell i may take: not banned there, not elsewhere in its column, row or box.
  std::uint32_t Allowed(int i) const {
    const int x = i / n_, y = i % n_, box = y / h_ * (n_ / w_) + x / w_;
    const std::uint32_t all = ((1u << n_) - 1) << 1;
    return all & ~(used_[x] | used_[n_ + y] | used_[2 * n_ + box] | banned_[i]);
  }

  // 1 when a completion exists, 0 when none, -1 when the budget ran out.
  int Complete(long long& budget) {
    int best = -1, bestCount = 99;
    std::uint32_t bestMask = 0;
    for (int i = 0; i < n_ * n_; ++i) {
      if (value_[i]) continue;
      const std::uint32_t m = Allowed(i);
      const int c = __builtin_popcount(m);
      if (c < bestCount) {
        best = i;
        bestCount = c;
        bestMask = m;
        if (c <= 1) break;
      }
    }
    if (best < 0) return 1;
    if (bestCount == 0) return 0;
    for (std::uint32_t m = bestMask; m; m &= m - 1) {
      if (--budget < 0) return -1;
      Set(best, __builtin_ctz(m));
      const int r = Complete(budget);
      Set(best, 0);
      if (r != 0) return r;
    }
    return 0;
  }

 private:
  int n_, w_, h_;
  std::vector<int> value_;
  std::vector<std::uint32_t> banned_, used_;
};

}  // namespace

Result Check(const Board& board, const std::vector<int>& solution, long long budget) {
  Result result;
  Grid grid(board);
  const int n = grid.N(), cells = n * n;
  // A valid completion: givens kept, every cell allowed when filled in order.
  {
    Grid full(board);
    for (int i = 0; i < cells; ++i) {
      if (full.Value(i) != 0 && full.Value(i) != solution[i]) return result;
      full.Set(i, 0);
      if (solution[i] < 1 || solution[i] > n || !(full.Allowed(i) & (1u << solution[i])))
        return result;
      full.Set(i, solution[i]);
    }
  }
  result.valid = true;
  for (int i = 0; i < cells; ++i) {
    if (grid.Value(i) == 0) {
      // Cells after i are as on the board; the ones before are already the completion's.
      for (std::uint32_t m = grid.Allowed(i) & ((1u << solution[i]) - 1); m; m &= m - 1) {
        grid.Set(i, __builtin_ctz(m));
        long long left = budget;
        const int r = grid.Complete(left);
        grid.Set(i, 0);
        if (r == 0) ++result.earlier;
        if (r < 0) ++result.undecided;
        if (r > 0) ++result.counterexamples;
      }
    }
    grid.Set(i, solution[i]);
  }
  return result;
}

}  // namespace lexcheck
