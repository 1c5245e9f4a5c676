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
        if (CountDigits(g.cand(cell)) <= size) {
          witnesses_.push_back(cell);
          witnessCand_.push_back(g.cand(cell));
        }
      }
    // Which witnesses each cell is seen by, as bits, so a set's common witnesses are an AND;
    // and the other way round, the cells each witness sees and the cells holding each value.
    words_ = (witnesses_.size() + 63) / 64;
    cellWords_ = (cells_.size() + 63) / 64;
    seenBy_.assign(cells_.size() * words_, 0);
    witnessSees_.assign(witnesses_.size() * cellWords_, 0);
    holding_.assign(static_cast<std::size_t>(n + 1) * cellWords_, 0);
    entryOf_.assign(g.cells(), -1);
    for (std::size_t i = 0; i < cells_.size(); ++i) {
      entryOf_[cells_[i]] = static_cast<int>(i);
      for (std::uint32_t m = g.cand(cells_[i]); m; m &= m - 1)
        holding_[std::countr_zero(m) * cellWords_ + i / 64] |= 1ull << (i % 64);
    }
    const Shape& shape = g.shape();
    for (std::size_t w = 0; w < witnesses_.size(); ++w) {
      const std::int16_t* peer =
          &shape.peers[static_cast<std::size_t>(witnesses_[w]) * shape.peerCount];
      for (int k = 0; k < shape.peerCount; ++k) {
        const int i = entryOf_[peer[k]];
        if (i < 0) continue;
        seenBy_[i * words_ + w / 64] |= 1ull << (w % 64);
        witnessSees_[w * cellWords_ + i / 64] |= 1ull << (i % 64);
      }
    }
  }

  // Only sets that hold a changed cell or that a changed cell sees whole: any other set's cells
  // and the cells that see them all are as they were when this search last found nothing.
  void Near(const ScaleChanges& changes) {
    const std::vector<int>& changed = changes.cells();
    changedWords_ = (changed.size() + 63) / 64;
    changedEntries_.assign(cellWords_, 0);
    seesChanged_.assign(cells_.size() * changedWords_, 0);
    entriesSeeing_.assign(changed.size() * cellWords_, 0);
    const Shape& shape = g_.shape();
    for (std::size_t c = 0; c < changed.size(); ++c) {
      if (entryOf_[changed[c]] >= 0) {
        const int i = entryOf_[changed[c]];
        changedEntries_[i / 64] |= 1ull << (i % 64);
      }
      // A cell of more candidates than a set has cells, then and now, was no witness and is
      // none: seeing a set, it changes nothing of it.
      const std::uint32_t now = g_.cand(changed[c]), before = now ^ changes.Cell(changed[c]);
      const bool witness =
          (g_.value(changed[c]) == 0 && CountDigits(now) <= size_) || CountDigits(before) <= size_;
      if (!witness) continue;
      const std::int16_t* peer =
          &shape.peers[static_cast<std::size_t>(changed[c]) * shape.peerCount];
      for (int k = 0; k < shape.peerCount; ++k) {
        if (entryOf_[peer[k]] < 0) continue;
        const std::size_t i = entryOf_[peer[k]];
        seesChanged_[i * changedWords_ + c / 64] |= 1ull << (c % 64);
        entriesSeeing_[c * cellWords_ + i / 64] |= 1ull << (i % 64);
      }
    }
    near_ = true;
  }

  bool Find(ScaleStep& step) {
    if (words_ == 0 || static_cast<int>(cells_.size()) < size_) return false;
    if (near_) {
      seers_.assign(static_cast<std::size_t>(size_ + 1) * changedWords_, ~0ull);
      touched_.assign(size_ + 1, 0);
    }
    chosen_.assign(size_, 0);
    common_.assign(static_cast<std::size_t>(size_ + 1) * words_, ~0ull);
    if (witnesses_.size() % 64) common_[words_ - 1] = (1ull << (witnesses_.size() % 64)) - 1;
    next_.assign(static_cast<std::size_t>(size_) * cellWords_, 0);
    meet_.assign(static_cast<std::size_t>(size_) * cellWords_, 0);
    std::uint32_t values = 0;
    return Next(common_.data(), 0, next_.data(), values) && Choose(0, step);
  }

 private:
  // Into `out`, the cells from `from` on that could join a partial set whose common witnesses
  // are `common`: those one of them sees that hold one of their values (a cell holding none
  // gives the set no removal, below). `values` gets what the witnesses hold; false when none.
  bool Next(const std::uint64_t* common, std::size_t from, std::uint64_t* out,
            std::uint32_t& values) const {
    std::fill(out, out + cellWords_, 0);
    values = 0;
    for (std::size_t word = 0; word < words_; ++word)
      for (std::uint64_t m = common[word]; m; m &= m - 1) {
        const std::size_t w = word * 64 + std::countr_zero(m);
        values |= witnessCand_[w];
        for (std::size_t k = 0; k < cellWords_; ++k) out[k] |= witnessSees_[w * cellWords_ + k];
      }
    bool any = false;
    for (std::size_t k = 0; k < cellWords_; ++k) {
      std::uint64_t held = 0;
      for (std::uint32_t m = values; m; m &= m - 1)
        held |= holding_[std::countr_zero(m) * cellWords_ + k];
      if (k < from / 64) held = 0;
      if (k == from / 64) held &= ~0ull << (from % 64);
      out[k] &= held;
      any = any || out[k];
    }
    return any;
  }

  // Into `out`, the cells from `from` on that complete the `chosen` first cells of a set whose
  // witnesses, of those in `common`, hold a value of each cell (the others' sets Try passes
  // over): a witness counts for the cells it sees that hold what it has beyond the first cells.
  bool Last(const std::uint64_t* common, int chosen, std::size_t from, std::uint64_t* out) {
    std::uint32_t first = 0;
    for (int j = 0; j < chosen; ++j) first |= g_.cand(cells_[chosen_[j]]);
    std::fill(out, out + cellWords_, 0);
    // per first cell, then for the last: the cells where a witness counts holding its value
    std::vector<std::uint64_t>& meet = meet_;
    std::fill(meet.begin(), meet.end(), 0);
    std::uint64_t* lastMeet = &meet[static_cast<std::size_t>(chosen) * cellWords_];
    for (std::size_t word = 0; word < words_; ++word)
      for (std::uint64_t m = common[word]; m; m &= m - 1) {
        const std::size_t w = word * 64 + std::countr_zero(m);
        const std::uint32_t c = witnessCand_[w];
        for (std::size_t k = 0; k < cellWords_; ++k) {
          std::uint64_t counts = witnessSees_[w * cellWords_ + k], holds = 0;
          for (std::uint32_t v = c & ~first; v; v &= v - 1)
            counts &= holding_[std::countr_zero(v) * cellWords_ + k];
          for (std::uint32_t v = c; v; v &= v - 1)
            holds |= holding_[std::countr_zero(v) * cellWords_ + k];
          for (int j = 0; j < chosen; ++j)
            if (g_.cand(cells_[chosen_[j]]) & c) meet[j * cellWords_ + k] |= counts;
          lastMeet[k] |= counts & holds;
        }
      }
    bool any = false;
    for (std::size_t k = 0; k < cellWords_; ++k) {
      std::uint64_t ok = lastMeet[k];
      for (int j = 0; j < chosen; ++j) ok &= meet[j * cellWords_ + k];
      if (k < from / 64) ok = 0;
      if (k == from / 64) ok &= ~0ull << (from % 64);
      out[k] = ok;
      any = any || ok;
    }
    return any;
  }

  // Sets in lexicographic order of the reading order. A partial set with no witness left is
  // cut short: without one only the cells' own houses exclude combinations, and what that
  // alone removes the singles and naked sets before this step have already removed.
  bool Choose(int depth, ScaleStep& step) {
    const std::uint64_t* above = &common_[static_cast<std::size_t>(depth) * words_];
    std::uint64_t* here = &common_[static_cast<std::size_t>(depth + 1) * words_];
    const std::uint64_t* cells = &next_[static_cast<std::size_t>(depth) * cellWords_];
    for (std::size_t k = 0; k < cellWords_; ++k)
      for (std::uint64_t bits = cells[k]; bits; bits &= bits - 1) {
        const std::size_t i = k * 64 + std::countr_zero(bits);
        // `cells` holds only cells a common witness sees, so `here` is never empty.
        for (std::size_t w = 0; w < words_; ++w) here[w] = above[w] & seenBy_[i * words_ + w];
        chosen_[depth] = static_cast<int>(i);
        if (depth + 1 == size_) {
          if (Try(here, step)) return true;
          continue;
        }
        std::uint64_t* out = &next_[static_cast<std::size_t>(depth + 1) * cellWords_];
        if (near_) Narrow(depth, i);
        if (depth + 2 == size_) {
          if (near_ && !Allow(depth + 1, i + 1)) continue;
          if (Last(here, depth + 1, i + 1, out) && (!near_ || Affected(out)) &&
              Choose(depth + 1, step))
            return true;
          continue;
        }
        std::uint32_t values = 0;
        if (!Next(here, i + 1, out, values)) continue;
        // What the witnesses of the whole set hold is within `values`.
        bool held = true;
        for (int j = 0; j <= depth && held; ++j) held = g_.cand(cells_[chosen_[j]]) & values;
        if (held && Choose(depth + 1, step)) return true;
      }
    return false;
  }

  // The set so far, with entry `i` chosen at `depth`: whether it holds a changed cell, and the
  // changed cells that see all of it.
  void Narrow(int depth, std::size_t i) {
    touched_[depth + 1] = touched_[depth] || (changedEntries_[i / 64] >> (i % 64) & 1);
    const std::uint64_t* above = &seers_[static_cast<std::size_t>(depth) * changedWords_];
    std::uint64_t* here = &seers_[static_cast<std::size_t>(depth + 1) * changedWords_];
    for (std::size_t w = 0; w < changedWords_; ++w)
      here[w] = above[w] & seesChanged_[i * changedWords_ + w];
  }

  // Into allowed_, the entries from `from` on that would make the set, with its first `depth`
  // cells, hold a changed cell or be seen whole by one (all of them when it holds one already);
  // false when there are none.
  bool Allow(int depth, std::size_t from) {
    if (touched_[depth]) {
      allowed_.assign(cellWords_, ~0ull);
      return true;
    }
    const std::uint64_t* seers = &seers_[static_cast<std::size_t>(depth) * changedWords_];
    allowed_.assign(changedEntries_.begin(), changedEntries_.end());
    for (std::size_t w = 0; w < changedWords_; ++w)
      for (std::uint64_t m = seers[w]; m; m &= m - 1) {
        const std::size_t c = w * 64 + std::countr_zero(m);
        for (std::size_t k = 0; k < cellWords_; ++k)
          allowed_[k] |= entriesSeeing_[c * cellWords_ + k];
      }
    bool any = false;
    for (std::size_t k = 0; k < cellWords_; ++k) {
      if (k < from / 64) allowed_[k] = 0;
      if (k == from / 64) allowed_[k] &= ~0ull << (from % 64);
      any = any || allowed_[k];
    }
    return any;
  }

  // Keeps in `last` the entries Allow let through; false when none is left.
  bool Affected(std::uint64_t* last) const {
    bool any = false;
    for (std::size_t k = 0; k < cellWords_; ++k) {
      last[k] &= allowed_[k];
      any = any || last[k];
    }
    return any;
  }

  // True when every candidate of the set is in a combination no witness strikes, found without
  // trying them all: one other cell takes a value no witness of at most two values pairs with
  // the candidate, the last a value no witness holds.
  bool Escapes(const std::array<std::uint32_t, 3>& cand, std::uint32_t touched,
               const std::array<std::uint32_t, 3>& sees) const {
    std::uint32_t alone = 0;  // the values that are a witness's only candidate
    // Per value, the other values of the witnesses of two values that hold it.
    // Only the set's values are ever looked up, and every witness's values are among them.
    std::array<std::uint32_t, 32> partners;
    for (std::uint32_t m = cand[0] | cand[1] | cand[2]; m; m &= m - 1)
      partners[std::countr_zero(m)] = 0;
    for (const std::uint32_t w : witnesses_of_) {
      if (w == 0) return false;  // a cell with no candidate strikes everything
      if ((w & (w - 1)) == 0) alone |= w;
      if (TwoDigits(w)) {
        const int a = std::countr_zero(w), b = std::countr_zero(w & (w - 1));
        partners[a] |= DigitBit(b);
        partners[b] |= DigitBit(a);
      }
    }
    const auto linked = [&](int a, int b) -> bool {
      return (sees[std::max(a, b)] >> std::min(a, b)) & 1;
    };
    // Two cells, one value from each set, different when the cells see each other.
    const auto apart = [](std::uint32_t x, std::uint32_t y, bool see) {
      return x && y && !(see && x == y && (x & (x - 1)) == 0);
    };
    for (int j = 0; j < size_; ++j) {
      if (cand[j] & alone) return false;
      const int k = j == 0 ? 1 : 0;
      const int l = j == 2 ? 1 : 2;
      const bool jk = linked(j, k), jl = size_ > 2 && linked(j, l), kl = size_ > 2 && linked(k, l);
      const std::uint32_t ck = cand[k] & ~alone, cl = size_ > 2 ? cand[l] & ~alone : 0;
      for (std::uint32_t m = cand[j]; m; m &= m - 1) {
        const std::uint32_t v = m & -m;
        const std::uint32_t bad = partners[std::countr_zero(v)];  // struck with v
        const std::uint32_t ak = ck & ~bad & (jk ? ~v : ~0u);
        if (size_ == 2) {
          if (!ak) return false;
          continue;
        }
        const std::uint32_t al = cl & ~bad & (jl ? ~v : ~0u);
        if (!apart(ak, al & ~touched, kl) && !apart(ak & ~touched, al, kl)) return false;
      }
    }
    return true;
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
    if (Escapes(cand, touched, sees)) return false;
    // The values of all but the last cell are chosen one by one; the last cell's values are
    // tried all at once, as bits: a witness left one value short strikes that value, one left
    // none strikes them all.
    const int last = size_ - 1;
    int depth = 0;
    left[0] = cand[0];
    std::array<std::uint32_t, 3> before{};  // the values of the cells before each depth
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
      const std::uint32_t used = before[depth] | bit;
      if (depth + 1 < last) {
        ++depth;
        before[depth] = used;
        left[depth] = cand[depth];
        continue;
      }
      std::uint32_t struck = 0;
      for (std::uint32_t m = sees[last]; m; m &= m - 1) struck |= 1u << value[std::countr_zero(m)];
      for (const std::uint32_t w : witnesses_of_) {
        const std::uint32_t rest = w & ~used;
        if ((rest & (rest - 1)) == 0) struck |= rest ? rest : ~0u;
      }
      const std::uint32_t alive = cand[last] & ~struck;
      if (alive) {
        bool full = (keep[last] |= alive) == cand[last];
        for (int j = 0; j < last; ++j) {
          keep[j] |= 1u << value[j];
          full = full && keep[j] == cand[j];
        }
        if (full) return false;
      }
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
  std::vector<int> entryOf_;    // per cell: its index in cells_, or -1
  std::vector<int> witnesses_;  // the empty cells of at most `size_` candidates, row by row
  std::vector<std::uint32_t> witnessCand_;  // their candidates
  std::size_t words_ = 0;
  std::size_t cellWords_ = 0;
  std::vector<std::uint64_t> seenBy_;        // per entry of cells_: the witnesses that see it
  std::vector<std::uint64_t> witnessSees_;   // per witness: the entries of cells_ it sees
  std::vector<std::uint64_t> holding_;       // per value: the entries of cells_ holding it
  std::vector<std::uint64_t> next_;          // per depth: the entries that could come next
  std::vector<std::uint64_t> meet_;          // Last's: per cell of the set, where it meets one
  std::vector<std::uint64_t> common_;        // per depth: the witnesses that see the cells so far
  std::vector<int> chosen_;                  // indices into cells_
  std::vector<std::uint32_t> witnesses_of_;  // Try's: the candidates of the set's witnesses
  // Near searches only (see Near): the changed cells' entries, per entry the changed cells it
  // sees, per changed cell the entries that see it; per depth the changed cells seeing the
  // whole set so far and whether it holds a changed cell.
  bool near_ = false;
  std::size_t changedWords_ = 0;
  std::vector<std::uint64_t> changedEntries_, seesChanged_, entriesSeeing_, seers_;
  std::vector<char> touched_;
  std::vector<std::uint64_t> allowed_;
};

}  // namespace

bool ScaleAlignedExclusion(const Grid& g, int size, ScaleStep& step, const ScaleChanges* changes) {
  Exclusion exclusion(g, size);
  if (changes) exclusion.Near(*changes);
  return exclusion.Find(step);
}

}  // namespace numquill
