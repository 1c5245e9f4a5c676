#include "solve/engine.h"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "solve/satsearch.h"
#include "solve/sidesearch.h"

namespace numquill {

SearchEngine::~SearchEngine() = default;

void SearchEngine::SetOptions(const EngineOptions& options) {
  options_ = options;
  // The walk's learning search is set up as the options say (which one, how often it prunes):
  // the next walk sets up a new one.
  sat_.reset();
  satStarted_ = false;
}

SearchEngine::SearchEngine(const Shape& shape, EngineOptions options)
    : shape_(shape),
      options_(options),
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
  if ((places & (places - 1)) == 0) hidden_[hiddenTail_++] = CellDigit(unit, digit);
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
bool SearchEngine::Propagate(State& s, bool probe) {
  s.branchUnit = -2;
  if (!PropagateBasic(s)) return false;
  if (!probe) return true;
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
        if (s.value[pair] != 0 || CountDigits(c) != 2) continue;
        cell1 = cell2 = pair;
        digit1 = std::countr_zero(c);
        digit2 = std::countr_zero(c & (c - 1));
      } else {
        const int unit = (pair - cells) / (n + 1), digit = (pair - cells) % (n + 1);
        const std::uint32_t m = digit == 0 ? 0 : s.places[Slot(unit, digit)];
        if (CountDigits(m) != 2) continue;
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
    const int unit = CellOf(entry), digit = DigitOf(entry);
    if (s.placed[unit] & DigitBit(digit)) continue;
    const std::uint32_t m = s.places[Slot(unit, digit)];
    if (m == 0) return false;
    const int cell = shape_.units[static_cast<std::size_t>(unit) * shape_.n + std::countr_zero(m)];
    if (!Assign<kTrail>(s, cell, digit)) return false;
  }
  ResetQueues();
  return true;
}

// The walk's files call the plain writers.
template bool SearchEngine::Assign<false>(State&, int, int);
template bool SearchEngine::Remove<false>(State&, int, int);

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
int SearchEngine::ChooseCell(const State& s, Order order) const {
  if (order == Order::Cells) {
    for (int i = 0; i < shape_.cells; ++i)
      if (s.value[i] == 0) return i;
  }
  int best = -1, bestCount = 99;
  const int cells = shape_.cells;
  const int start =
      order == Order::Random ? static_cast<int>(rng_ % static_cast<std::uint64_t>(cells)) : 0;
  for (int k = 0; k < cells; ++k) {
    const int i = start + k < cells ? start + k : start + k - cells;
    if (s.value[i] != 0) continue;
    const int count = CountDigits(s.cand[i]);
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
SearchEngine::Frame SearchEngine::ChooseBranch(const State& s, Order order) const {
  if (order == Order::Random && s.branchUnit != -2)
    return {s.branchCell, s.branchMask, s.branchUnit, s.branchDigit};
  const int cell = ChooseCell(s, order);
  const std::uint32_t c = s.cand[cell];
  if (order == Order::Cells || CountDigits(c) <= 2) return {cell, c};
  const int n = shape_.n;
  for (int u = 0; u < 3 * n; ++u)
    for (int d = 1; d <= n; ++d) {
      const std::uint32_t places = s.places[Slot(u, d)], rest = places & (places - 1);
      if (rest != 0 && (rest & (rest - 1)) == 0) return {-1, places, u, d};  // two places
    }
  return {cell, c};
}

int SearchEngine::PickDigit(std::uint32_t remaining, Order order) {
  if (order == Order::Cells) return std::countr_zero(remaining);
  rng_ = rng_ * 6364136223846793005ULL + 1442695040888963407ULL;
  int skip = static_cast<int>((rng_ >> 33) % static_cast<std::uint64_t>(CountDigits(remaining)));
  while (skip--) remaining &= remaining - 1;
  return std::countr_zero(remaining);
}

bool SearchEngine::Load(const Board& board) {
  const int n = shape_.n;
  State& s = root_;
  s.empty = 0;
  for (int x = 1; x <= n; ++x) {
    for (int y = 1; y <= n; ++y) {
      const int i = CellIndex(x, y, n);
      s.value[i] = board.Cells[x][y].Value;
      s.cand[i] = 0;
      if (s.value[i] == 0) ++s.empty;
    }
  }
  ResetQueues();
  for (int x = 1; x <= n; ++x) {
    for (int y = 1; y <= n; ++y) {
      const int i = CellIndex(x, y, n);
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

SearchEngine::Counted SearchEngine::Search(const State& root, int limit, SearchControl* control,
                                           long long budget, Run run) {
  int count = 0;
  int depth = 0;
  long long trials = 0;
  bool probing = options_.probeFromStart || run.probeFirst;
  bool entered = true;  // stack_[depth] is a new node, not yet looked at
  if (run.goOn && stopped_.saved) {
    count = stopped_.count;
    depth = stopped_.depth;
    trials = stopped_.trials;
    probing = stopped_.probing;
    entered = false;
  } else {
    Copy(stack_[0], root);
  }
  stopped_.saved = false;
  auto stop = [&](Outcome outcome) {
    stopped_ = {true, probing, depth, count, trials};
    return Counted{outcome, count};
  };
  for (;;) {
    if (entered) {
      const State& s = stack_[depth];
      if (s.empty != 0) {
        frames_[depth] = ChooseBranch(s, run.order);
        frames_[depth].foundBefore = count;
      } else {
        if (count++ == 0) std::memcpy(found_.data(), s.value, shape_.cells);
        if (count >= limit || depth == 0) return {Outcome::Done, count};
        --depth;
      }
      entered = false;
    }
    Frame& frame = frames_[depth];
    while (frame.remaining && !entered) {
      if (budget >= 0 && --budget < 0) return stop(Outcome::OverBudget);
      const State& here = stack_[depth];
      if (news_.load(std::memory_order_relaxed)) return stop(Outcome::Stopped);
      if (control && !control->Trial([&](std::vector<std::uint8_t>& digits) {
            digits.assign(here.value, here.value + shape_.cells);
          }))
        return {Outcome::Stopped, count};
      const int d = PickDigit(frame.remaining, run.order);
      frame.remaining &= ~DigitBit(d);
      frame.takenCell = frame.unit < 0 ? frame.cell : shape_.units[frame.unit * shape_.n + d];
      frame.takenDigit = frame.unit < 0 ? d : frame.digit;
      // A search that has backtracked a good deal is on a hard board: probe from here on. Not in
      // cell order, which cannot use the branches probing picks: there the learning search,
      // in turn, does better with the time.
      if (++trials == 2 * static_cast<long long>(shape_.cells) && run.order == Order::Random)
        probing = true;
      State& next = stack_[depth + 1];
      Copy(next, stack_[depth]);
      ResetQueues();
      entered = Assign(next, frame.takenCell, frame.takenDigit) && Propagate(next, probing);
    }
    if (entered) {
      ++depth;
    } else {
      if (depth == 0) return {Outcome::Done, count};
      if (run.refuteTo && depth <= kRefuteDepth && count == frame.foundBefore)
        Refute(*run.refuteTo, depth);
      --depth;
    }
  }
}

void SearchEngine::Refute(SideSearch& to, int depth) {
  std::vector<int> branches;
  for (int k = 0; k < depth; ++k)
    branches.push_back(CellDigit(frames_[k].takenCell, frames_[k].takenDigit));
  if (options_.refutedLog) options_.refutedLog->push_back(branches);
  to.Refute(branches);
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

}  // namespace numquill
