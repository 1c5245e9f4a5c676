#include "solve/engine9.h"

#include <array>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace numquill {

namespace {

constexpr std::uint32_t kBand = 0x7FFFFFF;
constexpr std::uint32_t kRow = 0x1FF;
// Column 0 of a band: its three rows' first bits.
constexpr std::uint32_t kColumn = 1u | 1u << 9 | 1u << 18;
constexpr std::uint32_t kMinirow = 0x7;  // three cells of a row inside one box

// Per row of a band (9 bits): bit k (0..2) says the row has a cell in box k; bits 3..11 are
// the row's cell when it has exactly one.
constexpr std::array<std::uint16_t, 512> kRowInfo = [] {
  std::array<std::uint16_t, 512> t{};
  for (int x = 0; x < 512; ++x) {
    for (int k = 0; k < 3; ++k)
      if (x & (kMinirow << (3 * k))) t[x] |= static_cast<std::uint16_t>(1 << k);
    if (x != 0 && (x & (x - 1)) == 0) t[x] |= static_cast<std::uint16_t>(x << 3);
  }
  return t;
}();

// Index: bit 3r + k says row r of a band has a cell in box k. Result: the cells (all of every
// such mini-row) that some placement of the digit uses, one cell per row and per box. Zero when
// there is no placement.
constexpr std::array<std::uint32_t, 512> kPlacements = [] {
  std::array<std::uint32_t, 512> t{};
  constexpr int perms[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  for (int m = 0; m < 512; ++m)
    for (const auto& p : perms) {
      std::uint32_t cells = 0;
      bool fits = true;
      for (int r = 0; r < 3; ++r) {
        fits = fits && (m >> (3 * r + p[r]) & 1);
        cells |= kMinirow << (9 * r + 3 * p[r]);
      }
      if (fits) t[m] |= cells;
    }
  return t;
}();

// A row of a band (9 bits) with each cell in a 4-bit field of its own (column c at bits 4c..),
// so that adding rows counts cells per column.
constexpr std::array<std::uint64_t, 512> kColumnFields = [] {
  std::array<std::uint64_t, 512> t{};
  for (int x = 0; x < 512; ++x)
    for (int c = 0; c < 9; ++c)
      if (x >> c & 1) t[x] |= std::uint64_t{1} << (4 * c);
  return t;
}();

// The columns a band's mask has cells in.
constexpr std::uint32_t Fold(std::uint32_t m) {
  return (m | m >> 9 | m >> 18) & kRow;
}

// Every full row of the band that x has a cell in.
constexpr std::uint32_t RowsOf(std::uint32_t x) {
  return ((x & kRow) ? kRow : 0) | ((x & kRow << 9) ? kRow << 9 : 0) |
         ((x & kRow << 18) ? kRow << 18 : 0);
}

// Whether some row of the band has two or more cells of x.
constexpr bool TwoInARow(std::uint32_t x) {
  const std::uint32_t r0 = x & kRow, r1 = (x >> 9) & kRow, r2 = x >> 18;
  return (r0 & (r0 - 1)) | (r1 & (r1 - 1)) | (r2 & (r2 - 1));
}

// A band's cells in the given columns.
constexpr std::uint32_t Spread(std::uint32_t columns) {
  return columns | columns << 9 | columns << 18;
}

// The cells of a band that some of its nine digit masks have (`one`), and two or more (`two`).
void Coverage(const std::uint32_t* at, std::uint32_t& one, std::uint32_t& two) {
#if defined(__SSE2__)
  // Digits 0-3 against 4-7 lane by lane, then the lanes folded by halves; the ninth last.
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at) + 1);
  __m128i o = _mm_or_si128(a, b), t = _mm_and_si128(a, b);
  __m128i so = _mm_shuffle_epi32(o, 0x4E), st = _mm_shuffle_epi32(t, 0x4E);
  t = _mm_or_si128(_mm_or_si128(t, st), _mm_and_si128(o, so));
  o = _mm_or_si128(o, so);
  so = _mm_shuffle_epi32(o, 0xB1), st = _mm_shuffle_epi32(t, 0xB1);
  t = _mm_or_si128(_mm_or_si128(t, st), _mm_and_si128(o, so));
  o = _mm_or_si128(o, so);
  one = static_cast<std::uint32_t>(_mm_cvtsi128_si32(o));
  two = static_cast<std::uint32_t>(_mm_cvtsi128_si32(t)) | (one & at[8]);
  one |= at[8];
#else
  one = two = 0;
  for (int d = 0; d < 9; ++d) {
    two |= one & at[d];
    one |= at[d];
  }
#endif
}

}  // namespace

