// The command line of tavrelin-inspect: options, the paths, and the help text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tav {

enum class OutputForm { Text, Json, JsonLines };

// The top-level keys of a file's JSON object, in the order they are written.
enum class JsonKey : std::uint8_t {
  File,
  Error,
  Caption,
  Status,
  FormatFlags,
  FileSize,
  Tree,
  Description,
  Info,
  Tracks,
  Problems,
  Selections,
};
inline constexpr std::string_view kJsonKeyNames[] = {
    "file", "error",       "caption", "status", "formatFlags", "fileSize",
    "tree", "description", "info",    "tracks", "problems",    "selections"};

// A set of top-level keys; all of them unless --only names some.
class JsonKeys {
 public:
  static JsonKeys All() { return JsonKeys(~std::uint32_t{0}); }
  static JsonKeys None() { return JsonKeys(0); }
  bool has(JsonKey k) const { return bits_ >> static_cast<unsigned>(k) & 1; }
  void add(JsonKey k) { bits_ |= std::uint32_t{1} << static_cast<unsigned>(k); }

 private:
  explicit JsonKeys(std::uint32_t bits) : bits_(bits) {}
  std::uint32_t bits_;
};

struct Options {
  OutputForm form = OutputForm::Text;
  bool all = false;
  bool check = false;  // list the integrity checks' problems; exit status 3 when any
  bool fields = false;  // JSON: each selection's typed fields
  bool samples = false;  // every sample, one JSON object a line
  bool gop = false;      // JSON: video tracks' GOP statistics (also with --all)
  std::optional<std::uint32_t> track;  // --track: the samples of one track
  bool diff = false;         // compare two files (--diff)
  bool diffOffsets = false;  // --diff-offsets: where the nodes lie and their sizes too
  bool diffBytes = false;    // --diff-bytes: the samples' bytes too
  bool ignoreTimes = false;  // --ignore-times: the creation and modification times left out
  std::vector<std::string> ignore;  // --ignore: field labels or names left out
  bool recursive = false;
  bool help = false;
  bool version = false;
  unsigned jobs = 0;  // 0: one worker per core
  JsonKeys keys = JsonKeys::All();
  bool onlyGiven = false;
  std::vector<int> nodes;
  std::optional<std::pair<std::string, std::string>> read;
  std::vector<std::string> paths;

  // Several paths, a walk or JSON Lines: one header or line per file.
  bool batch() const {
    return (paths.size() > 1 && !diff) || recursive || form == OutputForm::JsonLines;
  }
};

inline constexpr unsigned kMaxJobs = 1024;

// Fills `o` from the arguments (without the program name); a usage problem
// comes back as its message. --help and --version stop the parsing.
std::optional<std::string> ParseArgs(const std::vector<std::string>& args, Options& o);

// The synopsis printed after a usage problem, and the full --help text.
extern const char* const kUsage;
extern const char* const kHelp;

}  // namespace tav
