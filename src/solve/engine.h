// The search engine behind the trial solver, for every box shape (engine9.h is the bit-board
// engine of 9x9 with 3x3 boxes).
//
// It answers the two questions the trial solver asks, by a faster road than trying the first
// empty cell at every level:
//   - how many completions the board has, capped (count mode, count.cpp);
//   - the first completion in column-by-column order, smallest digit first (find mode, walk.cpp).
//
// Words used throughout the searches:
//   completion   a full board in which no row, column or box repeats a digit and no cell holds a
//                digit the user marked impossible there.
//   state        the candidate masks and digits of every cell (cell order, see CellIndex), with
//                the places left to every digit in every unit; copied on every branch.
//   either-or    a cell with two candidates, or a digit with two places in a unit: exactly one
//                side holds in every completion.
//   probe        trying one side of an either-or on the state itself and taking it back: a side
//                that ends in a contradiction forces the other, and what both sides rule out
//                goes (engine.cpp). Turned on once a search has backtracked a good deal.
//   budget       the trials a backtracking search may make before it gives up (over budget).
//   learning search   a clause-learning search (learningsearch.h): ours (satsearch.h) or
//                CaDiCaL (cadicalsearch.h); it learns from its conflicts.
//   question, limit   what the learning search is asked: whether a board has a completion. The
//                question is a board it keeps between asks; a limit narrows one ask further.
//   side search  a learning search on a second thread (sidesearch.h), beside backtracking; its
//                news (a completion, or the proof there is none) stops this thread's searches.
//   walk         find mode's main road: it fixes the cells one after another, each to the
//                smallest digit that still leaves a completion.
//   witness      the completion the walk holds for the cells fixed so far; its digit in the
//                next cell always leaves a completion, so the one question is a smaller digit.
//   road         one way to the first completion: the walk, or the learning search in cell
//                order on the second thread; with both, whichever ends first answers.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "board/board.h"
#include "solve/searchcontrol.h"
#include "solve/shape.h"

namespace numquill {

class LearningSearch;
class SideSearch;

// Knobs that must change no result; tests turn them to show that.
struct EngineOptions {
  // Probing from the first trial of every search on, not only once a search proves hard.
  bool probeFromStart = false;
  // Count mode leaves the question to the learning search alone, and the walk asks it first,
  // unbounded; the learning search drops learnt clauses every few conflicts.
  bool learnFromStart = false;
  // Find mode's roads: both at once (the default), the walk alone, or the learning search in cell
  // order alone.
  enum class Roads { Both, Walk, InOrder } roads = Roads::Both;
  // Which learning search answers count mode's question beside backtracking: ours, CaDiCaL, or
  // (Auto) the one that is faster on the board's size.
  enum class Learner { Auto, Own, Cadical } learner = Learner::Auto;
  // Count mode's backtracking hands the learning search the boards it has searched through
  // without a completion, as the digits of their branches (CellDigit); tests check them here,
  // in order.
  std::vector<std::vector<int>>* refutedLog = nullptr;
};

class SearchEngine {
 public:
  explicit SearchEngine(const Shape& shape, EngineOptions options = {});
  ~SearchEngine();

  // Takes the values and impossible marks of the board. Returns false when counting alone proves
  // there is no completion (a repeated digit is the caller's to rule out first).
  bool Load(const Board& board);
  // Completions, capped at `limit`; SearchCancelled when cancelled. Keeps one it found.
  int Count(int limit, SearchControl* control);
  // 1 with the first completion in Solution(), 0 when there is none, or SearchCancelled.
  int FindFirst(SearchControl* control);
  // Digit of every cell, in cell order.
  const std::vector<std::uint8_t>& Solution() const { return solution_; }
  // Between searches only.
  void SetOptions(const EngineOptions& options);

 private:
  // ---- the state and its rules (engine.cpp) ----

  // Candidates and digits of every cell, and for every unit and digit the positions where the
  // digit can still go (places) and whether it is placed, kept up to date as candidates go, so
  // that hidden singles are found without scanning the board.
  struct State {
    std::uint32_t cand[MaxGridSize * MaxGridSize];
    std::uint8_t value[MaxGridSize * MaxGridSize];
    int empty;
    std::uint32_t placed[3 * MaxGridSize];
    std::uint32_t places[3 * MaxGridSize * (MaxGridSize + 1)];  // at Slot(unit, digit)
    // What probing found best to branch on (unit -2: nothing); see Frame.
    int branchCell, branchUnit, branchDigit;
    std::uint32_t branchMask;
  };

