// Aligned pair and triplet exclusion: two or three cells, in one house or not, whose values
// together would leave a cell that sees them all without a candidate (its candidates all among
// those values). Every combination of their candidates is tried, two that see each other never
// sharing a value; a candidate in no surviving combination goes. The reference rater tries cells
// far apart as readily as cells of one box and line, and only cells that see the whole set
// exclude (not a pair of values seen by two of the three).
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "logic/scale.h"

namespace numquill {

namespace {

class Exclusion {
 public:
  Exclusion(const Grid& g, int size) : g_(g), size_(size) {
    const int n = g.n();
    // Row by row: the first set in the players' reading order is the one the step names.
    for (int y = 1; y <= n; ++y)
      for (int x = 1; x <= n; ++x) {
        const int cell = CellIndex(x, y, n);
        if (g.value(cell)) continue;
        cells_.push_back(cell);
        if (std::popcount(g.cand(cell)) <= size) {
          witnesses_.push_back(cell);
          witnessCand_.push_back(g.cand(cell));
        }
      }
    // Which witnesses each cell is seen by, as bits, so a set's common witnesses are an AND.
    words_ = (witnesses_.size() + 63) / 64;
    seenBy_.assign(cells_.size() * words_, 0);
    for (std::size_t i = 0; i < cells_.size(); ++i)
      for (std::size_t w = 0; w < witnesses_.size(); ++w)
        if (g.Sees(cells_[i], witnesses_[w])) seenBy_[i * words_ + w / 64] |= 1ull << (w % 64);
  }

  bool Find(ScaleStep& step) {
    if (words_ == 0 || static_cast<int>(cells_.size()) < size_) return false;
    chosen_.assign(size_, 0);
    common_.assign(static_cast<std::size_t>(size_ + 1) * words_, ~0ull);
    return Choose(0, 0, step);
  }

 private:
  // Sets in lexicographic order of the reading order. A partial set with no witness left is
  // cut short: without one only the cells' own houses exclude combinations, and what that
  // alone removes the singles and naked sets before this step have already removed.
  bool Choose(int depth, std::size_t from, ScaleStep& step) {
    const std::uint64_t* above = &common_[static_cast<std::size_t>(depth) * words_];
    std::uint64_t* here = &common_[static_cast<std::size_t>(depth + 1) * words_];
    for (std::size_t i = from; i + (size_ - depth) <= cells_.size(); ++i) {
      bool any = false;
      for (std::size_t w = 0; w < words_; ++w) {
        here[w] = above[w] & seenBy_[i * words_ + w];
        any = any || here[w];
      }
      if (!any) continue;
      chosen_[depth] = static_cast<int>(i);
      if (depth + 1 < size_) {
        if (Choose(depth + 1, i + 1, step)) return true;
      } else if (Try(here, step)) {
        return true;
      }
    }
    return false;
  }

  // The combinations of the chosen cells' candidates; true with the step when some candidate
  // is in none that survives. Called for most sets of most passes, so it allocates nothing.
  bool Try(const std::uint64_t* common, ScaleStep& step) {
    std::array<int, 3> set{};
    std::array<std::uint32_t, 3> cand{}, keep{}, left{};
    std::array<int, 3> value{};
    std::uint32_t all = 0;
    for (int i = 0; i < size_; ++i) {
      set[i] = cells_[chosen_[i]];
      cand[i] = g_.cand(set[i]);
      all |= cand[i];
    }
    witnesses_of_.clear();
    std::uint32_t touched = 0;  // the values the witnesses hold
    for (std::size_t word = 0; word < words_; ++word)
      for (std::uint64_t m = common[word]; m; m &= m - 1) {
        // No cell sees itself, so none of the set is among them.
        const std::uint32_t c = witnessCand_[word * 64 + std::countr_zero(m)];
        if ((c & ~all) == 0) {
          witnesses_of_.push_back(c);
          touched |= c;
        }
      }
    // A cell none of whose values a witness holds leaves the exclusions to the other two (its
    // own house rules only strike a pair of values a witness of theirs would): what the set
    // could take, the pairs' search before it already would have.
    for (int i = 0; i < size_; ++i)
      if (!(cand[i] & touched)) return false;
    // sees[j]: the earlier cells of the set that cell j sees (they cannot share its value).
    std::array<std::uint32_t, 3> sees{};
    for (int j = 1; j < size_; ++j)
      for (int i = 0; i < j; ++i)
        if (g_.Sees(set[i], set[j])) sees[j] |= 1u << i;
    int depth = 0;
    left[0] = cand[0];
    while (depth >= 0) {
      if (left[depth] == 0) {
        --depth;
        continue;
      }
      const std::uint32_t bit = left[depth] & -left[depth];
      left[depth] &= left[depth] - 1;
      value[depth] = std::countr_zero(bit);
      bool clash = false;
      for (std::uint32_t m = sees[depth]; m && !clash; m &= m - 1)
        clash = value[std::countr_zero(m)] == value[depth];
      if (clash) continue;
      if (depth + 1 < size_) {
        ++depth;
        left[depth] = cand[depth];
        continue;
      }
      std::uint32_t used = 0;
      bool fresh = false;  // a value no surviving combination has shown yet
      for (int j = 0; j < size_; ++j) {
        used |= 1u << value[j];
        fresh = fresh || !(keep[j] >> value[j] & 1);
      }
      if (!fresh) continue;
      bool excluded = false;
      for (const std::uint32_t w : witnesses_of_) excluded = excluded || (w & ~used) == 0;
      if (excluded) continue;
      bool full = true;
      for (int j = 0; j < size_; ++j) {
        keep[j] |= 1u << value[j];
        full = full && keep[j] == cand[j];
      }
      if (full) return false;
    }
    std::vector<Candidate> removals;
    for (int j = 0; j < size_; ++j)
      for (std::uint32_t m = cand[j] & ~keep[j]; m; m &= m - 1)
        removals.push_back({set[j], std::countr_zero(m)});
    if (removals.empty()) return false;
    step = ScaleStep{};
    step.name = size_ == 2 ? "Aligned Pair Exclusion" : "Aligned Triplet Exclusion";
    step.difficulty = size_ == 2 ? 6.2 : 7.5;
    step.cells.assign(set.begin(), set.begin() + size_);
    step.removals = std::move(removals);
    return true;
  }

  const Grid& g_;
  int size_;
  std::vector<int> cells_;      // the empty cells, row by row
  std::vector<int> witnesses_;  // the empty cells of at most `size_` candidates, row by row
  std::vector<std::uint32_t> witnessCand_;  // their candidates
  std::size_t words_ = 0;
  std::vector<std::uint64_t> seenBy_;        // per entry of cells_: the witnesses that see it
  std::vector<std::uint64_t> common_;        // per depth: the witnesses that see the cells so far
  std::vector<int> chosen_;                  // indices into cells_
  std::vector<std::uint32_t> witnesses_of_;  // Try's: the candidates of the set's witnesses
};

}  // namespace

bool ScaleAlignedExclusion(const Grid& g, int size, ScaleStep& step) {
  return Exclusion(g, size).Find(step);
}

bool ScaleAlignedTripletExclusion(const Grid& g, ScaleStep& step) {
  return ScaleAlignedExclusion(g, 3, step);
}

}  // namespace numquill
