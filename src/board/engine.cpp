#include "board/engine.h"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "board/satsearch.h"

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

  shape->unitOf.resize(static_cast<std::size_t>(shape->cells) * 3);
  shape->posIn.resize(static_cast<std::size_t>(shape->cells) * 3);
  for (int u = 0; u < 3 * n; ++u)
    for (int pos = 0; pos < n; ++pos) {
      const int cell = shape->units[static_cast<std::size_t>(u) * n + pos];
      const int kind = u / n;  // 0 column, 1 row, 2 box
      shape->unitOf[static_cast<std::size_t>(cell) * 3 + kind] = static_cast<std::int16_t>(u);
      shape->posIn[static_cast<std::size_t>(cell) * 3 + kind] = static_cast<std::int8_t>(pos);
    }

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

void NextStamp(std::uint32_t& stamp, std::vector<std::uint32_t>& marks) {
  if (++stamp != 0) return;
  std::fill(marks.begin(), marks.end(), 0);
  stamp = 1;
}

const Shape& GetShape(int boxWidth, int boxHeight) {
  static const std::array<std::unique_ptr<Shape>, 16> shapes = [] {
    std::array<std::unique_ptr<Shape>, 16> all;
    for (int w = 2; w <= 5; ++w)
      for (int h = 2; h <= 5; ++h) all[(w - 2) * 4 + (h - 2)] = BuildShape(w, h);
    return all;
  }();
  return *shapes[(boxWidth - 2) * 4 + (boxHeight - 2)];
}

SearchEngine::~SearchEngine() = default;

SearchEngine::SearchEngine(const Shape& shape)
    : shape_(shape),
      stack_(new State[shape.cells + 1]),
      frames_(shape.cells + 1),
      queue_(shape.cells * 2 + 1),
      hidden_(static_cast<std::size_t>(shape.cells) * (shape.n + 1) * 3 + 1),
      found_(shape.cells),
      solution_(shape.cells) {
  touchedStamp_.resize(shape.cells);
  cellProbe_.resize(shape.cells);
  touchedMask_.resize(shape.cells);
  // Every candidate and place can go once per probe, plus the units' placed digits.
  trail_.reserve(static_cast<std::size_t>(shape.cells) * (shape.n + 1) * 4);
  trailValues_.reserve(shape.cells);
  touchedCells_.reserve(shape.cells);
}

void SearchEngine::Copy(State& to, const State& from) const {
  const int units = 3 * shape_.n;
  std::memcpy(to.cand, from.cand, sizeof(std::uint32_t) * shape_.cells);
  std::memcpy(to.value, from.value, shape_.cells);
  to.empty = from.empty;
  std::memcpy(to.placed, from.placed, sizeof(std::uint32_t) * units);
  std::memcpy(to.places, from.places, sizeof(std::uint32_t) * units * (shape_.n + 1));
  to.branchCell = from.branchCell;
  to.branchUnit = from.branchUnit;
  to.branchDigit = from.branchDigit;
  to.branchMask = from.branchMask;
}

bool SearchEngine::PlaceLost(State& s, int unit, int digit, std::uint32_t places) {
  if (places == 0) return (s.placed[unit] & DigitBit(digit)) != 0;
  // One place left: a hidden single. (Locked candidates were tried here too; probing finds what
  // they find and more, and without them every board solved faster.)
  if ((places & (places - 1)) == 0) hidden_[hiddenTail_++] = unit * 32 + digit;
  return true;
}

template <bool kTrail>
bool SearchEngine::Remove(State& s, int cell, int digit) {
  const std::uint32_t c = s.cand[cell] & ~DigitBit(digit);
  if constexpr (kTrail) Touch(cell);
  Set<kTrail>(s.cand[cell], c);
  if (c == 0) return false;
  if ((c & (c - 1)) == 0) queue_[queueTail_++] = static_cast<std::int16_t>(cell);
  const std::int16_t* unit = &shape_.unitOf[static_cast<std::size_t>(cell) * 3];
  const std::int8_t* pos = &shape_.posIn[static_cast<std::size_t>(cell) * 3];
  for (int k = 0; k < 3; ++k) {
    std::uint32_t& places = s.places[Slot(unit[k], digit)];
    // Unchanged where the digit is placed in the unit: the peers of a new digit share one or
    // two units with it.
    const std::uint32_t m = places & ~(1u << pos[k]);
    if (m == places) continue;
    Set<kTrail>(places, m);
    if (!PlaceLost(s, unit[k], digit, m)) return false;
  }
  return true;
}

