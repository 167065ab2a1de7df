/*
 * Turns the argument list into Options in one pass, then checks how the options combine. An
 * argument that does not start with '-', a lone '-', and anything after '--' is a path. Flags set
 * booleans. Options with values take them joined by '=' or from the next argument through
 * OptionValue, and ParseIndex, ParseJobs and ParseKeys read them. A usage problem comes back as a
 * message at once and leaves o partly filled. After the loop, --diff must have two paths and no
 * other mode, and each other mode rejects options that need a JSON form or a single file.
 */
#include "cli/options.h"

#include <charconv>

namespace tav {

// Printed after a usage problem. Its lines match the opening of kHelp, so a changed synopsis has
// to be changed in both strings.
const char* const kUsage =
    "usage: tavrelin-inspect [--json [--fields]] [--check] [--node N]... [--all] [--read OFFSET SIZE]\n"
    "                        FILE\n"
    "       tavrelin-inspect [--jsonl] [--check] [--only KEYS] [-r] [-j N] [--all] PATH...\n"
    "       tavrelin-inspect --samples [--track ID] FILE\n"
    "       tavrelin-inspect --diff [--json] [--diff-offsets] [--diff-bytes] [--ignore LABEL,...]\n"
    "                        [--ignore-times] A B\n"
    "       tavrelin-inspect --version | --help\n";

// Every option listed here has a branch in ParseArgs below.
const char* const kHelp =
    "usage: tavrelin-inspect [--json [--fields]] [--check] [--node N]... [--all] [--read OFFSET SIZE]\n"
    "                        FILE\n"
    "       tavrelin-inspect [--jsonl] [--check] [--only KEYS] [-r] [-j N] [--all] PATH...\n"
    "       tavrelin-inspect --samples [--track ID] FILE\n"
    "       tavrelin-inspect --diff [--json] [--diff-offsets] [--diff-bytes] [--ignore LABEL,...]\n"
    "                        [--ignore-times] A B\n"
    "       tavrelin-inspect --version | --help\n"
    "\n"
    "Loads MP4/3GP (ISO base media) and AVI files through the viewer's open-file flow\n"
    "and prints what its panes show: the box or chunk tree, then the summary.\n"
    "\n"
    "Output:\n"
    "  --json              one JSON object for one FILE\n"
    "  --jsonl             JSON Lines: one compact object per file and line, with\n"
    "                      \"error\" when the file could not be opened\n"
    "  --only KEYS         keep only these top-level JSON keys, a comma list such as\n"
    "                      file,tracks,problems (\"error\" is kept in any case)\n"
    "  --fields            each selection also gives its value lines as typed fields:\n"
    "                      name, label, value, unit and bytes\n"
    "  --gop               each video track also gives its GOP statistics: frames by\n"
    "                      kind, GOP lengths, pattern, bitrates, frame rate (read from\n"
    "                      every sample's frame header; --all gives them too)\n"
    "Files:\n"
    "  -r, --recursive     walk folders: regular files in name order; a symbolic link\n"
    "                      to a folder already walked is skipped\n"
    "  -j, --jobs N        load on N workers (default: one per core); the output keeps\n"
    "                      the order of the paths\n"
    "Checks:\n"
    "  --check             list the problems the integrity checks found (text: one line\n"
    "                      'severity offset node: text' each after the summary; JSON:\n"
    "                      \"problems\"); exit status 3 when there is one\n"
    "Samples:\n"
    "  --samples           every sample of every track in decode order, one JSON object\n"
    "                      a line: times, bytes, key flag, frame type (video) and the\n"
    "                      table entries it came from\n"
    "  --track ID          only the samples of the track with this ID (AVI: stream number)\n"
    "Compare:\n"
    "  --diff A B          compare two files: the trees node by node (boxes matched by\n"
    "                      their types, then their fields), the tracks by ID and\n"
    "                      sample by sample; '- ' lines are A's, '+ ' lines B's, a\n"
    "                      summary line last; exit status 0 when nothing differs, 1\n"
    "                      when something does, 2 for trouble\n"
    "  --diff-offsets      also where each node lies and its size, and the samples'\n"
    "                      offsets (a moved box is otherwise no change)\n"
    "  --diff-bytes        also the bytes of each sample\n"
    "  --ignore LABELS     leave out the fields of these labels or names, a comma list\n"
    "                      such as 'Creation Time,flags'\n"
    "  --ignore-times      leave out the creation and modification times\n"
    "Panes:\n"
    "  --all               select every node in turn and print the panes\n"
    "  --node N            select tree node N (depth-first index, root = 0) and print\n"
    "                      the panes; may be repeated; one FILE only\n"
    "  --read OFFSET SIZE  Read Memory, hexadecimal digits (--read 1A2B 100); one FILE\n"
    "                      only\n"
    "  --version           print the version\n"
    "  -h, --help          print this help\n"
    "  --                  every argument after it is a path\n"
    "\n"
    "Several paths, -r or --jsonl make a batch: the text output puts a line\n"
    "'=== file: PATH ===' before each file. A progress line goes to standard error\n"
    "when it is a terminal.\n"
    "\n"
    "Exit status: 0 when every file was opened (also when no format was recognised),\n"
    "1 when a file could not be opened, 2 for a usage error, 3 with --check when a\n"
    "problem was found (and every file was opened). --diff exits as diff(1) does.\n"
    "\n"
    "JSON keys: file error caption status formatFlags fileSize tree description info\n"
    "tracks problems selections. See tavrelin-inspect(1).\n";

namespace {

// Accepts only decimal digits that fill the whole string. '12' gives 12. '12x' stops early and
// '-3' parses but is negative, so both give nothing, as do an empty string and a value beyond int.
std::optional<int> ParseIndex(const std::string& s) {
  int v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || v < 0) return std::nullopt;
  return v;
}

// Stores only 1 to kMaxJobs, so a nonzero o.jobs means -j was given. '0', '1025', '4x' and '-2'
// (unsigned from_chars takes no sign) give the message instead.
std::optional<std::string> ParseJobs(const std::string& s, Options& o) {
  unsigned v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || v < 1 || v > kMaxJobs)
    return "-j needs a number of workers from 1 to " + std::to_string(kMaxJobs) + ", not '" + s +
           "'";
  o.jobs = v;
  return std::nullopt;
}