void Engine9::ClearInBand(State& s, int b, std::uint32_t cells) {
  std::uint32_t* at = s.digit + 9 * b;
#if defined(__SSE2__)
  const __m128i mask = _mm_set1_epi32(static_cast<int>(cells));
  auto* lo = reinterpret_cast<__m128i*>(at);
  _mm_storeu_si128(lo, _mm_andnot_si128(mask, _mm_loadu_si128(lo)));
  _mm_storeu_si128(lo + 1, _mm_andnot_si128(mask, _mm_loadu_si128(lo + 1)));
  at[8] &= ~cells;
#else
  for (int e = 0; e < 9; ++e) at[e] &= ~cells;
#endif
}

int Engine9::DigitAt(const State& s, int b, std::uint32_t bit, int from) {
  int d = from;
  while (!(s.digit[At(d, b)] & bit)) ++d;
  return d;
}

bool Engine9::Place(State& s, int d, int b, std::uint32_t bit) {
  const std::uint32_t m = s.digit[At(d, b)];
  if (!(m & bit)) return false;
  // The digit keeps only this cell of its row and the cell only this digit; the next pass
  // settles the cell and takes what follows.
  ClearInBand(s, b, bit);
  s.digit[At(d, b)] = (m & ~RowsOf(bit)) | bit;
  return true;
}

// UpdateBand, CoversColumns and Changed are built into Propagate, their one caller: a call
// apiece cost about a tenth of a search's time.
[[gnu::always_inline]] inline bool Engine9::UpdateBand(State& s, int d, int b) {
  const int i = At(d, b);
  std::uint32_t m = s.digit[i];
  std::uint32_t a0 = kRowInfo[m & kRow], a1 = kRowInfo[(m >> 9) & kRow], a2 = kRowInfo[m >> 18];
  std::uint32_t r0, r1, r2;
  for (;;) {
    const std::uint32_t next = m & kPlacements[(a0 & 7) | (a1 & 7) << 3 | (a2 & 7) << 6];
    if (next == 0) return false;
    if (next != m) {
      m = next;
      a0 = kRowInfo[m & kRow], a1 = kRowInfo[(m >> 9) & kRow], a2 = kRowInfo[m >> 18];
    }
    // Rows down to one cell: that cell's column is closed to the other rows.
    r0 = a0 >> 3, r1 = a1 >> 3, r2 = a2 >> 3;
    if ((r0 & r1) | (r0 & r2) | (r1 & r2)) return false;
    const std::uint32_t keep = m & (~Spread(r0 | r1 | r2) | r0 | r1 << 9 | r2 << 18);
    if (keep == m) break;
    m = keep;
    a0 = kRowInfo[m & kRow], a1 = kRowInfo[(m >> 9) & kRow], a2 = kRowInfo[m >> 18];
  }
  s.seen[i] = m;
  // The columns of the digit's settled cells are closed in the other bands, and newly settled
  // cells lose every other digit.
  const std::uint32_t closed = Spread(r0 | r1 | r2);
  s.digit[At(d, 0)] &= ~closed;
  s.digit[At(d, 1)] &= ~closed;
  s.digit[At(d, 2)] &= ~closed;
  const std::uint32_t settled = (r0 | r1 << 9 | r2 << 18) & s.open[b];
  if (settled) {
    s.open[b] &= ~settled;
    ClearInBand(s, b, settled);
  }
  s.digit[i] = m;
  return true;
}

[[gnu::always_inline]] inline bool Engine9::CoversColumns(const State& s, int d) {
  // Hidden singles in columns are left to ColumnSingles, after a branch's digit is placed:
  // looking for them on every pass costs more than it saves.
  return (Fold(s.digit[At(d, 0)]) | Fold(s.digit[At(d, 1)]) | Fold(s.digit[At(d, 2)])) == kRow;
}

// The digit-band masks that differ from what was last worked through, one bit each.
[[gnu::always_inline]] inline std::uint32_t Engine9::Changed(const State& s) {
#if defined(__SSE2__)
  std::uint32_t same = 0;
  for (int k = 0; k < 7; ++k) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.digit + 4 * k));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.seen + 4 * k));
    same |= static_cast<std::uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(a, b))))
            << (4 * k);
  }
  return ~same & kBand;