template <bool kTrail>
bool SearchEngine::Assign(State& s, int cell, int digit) {
  const std::uint32_t bit = DigitBit(digit);
  const std::uint32_t others = s.cand[cell] & ~bit;
  if constexpr (kTrail) {
    trailValues_.push_back(&s.value[cell]);
    Touch(cell);
  }
  s.value[cell] = static_cast<std::uint8_t>(digit);
  Set<kTrail>(s.cand[cell], 0);
  --s.empty;
  const std::int16_t* unit = &shape_.unitOf[static_cast<std::size_t>(cell) * 3];
  const std::int8_t* pos = &shape_.posIn[static_cast<std::size_t>(cell) * 3];
  // The peers that still have the digit are the other places of its three units.
  std::uint32_t peers[3];
  for (int k = 0; k < 3; ++k) {
    peers[k] = s.places[Slot(unit[k], digit)] & ~(1u << pos[k]);
    Set<kTrail>(s.placed[unit[k]], s.placed[unit[k]] | bit);
    Set<kTrail>(s.places[Slot(unit[k], digit)], 0);
  }
  // The cell is no longer a place for its other candidates.
  for (std::uint32_t rest = others; rest; rest &= rest - 1) {
    const int e = std::countr_zero(rest);
    for (int k = 0; k < 3; ++k) {
      const std::uint32_t m = s.places[Slot(unit[k], e)] & ~(1u << pos[k]);
      Set<kTrail>(s.places[Slot(unit[k], e)], m);
      if (!PlaceLost(s, unit[k], e, m)) return false;
    }
  }
  for (int k = 0; k < 3; ++k) {
    const std::int16_t* cells = &shape_.units[static_cast<std::size_t>(unit[k]) * shape_.n];
    for (std::uint32_t m = peers[k]; m; m &= m - 1) {
      const int p = cells[std::countr_zero(m)];
      if ((s.cand[p] & bit) && !Remove<kTrail>(s, p, digit)) return false;
    }
  }
  return true;
}

// Tries a digit in a cell on the state itself, with every write recorded, and takes it all back.
// The first of two probes notes what each cell it touched could still hold; the second collects,
// for the cells both touched, what either side allows. The either-ors share their sides (a cell's
// two candidates are often also a digit's two places in one of its units), so what a probe found
// is kept until the state changes, and asked for again, it is not probed again.
bool SearchEngine::Probe(State& s, int cell, int digit, bool first, int& emptyAfter) {
  if (seenProbe_.empty()) {
    seenProbe_.resize(static_cast<std::size_t>(shape_.cells) * (shape_.n + 1));
    seenGeneration_.resize(seenProbe_.size());
  }
  const std::size_t at = static_cast<std::size_t>(cell) * (shape_.n + 1) + digit;
  SeenProbe& seen = seenProbe_[at];
  if (seenGeneration_[at] != probeGeneration_) {
    const int empty = s.empty;
    trail_.clear();
    trailValues_.clear();
    touchedCells_.clear();
    NextStamp(cellStamp_, cellProbe_);
    ResetQueues();
    const bool holds = Assign<true>(s, cell, digit) && PropagateBasic<true>(s);
    seenGeneration_[at] = probeGeneration_;
    seen.holds = holds;
    seen.filled = empty - s.empty;
    seen.from = static_cast<int>(touchedAll_.size());
    if (holds)
      for (const int j : touchedCells_)
        touchedAll_.emplace_back(j, s.value[j] ? DigitBit(s.value[j]) : s.cand[j]);
    seen.to = static_cast<int>(touchedAll_.size());
    for (auto u = trail_.rbegin(); u != trail_.rend(); ++u) *u->at = u->old;
    for (std::uint8_t* v : trailValues_) *v = 0;
    s.empty = empty;
    ResetQueues();
  }
  emptyAfter = s.empty - seen.filled;
  if (!seen.holds) return false;
  if (first) {
    NextStamp(stamp_, touchedStamp_);
    bothTouched_.clear();
  }
  for (int k = seen.from; k < seen.to; ++k) {
    const auto [j, now] = touchedAll_[k];
    if (first) {
      touchedStamp_[j] = stamp_;
      touchedMask_[j] = now;
    } else if (touchedStamp_[j] == stamp_) {
      bothTouched_.emplace_back(j, touchedMask_[j] | now);
    }
  }
  return true;
}

void SearchEngine::NewProbeGeneration() {
  touchedAll_.clear();
  NextStamp(probeGeneration_, seenGeneration_);
}

