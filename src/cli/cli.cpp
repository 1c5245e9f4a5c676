/*
 * Turns a command line into one run of the solver and an exit code. RunCli parses the arguments
 * and hands over either to Generate, which makes puzzles, or to a Run, which reads them. Run finds
 * out whether its input is a puzzle file or text, loads each puzzle into its one board, has Answer
 * apply the command and print a line, and lets Finish flush the output and pick the exit code.
 * CliHost takes the window's place for both, passing messages on and running searches under the
 * time limit. Between these steps a fault travels as a string, empty for success, and a code of -1
 * means go on.
 */
#include "cli/cli.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <mutex>
#include <random>
#include <span>
#include <string_view>
#include <thread>

#include "board/board.h"
#include "board/printable.h"
#include "board/sdkformat.h"
#include "board/textpuzzle.h"
#include "board/textreader.h"
#include "fileio/puzzlefile.h"
#include "logic/generator.h"
#include "logic/reasoning.h"
#include "solve/commands.h"
#include "solve/solver.h"

namespace numquill {

namespace {

// The level, symmetry and command names listed here are repeated in the tables of ParseArguments,
// so a change to one has to be made in the other as well.
constexpr const char* Usage =
    "usage: numquill-cli COMMAND [--box WxH] [-o OUT.sdk] [--timeout S] FILE\n"
    "       numquill-cli --help | --version\n"
    "\n"
    "Reads a puzzle file (.sdk) or text puzzles from FILE ('-' for standard input): one per\n"
    "line, row-major, or a grid of N lines (with or without '|', '-', '+' decorations); '.' or\n"
    "'0' for an empty cell, digits as 1-9 then A-P (case ignored); blank lines and lines\n"
    "starting with '#', '//' or ';' are skipped. Prints the board after the command, one line\n"
    "per puzzle, as it goes.\n"
    "\n"
    "Commands:\n"
    "  show      print the puzzle as read\n"
    "  hint      fill the first forced cell (Solve > Single cell)\n"
    "  complete  fill every cell that counting forces; no trial\n"
    "  solve     solve by trial (Solve > Solve (Brute force))\n"
    "  count     print none, unique or multiple (Solve > Check for unique solution)\n"
    "  convert   print a puzzle file as text; with -o, write text as a puzzle file\n"
    "  explain   one line per logical step until solved or stuck, then the board:\n"
    "            technique | placements (r4c6=7) | removals (r1c2-5) | sentence\n"
    "  rate      print level, ER/EP/ED and hardest technique (easy ... extreme)\n"
    "  generate  new puzzles (no FILE): --box WxH [--level easy|medium|hard|expert|extreme]\n"
    "            [--symmetry none|rotate|mirror|diagonal] [--seed S] [--count K] [--minimal]\n"
    "            [--timeout S]; the seed of each goes to standard error. 4x4 boards come easy\n"
    "            only, 6x6 and 8x8 up to expert, bigger ones at every level; the default is\n"
    "            medium (easy on 4x4)\n"
    "\n"
    "Options:\n"
    "  --box WxH    box shape: W columns and H rows per box (inferred for 4x4, 9x9, 16x16, 25x25)\n"
    "  -o OUT.sdk   also write the board after the command to a puzzle file (one puzzle)\n"
    "  --timeout S  give up a puzzle's search after S seconds and print 'timeout' for it\n"
    "\n"
    "Messages the window would show go to standard error. A bad line in a file stops the run\n"
    "before anything is printed; from a pipe, at that line. Exit status: 0 when the command ran,\n"
    "whatever its result; 1 when the output cannot be written; 2 on bad input; 3 when a search\n"
    "ran out of time, or generate found no puzzle of the level within its budget.\n";

// The longest line taken as a puzzle: a 25x25 board with a space between cells is 1,250 bytes.
constexpr std::size_t MaxLineBytes = 64 * 1024;

// Prints the boxes the window would show (or none, when quiet); answers No to the offer to try
// possibilities. Runs searches under the time limit, with a progress line where wanted.
class CliHost : public SolveHost {
 public:
  CliHost(std::ostream& err, double timeoutSeconds, bool progress)
      : err_(err), timeoutSeconds_(timeoutSeconds), progress_(progress) {}

