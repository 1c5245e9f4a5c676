// numquill-cli: the solve commands of the window for batch work and scripting.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace numquill {

// Exit codes: the command ran; the output could not be written; bad input or usage; some
// puzzle's search ran out of its --timeout, or generate found no puzzle of the level.
enum CliExit { ExitRan = 0, ExitOutputFailed = 1, ExitBadInput = 2, ExitTimedOut = 3 };

struct CliEnvironment {
  // Standard error is a terminal: a search that passes a second shows a progress line there.
  bool progressOnErr = false;
};

// Runs one invocation; returns its exit code. Puzzles are answered one at a time as they are
// read, so memory stays the same whatever the length of the input.
int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err, CliEnvironment environment = {});

}  // namespace numquill