// The basic rules, then probing every either-or: a cell with two candidates, or a digit with two
// places in a unit. An alternative whose consequences end in a contradiction is ruled out, which
// forces the other one; whatever both alternatives rule out is ruled out.
bool SearchEngine::Propagate(State& s) {
  s.branchUnit = -2;
  if (!PropagateBasic(s)) return false;
  if (!probing_) return true;
  const int cells = shape_.cells, n = shape_.n;
  // A new state: what was probed on another no longer holds. Within, each deduction starts a
  // new generation; a pass that follows one keeps what was probed after it.
  NewProbeGeneration();
  for (bool again = true; again && s.empty > 0;) {
    again = false;
    s.branchUnit = -2;
    long long best = -1;
    // Pairs 0..cells-1 are cells; then unit * (n + 1) + digit for digits with two places.
    for (int pair = 0; pair < cells + 3 * n * (n + 1) && s.empty > 0; ++pair) {
      int cell1, cell2, digit1, digit2;
      if (pair < cells) {
        const std::uint32_t c = s.cand[pair];
        if (s.value[pair] != 0 || Bits(c) != 2) continue;
        cell1 = cell2 = pair;
        digit1 = std::countr_zero(c);
        digit2 = std::countr_zero(c & (c - 1));
      } else {
        const int unit = (pair - cells) / (n + 1), digit = (pair - cells) % (n + 1);
        const std::uint32_t m = digit == 0 ? 0 : s.places[Slot(unit, digit)];
        if (Bits(m) != 2) continue;
        const std::int16_t* at = &shape_.units[static_cast<std::size_t>(unit) * n];
        cell1 = at[std::countr_zero(m)];
        cell2 = at[std::countr_zero(m & (m - 1))];
        digit1 = digit2 = digit;
      }
      int emptyFirst = 0, emptySecond = 0;
      const bool firstHolds = Probe(s, cell1, digit1, true, emptyFirst);
      const bool secondHolds = !firstHolds || Probe(s, cell2, digit2, false, emptySecond);
      if (!firstHolds || !secondHolds) {
        if (!firstHolds && !secondHolds) return false;
        const bool ok = firstHolds ? Assign(s, cell1, digit1) : Assign(s, cell2, digit2);
        if (!ok || !PropagateBasic(s)) return false;
        NewProbeGeneration();
        again = true;
        continue;
      }
      bool removed = false;
      for (const auto& [j, allowed] : bothTouched_) {
        if (s.value[j] != 0) continue;
        for (std::uint32_t gone = s.cand[j] & ~allowed; gone; gone &= gone - 1) {
          if ((s.cand[j] & DigitBit(std::countr_zero(gone))) == 0) continue;
          if (!Remove(s, j, std::countr_zero(gone))) return false;
          removed = true;
        }
      }
      if (removed) {
        if (!PropagateBasic(s)) return false;
        NewProbeGeneration();
        again = true;
        continue;
      }
      // The either-or whose two sides each fill the most is the best one to branch on.
      const long long score =
          static_cast<long long>(s.empty - emptyFirst + 1) * (s.empty - emptySecond + 1);
      if (score > best) {
        best = score;
        if (pair < cells) {
          s.branchCell = pair;
          s.branchUnit = -1;
          s.branchMask = s.cand[pair];
        } else {
          const int unit = (pair - cells) / (n + 1), digit = (pair - cells) % (n + 1);
          s.branchCell = -1;
          s.branchUnit = unit;
          s.branchDigit = digit;
          s.branchMask = s.places[Slot(unit, digit)];
        }
      }
    }
  }
  return true;
}

// Naked and hidden singles until nothing more follows. False on a
// contradiction.
template <bool kTrail>
bool SearchEngine::PropagateBasic(State& s) {
  for (;;) {
    if (queueHead_ < queueTail_) {
      const int p = queue_[queueHead_++];
      if (s.value[p] != 0) continue;
      const std::uint32_t c = s.cand[p];
      if (c == 0 || !Assign<kTrail>(s, p, std::countr_zero(c))) return false;
      continue;
    }
    if (hiddenHead_ == hiddenTail_) break;
    const int entry = hidden_[hiddenHead_++];
    const int unit = entry / 32, digit = entry % 32;
    if (s.placed[unit] & DigitBit(digit)) continue;
    const std::uint32_t m = s.places[Slot(unit, digit)];
    if (m == 0) return false;
    const int cell = shape_.units[static_cast<std::size_t>(unit) * shape_.n + std::countr_zero(m)];
    if (!Assign<kTrail>(s, cell, digit)) return false;
  }
  ResetQueues();
  return true;
}