// The loop runs while start <= size, so an empty list, a leading or trailing comma, or ',,' yields
// an empty name, which matches no key. For 'file,tracks': the comma at 4 gives 'file' and start
// becomes 5. Then find fails, the comma becomes 11 and gives 'tracks', and start 12 ends the loop.
std::optional<std::string> ParseKeys(const std::string& list, Options& o) {
  JsonKeys keys = JsonKeys::None();
  std::size_t start = 0;
  while (start <= list.size()) {
    const std::size_t comma = std::min(list.find(',', start), list.size());
    const std::string_view name(list.data() + start, comma - start);
    std::size_t k = 0;
    while (k < std::size(kJsonKeyNames) && kJsonKeyNames[k] != name) ++k;
    if (k == std::size(kJsonKeyNames)) {
      // The message lists every known key in enum order.
      std::string known;
      for (auto n : kJsonKeyNames) known += std::string(known.empty() ? "" : ", ") + std::string(n);
      return "--only: no key '" + std::string(name) + "' (keys: " + known + ")";
    }
    keys.add(static_cast<JsonKey>(k));
    start = comma + 1;
  }
  // A file that cannot be opened always says why.
  keys.add(JsonKey::Error);
  // The set replaces o.keys rather than merging into it: of two --only options, the last one wins.
  o.keys = keys;
  o.onlyGiven = true;
  return std::nullopt;
}

// "--name=value" gives value; otherwise the next argument does.
std::optional<std::string> OptionValue(const std::vector<std::string>& args, std::size_t& i,
                                       std::string_view name) {
  // '--ignore=a,b' returns 'a,b', and '--ignore=' returns an empty string. The bare name takes the
  // next argument, even one starting with '-', and moves i past it. The bare name as the last
  // argument, or any other spelling, gives nothing.
  const std::string& a = args[i];
  if (a.size() > name.size() && a.compare(0, name.size(), name) == 0 && a[name.size()] == '=')
    return a.substr(name.size() + 1);
  if (a != name || i + 1 >= args.size()) return std::nullopt;
  return args[++i];
}

// Requiring '=' right after the prefix keeps '--ignore-times' and '--onlyx' from matching
// '--ignore' and '--only'.
bool Names(const std::string& a, std::string_view name) {
  return a == name ||
         (a.size() > name.size() && a.compare(0, name.size(), name) == 0 && a[name.size()] == '=');
}

}  // namespace

