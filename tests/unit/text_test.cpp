/*
 * Checks text input from the bottom up: ParseTextPuzzle turns one string of cells into a board,
 * ReadTextEntries splits a whole text into such strings with their line numbers, and RunCli offers
 * commands that read puzzles and write answers. The command line tests give RunCli streams held in
 * memory and look at its exit code, answers and messages. The code is 0 for success, 1 for output
 * that could not be written, 2 for bad arguments or input and 3 for a puzzle that ran out of time.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "board/textpuzzle.h"
#include "board/textreader.h"
#include "cli/cli.h"
#include "test_util.h"

namespace numquill {
namespace {

TEST(TextPuzzle, ReadsGivensAsLockedCellsAndWritesRowMajor) {
  Board b;
  TextPuzzleOptions o;
  // Spaces are skipped, but without allowDecorations each bar counts as a cell: 16 cells and 3
  // bars make 19. The count is checked before the symbols, so the p is not what gets reported.
  ASSERT_EQ(ParseTextPuzzle("1 2 . . | 0 . . . | . . . . | . . . p", {}, b),
            "19 cells are not a square board of 4x4 to 25x25 cells");
  o.allowDecorations = true;
  ASSERT_EQ(ParseTextPuzzle("1 2 . . | 0 . . . | . . . . | . . . 4", o, b), "");
  EXPECT_EQ(b.GridSize, 4);
  EXPECT_EQ(b.Cells[2][1].Value, 2);
  EXPECT_TRUE(b.Cells[2][1].Locked);
  EXPECT_FALSE(b.Cells[3][1].Locked);
  EXPECT_EQ(b.Cells[4][4].Value, 4);
  // Parsing also computes the candidates: 1 is gone from (3,1) because row 1 already holds it. In
  // the text written back, the 0 that was read becomes a dot.
  EXPECT_FALSE(b.Cells[3][1].Possible[1]);
  EXPECT_EQ(FormatTextPuzzle(b), "12.............4");
}

TEST(TextPuzzle, Faults) {
  // A w and h of 0 leave the box shape to be worked out from the cell count. That fails for 36
  // cells, as a 6x6 board can have 3x2 or 2x3 boxes. Boxes of 3x2 clash with 81 cells because they
  // make a side of 6.
  struct Case {
    std::string text;
    int w, h;
    const char* fault;
  } cases[] = {
      {std::string(80, '.'), 0, 0, "80 cells are not a square board of 4x4 to 25x25 cells"},
      {std::string(36, '.'), 0, 0,
       "36 cells make a 6x6 board whose box shape is not known; give it as WxH"},
      {std::string(81, '.'), 3, 2, "81 cells, but a board with 3x2 boxes has 36"},
      {"5" + std::string(15, '.'), 0, 0, "cell 1 holds '5', which is not a symbol of a 4x4 board"},
  };
  for (const Case& c : cases) {
    Board b;
    TextPuzzleOptions o;
    o.boxWidth = c.w;
    o.boxHeight = c.h;
    EXPECT_EQ(ParseTextPuzzle(c.text, o, b), c.fault);
  }
  Board b;
  TextPuzzleOptions o;
  o.boxWidth = 3;
  o.boxHeight = 2;
  EXPECT_EQ(ParseTextPuzzle("6" + std::string(35, '.'), o, b), "");
  EXPECT_EQ(b.BoxWidth, 3);
  EXPECT_EQ(b.BoxHeight, 2);
}

// Each entry the reader gives, as "line: cells" or "line! fault".
std::string Entries(const std::string& text, int w = 0, int h = 0) {
  TextPuzzleOptions o;
  o.boxWidth = w;
  o.boxHeight = h;
  std::string out;
  for (const TextEntry& e : ReadTextEntries(text, o))
    out += std::to_string(e.line) + (e.fault.empty() ? ": " + e.text : "! " + e.fault) + "\n";
  return out;
}

TEST(TextReader, TakesTheFormsOtherProgramsWrite) {
  const std::string p =
      "53..7....6..195....98....6.8...6...34..8.3..17...2...6.6....28....419..5....8..79";
  std::string rows[9], grid, decorated, ss;
  for (int r = 0; r < 9; ++r) {
    rows[r] = p.substr(r * 9, 9);
    grid += rows[r] + "\n";
    const std::string row =
        rows[r].substr(0, 3) + "|" + rows[r].substr(3, 3) + "|" + rows[r].substr(6, 3);
    decorated += row + "\r\n" + (r == 2 || r == 5 ? "---+---+---\r\n" : "");
    ss += "|" + row + "|\n" + (r == 2 || r == 5 ? "|---+---+---|\n" : "");
  }
  std::string spaced;  // digits apart, 0 for empty, a 16x16 grid's way
  for (const char c : rows[0]) spaced += std::string(1, c == '.' ? '0' : c) + " ";
  const std::string empty16(16, '.');
  // A is no symbol of a 4x4 board, so these lines cannot be sixteen small puzzles. The lines of
  // lines16 use only 1 to 4, so each could be a 4x4 puzzle or a row of a 16x16 grid.
  std::string grid16 = "A" + empty16.substr(1) + "\n", lines16;
  for (int r = 1; r < 16; ++r) grid16 += empty16 + "\n";
  for (int r = 0; r < 16; ++r) lines16 += "1234" + empty16.substr(4) + "\n";
  const std::string good = "1: " + p + "\n";
  struct Case {
    std::string text, entries;
    int w = 0, h = 0;
  } cases[] = {
      {p + "\n\n" + p + "\n", good + "3: " + p + "\n"},
      {grid, good},
      {decorated, good},
      {"*-----------*\n" + ss + "*-----------*\n", "2: " + p + "\n"},
      {"#Aone\n#Bsomebody\n" + grid, "3: " + p + "\n"},
      {"// mine\n; also mine\n" + p, "3: " + p + "\n"},
      {grid + "\n" + grid, good + "11: " + p + "\n"},
      {grid + grid, good + "10: " + p + "\n"},
      {spaced + "\n" + grid.substr(10), "1: 530070000" + p.substr(9) + "\n"},
      {grid16, "1: A" + std::string(255, '.') + "\n"},
      {lines16,
       [&] {
         // Without a box shape, a line that is a puzzle by itself is taken as one, which gives
         // sixteen entries.
         std::string out;
         for (int r = 1; r <= 16; ++r)
           out += std::to_string(r) + ": 1234" + empty16.substr(4) + "\n";
         return out;
       }()},
      {lines16,
       "1: " +
           [&] {
             std::string all;
             for (int r = 0; r < 16; ++r) all += "1234" + empty16.substr(4);
             return all;
           }() +
           "\n",
       4, 4},
      {grid.substr(0, 30) + "53..7...\n" + grid.substr(30),
       "1! a 9x9 grid needs 9 rows of 9 cells; line 4 has 8\n4! an 8x8 grid needs 8 rows of 8 "
       "cells; line 5 has 9\n5! a 9x9 grid needs 9 rows of 9 cells; it has only 6\n"},
      {grid.substr(0, 50) + "\n" + p,
       "1! a 9x9 grid needs 9 rows of 9 cells; it has only 5\n7: " + p + "\n"},
      {"Puzzles of mine\n" + p,
       "1! 13 cells are not a square board of 4x4 to 25x25 cells\n2: " + p + "\n"},
      {"hardest 11\n" + p, "1! a 9x9 grid needs 9 rows of 9 cells; line 2 has 81\n2: " + p + "\n"},
      {"1234567X9" + std::string(72, '.'),
       "1! cell 8 holds 'X', which is not a symbol of a 9x9 board\n"},
      {std::string(36, '.'), "1: " + std::string(36, '.') + "\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Entries(c.text, c.w, c.h), c.entries) << c.text;
}

struct CliRun {
  int code;
  std::string out, err;
};

// Runs one command in this process. A string stream can be rewound, so RunCli can check the whole
// input before it answers; CliFromPipe takes that ability away.
CliRun Cli(std::vector<std::string> args, const std::string& input,
           CliEnvironment environment = {}) {
  std::istringstream in(input);
  std::ostringstream out, err;
  const int code = RunCli(args, in, out, err, environment);
  return {code, out.str(), err.str()};
}

// Standard input from a pipe: it cannot be read twice.
class PipeBuffer : public std::stringbuf {
 public:
  explicit PipeBuffer(const std::string& text) : std::stringbuf(text, std::ios::in) {}

 protected:
  // A position of -1 is how a stream buffer reports that it cannot move, so tellg and seekg fail
  // while plain reads still work through the base class.
  pos_type seekoff(off_type, std::ios::seekdir, std::ios::openmode) override { return -1; }
  pos_type seekpos(pos_type, std::ios::openmode) override { return -1; }
};

CliRun CliFromPipe(std::vector<std::string> args, const std::string& input) {
  PipeBuffer pipe(input);
  std::istream in(&pipe);
  std::ostringstream out, err;
  const int code = RunCli(args, in, out, err);
  return {code, out.str(), err.str()};
}

// Standard output on a full disk or closed: every write fails.
class FailingOutput : public std::streambuf {
 protected:
  // Single characters go through overflow and longer writes through xsputn, so both have to fail
  // for the stream to report an error on either path.
  int overflow(int) override { return traits_type::eof(); }
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST(Cli, SolveAndCountTheEmptyBoards) {
  const std::string empty4(16, '.'), empty9(81, '.');
  EXPECT_EQ(Cli({"solve", "-"}, empty4 + "\n").out, "1324241331424231\n");
  EXPECT_EQ(Cli({"solve", "-"}, empty9 + "\n").out,
            "147238569258169347369457128471382695582691473693574281714823956825916734936745812"
            "\n");
  // Comment and blank lines give no answer, and spaces inside a line do not split it, so these
  // four lines give two answers.
  const CliRun count = Cli({"count", "-"}, "# a comment\n\n" + empty4 + "\n0000 0000 0000 0000\n");
  EXPECT_EQ(count.code, 0);
  EXPECT_EQ(count.out, "multiple\nmultiple\n");
}

// Usage errors are one line and a pointer to the help; --help and --version go to standard output.
TEST(Cli, UsageErrorsAreOneLineAndVersionIsPrinted) {
  const CliRun version = Cli({"--version"}, "");
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out, "numquill-cli " NUMQUILL_TEST_VERSION "\n");
  const CliRun help = Cli({"--help"}, "");
  EXPECT_EQ(help.code, 0);
  EXPECT_TRUE(help.out.starts_with("usage: numquill-cli COMMAND"));
  // No line of the help breaks early: each but the last of a paragraph runs past 60 columns.
  std::istringstream lines(help.out);
  std::string line, previous;
  while (std::getline(lines, line)) {
    // A blank line ends a paragraph and indented lines are exempt, so a short line is reported
    // only when more text of its paragraph follows.
    if (!line.empty() && !previous.empty() && previous.size() < 60 && line[0] != ' ' &&
        previous[0] != ' ' && !previous.starts_with("usage"))
      ADD_FAILURE() << "short line before: " << line;
    previous = line;
  }
  const struct {
    std::vector<std::string> args;
    const char* line;
  } cases[] = {
      {{}, "no command given"},
      {{"frobnicate", "-"}, "unknown command 'frobnicate'"},
      {{"solve"}, "solve wants a FILE to read ('-' for standard input)"},
      {{"solve", "-", "extra"}, "unexpected argument 'extra'"},
      {{"solve", "--frob", "-"}, "unknown option '--frob'"},
      {{"solve", "--box", "9x9", "-"}, "--box wants WxH with sides 2 to 5, e.g. 3x2"},
  };
  for (const auto& c : cases) {
    const CliRun r = Cli(c.args, "");
    EXPECT_EQ(r.code, 2) << c.line;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "numquill-cli: " + std::string(c.line) + "\ntry 'numquill-cli --help'\n");
  }
}

// numquill-cli reads the grids other programs write, as Open does.
TEST(Cli, ReadsGrids) {
  const std::string p =
      "53..7....6..195....98....6.8...6...34..8.3..17...2...6.6....28....419..5....8..79";
  std::string grid = "# from another program\n";
  for (int r = 0; r < 9; ++r)
    grid += p.substr(r * 9, 3) + "|" + p.substr(r * 9 + 3, 3) + "|" + p.substr(r * 9 + 6, 3) +
            "\n" + (r == 2 || r == 5 ? "---+---+---\n" : "");
  const CliRun r = Cli({"show", "-"}, grid + "\n" + grid);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, p + "\n" + p + "\n");
  const CliRun cut = Cli({"show", "-"}, grid.substr(0, grid.size() - 12));  // its last row gone
  EXPECT_EQ(cut.code, 2);
  EXPECT_NE(cut.err.find("-:2: a 9x9 grid needs 9 rows of 9 cells; it has only 8"),
            std::string::npos)
      << cut.err;
}

TEST(Cli, CountOnFullBoardsAndMessagesOnStderr) {
  const std::string solved = "1234341221434321", twice = "1134341221434321";
  // SolveBruteForce returns 0 for a full, correct board, so that result alone could not give
  // "unique" here. The second board is full too, but its first row holds 1 twice.
  EXPECT_EQ(Cli({"count", "-"}, solved + "\n" + twice + "\n").out, "unique\nnone\n");
  const CliRun hint = Cli({"hint", "-"}, std::string(16, '.') + "\n");
  // The board goes to standard output unchanged and the remark to standard error, so a pipe
  // receives only puzzles.
  EXPECT_EQ(hint.out, std::string(16, '.') + "\n");
  EXPECT_NE(hint.err.find("Sorry, but I'm not sure how to continue."), std::string::npos);
  const CliRun six = Cli({"complete", "--box", "3x2", "-"}, "123456" + std::string(30, '.') + "\n");
  EXPECT_EQ(six.code, 0);
  EXPECT_EQ(six.out.size(), 37u);
}

TEST(Cli, BadInputNamesTheLineAndWritesNothing) {
  const CliRun r = Cli({"solve", "-"}, std::string(16, '.') + "\n\n" + std::string(17, '.') + "\n");
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("-:3: 17 cells"), std::string::npos) << r.err;
  EXPECT_EQ(Cli({"frobnicate", "-"}, "").code, 2);
  EXPECT_EQ(Cli({"solve", "--box", "9x9", "-"}, "").code, 2);
  EXPECT_EQ(Cli({"solve", "/nonexistent/file"}, "").code, 2);
}

TEST(Cli, FromAPipeAnswersAsItReadsAndStopsAtABadLine) {
  const std::string four(16, '.');
  const CliRun r =
      CliFromPipe({"solve", "-"}, four + "\n" + four + "\n" + four + "1\n" + four + "\n");
  EXPECT_EQ(r.code, 2);
  // A pipe cannot be checked ahead, so the two answers before the bad line are already out. The
  // good fourth line gets none.
  EXPECT_EQ(r.out, "1324241331424231\n1324241331424231\n");
  EXPECT_NE(r.err.find("-:3: 17 cells"), std::string::npos) << r.err;
  // With -o nothing is written until the one puzzle is known to be the only one.
  EXPECT_EQ(CliFromPipe({"solve", "-o", "/nonexistent/x.sdk", "-"}, four + "\n" + four + "\n").out,
            "");
  // A line that never ends is refused, not held.
  const CliRun endless = CliFromPipe({"show", "-"}, std::string(200000, '.'));
  EXPECT_EQ(endless.code, 2);
  EXPECT_NE(endless.err.find("-:1: longer than"), std::string::npos) << endless.err;
}

TEST(Cli, ArgumentsThatAreMissingOrWrong) {
  const std::string four = std::string(16, '.') + "\n";
  const std::vector<std::vector<std::string>> cases = {{"solve", "-o"},
                                                       {"solve", "-o", "", "-"},
                                                       {"solve", "-", "--box"},
                                                       {"solve", "--box", "3", "-"},
                                                       {"solve", "--timeout", "-"},
                                                       {"solve", "--timeout", "0", "-"},
                                                       {"solve", "--timeout", "2s", "-"},
                                                       {"solve", "--frob", "-"}};
  for (const auto& args : cases) {
    // The input is a valid puzzle, so only the arguments can cause the failure. The failure
    // messages use args[1], so a case needs at least two arguments.
    const CliRun r = Cli(args, four);
    EXPECT_EQ(r.code, 2) << args[1];
    EXPECT_EQ(r.out, "") << args[1];
    EXPECT_NE(r.err, "") << args[1];
  }
  // Control bytes in a name are shown as hex escapes, so a terminal prints them instead of obeying
  // them; this name holds the sequence that clears the screen.
  EXPECT_NE(Cli({"show", "\x1b[2J\xff"}, "").err.find("\\x1B[2J\\xFF"), std::string::npos);
}

TEST(Cli, ExplainAndRate) {
  const CliRun e = Cli({"explain", "-"}, "123.341221434321\n");
  EXPECT_EQ(e.code, 0);
  // A step has four fields parted by bars: technique, placement, removals and a sentence. The
  // removals are empty here, and the solved board follows on its own line.
  EXPECT_EQ(
      e.out,
      "Full house | r1c4=4 |  | Full house: r1c4 is the last empty cell in column 4, so it takes "
      "4.\n1234341221434321\n");
  // Removals as r7c7-2; the steps go on to the solution.
  const std::string top = test::ReadLines("top95.txt")[0];
  const CliRun steps = Cli({"explain", "-"}, top + "\n");
  std::istringstream lines(steps.out);
  std::string line, last;
  for (int k = 0; k < 4; ++k) std::getline(lines, line);
  EXPECT_EQ(line,
            "Pointing |  | r7c7-2,r7c9-2 | Pointing: in box 7, 2 lies only in row 7, so it goes "
            "from the rest of row 7; r7c7 loses 2, r7c9 loses 2.");
  while (std::getline(lines, line)) last = line;
  // A step's sentence ends in a dot and an unfinished board contains dots, so a last line without
  // one means the solution was reached.
  EXPECT_EQ(last.find('.'), std::string::npos) << last;  // the solved board
  // A board with no rating says why: a rule broken, no solution, several solutions.
  const CliRun rated =
      Cli({"rate", "-"}, "123.341221434321\n" + top + "\n11" + std::string(14, '.') +
                             "\n..12.1..1....43.\n" + std::string(16, '.') + "\n");
  // The fourth board repeats no digit but cannot be filled. Column 1 has a 1, so r4c1 must be 2;
  // row 1 can only be 4 3 1 2, which leaves 2 for r2c1, a second 2 in column 1.
  EXPECT_EQ(rated.out,
            "easy 1.0/1.0/1.0 Hidden Single\nmedium 2.6/1.2/1.2 Pointing\nfault 0.0 Fault\nfault "
            "0.0 No solution\nfault 0.0 Several solutions\n");
  // The hardest puzzles too have a logical path, to the end, by nested forcing chains.
  const CliRun hardest = Cli({"explain", "-"}, test::ReadLines("forum-hardest-1106.txt")[0] + "\n");
  EXPECT_NE(hardest.out.find("(+ Forcing Chains) | "), std::string::npos);
  std::istringstream walk(hardest.out);
  for (last.clear(); std::getline(walk, line);) last = line;
  EXPECT_EQ(last.find('.'), std::string::npos) << last;
  // Several solutions or none: the steps stop and say why.
  const struct {
    std::string board;
    const char* last;
  } stuckCases[] = {
      {std::string(16, '.'),
       "No logical step applies here: the puzzle has several solutions, and logic cannot "
       "choose between them; Solve (Brute force) fills in one."},
      {"..12.1..1....43.", "Fault: the puzzle has no solution as it stands."},
  };
  for (const auto& c : stuckCases) {
    const CliRun stuck = Cli({"explain", "-"}, c.board + "\n");
    std::istringstream lines(stuck.out);
    std::string line, step;
    // A board has no spaced bar, so one printed after the steps does not replace the last step
    // kept here.
    while (std::getline(lines, line))
      if (line.find(" | ") != std::string::npos) step = line;
    EXPECT_TRUE(step.ends_with(std::string(" | ") + c.last)) << step;
  }
}

TEST(Cli, EndlessInputIsRefusedNotHeld) {
  const CliRun zero = Cli({"show", "/dev/zero"}, "");  // its first byte makes it a puzzle file
  EXPECT_EQ(zero.code, 2);
  EXPECT_NE(zero.err.find("Too large"), std::string::npos) << zero.err;
  const auto link = std::filesystem::temp_directory_path() /
                    ("numquill-zero-" + std::to_string(::getpid()) + ".sdk");
  std::filesystem::create_symlink("/dev/zero", link);
  // With the .sdk name the device behind the link is refused for its kind, where the bare path
  // above was refused for its size.
  const CliRun named = Cli({"show", link.string()}, "");
  std::filesystem::remove(link);
  EXPECT_EQ(named.code, 2);
  EXPECT_NE(named.err.find("Not a regular file"), std::string::npos) << named.err;
  // Putting a finished file in place of the target would turn the device into a plain file, so the
  // write must fail with 1 and the device must still be there.
  EXPECT_EQ(Cli({"solve", "-o", "/dev/null", "-"}, std::string(16, '.') + "\n").code, 1);
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

TEST(Cli, OutputThatCannotBeWrittenIsAFailure) {
  FailingOutput broken;
  std::ostream out(&broken);
  std::istringstream in(std::string(16, '.') + "\n");
  std::ostringstream err;
  EXPECT_EQ(RunCli({"solve", "-"}, in, out, err), 1);
  EXPECT_NE(err.str().find("could not be written"), std::string::npos) << err.str();
}

TEST(Cli, TimeoutGivesUpAPuzzleAndGoesOn) {
  // The first line is taken as it stands, without the skipping of comments that ReadLines does, so
  // it has to be a puzzle.
  std::ifstream set(std::string(NUMQUILL_TEST_DATA) + "/minimal-25x25.txt");
  std::string hard;
  std::getline(set, hard);  // takes many seconds to prove unique
  const std::string easy = std::string(16, '.');
  const CliRun r = Cli({"count", "--timeout", "0.2", "-"}, hard + "\n" + easy + "\n");
  // A timeout does not end the run as a bad line does: the second puzzle is still answered, and
  // code 3 tells that one was given up.
  EXPECT_EQ(r.code, 3);
  EXPECT_EQ(r.out, "timeout\nmultiple\n");
  // The reasoning commands too: this one is counted within a tenth of a second, and its steps
  // then take more than a second.
  const std::string stepwise = test::ReadLines("minimal-25x25.txt")[16];
  for (const char* command : {"explain", "rate"}) {
    const CliRun steps = Cli({command, "--timeout", "0.2", "-"}, stepwise + "\n");
    EXPECT_EQ(steps.code, 3) << command;
    EXPECT_TRUE(steps.out.ends_with("timeout\n")) << command << ": " << steps.out.substr(0, 200);
  }
  // On a terminal a search past a second shows how far it has got, then clears the line.
  const CliRun shown =
      Cli({"solve", "--timeout", "1.3", "-"}, hard + "\n", {.progressOnErr = true});
  EXPECT_EQ(shown.code, 3);
  EXPECT_NE(shown.err.find("-:1: Solving by trial... "), std::string::npos) << shown.err;
  EXPECT_NE(shown.err.find(" trials, 1 s"), std::string::npos) << shown.err;
  // The final carriage return puts the cursor back at the start of the line, where the next text
  // will begin.
  EXPECT_EQ(shown.err.back(), '\r');
}

TEST(Cli, PuzzleFilesInAndOut) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("numquill-cli-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string sdk = (dir / "p.sdk").string(), copy = (dir / "copy").string();
  const std::string six = "123456" + std::string(30, '.');
  ASSERT_EQ(Cli({"convert", "--box", "3x2", "-o", sdk, "-"}, six + "\n").code, 0);
  EXPECT_EQ(std::filesystem::file_size(sdk), 292u);
  // No --box is given when reading back, though 36 cells of plain text would not tell 3x2 boxes
  // from 2x3.
  EXPECT_EQ(Cli({"convert", sdk}, "").out, six + "\n");
  // Known by its first byte without the extension; -o after solving writes the full board.
  std::filesystem::copy_file(sdk, copy);
  const CliRun solved = Cli({"solve", "-o", sdk, copy}, "");
  EXPECT_EQ(solved.code, 0);
  EXPECT_EQ(Cli({"count", sdk}, "").out, "unique\n");
  // With -o, solve still writes the board to standard output, so that text can be compared with
  // what the file now holds.
  EXPECT_EQ(Cli({"show", sdk}, "").out, solved.out);

  EXPECT_EQ(Cli({"show", "-o", sdk, "-"}, six + "\n" + six + "\n").code, 2);
  {
    // The inner block closes the stream, so the bytes are written out before the command opens the
    // file.
    std::ofstream bad(dir / "bad.sdk", std::ios::binary);
    // The length is needed because a literal that starts with a zero byte would otherwise give an
    // empty string. That first byte marks a puzzle file, which then ends after three bytes.
    bad << std::string("\0\2\3", 3);
  }
  const CliRun bad = Cli({"show", (dir / "bad.sdk").string()}, "");
  EXPECT_EQ(bad.code, 2);
  EXPECT_NE(bad.err.find("Read beyond end of file"), std::string::npos);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace numquill