bool SearchEngine::Init(State& s) {
  const int n = shape_.n;
  for (int u = 0; u < 3 * n; ++u) {
    s.placed[u] = 0;
    for (int d = 0; d <= n; ++d) s.places[Slot(u, d)] = 0;
    for (int pos = 0; pos < n; ++pos) {
      const int cell = shape_.units[static_cast<std::size_t>(u) * n + pos];
      s.placed[u] |= s.value[cell] ? DigitBit(s.value[cell]) : 0;
      for (std::uint32_t c = s.cand[cell]; c; c &= c - 1)
        s.places[Slot(u, std::countr_zero(c))] |= 1u << pos;
    }
  }
  for (int u = 0; u < 3 * n; ++u)
    for (int d = 1; d <= n; ++d)
      if (!(s.placed[u] & DigitBit(d)) && !PlaceLost(s, u, d, s.places[Slot(u, d)])) return false;
  for (int i = 0; i < shape_.cells; ++i) {
    const std::uint32_t c = s.cand[i];
    if (s.value[i] == 0 && (c & (c - 1)) == 0) queue_[queueTail_++] = static_cast<std::int16_t>(i);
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

// Where the best cell still has three or more candidates, a digit with only two places left in
// some unit makes a smaller branch: exactly one of the two holds it in every completion.
SearchEngine::Frame SearchEngine::ChooseBranch(const State& s) const {
  if (!lexOrder_ && s.branchUnit != -2)
    return {s.branchCell, s.branchMask, s.branchUnit, s.branchDigit};
  const int cell = ChooseCell(s);
  const std::uint32_t c = s.cand[cell];
  if (lexOrder_ || Bits(c) <= 2) return {cell, c};
  const int n = shape_.n;
  for (int u = 0; u < 3 * n; ++u)
    for (int d = 1; d <= n; ++d) {
      const std::uint32_t places = s.places[Slot(u, d)], rest = places & (places - 1);
      if (rest != 0 && (rest & (rest - 1)) == 0) return {-1, places, u, d};  // two places
    }
  return {cell, c};
}

int SearchEngine::PickDigit(std::uint32_t remaining) {
  if (!randomize_) return std::countr_zero(remaining);
  rng_ = rng_ * 6364136223846793005ULL + 1442695040888963407ULL;
  int skip = static_cast<int>((rng_ >> 33) % static_cast<std::uint64_t>(Bits(remaining)));
  while (skip--) remaining &= remaining - 1;
  return std::countr_zero(remaining);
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
  ResetQueues();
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
    }
  }
  loaded_ = Init(s) && Propagate(s);
  return loaded_;
}

int SearchEngine::Search(const State& root, int limit, SearchControl* control, long long budget,
                         bool goOn) {
  int count = 0;
  int depth = 0;
  long long trials = 0;
  bool entered = true;  // stack_[depth] is a new node, not yet looked at
  if (goOn && stopped_.saved) {
    count = stopped_.count;
    depth = stopped_.depth;
    trials = stopped_.trials;
    entered = false;
    probing_ = stopped_.probing;
  } else {
    searchFound_ = 0;
    probing_ = probeFromStart_ || probeFirst_;
    Copy(stack_[0], root);
  }
  stopped_.saved = false;
  // Probing stops with the search, so the states of a caller never depend on it.
  struct ProbeOff {
    bool& probing;
    ~ProbeOff() { probing = false; }
  } probeOff{probing_};
  auto stop = [&](int result) {
    stopped_ = {true, probing_, depth, count, trials};
    return result;
  };
  for (;;) {
    if (entered) {
      const State& s = stack_[depth];
      if (s.empty != 0) {
        frames_[depth] = ChooseBranch(s);
        frames_[depth].foundBefore = count;
      } else {
        if (count++ == 0) std::memcpy(found_.data(), s.value, shape_.cells);
        searchFound_ = count;
        if (count >= limit || depth == 0) return count;
        --depth;
      }
      entered = false;
    }
    Frame& frame = frames_[depth];
    while (frame.remaining && !entered) {
      if (budget >= 0 && --budget < 0) return stop(SearchOverBudget);
      const State& here = stack_[depth];
      if (news_.load(std::memory_order_relaxed)) return stop(SearchCancelled);
      if (control && !control->Trial([&](std::vector<std::uint8_t>& digits) {
            digits.assign(here.value, here.value + shape_.cells);
          }))
        return SearchCancelled;
      const int d = PickDigit(frame.remaining);
      frame.remaining &= ~DigitBit(d);
      frame.takenCell = frame.unit < 0 ? frame.cell : shape_.units[frame.unit * shape_.n + d];
      frame.takenDigit = frame.unit < 0 ? d : frame.digit;
      // A search that has backtracked a good deal is on a hard board: probe from here on. Not in
      // cell order, which cannot use the branches probing picks: there the learning search,
      // in turn, does better with the time.
      if (++trials == 2 * static_cast<long long>(shape_.cells) && !lexOrder_) probing_ = true;
      State& next = stack_[depth + 1];
      Copy(next, stack_[depth]);
      ResetQueues();
      entered = Assign(next, frame.takenCell, frame.takenDigit) && Propagate(next);
    }
    if (entered) {
      ++depth;
    } else {
      if (depth == 0) return count;
      if (refuteTo_ && depth <= kRefuteDepth && count == frame.foundBefore) Refute(depth);
      --depth;
    }
  }
}

