#include "board/engine.h"

#include <array>
#include <bit>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

namespace numquill {

namespace {

// Bits set in a mask. Written out because the baseline x86-64 target has no popcount
// instruction, and std::popcount then costs a library call in the hottest loop.
inline int Bits(std::uint32_t x) {
  x = x - ((x >> 1) & 0x55555555u);
  x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
  x = (x + (x >> 4)) & 0x0F0F0F0Fu;
  return static_cast<int>((x * 0x01010101u) >> 24);
}

std::unique_ptr<Shape> BuildShape(int boxWidth, int boxHeight) {
  auto shape = std::make_unique<Shape>();
  const int n = boxWidth * boxHeight;
  shape->boxWidth = boxWidth;
  shape->boxHeight = boxHeight;
  shape->n = n;
  shape->cells = n * n;
  shape->full = FullMask(n);
  auto index = [n](int x, int y) { return static_cast<std::int16_t>((x - 1) * n + (y - 1)); };
  for (int x = 1; x <= n; ++x)
    for (int y = 1; y <= n; ++y) shape->units.push_back(index(x, y));
  for (int y = 1; y <= n; ++y)
    for (int x = 1; x <= n; ++x) shape->units.push_back(index(x, y));
  for (int by = 1; by <= n; by += boxHeight)
    for (int bx = 1; bx <= n; bx += boxWidth)
      for (int x = bx; x < bx + boxWidth; ++x)
        for (int y = by; y < by + boxHeight; ++y) shape->units.push_back(index(x, y));

  shape->peerCount = 2 * (n - 1) + (n - boxWidth - boxHeight + 1);
  for (int x = 1; x <= n; ++x) {
    for (int y = 1; y <= n; ++y) {
      const int bx = (x - 1) / boxWidth * boxWidth + 1;
      const int by = (y - 1) / boxHeight * boxHeight + 1;
      for (int px = 1; px <= n; ++px) {
        for (int py = 1; py <= n; ++py) {
          if (px == x && py == y) continue;
          const bool inBox = px >= bx && px < bx + boxWidth && py >= by && py < by + boxHeight;
          if (px == x || py == y || inBox) shape->peers.push_back(index(px, py));
        }
      }
    }
  }
  return shape;
}

}  // namespace

const Shape& GetShape(int boxWidth, int boxHeight) {
  static const std::array<std::unique_ptr<Shape>, 16> shapes = [] {
    std::array<std::unique_ptr<Shape>, 16> all;
    for (int w = 2; w <= 5; ++w)
      for (int h = 2; h <= 5; ++h) all[(w - 2) * 4 + (h - 2)] = BuildShape(w, h);
    return all;
  }();
  return *shapes[(boxWidth - 2) * 4 + (boxHeight - 2)];
}

SearchEngine::SearchEngine(const Shape& shape)
    : shape_(shape),
      stack_(shape.cells + 1),
      frames_(shape.cells + 1),
      queue_(shape.cells * 2 + 1),
      found_(shape.cells),
      solution_(shape.cells) {}

void SearchEngine::Copy(State& to, const State& from) const {
  std::memcpy(to.cand, from.cand, sizeof(std::uint32_t) * shape_.cells);
  std::memcpy(to.value, from.value, shape_.cells);
  to.empty = from.empty;
}

bool SearchEngine::Assign(State& s, int cell, int digit) {
  const std::uint32_t bit = DigitBit(digit);
  s.value[cell] = static_cast<std::uint8_t>(digit);
  s.cand[cell] = 0;
  --s.empty;
  const std::int16_t* peer = &shape_.peers[static_cast<std::size_t>(cell) * shape_.peerCount];
  for (int i = 0; i < shape_.peerCount; ++i) {
    const int p = peer[i];
    std::uint32_t c = s.cand[p];
    if (!(c & bit)) continue;
    c &= ~bit;
    s.cand[p] = c;
    if (c == 0) return false;
    if ((c & (c - 1)) == 0) queue_[queueTail_++] = static_cast<std::int16_t>(p);
  }
  return true;
}

// Naked and hidden singles until nothing more follows. False on a contradiction.
bool SearchEngine::Propagate(State& s) {
  const int n = shape_.n;
  const std::uint32_t full = shape_.full;
  for (;;) {
    while (queueHead_ < queueTail_) {
      const int p = queue_[queueHead_++];
      if (s.value[p] != 0) continue;
      const std::uint32_t c = s.cand[p];
      if (c == 0) return false;
      if (!Assign(s, p, std::countr_zero(c))) return false;
    }
    queueHead_ = queueTail_ = 0;
    if (s.empty == 0) return true;

    bool changed = false;
    const std::int16_t* unit = shape_.units.data();
    for (int u = 0; u < 3 * n; ++u, unit += n) {
      std::uint32_t once = 0, twice = 0, placed = 0;
      for (int i = 0; i < n; ++i) {
        const std::uint32_t m = s.cand[unit[i]];
        twice |= once & m;
        once |= m;
        placed |= DigitBit(s.value[unit[i]]);
      }
      if (((once | placed) & full) != full) return false;
      std::uint32_t hidden = once & ~twice;
      while (hidden) {
        const int d = std::countr_zero(hidden);
        hidden &= hidden - 1;
        const std::uint32_t bit = DigitBit(d);
        int at = -1;
        bool done = false;
        for (int i = 0; i < n; ++i) {
          if (s.cand[unit[i]] & bit) at = unit[i];
          if (s.value[unit[i]] == d) done = true;
        }
        if (done) continue;
        if (at < 0) return false;
        if (!Assign(s, at, d)) return false;
        changed = true;
      }
    }
    if (changed || queueHead_ != queueTail_) continue;
    if (!LockedCandidates(s, changed)) return false;
    if (!changed && queueHead_ == queueTail_) return true;
  }
}

bool SearchEngine::Remove(State& s, int cell, std::uint32_t digits, bool& changed) {
  std::uint32_t c = s.cand[cell];
  if (!(c & digits)) return true;
  c &= ~digits;
  s.cand[cell] = c;
  changed = true;
  if (c == 0) return false;
  if ((c & (c - 1)) == 0) queue_[queueTail_++] = static_cast<std::int16_t>(cell);
  return true;
}

// Where a digit's places in a box all lie in one row (or column), the rest of that line cannot
// take it; where its places in a line all lie in one box, the rest of that box cannot.
bool SearchEngine::LockedCandidates(State& s, bool& changed) {
  const int n = shape_.n, bw = shape_.boxWidth, bh = shape_.boxHeight;
  // Rows first: segments of bw cells, bh boxes across. Then columns: bh cells, bw boxes down.
  for (int pass = 0; pass < 2; ++pass) {
    const int segLen = pass == 0 ? bw : bh;  // cells of a line inside one box
    const int across = n / segLen;           // boxes a line crosses
    const int depth = across;                // lines through one box (as many as it crosses)
    auto cellAt = [&](int line, int pos) { return pass == 0 ? pos * n + line : line * n + pos; };
    std::uint32_t seg[MaxGridSize][MaxGridSize];
    for (int line = 0; line < n; ++line)
      for (int b = 0; b < across; ++b) {
        std::uint32_t m = 0;
        for (int k = 0; k < segLen; ++k) m |= s.cand[cellAt(line, b * segLen + k)];
        seg[line][b] = m;
      }
    for (int line = 0; line < n; ++line) {
      for (int b = 0; b < across; ++b) {
        std::uint32_t inLine = 0, inBox = 0;
        for (int o = 0; o < across; ++o)
          if (o != b) inLine |= seg[line][o];
        const int first = line / depth * depth;
        for (int l = first; l < first + depth; ++l)
          if (l != line) inBox |= seg[l][b];
        // Confined to this box within the line: clear from the box's other lines.
        const std::uint32_t claim = seg[line][b] & ~inLine & inBox;
        // Confined to this line within the box: clear from the line's other boxes.
        const std::uint32_t point = seg[line][b] & ~inBox & inLine;
        if (claim) {
          for (int l = first; l < first + depth; ++l)
            if (l != line)
              for (int k = 0; k < segLen; ++k)
                if (!Remove(s, cellAt(l, b * segLen + k), claim, changed)) return false;
        }
        if (point) {
          for (int o = 0; o < across; ++o)
            if (o != b)
              for (int k = 0; k < segLen; ++k)
                if (!Remove(s, cellAt(line, o * segLen + k), point, changed)) return false;
        }
      }
    }
  }
  return true;
}

// The empty cell with the fewest candidates, the first of them in cell order.
int SearchEngine::ChooseCell(const State& s) const {
  if (lexOrder_) {
    for (int i = 0; i < shape_.cells; ++i)
      if (s.value[i] == 0) return i;
  }
  int best = -1, bestCount = 99;
  const int cells = shape_.cells;
  const int start = randomize_ ? static_cast<int>(rng_ % static_cast<std::uint64_t>(cells)) : 0;
  for (int k = 0; k < cells; ++k) {
    const int i = start + k < cells ? start + k : start + k - cells;
    if (s.value[i] != 0) continue;
    const int count = Bits(s.cand[i]);
    if (count < bestCount) {
      best = i;
      bestCount = count;
      if (count <= 2) break;
    }
  }
  return best;
}

int SearchEngine::PickDigit(std::uint32_t remaining) {
  if (!randomize_) return std::countr_zero(remaining);
  rng_ = rng_ * 6364136223846793005ULL + 1442695040888963407ULL;
  int skip = static_cast<int>((rng_ >> 33) % static_cast<std::uint64_t>(Bits(remaining)));
  while (skip--) remaining &= remaining - 1;
  return std::countr_zero(remaining);
}

// Completions of `root` up to `limit`. A plain depth-first search can wander for a long time in
// one bad subtree while completions lie elsewhere, so it is run with a growing trial budget and a
// different random order each time, and only the last run is unbounded. Any run that ends within
// its budget has the exact answer.
int SearchEngine::Solve(const State& root, int limit, SearchControl* control) {
  randomize_ = true;
  for (long long budget = 64; budget <= (1LL << 22); budget *= 2) {
    const int found = Search(root, limit, control, budget);
    if (found != SearchOverBudget) {
      randomize_ = false;
      return found;
    }
  }
  randomize_ = false;
  return Search(root, limit, control, -1);
}

bool SearchEngine::Load(const Board& board) {
  const int n = shape_.n;
  State& s = root_;
  s.empty = 0;
  for (int x = 1; x <= n; ++x) {
    for (int y = 1; y <= n; ++y) {
      const int i = (x - 1) * n + (y - 1);
      s.value[i] = board.Cells[x][y].Value;
      s.cand[i] = 0;
      if (s.value[i] == 0) ++s.empty;
    }
  }
  queueHead_ = queueTail_ = 0;
  for (int x = 1; x <= n; ++x) {
    for (int y = 1; y <= n; ++y) {
      const int i = (x - 1) * n + (y - 1);
      if (s.value[i] != 0) continue;
      std::uint32_t taken = 0;
      const std::int16_t* peer = &shape_.peers[static_cast<std::size_t>(i) * shape_.peerCount];
      for (int k = 0; k < shape_.peerCount; ++k) taken |= DigitBit(s.value[peer[k]]);
      const std::uint32_t c = shape_.full & ~taken & ~board.Cells[x][y].Impossible.Bits();
      s.cand[i] = c;
      if (c == 0) return loaded_ = false;
      if ((c & (c - 1)) == 0) queue_[queueTail_++] = static_cast<std::int16_t>(i);
    }
  }
  loaded_ = Propagate(s);
  return loaded_;
}

int SearchEngine::Search(const State& root, int limit, SearchControl* control, long long budget) {
  int count = 0;
  int depth = 0;
  Copy(stack_[0], root);
  bool entered = true;  // stack_[depth] is a new node, not yet looked at
  for (;;) {
    if (entered) {
      const State& s = stack_[depth];
      if (s.empty != 0) {
        const int cell = ChooseCell(s);
        frames_[depth] = {cell, s.cand[cell]};
      } else {
        if (count++ == 0) std::memcpy(found_.data(), s.value, shape_.cells);
        if (count >= limit || depth == 0) return count;
        --depth;
      }
      entered = false;
    }
    Frame& frame = frames_[depth];
    while (frame.remaining && !entered) {
      if (budget >= 0 && --budget < 0) return SearchOverBudget;
      const int d = PickDigit(frame.remaining);
      frame.remaining &= ~DigitBit(d);
      if (control) {
        control->trials.fetch_add(1, std::memory_order_relaxed);
        if (control->cancel.load(std::memory_order_relaxed)) return SearchCancelled;
        if (control->wantSnapshot.load(std::memory_order_relaxed)) Publish(stack_[depth], *control);
        if (control->throttleMicros)
          std::this_thread::sleep_for(std::chrono::microseconds(control->throttleMicros));
      }
      State& next = stack_[depth + 1];
      Copy(next, stack_[depth]);
      queueHead_ = queueTail_ = 0;
      entered = Assign(next, frame.cell, d) && Propagate(next);
    }
    if (entered) {
      ++depth;
    } else {
      if (depth == 0) return count;
      --depth;
    }
  }
}

void SearchEngine::Publish(const State& s, SearchControl& control) const {
  {
    const std::lock_guard<std::mutex> lock(control.snapshotMutex);
    control.snapshot.assign(s.value, s.value + shape_.cells);
  }
  control.wantSnapshot.store(false, std::memory_order_relaxed);
}

int SearchEngine::Count(int limit, SearchControl* control) {
  if (!loaded_) return 0;
  return Solve(root_, limit, control);
}

int SearchEngine::FindFirst(SearchControl* control) {
  if (!loaded_) return 0;
  const int total = Solve(root_, 2, control);
  if (total <= 0) return total;
  std::vector<std::uint8_t>& witness = solution_;
  witness = found_;
  if (total == 1) return 1;

  // Several completions: fix the cells in order, each to its smallest digit that still leaves a
  // completion. The witness is a completion of the cells fixed so far, so its digit always does,
  // and only smaller digits need a search.
  Copy(current_, root_);
  for (int cell = 0; cell < shape_.cells; ++cell) {
    while (current_.value[cell] == 0) {
      const int d = std::countr_zero(current_.cand[cell]);
      queueHead_ = queueTail_ = 0;
      if (d == witness[cell]) {
        Assign(current_, cell, d);
        Propagate(current_);
        break;
      }
      Copy(trial_, current_);
      if (Assign(trial_, cell, d) && Propagate(trial_)) {
        // Two searches take turns with growing budgets. The one in cell order finds the first
        // completion of this branch, which is then the answer; the most-constrained-first one
        // is often quicker to find some completion, which becomes the witness.
        int found = SearchOverBudget;
        for (long long budget = 256; found == SearchOverBudget; budget *= 4) {
          lexOrder_ = true;
          found = Search(trial_, 1, control, budget);
          lexOrder_ = false;
          if (found == 1) {
            solution_ = found_;
            return 1;
          }
          if (found != SearchOverBudget) break;
          randomize_ = true;
          found = Search(trial_, 1, control, budget);
          randomize_ = false;
        }
        if (found == SearchCancelled) return found;
        if (found == 1) {
          witness = found_;
          Copy(current_, trial_);
          break;
        }
      }
      if (control && control->cancel.load(std::memory_order_relaxed)) return SearchCancelled;
      // No completion with d here: rule it out and let the consequences follow.
      queueHead_ = queueTail_ = 0;
      const std::uint32_t c = current_.cand[cell] & ~DigitBit(d);
      current_.cand[cell] = c;
      if ((c & (c - 1)) == 0) queue_[queueTail_++] = static_cast<std::int16_t>(cell);
      Propagate(current_);
    }
  }
  std::memcpy(solution_.data(), current_.value, shape_.cells);
  return 1;
}

}  // namespace numquill