  int Slot(int unit, int digit) const { return unit * (shape_.n + 1) + digit; }
  void Copy(State& to, const State& from) const;
  // The writers come in two kinds: with kTrail every write is recorded for a probe to undo.
  template <bool kTrail = false>
  bool Assign(State& s, int cell, int digit);
  // Takes a candidate from an empty cell that has it; false on a contradiction.
  template <bool kTrail = false>
  bool Remove(State& s, int cell, int digit);
  // A unit lost a place for a digit: queue what may follow.
  bool PlaceLost(State& s, int unit, int digit, std::uint32_t places);
  // Naked and hidden singles until nothing more follows, then, with `probe`, probing of every
  // either-or. False on a contradiction.
  bool Propagate(State& s, bool probe = false);
  template <bool kTrail = false>
  bool PropagateBasic(State& s);
  // Fills places and placed from the candidates and digits and queues every rule that applies.
  bool Init(State& s);
  void ResetQueues() { queueHead_ = queueTail_ = hiddenHead_ = hiddenTail_ = 0; }
  bool IsCompletion(const State& s, const std::vector<std::uint8_t>& values) const;

  // ---- backtracking (engine.cpp) ----

  // How a backtracking search picks its branches: the fewest candidates first (or what probing
  // found best) from a random start with digits in random order, or the first empty cell and
  // its smallest digit, as the first completion is defined.
  enum class Order { Random, Cells };
  struct Run {
    Order order = Order::Random;
    bool probeFirst = false;  // probe from the first trial, not only once the search is hard
    bool goOn = false;  // go on where the last search stopped (same root and limit), if it did
    SideSearch* refuteTo = nullptr;  // told every node near the root searched through in vain
  };
  // How a search or a question ended: `Stopped` is cancelled, or stopped for a side search's
  // news (news_ tells which).
  enum class Outcome { Done, OverBudget, Stopped };
  struct Counted {
    Outcome outcome;
    int count;  // completions found, the first kept in found_; capped at the limit when Done
  };
  // Completions of `root` up to `limit`, giving up after `budget` trials (-1: no limit).
  Counted Search(const State& root, int limit, SearchControl* control, long long budget, Run run);
  // Where the last search stopped (always between two trials of a node), for one that goes on.
  struct Stopped {
    bool saved = false, probing = false;
    int depth = 0, count = 0;
    long long trials = 0;
  } stopped_;
  // A branch: the candidates left to try in one cell, or (unit >= 0) the places left to try
  // for one digit in one unit.
  struct Frame {
    int cell;
    std::uint32_t remaining;
    int unit = -1;
    int digit = 0;
    int takenCell = 0, takenDigit = 0;  // the branch being searched
    int foundBefore = 0;                // completions found before the node was entered
  };
  int ChooseCell(const State& s, Order order) const;
  Frame ChooseBranch(const State& s, Order order) const;
  int PickDigit(std::uint32_t remaining, Order order);
  static constexpr int kRefuteDepth = 16;
  void Refute(SideSearch& to, int depth);

  // Probing works on the state itself and takes its writes back from this trail.
  struct Undo {
    std::uint32_t* at;
    std::uint32_t old;
  };
  template <bool kTrail>
  void Set(std::uint32_t& at, std::uint32_t value) {
    if constexpr (kTrail) trail_.push_back({&at, at});
    at = value;
  }
  bool Probe(State& s, int cell, int digit, bool first, int& emptyAfter);
  void NewProbeGeneration();
  void Touch(int cell) {
    if (cellProbe_[cell] == cellStamp_) return;
    cellProbe_[cell] = cellStamp_;
    touchedCells_.push_back(cell);
  }

  // ---- the learning search's questions (walk.cpp, count.cpp) ----