// A learning search on a thread of its own, beside a backtracking search on the caller's thread.
// The caller passes on what it learns (Narrow, Exclude) and takes what this one finds (Take,
// Settled); whenever there is something new, `news` is set, which stops the caller's searches.
class SearchEngine::SideSearch {
 public:
  SideSearch(const Shape& shape, bool inOrder)
      : sat_(shape, inOrder), inOrder_(inOrder), cells_(shape.cells) {
    sat_.StopOn(&stop_);
    // Without an order, it answers whether there is another completion, and most often there
    // is none.
    sat_.RestartOnLevels(!inOrder);
  }
  void PruneOften(bool on) { sat_.PruneOften(on); }
  // The whole question, here and now: 1 with a completion in `solution`, 0, or SearchCancelled.
  int Solve(const State& s, SearchControl* control, std::vector<std::uint8_t>& solution) {
    sat_.Start(s.value, s.cand);
    return sat_.Run(-1, control, solution);
  }
  // Sets out on the question whether `s` has a completion (other than those excluded). A
  // completion counts once `check` accepts it; with `goOn` the search then rules it out and
  // looks for another.
  template <class Check>
  void Begin(const State& s, SearchControl* control, std::atomic<bool>& news, bool goOn,
             Check check) {
    sat_.Start(s.value, s.cand);
    narrowed_ = false;
    exhausted_ = false;
    excluded_.clear();
    completions_.clear();
    refuted_.clear();
    settled_ = 0;
    value_.resize(cells_);
    cand_.resize(cells_);
    ended_ = false;
    thread_ = std::thread([this, control, &news, goOn, check] {
      struct Ending {
        std::atomic<bool>& ended;
        ~Ending() { ended = true; }
      } ending{ended_};
      std::vector<std::uint8_t> solution;
      for (;;) {
        {
          const std::lock_guard<std::mutex> lock(mutex_);
          if (narrowed_) sat_.Narrow(value_.data(), cand_.data());
          narrowed_ = false;
          for (const auto& completion : excluded_) sat_.Exclude(completion);
          excluded_.clear();
          for (const auto& branches : refuted_) sat_.Refute(branches);
          refuted_.clear();
        }
        const int found = sat_.Run(512, control, solution);
        const std::lock_guard<std::mutex> lock(mutex_);
        if (found == SatSearch::OverBudget) {
          if (inOrder_) settled_ = sat_.Settled(settledValues_);
          continue;
        }
        // Anything else but a completion that checks out ends the search.
        if (found == 1 && check(solution)) {
          completions_.push_back(solution);
          news = true;
          if (goOn) {
            excluded_.push_back(solution);
            continue;
          }
        } else if (found == 0 && !inOrder_) {
          // In order, the question is asked only where there is a completion: "none" would be
          // no answer.
          exhausted_ = true;
          news = true;
        }
        break;
      }
    });
  }
  // Cells fixed (with what follows from them) in every completion that matters to the caller.
  void Narrow(const State& s) {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::copy(s.value, s.value + value_.size(), value_.begin());
    std::copy(s.cand, s.cand + cand_.size(), cand_.begin());
    narrowed_ = true;
  }
  // A completion the caller found: no need to find it again.
  void Exclude(const std::vector<std::uint8_t>& completion) {
    const std::lock_guard<std::mutex> lock(mutex_);
    excluded_.push_back(completion);
  }
  // The caller searched through the board with these digits (cell * 32 + digit) and found no
  // completion there.
  void Refute(const std::vector<int>& branches) {
    const std::lock_guard<std::mutex> lock(mutex_);
    refuted_.push_back(branches);
  }
  // Hands over the completions found since the last call; true once it has shown that there is
  // no other.
  bool Take(std::vector<std::vector<std::uint8_t>>& completions) {
    const std::lock_guard<std::mutex> lock(mutex_);
    completions = std::move(completions_);
    completions_.clear();
    return exhausted_;
  }
  // In order: how many cells from the first it holds a digit for, with the digits; see Leap.
  int Settled(std::vector<std::uint8_t>& values) {
    const std::lock_guard<std::mutex> lock(mutex_);
    values = settledValues_;
    return settled_;
  }
  // Whether it has stopped of its own accord.
  bool Ended() const { return ended_; }
  void End() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    stop_ = false;  // the signal was for that search alone, not for the next one
  }
  ~SideSearch() { End(); }

 private:
  SatSearch sat_;
  const bool inOrder_;
  const int cells_;
  std::thread thread_;
  std::atomic<bool> stop_{false}, ended_{false};
  // The rest is shared with the thread under the mutex.
  std::mutex mutex_;
  bool narrowed_ = false;  // value_ and cand_ hold cells to pass on
  std::vector<std::uint8_t> value_;
  std::vector<std::uint32_t> cand_;
  std::vector<std::vector<std::uint8_t>> excluded_, completions_;
  std::vector<std::vector<int>> refuted_;
  bool exhausted_ = false;
  int settled_ = 0;
  std::vector<std::uint8_t> settledValues_;
};

