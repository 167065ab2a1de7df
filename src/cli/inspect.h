// tavrelin-inspect: loads files through the same open-file flow as the
// window and prints what the panes show, as text, JSON or JSON Lines.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace tav {

// Which of the two streams is a terminal: a batch shows its progress line
// on a terminal's standard error only.
struct TerminalStreams {
  bool out = false;
  bool err = false;
};

// Runs the command line (arguments without the program name); returns the exit status.
int RunInspect(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               const TerminalStreams& terminal = {});

}  // namespace tav