  // To be called before each puzzle: RunSearch only ever sets the timed-out flag, so without this
  // reset one timeout would mark the puzzles after it too. The text in `where` leads both messages
  // and the progress line.
  void Start(std::string where, bool quiet) {
    where_ = std::move(where);
    quiet_ = quiet;
    timedOut_ = false;
  }
  bool TimedOut() const { return timedOut_; }

  MsgResult MessageDlg(const std::string& text, MsgType, MsgButtons buttons) override {
    // Whatever has more than an OK button is a question. It is answered without being printed,
    // quiet or not.
    if (buttons != MsgButtons::Ok) return MsgResult::No;
    if (!quiet_) err_ << where_ << text << '\n';
    return MsgResult::Ok;
  }

  // The search runs on the calling thread while a second thread watches the clock, draws the
  // progress line and raises the cancel flag. The return value is the search's own result.
  int RunSearch(const char* what, const std::function<int(SearchControl*)>& search) override {
    // With no limit and no progress line there is nothing to watch, so no thread is started and
    // the search gets a null control. Callbacks passed in here must cope with that.
    if (timeoutSeconds_ <= 0 && !progress_) return search(nullptr);
    SearchControl control;
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    // The thread holds references to the locals above, so it has to be joined before this function
    // returns.
    std::thread watcher([&] {
      using Clock = std::chrono::steady_clock;
      const Clock::time_point start = Clock::now();
      // ParseSeconds keeps the limit below 1e9 seconds, which is 1e18 nanoseconds and still fits a
      // signed 64-bit count (about 9.2e18). Without a limit the deadline is a time that never
      // comes.
      const Clock::time_point deadline =
          timeoutSeconds_ > 0 ? start + std::chrono::duration_cast<Clock::duration>(
                                            std::chrono::duration<double>(timeoutSeconds_))
                              : Clock::time_point::max();
      std::size_t shown = 0;
      std::unique_lock<std::mutex> lock(mutex);
      // `second` is the next tick to show. Ticks are counted from the start and not from the last
      // wake-up, so slow drawing does not make them drift. Without a progress line the first wait
      // already lasts until the deadline.
      for (int second = 1; !done;) {
        const Clock::time_point tick = start + std::chrono::seconds(second);
        const Clock::time_point until = progress_ ? std::min(tick, deadline) : deadline;
        // True means the search has ended; false means the tick or the deadline was reached first.
        if (wake.wait_until(lock, until, [&] { return done; })) break;
        const Clock::time_point now = Clock::now();
        if (now >= deadline) {
          // The flag only asks the search to stop. The thread then sleeps until the search has
          // really returned, and draws no more ticks meanwhile.
          control.cancel = true;
          wake.wait(lock, [&] { return done; });
          break;
        }
        if (progress_ && now >= tick) {
          const std::string line = where_ + what + "... " + std::to_string(control.trials.load()) +
                                   " trials, " + std::to_string(second) + " s";
          // The carriage return draws over the previous line, and the spaces cover what a shorter
          // one would leave behind: after 40 characters a line of 37 is followed by 3 spaces.
          err_ << '\r' << line << std::string(shown > line.size() ? shown - line.size() : 0, ' ')
               << std::flush;
          shown = line.size();
          ++second;
        }
      }
      // Wipes the progress line, so that the next message starts on an empty row. If no tick was
      // drawn, nothing is written.
      if (shown) err_ << '\r' << std::string(shown, ' ') << '\r' << std::flush;
    });
    const int result = search(&control);
    {
      // Set under the lock, or the watcher could test `done`, miss the notification that follows
      // and sleep on until its next tick or the deadline.
      const std::lock_guard<std::mutex> lock(mutex);
      done = true;
    }
    wake.notify_all();
    watcher.join();
    // Judged by the result and not by the cancel flag: a search that finishes just as the deadline
    // passes still counts as answered.
    if (result == SearchCancelled) timedOut_ = true;
    return result;
  }