void SearchEngine::Refute(int depth) {
  std::vector<int> branches;
  for (int k = 0; k < depth; ++k)
    branches.push_back(frames_[k].takenCell * 32 + frames_[k].takenDigit);
  if (refutedLog_) refutedLog_->push_back(branches);
  refuteTo_->Refute(branches);
}

int SearchEngine::Count(int limit, SearchControl* control) {
  if (!loaded_) return 0;
  // A plain depth-first search can wander for a long time in one bad subtree while completions
  // lie elsewhere, so it is run with a growing trial budget and a different random order each
  // time; any run that ends within its budget has the exact answer. Once it needs more than two
  // trials per cell (fewer on big boards, where a trial costs more than setting out), the
  // learning search sets out beside it on a thread of its own: is there a completion other than
  // those found so far? That is what a proof of uniqueness comes down to, and learning can
  // answer it where backtracking would have to visit every branch. From then on backtracking
  // goes on where it stopped instead of starting again in a new order: the learning search is
  // the better one at finding completions anyway, and a proof that there is no other must visit
  // the whole tree, which a new start would begin again. Each node near the root that
  // backtracking has searched through without a completion goes to the learning search as a
  // clause, so the two proofs share their progress: each is the faster one on some boards, and
  // together they beat both. Past the last budget backtracking goes on unbounded.
  std::vector<std::vector<std::uint8_t>> known;
  bool asking = false;  // the learning search has the question
  auto learn = [&](const std::vector<std::uint8_t>& completion) {
    if (std::find(known.begin(), known.end(), completion) != known.end()) return;
    known.push_back(completion);
    if (asking) side_->Exclude(completion);
  };
  const auto size = [&] { return static_cast<int>(known.size()); };
  struct SideEnd {
    SearchEngine& engine;
    bool& asking;
    ~SideEnd() {
      engine.refuteTo_ = nullptr;
      if (asking) engine.side_->End();
      engine.news_ = false;
      engine.randomize_ = false;
    }
  } sideEnd{*this, asking};
  randomize_ = true;
  int result = SearchOverBudget;
  for (long long budget = 64; result == SearchOverBudget;
       budget = std::min(2 * budget, (1LL << 22) + 1)) {
    if (asking) {
      news_ = false;
      std::vector<std::vector<std::uint8_t>> found;
      const bool exhausted = side_->Take(found);
      for (const auto& completion : found) learn(completion);
      if (size() >= limit || exhausted) {
        result = std::min(size(), limit);
        break;
      }
    }
    if (satFromStart_ && asking) {
      // The learning search alone: wait for its news.
      while (!news_ && !side_->Ended()) std::this_thread::sleep_for(std::chrono::microseconds(50));
      if (news_) continue;
      // Cancelled, or a completion that did not check out: backtracking has the last word.
      result = Search(root_, limit, control, -1);
      break;
    }
    if (!satFromStart_) {
      result = Search(root_, limit, control, budget <= (1LL << 22) ? budget : -1, asking);
      // Stopped for the learning search's news, not cancelled: taken in at the top.
      if (result == SearchCancelled && news_) result = SearchOverBudget;
      if (result != SearchOverBudget) break;
      if (searchFound_ > 0) learn(found_);
      if (size() >= limit) {
        result = limit;
        break;
      }
    }
    if (!asking &&
        (satFromStart_ || budget >= std::min(2 * shape_.cells, (1 << 17) / shape_.cells))) {
      // What probing settles at the root, the learning search need not find out by conflicts.
      Copy(trial_, root_);
      ResetQueues();
      probing_ = true;
      const bool holds = Propagate(trial_);
      probing_ = false;
      if (!holds) {
        result = 0;
        break;
      }
      if (!side_) side_ = std::make_unique<SideSearch>(shape_, false);
      side_->PruneOften(satFromStart_);
      BeginSide(*side_, trial_, control, true);
      for (const auto& completion : known) side_->Exclude(completion);
      asking = true;
      // What backtracking has searched through, the learning search need not search again.
      refuteTo_ = side_.get();
    }
  }
  // The learning search leaves no completion behind when it answers that there is no other one.
  if (result > 0 && !known.empty()) found_ = known.front();
  return result;
}

