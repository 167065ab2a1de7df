/*
 * Runs RunInspect on the arguments after the program name and the standard streams, telling it
 * which streams are terminals.
 */
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli/inspect.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  std::vector<std::string> args(argv + 1, argv + argc);
  const tav::TerminalStreams terminal{isatty(STDOUT_FILENO) == 1, isatty(STDERR_FILENO) == 1};
  return tav::RunInspect(args, std::cout, std::cerr, terminal);
}