  // Yes and Window carry a completion (found_ or, for First, the first completion in solution_).
  enum class Answer { No, Yes, Window, First, OverBudget, Stopped };
  // Sets the learning search the question whether `s`, a narrowing of the walk's board current_,
  // has a completion. The search's own question stays the walk's board, narrowed as the walk
  // fixes cells, and `s` is only a limit on it: what it learns for one cell serves the next.
  void AskSat(const State& s);
  // The walk's learning search, set up as the options say when first needed.
  LearningSearch& WalkSearch();
  // Goes on with it for up to `conflicts` more conflicts (-1: no limit).
  Answer RunSat(const State& s, long long conflicts, SearchControl* control);
  // Sets a side search out from `s`, its completions checked against the board and its news
  // stopping this thread's searches.
  void BeginSide(SideSearch& side, const State& s, SearchControl* control, bool goOn);

  // Whether a learning search is CaDiCaL: as the options say, or `byDefault`.
  bool UseCadical(bool byDefault) const {
    return options_.learner == EngineOptions::Learner::Auto
               ? byDefault
               : options_.learner == EngineOptions::Learner::Cadical;
  }

  // ---- find mode (walk.cpp) ----

  // The walk itself: 1 with the first completion in solution_, or SearchCancelled; the road, if
  // it set out, is still running.
  int Walk(SearchControl* control);
  // Whether trial_ has a completion with the smaller digit the walk asks about, or (`window`
  // cells, 0 for none) which digits come first on the cells from `cell` on; `window` ends as the
  // number of cells the answer settles.
  Answer FindSmaller(int cell, int& window, SearchControl* control);
  void StartRoad(SearchControl* control);
  // The digits the other road holds for the first cells are those of the first completion as
  // far as some completion keeps them all, from the first cell on (see SatSearch): the walk
  // takes as many of them as it can show that of, from `cell` on, where they agree with the
  // cells it has fixed. Returns how many cells it took; nothing when stopped.
  std::optional<int> Leap(int cell, SearchControl* control);
  // Stops the road: 1 when it had the first completion (now in solution_), else `walk`, the
  // walk's answer.
  int EndRoad(int walk);

  const Shape& shape_;
  EngineOptions options_;
  bool loaded_ = false;
  State root_{};
  State current_{};  // the walk's board: the cells fixed so far
  State trial_{};    // a question's board
  // One state per level, left uninitialised: a search only touches the levels it reaches.
  std::unique_ptr<State[]> stack_;
  std::vector<Frame> frames_;
  std::vector<std::int16_t> queue_;  // cells down to one candidate
  int queueHead_ = 0, queueTail_ = 0;
  std::vector<std::int32_t> hidden_;  // CellDigit(unit, digit): places down to one
  int hiddenHead_ = 0, hiddenTail_ = 0;
  std::vector<std::uint8_t> found_;
  std::vector<std::uint8_t> solution_;
  std::uint64_t rng_ = 0x9E3779B97F4A7C15ULL;

  // Probing's trail and what each probe found, per cell and digit, valid while its generation
  // (seenGeneration_) is the current one: a new one starts whenever the probed state changes.
  std::vector<Undo> trail_;
  struct SeenProbe {
    bool holds = false;
    int filled = 0, from = 0, to = 0;  // touched cells at touchedAll_[from, to)
  };
  std::vector<SeenProbe> seenProbe_;
  std::vector<std::uint32_t> seenGeneration_;
  std::vector<std::pair<int, std::uint32_t>> touchedAll_;
  std::uint32_t probeGeneration_ = 1;
  std::vector<std::uint8_t*> trailValues_;
  // The cells the current probe changed, each once.
  std::vector<int> touchedCells_;
  std::vector<std::uint32_t> cellProbe_;
  std::uint32_t cellStamp_ = 0;
  std::vector<std::uint32_t> touchedStamp_, touchedMask_;
  std::uint32_t stamp_ = 0;
  std::vector<std::pair<int, std::uint32_t>> bothTouched_;

  // The learning searches: the walk's on this thread, count mode's side search, find mode's
  // other road. Set when a side search has news: the searches on this thread then stop.
  std::unique_ptr<LearningSearch> sat_;
  bool satStarted_ = false;  // on the walk's board
  std::atomic<bool> news_{false};
  std::unique_ptr<SideSearch> side_, generalSide_;  // ours and CaDiCaL
  std::unique_ptr<SideSearch> road_;
  bool roadRunning_ = false;
  std::vector<std::uint8_t> settled_;
  int leapLength_ = 0;
};

}  // namespace numquill
