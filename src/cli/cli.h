// numquill-cli: the solve commands of the window for batch work and scripting.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace numquill {

// Runs one invocation; returns the exit code (0 ran, 2 bad input or usage).
int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err);

}  // namespace numquill