bool SearchEngine::IsCompletion(const State& s, const std::vector<std::uint8_t>& values) const {
  const int n = shape_.n;
  for (int i = 0; i < shape_.cells; ++i)
    if (s.value[i] != 0 ? values[i] != s.value[i] : !(s.cand[i] & DigitBit(values[i])))
      return false;
  for (int u = 0; u < 3 * n; ++u) {
    std::uint32_t seen = 0;
    for (int k = 0; k < n; ++k) seen |= DigitBit(values[shape_.units[u * n + k]]);
    if (seen != shape_.full) return false;
  }
  return true;
}

void SearchEngine::AskSat(const State& s) {
  if (!sat_) {
    sat_ = std::make_unique<SatSearch>(shape_);
    sat_->StopOn(&news_);
  }
  if (!satStarted_ || sat_->Crowded()) {
    sat_->PruneOften(satFromStart_);
    sat_->Start(current_.value, current_.cand);
    satStarted_ = true;
  } else {
    sat_->Narrow(current_.value, current_.cand);
  }
  sat_->Limit(s.value, s.cand);
}

int SearchEngine::RunSat(const State& s, long long conflicts, SearchControl* control) {
  const int found = sat_->Run(conflicts, control, found_);
  // A completion is cheap to check; one that does not check out is no answer.
  if (found == 1 && !IsCompletion(s, found_)) return SearchOverBudget;
  return found == SatSearch::OverBudget ? SearchOverBudget : found;
}

int SearchEngine::Leap(int cell, SearchControl* control) {
  int length = road_->Settled(settled_);
  // The claim is for the digits from the first cell on, all of them, so they count only as far
  // as they agree with the cells the walk has fixed and what follows from those: the other road
  // may still be inside a branch the walk has already ruled out, with digits that follow from it.
  for (int i = 0; i < length; ++i) {
    if (current_.value[i] != 0 && current_.value[i] != settled_[i]) {
      length = i;
      break;
    }
  }
  if (length <= cell + shape_.n) return 0;
  // Asked again only once the other road holds digits for another column's worth of cells:
  // asking more often costs the walk more than it gains.
  if (length <= leapLength_) return 0;
  leapLength_ = length + shape_.n;
  // Up to where do the digits leave a completion? All of them first, then by halving.
  int good = cell;
  for (int mid = length; length - good > shape_.n; mid = (good + length) / 2) {
    Copy(trial_, current_);
    ResetQueues();
    bool holds = true;
    for (int i = good; i < mid && holds; ++i)
      holds = trial_.value[i] != 0
                  ? trial_.value[i] == settled_[i]
                  : (trial_.cand[i] & DigitBit(settled_[i])) && Assign(trial_, i, settled_[i]);
    int found = 0;
    if (holds && Propagate(trial_)) {
      AskSat(trial_);
      sat_->Hint(solution_);
      found = RunSat(trial_, 8 * shape_.cells, control);
    }
    if (found == SearchCancelled) return found;
    if (found == SearchOverBudget) break;
    if (found == 1) {
      solution_ = found_;
      Copy(current_, trial_);
      road_->Narrow(current_);
      good = mid;
    } else {
      length = mid;
    }
  }
  return good - cell;
}

int SearchEngine::EndRoad(int walk) {
  if (!roadRunning_) return walk;
  roadRunning_ = false;
  road_->End();
  news_ = false;
  std::vector<std::vector<std::uint8_t>> found;
  road_->Take(found);
  if (found.empty()) return walk;
  solution_ = found.front();
  return 1;
}

void SearchEngine::StartRoad(SearchControl* control) {
  if (roadRunning_ || satFromStart_ || roads_ == Roads::Walk) return;
  roadRunning_ = true;
  BeginSide(*road_, current_, control, false);
}

