/*
 * Passes the process's arguments, standard streams and terminal state to RunCli, whose result
 * becomes the exit status.
 */
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  std::vector<std::string> args(argv + 1, argv + argc);
  numquill::CliEnvironment environment;
  environment.progressOnErr = ::isatty(STDERR_FILENO) == 1;
  return numquill::RunCli(args, std::cin, std::cout, std::cerr, environment);
}
