// The window program's command line: FILE... (one window each), --help and
// --version. Read before the toolkit starts, so that --help works without a
// display; the toolkit's own options (-platform, -style, ...) are taken out
// of the arguments by the toolkit before the files are read.
#pragma once

#include <string>
#include <vector>

namespace tav {

struct CommandLine {
  bool help = false;
  bool version = false;
  std::vector<std::string> files;
  std::string error;  // an option that is not known; empty when all is well
};

// args without the program's name. "--" ends the options: every argument
// after it is a file, also one that starts with "-".
CommandLine ParseCommandLine(const std::vector<std::string>& args);
// True when the arguments ask for --help or --version (before "--").
bool AsksForHelpOrVersion(const std::vector<std::string>& args);

std::string UsageText();
std::string VersionText();  // "tavrelin 0.6.3"

}  // namespace tav
