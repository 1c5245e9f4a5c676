// The search engine behind the trial solver.
//
// It answers the two questions the trial solver asks, by a faster road than trying the first
// empty cell at every level:
//   - how many completions the board has, capped (count mode);
//   - the first completion in column-by-column order, smallest digit first (find mode).
// A completion is a full board in which no row, column or box repeats a digit and no cell holds a
// digit the user marked impossible there.
//
// State is a plain array of candidate masks (bit d = digit d) and values, indexed by cell in
// column-by-column order, with the places of every digit in every unit; it is copied on every
// branch into a stack allocated once per engine. Rules: naked and hidden singles; once a search
// has backtracked a good deal, also probing of every either-or (a cell with two candidates, a
// digit with two places in a unit), which also picks the branch. Questions that prove hard for
// backtracking go to a search that learns from its conflicts (satsearch.h): in turn with it, and
// on a second thread beside it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "board/board.h"
#include "board/host.h"

namespace numquill {

// Cell and unit tables of one box shape. Cell i is column i / N + 1, row i % N + 1.
// Units 0..N-1 are the columns (cells top to bottom), N..2N-1 the rows (left to right), 2N..3N-1
// the boxes (column by column inside the box); a cell's position in a unit is its index there.
struct Shape {
  int boxWidth = 0, boxHeight = 0, n = 0, cells = 0, peerCount = 0;
  std::uint32_t full = 0;
  std::vector<std::int16_t> units;   // 3N units of N cells
  std::vector<std::int16_t> peers;   // peerCount cells per cell
  std::vector<std::int16_t> unitOf;  // per cell: its column, row and box unit
  std::vector<std::int8_t> posIn;    // per cell: its position in each of them
};

const Shape& GetShape(int boxWidth, int boxHeight);

// Moves a stamp on. Once it wraps the marks are cleared, so no mark made with an earlier stamp
// can pass for the new one (after 2^32 probes or conflicts: an hour or a day of searching).
void NextStamp(std::uint32_t& stamp, std::vector<std::uint32_t>& marks);

class SatSearch;

class SearchEngine {
 public:
  explicit SearchEngine(const Shape& shape);

  // Takes the values and impossible marks of the board. Returns false when counting alone proves
  // there is no completion (a repeated digit is the caller's to rule out first).
  bool Load(const Board& board);
  // Completions, capped at `limit`; SearchCancelled when cancelled. Keeps one it found.
  int Count(int limit, SearchControl* control);
  // 1 with the first completion in Solution(), 0 when there is none, or SearchCancelled.
  int FindFirst(SearchControl* control);
  // Digit of every cell, in cell order.
  const std::vector<std::uint8_t>& Solution() const { return solution_; }
  // Probing from the first trial of every search on, not only once a search proves hard. It must
  // change no result; tests use it to show that.
  void ProbeFromStart(bool on) { probeFromStart_ = on; }
  // Count mode leaves the question to the learning search alone, and find mode's walk asks it
  // first, unbounded, whether a completion remains (the walk alone); the learning search drops
  // learnt clauses every few conflicts. It must change no result; tests use it to show that.
  void LearnFromStart(bool on) { satFromStart_ = on; }
  // Find mode's roads to the first completion: the walk that fixes one cell after another, the
  // learning search in cell order, or both at once (the default). Taking one must change no
  // result; tests use it to show that.
  enum class Roads { Both, Walk, InOrder };
  void FindBy(Roads roads) { roads_ = roads; }
  // Count mode's backtracking hands the learning search the boards it has searched through
  // without a completion, as the digits of their branches (cell * 32 + digit); tests check them
  // here, in order.
  void LogRefuted(std::vector<std::vector<int>>* log) { refutedLog_ = log; }
  ~SearchEngine();