#else
  std::uint32_t changed = 0;
  for (int i = 0; i < 27; ++i) changed |= static_cast<std::uint32_t>(s.digit[i] != s.seen[i]) << i;
  return changed;
#endif
}

bool Engine9::Propagate(State& s) {
  for (;;) {
    std::uint32_t dirty = Changed(s);
    if (dirty) {
      // Each changed mask once, then the columns of the digits whose masks changed. A mask that
      // changes again meanwhile is taken in the next round.
      std::uint32_t digits = 0;
      for (; dirty; dirty &= dirty - 1) {
        const int i = std::countr_zero(dirty), d = i % 9;
        if (!UpdateBand(s, d, i / 9)) return false;
        digits |= 1u << d;
      }
      for (; digits; digits &= digits - 1)
        if (!CoversColumns(s, std::countr_zero(digits))) return false;
      continue;
    }
    bool changed = false;
    // Naked singles: an open cell with one candidate left takes it, so the digit's row keeps
    // only that cell.
    for (int b = 0; b < 3; ++b) {
      std::uint32_t one, two;
      Coverage(s.digit + 9 * b, one, two);
      if (s.open[b] & ~one) return false;
      const std::uint32_t singles = s.open[b] & ~two;
      if (!singles) continue;
      for (int d = 0; d < 9; ++d) {
        std::uint32_t& m = s.digit[At(d, b)];
        const std::uint32_t mine = singles & m;
        if (!mine) continue;
        if (TwoInARow(mine)) return false;
        const std::uint32_t before = m;
        m = (m & ~RowsOf(mine)) | mine;
        changed |= m != before;
      }
    }
    if (!changed) return true;
  }
}

namespace {

// Per digit, the columns where it has exactly one open cell and is not yet placed: per band the
// columns with a cell of the digit (any) and those with two or more, in a band or across bands.
// Four digits at a time where SSE2 is there, the ninth on its own.
void LoneColumns(const std::uint32_t* digit, const std::uint32_t* open, std::uint32_t* lone) {
  auto one = [&](int d) {
    std::uint32_t any = 0, multi = 0, done = 0;
    for (int b = 0; b < 3; ++b) {
      const std::uint32_t m = digit[9 * b + d];
      const std::uint32_t r0 = m & kRow, r1 = (m >> 9) & kRow, r2 = m >> 18;
      const std::uint32_t a = r0 | r1 | r2;
      multi |= (r0 & r1) | (r0 & r2) | (r1 & r2) | (any & a);
      any |= a;
      done |= Fold(m & ~open[b]);
    }
    lone[d] = any & ~multi & ~done;
  };
#if defined(__SSE2__)
  const __m128i row = _mm_set1_epi32(kRow);
  for (int d = 0; d < 8; d += 4) {
    __m128i any = _mm_setzero_si128(), multi = any, done = any;
    for (int b = 0; b < 3; ++b) {
      const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(digit + 9 * b + d));
      const __m128i r0 = _mm_and_si128(m, row), r1 = _mm_and_si128(_mm_srli_epi32(m, 9), row),
                    r2 = _mm_srli_epi32(m, 18);
      const __m128i a = _mm_or_si128(_mm_or_si128(r0, r1), r2);
      multi = _mm_or_si128(
          multi, _mm_or_si128(_mm_or_si128(_mm_and_si128(r0, r1), _mm_and_si128(r0, r2)),
                              _mm_or_si128(_mm_and_si128(r1, r2), _mm_and_si128(any, a))));
      any = _mm_or_si128(any, a);
      const __m128i settled = _mm_andnot_si128(_mm_set1_epi32(static_cast<int>(open[b])), m);
      done = _mm_or_si128(
          done, _mm_and_si128(_mm_or_si128(_mm_or_si128(settled, _mm_srli_epi32(settled, 9)),
                                           _mm_srli_epi32(settled, 18)),
                              row));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lone + d),
                     _mm_andnot_si128(_mm_or_si128(multi, done), any));
  }
  one(8);
#else
  for (int d = 0; d < 9; ++d) one(d);
#endif
}

}  // namespace

