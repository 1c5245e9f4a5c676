#include "cli/cli.h"

#include <iostream>
#include <iterator>
#include <memory>
#include <span>
#include <sstream>
#include <string_view>

#include "board/board.h"
#include "board/commands.h"
#include "board/sdkformat.h"
#include "board/solver.h"
#include "board/textpuzzle.h"
#include "fileio/puzzlefile.h"

namespace numquill {

namespace {

constexpr const char* Usage =
    "usage: numquill-cli COMMAND [--box WxH] [-o OUT.sdk] FILE\n"
    "\n"
    "Reads a puzzle file (.sdk) or text puzzles from FILE ('-' for standard input): one per\n"
    "line, row-major, '.' or '0' for\n"
    "an empty cell, digits as 1-9 then A-P (case ignored); blank lines and lines starting with\n"
    "'#' are skipped. Prints the board after the command, one line per puzzle.\n"
    "\n"
    "Commands:\n"
    "  show      print the puzzle as read\n"
    "  hint      fill the first forced cell (Solve > Single cell)\n"
    "  complete  fill every cell that counting forces; no trial\n"
    "  solve     solve by trial (Solve > Solve (Brute force))\n"
    "  count     print none, unique or multiple (Solve > Check for unique solution)\n"
    "  convert   print a puzzle file as text; with -o, write text as a puzzle file\n"
    "\n"
    "Options:\n"
    "  --box WxH   box shape: W columns and H rows per box (inferred for 4x4, 9x9, 16x16, 25x25)\n"
    "  -o OUT.sdk  also write the board after the command to a puzzle file (one puzzle)\n"
    "\n"
    "Messages the window would show go to standard error. Exit status: 0 when the command ran,\n"
    "whatever its result; 1 when the output file cannot be written; 2 on bad input.\n";

// Prints the boxes the window would show; answers No to the offer to try possibilities.
class CliHost : public SolveHost {
 public:
  CliHost(std::ostream& err, std::string where) : err_(err), where_(std::move(where)) {}
  MsgResult MessageDlg(const std::string& text, MsgType, MsgButtons buttons) override {
    if (buttons == MsgButtons::YesNo) return MsgResult::No;
    err_ << where_ << text << '\n';
    return MsgResult::Ok;
  }

 private:
  std::ostream& err_;
  std::string where_;
};

bool ParseBox(std::string_view text, int& width, int& height) {
  if (text.size() != 3 || text[1] != 'x' || text[0] < '2' || text[0] > '5' || text[2] < '2' ||
      text[2] > '5')
    return false;
  width = text[0] - '0';
  height = text[2] - '0';
  return true;
}

struct Puzzle {
  std::string where;
  std::unique_ptr<Board> board;
};

}  // namespace

int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err) {
  std::string command, file, output;
  TextPuzzleOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-h" || a == "--help") {
      out << Usage;
      return 0;
    }
    if (a == "--box" && i + 1 < args.size()) {
      if (!ParseBox(args[++i], options.boxWidth, options.boxHeight)) {
        err << "numquill-cli: --box wants WxH with sides 2 to 5, e.g. 3x2\n";
        return 2;
      }
    } else if (a == "-o" && i + 1 < args.size()) {
      output = args[++i];
    } else if (command.empty()) {
      command = a;
    } else if (file.empty()) {
      file = a;
    } else {
      err << "numquill-cli: unexpected argument '" << a << "'\n" << Usage;
      return 2;
    }
  }
  static const char* const commands[] = {"show", "hint", "complete", "solve", "count", "convert"};
  bool known = false;
  for (const char* c : commands) known |= command == c;
  if (!known || file.empty()) {
    if (!command.empty() && !known) err << "numquill-cli: unknown command '" << command << "'\n";
    err << Usage;
    return 2;
  }
  std::string bytes;
  if (file == "-") {
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } else {
    std::string error;
    if (!ReadAllBytes(file, bytes, error)) {
      err << "numquill-cli: " << error << '\n';
      return 2;
    }
  }

  // Read everything first, so bad input writes nothing.
  std::vector<Puzzle> puzzles;
  const auto raw = std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  const bool sdkName = file.size() > 4 && (file.ends_with(".sdk") || file.ends_with(".SDK"));
  if (sdkName || LooksLikeSdk(raw)) {
    auto loaded = std::make_unique<Board>();
    const std::string fault = ReadSdk(raw, *loaded);
    if (!fault.empty()) {
      err << "numquill-cli: \"" << file << "\": " << fault << '\n';
      return 2;
    }
    auto board = std::make_unique<Board>();
    AdoptLoaded(*board, *loaded);
    puzzles.push_back({file + ": ", std::move(board)});
  }
  std::istringstream source(puzzles.empty() ? bytes : std::string());
  std::string line;
  for (int number = 1; std::getline(source, line); ++number) {
    std::string_view text = line;
    while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '\t'))
      text.remove_suffix(1);
    std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos || text[first] == '#') continue;
    const std::string where = file + ":" + std::to_string(number) + ": ";
    auto board = std::make_unique<Board>();
    const std::string fault = ParseTextPuzzle(text, options, *board);
    if (!fault.empty()) {
      err << "numquill-cli: " << where << fault << '\n';
      return 2;
    }
    puzzles.push_back({where, std::move(board)});
  }

  if (!output.empty() && puzzles.size() != 1) {
    err << "numquill-cli: -o writes one puzzle, and the input holds " << puzzles.size() << '\n';
    return 2;
  }

  for (Puzzle& p : puzzles) {
    Board& board = *p.board;
    CliHost host(err, p.where);
    if (command == "hint") {
      SingleCellCommand(board, host);
    } else if (command == "complete") {
      CompletePuzzleCommand(board, host);
    } else if (command == "solve") {
      BruteForceCommand(board, host);
    } else if (command == "count") {
      SilentHost quiet;
      Uniqueness u = UniqueSolutionCommand(board, quiet);
      if (u == Uniqueness::Full)
        u = board.HasRepeatedDigit() ? Uniqueness::None : Uniqueness::Unique;
      out << (u == Uniqueness::None     ? "none"
              : u == Uniqueness::Unique ? "unique"
                                        : "multiple")
          << '\n';
    }
    if (command != "count") out << FormatTextPuzzle(board) << '\n';
    if (!output.empty()) {
      const std::string error = SavePuzzleFile(output, board);
      if (!error.empty()) {
        err << "numquill-cli: " << error << '\n';
        return 1;
      }
    }
  }
  return 0;
}

}  // namespace numquill
