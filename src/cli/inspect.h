// tavrelin-inspect: loads a file through the same open-file flow as the
// window and prints what the panes show, as text or JSON.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace tav {

// Runs the command line (arguments without the program name); returns the exit status.
int RunInspect(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tav