bool Engine9::ColumnSingles(State& s) {
  for (;;) {
    std::uint32_t lone[9];
    LoneColumns(s.digit, s.open, lone);
    bool placed = false;
    for (int d = 0; d < 9; ++d)
      for (std::uint32_t single = lone[d]; single; single &= single - 1) {
        const std::uint32_t column = Spread(single & -single);
        for (int b = 0; b < 3; ++b)
          if (const std::uint32_t bit = s.digit[At(d, b)] & column) {
            if (!Place(s, d, b, bit)) return false;
            placed = true;
            break;
          }
      }
    if (!placed) return true;
    if (!Propagate(s)) return false;
  }
}

std::uint32_t Engine9::Pairs(const State& s, int b) {
  std::uint32_t one = 0, two = 0, three = 0;
  for (int d = 0; d < 9; ++d) {
    const std::uint32_t m = s.digit[At(d, b)];
    three |= two & m;
    two |= one & m;
    one |= m;
  }
  return two & ~three & s.open[b];
}

Engine9::Look Engine9::LookAhead(State& s) {
  for (int b = 0; b < 3; ++b) {
    const std::uint32_t pairs = Pairs(s, b);
    if (!pairs) continue;
    const std::uint32_t cell = pairs & -pairs;
    const int first = DigitAt(s, b, cell), second = DigitAt(s, b, cell, first + 1);
    for (const int d : {first, second}) {
      State t = s;
      if (Place(t, d, b, cell) && Propagate(t) && ColumnSingles(t)) continue;
      const int other = d == first ? second : first;
      return Place(s, other, b, cell) && Propagate(s) && ColumnSingles(s) ? Look::Placed
                                                                          : Look::Fails;
    }
    return Look::Nothing;
  }
  return Look::Nothing;
}

bool Engine9::Load(const Board& board) {
  cancelled_ = false;
  loaded_ = false;
  State& s = root_;
  // One pass over the cells: per band the given cells, per digit and band its givens, and the
  // marks taken from the open cells' masks. Placing every given at once is then what placing
  // them one by one does, as no given can take another's cell.
  std::uint32_t given[3] = {}, givenOf[27] = {};
  for (int i = 0; i < 27; ++i) s.digit[i] = kBand;
  for (int x = 1; x <= 9; ++x)
    for (int y = 1; y <= 9; ++y) {
      const TCell& cell = board.Cells[x][y];
      const int b = (y - 1) / 3;
      const std::uint32_t bit = 1u << (9 * ((y - 1) % 3) + (x - 1));
      if (cell.Value != 0) {
        given[b] |= bit;
        givenOf[At(cell.Value - 1, b)] |= bit;
        continue;
      }
      for (std::uint32_t marks = cell.Impossible.Bits() & FullMask(9); marks; marks &= marks - 1)
        s.digit[At(std::countr_zero(marks) - 1, b)] &= ~bit;
    }
  for (int i = 0; i < 27; ++i) {
    const std::uint32_t mine = givenOf[i];
    // Twice in a row of the band; a digit twice in a box or a column fails in Propagate.
    if (TwoInARow(mine)) return false;
    s.digit[i] = (s.digit[i] & ~given[i / 9] & ~RowsOf(mine)) | mine;
    s.seen[i] = ~0u;  // no mask has this value: the first pass looks at everything
  }
  s.digit[27] = s.seen[27] = 0;
  for (int b = 0; b < 3; ++b) s.open[b] = kBand;
  return loaded_ = Propagate(s);
}

void Engine9::Record(const State& s, std::vector<std::uint8_t>& values) const {
  for (int d = 0; d < 9; ++d)
    for (int b = 0; b < 3; ++b)
      for (std::uint32_t m = s.digit[At(d, b)] & ~s.open[b]; m; m &= m - 1) {
        const int pos = std::countr_zero(m);
        values[(pos % 9) * 9 + 3 * b + pos / 9] = static_cast<std::uint8_t>(d + 1);
      }
}