std::optional<std::string> ParseArgs(const std::vector<std::string>& args, Options& o) {
  // Set by '--': from then on every argument, even '--help', is a path.
  bool optionsEnd = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (optionsEnd || a.size() < 2 || a[0] != '-') {
      o.paths.push_back(a);
    } else if (a == "--") {
      optionsEnd = true;
    } else if (a == "--json" || a == "--jsonl") {
      const OutputForm form = a == "--json" ? OutputForm::Json : OutputForm::JsonLines;
      if (o.form != OutputForm::Text && o.form != form)
        return "--json and --jsonl cannot be combined";
      o.form = form;
    } else if (a == "--all") {
      o.all = true;
    } else if (a == "--check") {
      o.check = true;
    } else if (a == "--fields") {
      o.fields = true;
    } else if (a == "--gop") {
      o.gop = true;
    } else if (a == "--samples") {
      o.samples = true;
    } else if (a == "--diff") {
      o.diff = true;
    } else if (a == "--diff-offsets") {
      o.diffOffsets = true;
    } else if (a == "--diff-bytes") {
      o.diffBytes = true;
    } else if (a == "--ignore-times") {
      o.ignoreTimes = true;
    } else if (Names(a, "--ignore")) {
      auto v = OptionValue(args, i, "--ignore");
      if (!v) return "--ignore needs a comma list of field labels";
      // Each comma piece is trimmed of spaces at both ends and empty pieces are dropped, so
      // 'Creation Time, flags,' gives 'Creation Time' and 'flags'. Repeated --ignore options add
      // to the list.
      for (std::size_t start = 0; start <= v->size();) {
        const std::size_t comma = std::min(v->find(',', start), v->size());
        std::string label = v->substr(start, comma - start);
        while (!label.empty() && label.back() == ' ') label.pop_back();
        while (!label.empty() && label.front() == ' ') label.erase(0, 1);
        if (!label.empty()) o.ignore.push_back(std::move(label));
        start = comma + 1;
      }
    } else if (Names(a, "--track")) {
      auto v = OptionValue(args, i, "--track");
      std::uint32_t id = 0;
      // With no value, r is given an error so that the check below is still defined, and the
      // message then quotes nothing. Negative IDs and IDs beyond 32 bits fail in from_chars.
      const auto r = v ? std::from_chars(v->data(), v->data() + v->size(), id)
                       : std::from_chars_result{nullptr, std::errc::invalid_argument};
      if (!v || r.ec != std::errc() || r.ptr != v->data() + v->size())
        return "--track needs a track ID" + (v ? ", not '" + *v + "'" : std::string());
      o.track = id;
    } else if (a == "-r" || a == "--recursive") {
      o.recursive = true;
    } else if (a == "--node") {
      // --node has no '=' form: the next argument is always taken as the index.
      if (i + 1 >= args.size()) return "--node needs a node index";
      auto n = ParseIndex(args[++i]);
      if (!n) return "--node needs a node index, not '" + args[i] + "'";
      o.nodes.push_back(*n);
    } else if (a == "--read") {
      // Both following arguments must exist. They are stored as raw text and not checked here.
      if (i + 2 >= args.size()) return "--read needs OFFSET and SIZE";
      o.read = std::make_pair(args[i + 1], args[i + 2]);
      i += 2;
    } else if (a == "-j" || Names(a, "--jobs")) {
      auto v = OptionValue(args, i, a == "-j" ? "-j" : "--jobs");
      if (!v) return "-j needs a number of workers";
      if (auto problem = ParseJobs(*v, o)) return problem;
    } else if (a.compare(0, 2, "-j") == 0) {
      if (auto problem = ParseJobs(a.substr(2), o)) return problem;
    } else if (Names(a, "--only")) {
      auto v = OptionValue(args, i, "--only");
      if (!v) return "--only needs a comma list of JSON keys";
      if (auto problem = ParseKeys(*v, o)) return problem;
    } else if (a == "-h" || a == "--help") {
      // Returning here skips the remaining arguments, even unknown options, and every check below,
      // so --help needs no FILE.
      o.help = true;
      return std::nullopt;
    } else if (a == "--version") {
      o.version = true;
      return std::nullopt;
    } else {
      return "unknown option " + a;
    }
  }
  const bool diffOptions = o.diffOffsets || o.diffBytes || o.ignoreTimes || !o.ignore.empty();
  if (diffOptions && !o.diff)
    return "--diff-offsets, --diff-bytes, --ignore and --ignore-times are options of --diff";
  if (o.diff) {
    if (o.paths.size() != 2) return "--diff compares two files: give A and B";
    // o.jobs is nonzero only after -j, since ParseJobs never stores 0.
    if (o.recursive || o.form == OutputForm::JsonLines || o.all || !o.nodes.empty() || o.read ||
        o.check || o.fields || o.samples || o.onlyGiven || o.jobs)
      return "--diff takes two files and no other output option than --json";
    // --diff returns here, so the FILE and batch checks below never apply to it.
    return std::nullopt;
  }
  if (o.paths.empty()) return "no FILE given";
  // batch() is also true for -r or --jsonl, so '--json -r DIR' fails even with one path.
  if (o.form == OutputForm::Json && o.batch())
    return "--json writes one object for one FILE; --jsonl writes one line per file for several "
           "files or -r";
  if ((!o.nodes.empty() || o.read) && o.batch())
    return "--node and --read take one FILE (node numbers differ from file to file)";
  if (o.track && !o.samples) return "--track chooses the track of --samples";
  if (o.samples &&
      (o.batch() || o.all || !o.nodes.empty() || o.read || o.check || o.fields || o.gop))
    return "--samples takes one FILE and no other output option";
  // These options only change the JSON output, so the text form refuses them instead of ignoring
  // them.
  if (o.gop && o.form == OutputForm::Text)
    return "--gop adds the GOP statistics to the JSON tracks: give --json or --jsonl";
  if (o.fields && o.form == OutputForm::Text)
    return "--fields adds the typed fields to the JSON: give --json or --jsonl";
  if (o.onlyGiven && o.form == OutputForm::Text)
    return "--only keeps JSON keys: give --json or --jsonl";
  return std::nullopt;
}

}  // namespace tav