 private:
  std::ostream& err_;
  const double timeoutSeconds_;
  const bool progress_;
  std::string where_;
  bool quiet_ = false;
  bool timedOut_ = false;
};

// Takes exactly three characters, a digit from 2 to 5 on each side of a small 'x': "3x2" gives
// width 3 and height 2. On failure both outputs keep their values, so a width of 0 goes on meaning
// that no shape was given.
bool ParseBox(std::string_view text, int& width, int& height) {
  if (text.size() != 3 || text[1] != 'x' || text[0] < '2' || text[0] > '5' || text[2] < '2' ||
      text[2] > '5')
    return false;
  width = text[0] - '0';
  height = text[2] - '0';
  return true;
}

// The whole text must be used up, so "10s" fails. The range test also turns away "inf" and "nan",
// which from_chars can read as numbers.
bool ParseSeconds(std::string_view text, double& seconds) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  return error == std::errc() && end == text.data() + text.size() && seconds > 0 && seconds < 1e9;
}

// What the command line asked for. A timeout of 0 means no limit, and a box width of 0 in `text`
// means the shape is still to be inferred. The `has` flags tell a value that was given from a
// default.
struct Arguments {
  std::string command, file, output;
  bool hasOutput = false;
  double timeout = 0;
  TextPuzzleOptions text;
  // generate
  GenerateOptions generate;
  bool hasSeed = false, hasLevel = false;
  int count = 1;
};

// The position of the name becomes the enum value, so a table passed in must list its names in the
// order of the enum, starting at 0. The match is exact, case included.
template <class Enum, std::size_t N>
bool ParseName(std::string_view text, const char* const (&names)[N], Enum& value) {
  for (std::size_t k = 0; k < N; ++k)
    if (text == names[k]) {
      value = static_cast<Enum>(k);
      return true;
    }
  return false;
}

// "9x9", or "6x6 (3x2 boxes)" where the side does not tell the boxes.
std::string ShapeName(int boxWidth, int boxHeight) {
  const std::string side = std::to_string(boxWidth * boxHeight);
  std::string name = side + "x" + side;
  if (boxWidth != boxHeight)
    name += " (" + std::to_string(boxWidth) + "x" + std::to_string(boxHeight) + " boxes)";
  return name;
}

// For an unsigned type from_chars refuses a minus sign, and it reports empty text and values past
// 64 bits as errors, so these all return false.
bool ParseNumber(std::string_view text, std::uint64_t& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// Fills `a`; returns -1 to go on, else the exit code (usage printed, or an error named).
int ParseArguments(const std::vector<std::string>& args, Arguments& a, std::ostream& out,
                   std::ostream& err) {
  // A usage error: one line, and where to read more.
  auto bad = [&err](const std::string& what) {
    err << "numquill-cli: " << what << "\ntry 'numquill-cli --help'\n";
    return ExitBadInput;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Tested first in each condition below, so that args[++i] is reached only when there is a next
    // argument. That argument is taken as the value whatever it looks like: "-o --help" names a
    // file.
    const bool hasValue = i + 1 < args.size();
    // Acts as soon as it is reached, so a bad option standing before it is reported instead of the
    // help.
    if (arg == "-h" || arg == "--help") {
      out << Usage;
      return ExitRan;
    }
    if (arg == "--version") {
      out << "numquill-cli " << NUMQUILL_VERSION << '\n';
      return ExitRan;
    }
    if (arg == "--box") {
      if (!hasValue || !ParseBox(args[++i], a.text.boxWidth, a.text.boxHeight))
        return bad("--box wants WxH with sides 2 to 5, e.g. 3x2");
    } else if (arg == "-o") {
      if (!hasValue || args[i + 1].empty()) return bad("-o wants the name of a file to write");
      a.output = args[++i];
      a.hasOutput = true;
    } else if (arg == "--timeout") {
      if (!hasValue || !ParseSeconds(args[++i], a.timeout))
        return bad("--timeout wants a number of seconds above 0, e.g. 10 or 0.5");
    } else if (arg == "--level") {
      static const char* const levels[] = {"easy", "medium", "hard", "expert", "extreme"};
      if (!hasValue || !ParseName(args[++i], levels, a.generate.level))
        return bad("--level wants easy, medium, hard, expert or extreme");
      a.hasLevel = true;
    } else if (arg == "--symmetry") {
      static const char* const symmetries[] = {"none", "rotate", "mirror", "diagonal"};
      if (!hasValue || !ParseName(args[++i], symmetries, a.generate.symmetry))
        return bad("--symmetry wants none, rotate, mirror or diagonal");
    } else if (arg == "--seed") {
      if (!hasValue || !ParseNumber(args[++i], a.generate.seed))
        return bad("--seed wants a whole number, e.g. 1234567");
      a.hasSeed = true;
    } else if (arg == "--count") {
      // Read as 64 bits and bounded before the cast, so a huge number is refused and not cut down
      // to a small int.
      std::uint64_t count = 0;
      if (!hasValue || !ParseNumber(args[++i], count) || count < 1 || count > 1000000)
        return bad("--count wants a number of puzzles from 1 to 1000000");
      a.count = static_cast<int>(count);
    } else if (arg == "--minimal") {
      a.generate.minimal = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A lone '-' does not end up here: it is one character long and falls through to the
      // positional arguments, where it can name standard input.
      return bad("unknown option '" + Printable(arg) + "'");
    } else if (a.command.empty()) {
      // The first argument that is no option is the command and the second is the file. Options
      // may stand before, between or after them.
      a.command = arg;
    } else if (a.file.empty()) {
      a.file = arg;
    } else {
      return bad("unexpected argument '" + Printable(arg) + "'");
    }
  }
  // These checks wait until all arguments are read, because they compare options that may come in
  // any order.
  if (a.command == "generate") {
    if (a.text.boxWidth == 0) return bad("generate wants the box shape, e.g. --box 3x3");
    if (!a.file.empty()) return bad("generate reads no file");
    if (a.hasOutput) return bad("generate prints its puzzles; -o is for puzzles read from a file");
    const int w = a.text.boxWidth, h = a.text.boxHeight;
    a.generate.boxWidth = w;
    a.generate.boxHeight = h;
    if (a.generate.symmetry == Symmetry::Diagonal && w != h)
      return bad("a diagonal mirror needs square boxes");
    // The default depends on the box shape, so it can only be chosen now. It must be set before
    // the test below, which looks at the level whether given or not.
    if (!a.hasLevel) a.generate.level = DefaultLevel(w, h);
    if (!LevelReachable(w, h, a.generate.level)) {
      // The message takes the first and last entries as the two ends of the range, so the list
      // must not be empty and must run from easiest to hardest.
      const std::vector<Level> levels = ReachableLevels(w, h);
      std::string reached = LevelName(levels.front());
      reached += levels.size() == 1 ? std::string(" only")
                                    : std::string(" to ") + LevelName(levels.back());
      return bad("no " + std::string(LevelName(a.generate.level)) + " puzzle can be made on " +
                 ShapeName(w, h) + " boards, which reach " + reached);
    }
    // Puzzle k has seed S + k: the last one must not wrap round to seed 0.
    if (a.hasSeed && a.generate.seed > std::numeric_limits<std::uint64_t>::max() -
                                           static_cast<std::uint64_t>(a.count - 1))
      return bad("--seed " + std::to_string(a.generate.seed) + " with --count " +
                 std::to_string(a.count) + " goes past the last seed, " +
                 std::to_string(std::numeric_limits<std::uint64_t>::max()));
    return -1;
  }
  static const char* const commands[] = {"show",  "hint",    "complete", "solve",
                                         "count", "convert", "explain",  "rate"};
  bool known = false;
  for (const char* c : commands) known |= a.command == c;
  if (a.command.empty()) return bad("no command given");
  if (!known) return bad("unknown command '" + Printable(a.command) + "'");
  if (a.file.empty()) return bad(a.command + " wants a FILE to read ('-' for standard input)");
  return -1;
}

// One line at a time from a stream, never more than MaxLineBytes of it held.
class LineReader {
 public:
  explicit LineReader(std::streambuf& source) : source_(source) {}
  enum Status { Line, End, TooLong };
  // Gives the next line without its newline; a carriage return before it stays in. After TooLong
  // the rest of that line is still in the stream, so the caller has to stop there.
  Status Next(std::string& line) {
    line.clear();
    ++number_;
    for (;;) {
      const int c = source_.sbumpc();
      // Text after the last newline still counts as a line; a stream that ends right after a
      // newline gives End.
      if (c == std::char_traits<char>::eof()) return line.empty() ? End : Line;
      if (c == '\n') return Line;
      // Tested after the newline, so a line of exactly MaxLineBytes passes and only one more byte
      // makes it too long.
      if (line.size() == MaxLineBytes) return TooLong;
      line += static_cast<char>(c);
    }
  }
  std::uint64_t Number() const { return number_; }
  // Only the count goes back. The caller moves the stream itself.
  void Restart() { number_ = 0; }

 private:
  std::streambuf& source_;
  std::uint64_t number_ = 0;
};

// Carries out one command on one input. board_ is what the methods share: the readers fill it,
// Answer changes, prints and saves it. The arguments and streams are held by reference and must
// outlive the object.
class Run {
 public:
  Run(const Arguments& a, std::ostream& out, std::ostream& err, CliEnvironment environment)
      : a_(a),
        out_(out),
        err_(err),
        host_(err, a.timeout, environment.progressOnErr),
        file_(Printable(a.file)) {}

  int Main(std::istream& in) {
    // Declared out here because `source` may point at it until the function returns.
    std::filebuf fileBuffer;
    std::streambuf* source = in.rdbuf();
    // The length test keeps a file called just ".sdk" from counting as a name with that ending.
    const bool sdkName =
        a_.file.size() > 4 && (a_.file.ends_with(".sdk") || a_.file.ends_with(".SDK"));
    if (a_.file != "-") {
      // A .sdk named as such: read whole, with the window's checks (a regular file, a size limit).
      if (sdkName) return PuzzleFile(OpenPuzzleFile(a_.file, board_));
      // `info` starts zeroed, so when stat fails for a reason other than a missing file the folder
      // test is false and the open below reports the cause.
      struct stat info {};
      if (::stat(a_.file.c_str(), &info) != 0 && errno == ENOENT)
        return Bad(NamedFault(a_.file, "File not found"));
      if (S_ISDIR(info.st_mode)) return Bad(NamedFault(a_.file, "Is a folder"));
      if (!fileBuffer.open(a_.file, std::ios::in | std::ios::binary))
        return Bad(NamedFault(a_.file, std::strerror(errno)));
      source = &fileBuffer;
    }
    // sgetc looks at the first byte without taking it, so either reader still gets the input from
    // its start, even from a pipe. Empty input goes on as text with no puzzles.
    const int first = source->sgetc();
    if (first != std::char_traits<char>::eof()) {
      const auto byte = static_cast<std::uint8_t>(first);
      if (LooksLikeSdk(std::span(&byte, 1))) return PuzzleFile(ReadStreamedPuzzleFile(*source));
    }
    return TextPuzzles(*source);
  }

 private:
  int Bad(const std::string& message) {
    err_ << "numquill-cli: " << message << '\n';
    return ExitBadInput;
  }

  std::string ReadStreamedPuzzleFile(std::streambuf& source) {
    // Asks for one byte more than allowed: getting it proves the input is too large without
    // reading the rest. With fewer bytes the string shrinks to what arrived.
    std::string bytes(MaxPuzzleFileBytes + 1, '\0');
    bytes.resize(static_cast<std::size_t>(
        source.sgetn(bytes.data(), static_cast<std::streamsize>(bytes.size()))));
    if (bytes.size() > MaxPuzzleFileBytes) return TooLargeFault(a_.file, MaxPuzzleFileBytes);
    return ReadSdkInto(bytes);
  }

  std::string ReadSdkInto(const std::string& bytes) {
    // Read into a board of its own, so board_ changes only once the whole file has been accepted.
    auto loaded = std::make_unique<Board>();
    const std::string fault = ReadSdk(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), *loaded);
    if (!fault.empty()) return NamedFault(a_.file, fault);
    AdoptLoaded(board_, *loaded);
    return {};
  }

  // Takes the outcome of a load that has already filled board_. The result of Answer can be
  // dropped here, since Finish tests the same stream again.
  int PuzzleFile(const std::string& error) {
    if (!error.empty()) return Bad(error);
    Answer(file_ + ": ");
    return Finish();
  }

  // Reads the puzzles line by line, in any form the text reader takes (into board_ unless
  // `checkOnly`), and calls `each(text, number)` for each one, `number` the line it starts on;
  // returns the exit code of the first bad entry or of `each` (which returns -1 to go on), else
  // -1 at the end.
  template <class Each>
  int ForEachPuzzle(LineReader& lines, bool checkOnly, Each each) {
    std::string line;
    TextPuzzleCells checked;  // an entry read only to check it
    TextPuzzleReader reader(a_.text);
    TextEntry entry;
    // Hands on every entry the reader has ready, which after a given line may be none: a grid
    // takes several lines. Returns -1 when the reader needs more input.
    auto take = [&]() -> int {
      while (reader.Next(entry)) {
        // The reader has checked the cells; what is left is a shape the length does not tell.
        const bool shapeUnknown =
            a_.text.boxWidth == 0 && BoxShapeCount(static_cast<int>(entry.text.size())) > 1;
        // The checking pass parses only when the shape is in doubt, as 36 cells may have 3x2 or
        // 2x3 boxes. The answering pass must always parse, because that is what fills board_.
        if (entry.fault.empty() && (!checkOnly || shapeUnknown))
          entry.fault = checkOnly ? ReadTextPuzzle(entry.text, a_.text, checked)
                                  : ParseTextPuzzle(entry.text, a_.text, board_);
        if (!entry.fault.empty()) return Bad(Where(entry.line) + entry.fault);
        if (const int code = each(entry.text, entry.line); code >= 0) return code;
      }
      return -1;
    };
    for (LineReader::Status s; (s = lines.Next(line)) != LineReader::End;) {
      if (s == LineReader::TooLong) return LineTooLong(lines.Number());
      reader.Feed(line);
      if (const int code = take(); code >= 0) return code;
    }
    // No line follows to complete an entry still being gathered, so the reader is told of the end
    // and asked once more.
    reader.End();
    return take();
  }

  // A file or standard input that can be read again is checked whole first, so bad input prints
  // nothing; a pipe is answered as it comes and stops at its first bad line. With -o the one
  // puzzle is checked to be the only one before anything is written.
  int TextPuzzles(std::streambuf& source) {
    using Pos = std::streambuf::pos_type;
    // Fails with -1 on a pipe. The position is kept because standard input need not begin at 0
    // when it is handed over.
    const Pos start = source.pubseekoff(0, std::ios::cur, std::ios::in);
    const bool rereadable = start != Pos(-1);
    LineReader lines(source);
    // A rereadable input is checked, sought back and then answered. A pipe with -o is checked
    // while its one puzzle is kept, and answered from that copy. A pipe without -o skips this
    // block.
    if (rereadable || a_.hasOutput) {
      int puzzles = 0;
      std::uint64_t keptNumber = 0;
      std::string kept;
      const int code = ForEachPuzzle(lines, true, [&](std::string_view text, std::uint64_t number) {
        if (++puzzles > 1 && a_.hasOutput)
          return Bad("-o writes one puzzle, and the input holds more than one");
        if (!rereadable) {
          // A copy, as the view points into an entry that the next read overwrites.
          kept = text;
          keptNumber = number;
        }
        return -1;
      });
      if (code >= 0) return code;
      if (a_.hasOutput && puzzles == 0)
        return Bad("-o writes one puzzle, and the input holds none");
      // Without a way back the block was entered for -o, so by now `kept` holds exactly one
      // puzzle. The parse result is not looked at, because the pass above found no fault in this
      // text.
      if (!rereadable) {
        ParseTextPuzzle(kept, a_.text, board_);
        Answer(Where(keptNumber));
        return Finish();
      }
      if (source.pubseekpos(start, std::ios::in) != start)
        return Bad(NamedFault(a_.file, "could not be read a second time"));
      // The second pass must give the same line numbers as the first.
      lines.Restart();
    }
    // Faults still stop this pass, which for a pipe without -o is the only one.
    const int code = ForEachPuzzle(lines, false, [&](std::string_view, std::uint64_t number) {
      // Ends the run at the first failed write, so no more puzzles are solved for an output that
      // is gone.
      return Answer(Where(number)) ? -1 : OutputFailed();
    });
    return code >= 0 ? code : Finish();
  }

  int LineTooLong(std::uint64_t number) {
    return Bad(Where(number) + "longer than " + std::to_string(MaxLineBytes) +
               " bytes, which is no puzzle");
  }

  std::string Where(std::uint64_t number) const {
    return file_ + ":" + std::to_string(number) + ": ";
  }

  // Runs the command on board_ and prints its line; false when the output has failed.
  bool Answer(const std::string& where) {
    const std::string& command = a_.command;
    // `count` prints its own word for the result, so the message boxes are silenced for it.
    host_.Start(where, command == "count");
    std::string_view result;
    // `show` and `convert` match no branch and print the board as it was read.
    if (command == "hint") {
      SingleCellCommand(board_, host_);
    } else if (command == "complete") {
      CompletePuzzleCommand(board_, host_);
    } else if (command == "solve") {
      BruteForceCommand(board_, host_);
    } else if (command == "explain") {
      Explain();
    } else if (command == "rate") {
      Rate();
    } else if (command == "count") {
      // A full board comes back as Full; it counts as its own single solution, or as none when a
      // digit is repeated in it.
      Uniqueness u = UniqueSolutionCommand(board_, host_);
      if (u == Uniqueness::Full)
        u = board_.HasRepeatedDigit() ? Uniqueness::None : Uniqueness::Unique;
      result = u == Uniqueness::None ? "none" : u == Uniqueness::Unique ? "unique" : "multiple";
    }
    // The word takes the place of the result, and the run goes on with the next puzzle. The host
    // forgets its flag at the next Start, so it is copied to timedOut_, which stays set for the
    // exit code.
    if (host_.TimedOut()) {
      timedOut_ = true;
      out_ << "timeout\n";
    } else if (command == "count") {
      out_ << result << '\n';
    } else if (command == "rate") {
      out_ << rated_ << '\n';
    } else {
      out_ << FormatTextPuzzle(board_) << '\n';
    }
    // A failed save is kept for Finish, which reports it after the board has been printed and
    // flushed. A puzzle that ran out of time leaves the output file alone.
    if (a_.hasOutput && !host_.TimedOut()) saveError_ = SavePuzzleFile(a_.output, board_);
    // A stream stays failed once a write fails. An error still hidden by buffering shows up at the
    // flush in Finish.
    return static_cast<bool>(out_);
  }

  // The steps, one line each, and the board after them on board_. The count and the steps are
  // one search, so --timeout bounds them together; the time is checked between steps.
  void Explain() {
    // The count works on a copy and the steps on a grid, so board_ keeps the puzzle as read until
    // the end.
    auto copy = std::make_unique<Board>(board_);
    Grid g(board_);
    const int result = host_.RunSearch("Explaining", [&](SearchControl* c) {
      const int solutions = SolveBruteForce(*copy, true, c);
      if (solutions == SearchCancelled) return SearchCancelled;
      for (;;) {
        // The callback does nothing; the call is made for its answer, where false means stop. `c`
        // is null when there is neither a limit nor a progress line.
        if (c && !c->Trial([](std::vector<std::uint8_t>&) {})) return SearchCancelled;
        const Step step = StepFor(g, solutions, c);
        // Asked again, because a step worked out while the search was being cancelled may be cut
        // short and must not be printed.
        if (c && c->cancel.load(std::memory_order_relaxed)) return SearchCancelled;
        if (step.technique == Technique::Solved) break;
        // Joins candidates with commas, such as "r4c6=7,r5c1=2". An empty list gives empty text,
        // so each line keeps its four columns.
        auto list = [&](const std::vector<Candidate>& cands, char sign) {
          std::string text;
          for (const Candidate& cand : cands) {
            if (!text.empty()) text += ',';
            text += g.CellName(cand.cell) + sign + g.DigitName(cand.digit);
          }
          return text;
        };
        out_ << StepName(step) << " | " << list(step.placements, '=') << " | "
             << list(step.removals, '-') << " | " << step.text << '\n';
        // A step that changes nothing is still printed for its sentence, then ends the loop; going
        // on would find the same step for ever.
        if (!step.Changes()) break;
        ApplyStep(g, step);
      }
      return 0;
    });
    // The steps printed so far stay. board_ is left as read, and Answer prints 'timeout' below
    // them.
    if (result == SearchCancelled) return;
    // Answer prints and saves board_, so the digits reached go back onto it first, and the
    // possibilities are found from them.
    SetValuesInCellOrder(board_, g.values());
    board_.FindPossibilities();
  }

  // Leaves its line in rated_ for Answer, which does not use it after a timeout.
  void Rate() {
    Rating rating;
    host_.RunSearch("Rating", [&](SearchControl* c) {
      rating = RatePuzzle(board_, c);
      // Turned into the code that RunSearch looks for; otherwise the host would not note the
      // timeout.
      return rating.cancelled ? SearchCancelled : 0;
    });
    if (rating.fault) {
      rated_ = rating.faultKind == RatingFault::NoSolution         ? "fault 0.0 No solution"
               : rating.faultKind == RatingFault::SeveralSolutions ? "fault 0.0 Several solutions"
                                                                   : "fault 0.0 Fault";
      return;
    }
    char score[48];
    // One decimal each, such as "7.2/1.2/1.2". snprintf cuts off anything past the buffer.
    std::snprintf(score, sizeof score, "%.1f/%.1f/%.1f", rating.er, rating.ep, rating.ed);
    rated_ = std::string(LevelName(rating.level)) + ' ' + score + ' ' +
             (rating.steps == 0 ? "Solved" : rating.hardest);
  }

  int OutputFailed() {
    err_ << "numquill-cli: the output could not be written\n";
    return ExitOutputFailed;
  }

  int Finish() {
    // Flushed before the test, as a full disk or closed pipe may show only now. A failed output or
    // save returns before a timeout is considered.
    out_.flush();
    if (!out_) return OutputFailed();
    if (!saveError_.empty()) {
      err_ << "numquill-cli: " << saveError_ << '\n';
      return ExitOutputFailed;
    }
    return timedOut_ ? ExitTimedOut : ExitRan;
  }

  const Arguments& a_;
  std::ostream& out_;
  std::ostream& err_;
  CliHost host_;
  const std::string file_;  // as quoted in messages
  Board board_;
  bool timedOut_ = false;
  std::string saveError_;
  std::string rated_;
};

// K puzzles, one a line; the seed of each on standard error, so any can be made again. Each
// puzzle's making is a search as the other commands run them: under --timeout, with progress on
// a terminal.
int Generate(Arguments& a, std::ostream& out, std::ostream& err, CliEnvironment environment) {
  // A seed below 1e9 leaves room for the largest count: 999,999,999 + 999,999 is far from
  // wrapping. That is why ParseArguments checks only seeds that were given.
  if (!a.hasSeed) a.generate.seed = std::random_device{}() % 1000000000;
  CliHost host(err, a.timeout, environment.progressOnErr);
  const std::uint64_t first = a.generate.seed;
  bool timedOut = false;
  for (int k = 0; k < a.count; ++k) {
    GenerateOptions options = a.generate;
    // With seed 100 and a count of 3 the puzzles get seeds 100, 101 and 102, so each can be made
    // alone later.
    options.seed = first + static_cast<std::uint64_t>(k);
    const std::string label = PuzzleLabel(options);
    host.Start(label + ": ", true);
    auto made = std::make_unique<Generated>();
    host.RunSearch("Making a new puzzle", [&](SearchControl* c) {
      *made = GeneratePuzzle(options, c);
      return made->cancelled ? SearchCancelled : 0;
    });
    if (host.TimedOut()) {
      timedOut = true;
      out << "timeout\n";
      err << "numquill-cli: " << label << ": no puzzle within " << a.timeout << " s\n";
    } else if (!made->ok) {
      // Unlike a timeout, this ends the run. Puzzles already made are flushed, and the exit code
      // is the same as for a timeout.
      err << "numquill-cli: no " << PuzzleLabel(options) << " puzzle found in " << options.attempts
          << " full boards; try another seed or level\n";
      out.flush();
      return ExitTimedOut;
    } else {
      out << FormatTextPuzzle(made->board) << '\n';
    }
    // Tested after each puzzle, so a closed output does not leave the rest being made for nobody.
    if (!out) {
      err << "numquill-cli: the output could not be written\n";
      return ExitOutputFailed;
    }
    if (!host.TimedOut()) err << "numquill-cli: " << label << '\n';
  }
  out.flush();
  if (!out) {
    err << "numquill-cli: the output could not be written\n";
    return ExitOutputFailed;
  }
  return timedOut ? ExitTimedOut : ExitRan;
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err, CliEnvironment environment) {
  Arguments a;
  if (const int code = ParseArguments(args, a, out, err); code >= 0) return code;
  if (a.command == "generate") return Generate(a, out, err, environment);
  // The run keeps a reference to `a`, which is declared first and so outlives it.
  auto run = std::make_unique<Run>(a, out, err, environment);
  return run->Main(in);
}

}  // namespace numquill