template <bool kInOrder>
bool Engine9::Search(State& s, int limit, int& count, SearchControl* control) {
  for (;;) {
    if ((s.open[0] | s.open[1] | s.open[2]) == 0) {
      if (count++ == 0) Record(s, found_);
      return count >= limit;
    }
    // A cell with two candidates if there is one, else one with the fewest. When counting, of
    // the cells with two the one with the most open cells in its column and (twice) its box:
    // its branches settle the most, which cuts the trees of hard puzzles by a quarter or more.
    // A search for one completion takes the first of them: there the score costs more than it
    // saves. Open cells per column, in fields as kColumnFields, counted once there is a cell of
    // two.
    int band = -1, best = -1;
    std::uint32_t bit = 0;
    if constexpr (kInOrder) {
      // The first open cell in column order, its digits smallest first: the first completion
      // this search meets is then the first in column order.
      for (int x = 0; x < 9 && !bit; ++x)
        for (int b = 0; b < 3 && !bit; ++b)
          if (const std::uint32_t m = s.open[b] & (kColumn << x)) {
            band = b;
            bit = m & -m;
          }
      int n = 0;
      for (int d = 0; d < 9; ++d) n += (s.digit[At(d, band)] & bit) != 0;
      if (n == 2) best = 0;  // a pair: once its first digit fails, the other one is placed
      // A branch of three or more in cell order can be poor where the board has a cell of two
      // elsewhere: once the search is past its first few branches, trying both digits of one
      // such cell may rule one out, placing the other before branching at all.
      if (n >= 3 && ++branches_ > kPlainBranches) {
        const Look look = LookAhead(s);
        if (look == Look::Fails) return false;
        if (look == Look::Placed) continue;
      }
    } else {
      const bool scored = limit > 1;
      std::uint64_t inBand[3] = {}, columns = 0;
      for (int b = 0; b < 3 && (scored || !bit); ++b) {
        std::uint32_t pairs = Pairs(s, b);
        if (pairs && best < 0 && scored) {
          for (int k = 0; k < 3; ++k) {
            inBand[k] = kColumnFields[s.open[k] & kRow] + kColumnFields[(s.open[k] >> 9) & kRow] +
                        kColumnFields[s.open[k] >> 18];
            columns += inBand[k];
          }
        }
        for (; pairs; pairs &= pairs - 1) {
          const int pos = std::countr_zero(pairs), c = pos % 9;
          int score = 0;
          if (scored) {
            // The box's three column fields summed into the third (times 0x111), then taken out.
            const std::uint64_t box = ((inBand[b] >> (12 * (c / 3)) & 0xFFF) * 0x111) >> 8 & 15;
            score = static_cast<int>((columns >> (4 * c) & 15) + 2 * box);
          }
          if (score > best) {
            best = score;
            band = b;
            bit = 1u << pos;
          }
          if (!scored) break;
        }
      }
      if (!bit) {
        int fewest = 10;
        for (int b = 0; b < 3; ++b)
          for (std::uint32_t open = s.open[b]; open; open &= open - 1) {
            const std::uint32_t cell = open & -open;
            int n = 0;
            for (int d = 0; d < 9; ++d) n += (s.digit[At(d, b)] & cell) != 0;
            if (n < fewest) {
              fewest = n;
              band = b;
              bit = cell;
            }
          }
      }
    }
    const bool pair = best >= 0;
    const int d = DigitAt(s, band, bit);
    if (control && !control->Trial([&](std::vector<std::uint8_t>& digits) {
          digits.assign(81, 0);
          Record(s, digits);
        })) {
      cancelled_ = true;
      return true;
    }
    State next = s;
    if (Place(next, d, band, bit) && Propagate(next) && ColumnSingles(next) &&
        Search<kInOrder>(next, limit, count, control))
      return true;
    // Not d: what is left is the board without d in that cell, and a cell of two candidates
    // takes the other one at once.
    s.digit[At(d, band)] &= ~bit;
    if (pair) Place(s, DigitAt(s, band, bit, d + 1), band, bit);
    if (!Propagate(s)) return false;
    // In cell order, where a poor branch costs the most, after ruling a digit out as well.
    if constexpr (kInOrder)
      if (!ColumnSingles(s)) return false;
  }
}

int Engine9::Count(int limit, SearchControl* control) {
  return Completions(limit, false, control);
}

int Engine9::FindFirst(SearchControl* control) {
  // A search in column order, smallest digit first, meets the first completion first: no count
  // is needed, and on most boards this costs less than one (a fixed order is a poorer guide
  // than the fewest candidates, but it stops at the first completion).
  return Completions(1, true, control);
}

int Engine9::Completions(int limit, bool inOrder, SearchControl* control) {
  if (!loaded_) return 0;
  int count = 0;
  cancelled_ = false;
  branches_ = 0;
  State s = root_;
  if (inOrder)
    Search<true>(s, limit, count, control);
  else
    Search<false>(s, limit, count, control);
  if (cancelled_) return SearchCancelled;
  if (count > 0) solution_ = found_;
  return count;
}

}  // namespace numquill
