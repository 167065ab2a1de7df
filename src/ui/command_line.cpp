/*
 * Parses the window program's arguments into a CommandLine holding the help and version flags, the
 * files and the first unknown option's message. AsksForHelpOrVersion runs the same parse, and the
 * other two functions give the fixed texts.
 */
#include "ui/command_line.h"

#include "core/document.h"

namespace tav {

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  // Cleared by "--"; from then on every argument, "-h" included, goes to files.
  bool options = true;
  for (const std::string& arg : args) {
    if (options && arg == "--") {
      options = false;
    } else if (options && (arg == "-h" || arg == "--help")) {
      line.help = true;
    } else if (options && (arg == "-v" || arg == "--version")) {
      line.version = true;
    } else if (options && arg.size() > 1 && arg[0] == '-') {
      // Only the first unknown option is reported; later ones are skipped, not listed.
      if (line.error.empty()) line.error = "unknown option '" + arg + "'";
    } else {
      line.files.push_back(arg);
    }
  }
  return line;
}

bool AsksForHelpOrVersion(const std::vector<std::string>& args) {
  const CommandLine line = ParseCommandLine(args);
  return line.help || line.version;
}

std::string UsageText() {
  return "Usage: tavrelin [OPTION]... [FILE]...\n"
         "Shows the box and chunk structure of MP4, 3GP and AVI files: the tree of boxes\n"
         "or chunks, the decoded fields of the selected one and a hex dump of its bytes.\n"
         "Each FILE opens in a window of its own.\n"
         "\n"
         "  -h, --help      print this help and exit\n"
         "  -v, --version   print the version and exit\n"
         "  --              every argument after it is a FILE, also one starting with '-'\n"
         "\n"
         "Qt's own options (-platform, -style, -stylesheet, ...) are accepted too.\n"
         "The same panes as text or JSON: tavrelin-inspect FILE.\n";
}

std::string VersionText() {
  return std::string("tavrelin ") + kVersionText;
}

}  // namespace tav