 private:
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
  bool Propagate(State& s);
  template <bool kTrail = false>
  bool PropagateBasic(State& s);
  // Fills places and placed from the candidates and digits and queues every rule that applies.
  bool Init(State& s);
  void ResetQueues() { queueHead_ = queueTail_ = hiddenHead_ = hiddenTail_ = 0; }
  int ChooseCell(const State& s) const;
  Frame ChooseBranch(const State& s) const;
  static constexpr int SearchOverBudget = -2;
  // Completions of `root` up to `limit`, or SearchOverBudget after `budget` trials (-1: none).
  // With `goOn`, a search that last stopped over budget or for news goes on where it stopped
  // (same root and limit) instead of starting again.
  int Search(const State& root, int limit, SearchControl* control, long long budget,
             bool goOn = false);
  // Where the last search stopped (always between two trials of a node), for one that goes on.
  struct Stopped {
    bool saved = false, probing = false;
    int depth = 0, count = 0;
    long long trials = 0;
  } stopped_;
  int PickDigit(std::uint32_t remaining);
  bool IsCompletion(const State& s, const std::vector<std::uint8_t>& values) const;
  // Sets the learning search the question whether `s`, a narrowing of the walk's board current_,
  // has a completion. The search's own question stays the walk's board, narrowed as the walk
  // fixes cells, and `s` is only a limit on it: what it learns for one cell serves the next.
  void AskSat(const State& s);
  bool satStarted_ = false;  // on the walk's board
  // Goes on with it for up to `conflicts` more conflicts (-1: no limit): 1 (the completion kept in
  // found_), 0, SearchOverBudget, or SearchCancelled.
  int RunSat(const State& s, long long conflicts, SearchControl* control);
  // Find mode's question whether trial_ has a completion, the witness being solution_.
  int FindSmaller(SearchControl* control);
  std::unique_ptr<SatSearch> sat_;
  bool satFromStart_ = false;
  // A learning search on a thread of its own (see engine.cpp).
  class SideSearch;
  // Set when a side search has news: the searches on this thread then stop.
  std::atomic<bool> news_{false};
  // Count mode's: whether there is a completion other than those found.
  std::unique_ptr<SideSearch> side_;
  // While set, a backtracking search tells it every node it has searched through without
  // finding a completion, if the node lies within kRefuteDepth branches of the root.
  SideSearch* refuteTo_ = nullptr;
  static constexpr int kRefuteDepth = 16;
  std::vector<std::vector<int>>* refutedLog_ = nullptr;
  void Refute(int depth);
  // Find mode's other road to the first completion: the learning search in cell order. Once a
  // question proves hard it runs beside the walk, told the cells the walk fixes; whichever ends
  // first gives the answer. Each is far faster than the other on some boards.
  std::unique_ptr<SideSearch> road_;
  Roads roads_ = Roads::Both;
  bool roadRunning_ = false;
  void StartRoad(SearchControl* control);
  // Sets a side search out from `s`, its completions checked against the board and its news
  // stopping this thread's searches.
  void BeginSide(SideSearch& side, const State& s, SearchControl* control, bool goOn);
  // The digits the other road holds for the first cells are those of the first completion as
  // far as some completion keeps them all, from the first cell on (see SatSearch): the walk
  // takes as many of them as it can show that of, from `cell` on, where they agree with the
  // cells it has fixed. Returns how many cells it took, or SearchCancelled.
  int Leap(int cell, SearchControl* control);
  std::vector<std::uint8_t> settled_;
  int leapLength_ = 0;
  // Stops it: 1 when it had the first completion (now in solution_), else `walk`, the walk's
  // answer.
  int EndRoad(int walk);

  const Shape& shape_;
  bool loaded_ = false;
  State root_{};
  State current_{};
  State trial_{};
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
  std::vector<Undo> trail_;
  // What each probe found, per cell and digit, valid while its generation (seenGeneration_) is
  // the current one: a new one starts whenever the probed state changes.
  struct SeenProbe {
    bool holds = false;
    int filled = 0, from = 0, to = 0;  // touched cells at touchedAll_[from, to)
  };
  std::vector<SeenProbe> seenProbe_;
  std::vector<std::uint32_t> seenGeneration_;
  std::vector<std::pair<int, std::uint32_t>> touchedAll_;
  std::uint32_t probeGeneration_ = 1;
  void NewProbeGeneration();
  std::vector<std::uint8_t*> trailValues_;
  // The cells the current probe changed, each once.
  std::vector<int> touchedCells_;
  std::vector<std::uint32_t> cellProbe_;
  std::uint32_t cellStamp_ = 0;
  void Touch(int cell) {
    if (cellProbe_[cell] == cellStamp_) return;
    cellProbe_[cell] = cellStamp_;
    touchedCells_.push_back(cell);
  }
  std::vector<std::uint32_t> touchedStamp_, touchedMask_;
  std::uint32_t stamp_ = 0;
  std::vector<std::pair<int, std::uint32_t>> bothTouched_;
  // Probing costs more than it saves on easy boards: a search turns it on once it has needed
  // twice as many trials as the board has cells.
  bool probing_ = false;
  bool probeFromStart_ = false;
  bool probeFirst_ = false;  // the next search probes from its first trial on
  // One state per level, left uninitialised: a search only touches the levels it reaches.
  std::unique_ptr<State[]> stack_;
  std::vector<Frame> frames_;
  std::vector<std::int16_t> queue_;  // cells down to one candidate
  int queueHead_ = 0, queueTail_ = 0;
  std::vector<std::int32_t> hidden_;  // unit * 32 + digit, places down to one
  int hiddenHead_ = 0, hiddenTail_ = 0;
  std::vector<std::uint8_t> found_;
  int searchFound_ = 0;  // completions the last search found, also when it ran out of budget
  std::vector<std::uint8_t> solution_;
  bool randomize_ = false;
  bool lexOrder_ = false;  // branch on the first empty cell, as the first completion is defined
  std::uint64_t rng_ = 0x9E3779B97F4A7C15ULL;
};

}  // namespace numquill