void SearchEngine::BeginSide(SideSearch& side, const State& s, SearchControl* control, bool goOn) {
  side.Begin(s, control, news_, goOn, [this](const std::vector<std::uint8_t>& values) {
    return IsCompletion(root_, values);
  });
}

// Whether trial_ has a completion: 2 when the first one in cell order is found (in solution_),
// 1 for some other one (in found_), 0, or SearchCancelled. Three searches take turns with growing
// budgets. The one in cell order finds the first completion, which ends the whole walk; the
// learning one settles in a thousand conflicts what can take backtracking millions of trials,
// goes on where it stopped at its next turn, and keeps what it learnt for the next cells (see
// AskSat); the most-constrained-first one is quicker on others.
int SearchEngine::FindSmaller(SearchControl* control) {
  bool asked = false;
  auto ask = [&](long long conflicts) {
    if (!asked) {
      AskSat(trial_);
      // Completions of a smaller digit in a cell tend to lie near the witness.
      sat_->Hint(solution_);
    }
    asked = true;
    return RunSat(trial_, conflicts, control);
  };
  int found = satFromStart_ ? ask(-1) : SearchOverBudget;
  for (long long budget = 256; found == SearchOverBudget; budget *= 4) {
    lexOrder_ = true;
    found = Search(trial_, 1, control, budget);
    lexOrder_ = false;
    if (found == 1) {
      solution_ = found_;
      return 2;
    }
    if (found != SearchOverBudget) break;
    StartRoad(control);
    // A conflict costs about a quarter of a trial with probing.
    found = ask(4 * budget);
    if (found != SearchOverBudget) break;
    // A question that got this far is a hard one: the random search probes from its first trial
    // on, which finds a completion in hundreds of trials where plain trials need thousands. A
    // trial then costs about four plain ones, hence a quarter of the budget.
    randomize_ = true;
    probeFirst_ = true;
    found = Search(trial_, 1, control, budget / 4);
    probeFirst_ = false;
    randomize_ = false;
  }
  return found;
}

int SearchEngine::FindFirst(SearchControl* control) {
  if (!loaded_) return 0;
  const int total = Count(2, control);
  if (total <= 0) return total;
  std::vector<std::uint8_t>& witness = solution_;
  witness = found_;
  if (total == 1) return 1;
  if (!road_) road_ = std::make_unique<SideSearch>(shape_, true);
  road_->PruneOften(roads_ == Roads::InOrder);
  if (roads_ == Roads::InOrder) {
    const int found = road_->Solve(root_, control, found_);
    if (found == 1) solution_ = found_;
    return found;
  }
  // The other road, once it has set out, ends with the walk (EndRoad on every way out), also on
  // the way out of an error.
  struct RoadEnd {
    SearchEngine& engine;
    ~RoadEnd() { engine.EndRoad(0); }
  } roadEnd{*this};

  // Several completions: fix the cells in order, each to its smallest digit that still leaves a
  // completion. The witness is a completion of the cells fixed so far, so its digit always does;
  // the one question is whether a smaller digit does too, asked for all of them at once.
  Copy(current_, root_);
  leapLength_ = 0;
  satStarted_ = false;
  for (int cell = 0; cell < shape_.cells; ++cell) {
    while (current_.value[cell] == 0) {
      if (roadRunning_) {
        const int leap = Leap(cell, control);
        if (leap == SearchCancelled) return EndRoad(leap);
        if (leap > 0) continue;
      }
      const std::uint32_t smaller = current_.cand[cell] & (DigitBit(witness[cell]) - 1);
      int found = 0;
      if (smaller != 0) {
        Copy(trial_, current_);
        ResetQueues();
        bool holds = true;
        for (std::uint32_t m = trial_.cand[cell] & ~smaller; m && holds; m &= m - 1)
          holds = Remove(trial_, cell, std::countr_zero(m));
        if (holds && Propagate(trial_)) found = FindSmaller(control);
        if (found == SearchCancelled) return EndRoad(found);
        if (found == 2) return EndRoad(1);  // the first completion itself
      }
      if (found == 1) {
        // A completion with a smaller digit here: the new witness, and the question is asked
        // again below its digit.
        witness = found_;
        continue;
      }
      ResetQueues();
      Assign(current_, cell, witness[cell]);
      Propagate(current_);
      if (roadRunning_) road_->Narrow(current_);
    }
  }
  std::memcpy(solution_.data(), current_.value, shape_.cells);
  return EndRoad(1);
}

}  // namespace numquill
