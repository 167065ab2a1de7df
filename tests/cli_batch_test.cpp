// tavrelin-inspect over many files: the walk's order, JSON Lines, the text
// headers, --only, the exit status of a batch and the usage rules, through the
// real binary.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/progress.h"
#include "support/builders.h"
#include "support/run_inspect.h"

namespace tav {
namespace {

namespace fs = std::filesystem;
using test::QuoteArg;

// Splits on '\n' with getline, so a final newline adds no empty entry and empty text gives an
// empty vector; the line counts below rely on this.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A folder of real files with what a walk has to step around: a symbolic link
// back to the top (a loop), a link to a file, a dangling link, a FIFO, and
// enough files for the parallel loads to go round their window several times.
class BatchTree {
 public:
  // Folders are made before the copies and links because copy_file and create_symlink do not
  // create missing parent folders.
  BatchTree() : root_(anchor_.dir() / "tree") {
    fs::create_directories(root_ / "a");
    fs::create_directories(root_ / "b");
    fs::create_directories(root_ / "many");
    Copy("iso/h263_aac_udta.3gp", "a/c.3gp");
    Copy("iso/qt_aac.mov", "a.mp4");
    Copy("iso/h264_aac.mp4", "b/h264_aac.mp4");
    // "b/up" points at "..", the tree's root, so a walk that followed folder links would come back
    // to "b" and loop forever.
    fs::create_directory_symlink("..", root_ / "b" / "up");
    Copy("avi/mjpeg_pcm.avi", "b/z.avi");
    // The target "nowhere" is relative to the link's folder and is never created, so this link has
    // nothing behind it.
    fs::create_symlink("nowhere", root_ / "dangling");
    mkfifo((root_ / "fifo").c_str(), 0600);
    // The target is relative to the link's own folder, so this resolves to the real "b/z.avi" and
    // gives the walk the same file under a second name.
    fs::create_symlink("b/z.avi", root_ / "link.avi");
    // Every format and outcome in turn: ISO, AVI, no format, the repro file.
    const char* kMixed[] = {"avi/xvid_mp3.avi",        "iso/README.md",
                            "iso/h264_aac_stereo.mp4", "iso/mpeg4_aac.mp4",
                            "avi/mjpeg_pcm.avi",       "iso/h263_aac_udta.3gp",
                            "iso/qt_aac.mov",          "repro/empty_sample_table_column.bin"};
    // Each of the 8 sources is copied 3 times. For example, i = 3 gives "many/03" from kMixed[3]
    // and i = 11 gives "many/11" from the same source. The zero before single digits keeps name
    // order equal to numeric order.
    for (int i = 0; i < 24; ++i) {
      const std::string name = (i < 10 ? "many/0" : "many/") + std::to_string(i);
      Copy(kMixed[i % std::size(kMixed)], name);
    }
  }

  std::string root() const { return root_.string(); }
  std::string path(const std::string& relative) const { return (root_ / relative).string(); }
  // What -r finds, in its order.
  std::vector<std::string> WalkOrder() const {
    // Expects entries in name order at each level, with a folder's contents standing in its place:
    // "a" sorts before "a.mp4", so "a/c.3gp" comes first. The dangling link, the FIFO and anything
    // through "b/up" are absent; "link.avi" is present.
    std::vector<std::string> order = {path("a/c.3gp"), path("a.mp4"), path("b/h264_aac.mp4"),
                                      path("b/z.avi"), path("link.avi")};
    for (int i = 0; i < 24; ++i)
      order.push_back(path((i < 10 ? "many/0" : "many/") + std::to_string(i)));
    return order;
  }

 private:
  void Copy(const std::string& data, const std::string& relative) {
    fs::copy_file(test::DataPath(data), root_ / relative);
  }

  // Declared before root_ on purpose: members are built in declaration order, and root_'s
  // initializer reads anchor_.dir().
  test::TempFile anchor_{test::Bytes{}, ".anchor"};
  fs::path root_;
};

// "-j 1" loads one file at a time and gives the baseline that the three-worker run must reproduce
// byte for byte.
TEST(CliBatch, JsonLinesInWalkOrderEachAsTheSingleFileObject) {
  BatchTree tree;
  const auto one = test::RunInspectBinary("--jsonl --all -j 1 -r " + QuoteArg(tree.root()));
  ASSERT_EQ(one.status, 0);
  const auto lines = Lines(one.out);
  const auto order = tree.WalkOrder();
  // One line per walked file and no more: the skipped entries must produce no line at all.
  ASSERT_EQ(lines.size(), order.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(order[i]);
    // Parsing without exceptions turns a malformed line into a discarded value, which the next
    // assertion reports under this file's trace.
    const auto line = nlohmann::json::parse(lines[i], nullptr, false);
    ASSERT_FALSE(line.is_discarded());
    EXPECT_EQ(line["file"], order[i]);
    // One document loads every file in turn: nothing of one file may show in the next.
    EXPECT_EQ(line, test::InspectAll(order[i]));
  }
  // Parallel loads, more files than the workers hold at a time: the same lines.
  const auto three = test::RunInspectBinary("--jsonl --all -j 3 -r " + QuoteArg(tree.root()));
  // 29 files over 3 workers, so the output must still come out in walk order and not in completion
  // order.
  EXPECT_EQ(three.status, 0);
  EXPECT_EQ(three.out, one.out);
}

TEST(CliBatch, TextPutsAHeaderBeforeEachFilesText) {
  BatchTree tree;
  const auto order = tree.WalkOrder();
  std::string expected;
  // Builds the expected batch text from single-file runs: the first header has no blank line
  // before it and each later one has exactly one.
  for (const auto& file : order) {
    if (!expected.empty()) expected += '\n';
    expected += "=== file: " + file + " ===\n" + test::RunInspectBinary(QuoteArg(file)).out;
  }
  const auto batch = test::RunInspectBinary("-j 2 -r " + QuoteArg(tree.root()));
  EXPECT_EQ(batch.status, 0);
  EXPECT_EQ(batch.out, expected);
}

TEST(CliBatch, UnopenableFilesGiveErrorLinesAndStatusOne) {
  BatchTree tree;
  const std::string good = tree.path("a.mp4");
  const std::string missing = tree.path("missing.mp4");
  // errors and paths line up index by index, and status is the exit code of the whole batch.
  struct Case {
    std::vector<std::string> paths;
    std::vector<const char*> errors;  // per line; nullptr: no "error"
    int status;
  } cases[] = {
      {{good, tree.path("b/z.avi")}, {nullptr, nullptr}, 0},
      {{good, missing, good}, {nullptr, "No such file or directory", nullptr}, 1},
      {{tree.path("fifo"), good}, {"not a regular file", nullptr}, 1},
      {{tree.root(), good}, {"a folder (-r walks folders)", nullptr}, 1},
  };
  // Each case is a single --jsonl run over its paths. A bad path must not stop the later ones.
  for (const auto& c : cases) {
    std::string args = "--jsonl";
    for (const auto& p : c.paths) args += " " + QuoteArg(p);
    SCOPED_TRACE(args);
    const auto r = test::RunInspectBinary(args);
    EXPECT_EQ(r.status, c.status);
    const auto lines = Lines(r.out);
    // A failed file still gets its own line, so the count always equals the number of paths.
    ASSERT_EQ(lines.size(), c.paths.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const auto j = nlohmann::json::parse(lines[i]);
      EXPECT_EQ(j["file"], c.paths[i]);
      if (c.errors[i] == nullptr) {
        EXPECT_FALSE(j.contains("error"));
      } else {
        EXPECT_EQ(j["error"], c.errors[i]);
        // Besides the short reason in "error", a failed line carries the same "File Open Fail!!! -
        // <path>" status text that text mode prints.
        EXPECT_EQ(j["status"], "File Open Fail!!! - " + c.paths[i]);
      }
    }
  }
  // Text: the reason goes to standard error, the batch goes on.
  const auto text = test::RunInspectWithErr(QuoteArg(missing) + " " + QuoteArg(good));
  // Text mode has no per-file object for the failure, so the reason goes to standard error in
  // parentheses, and the exit status is 1 as in JSON mode.
  EXPECT_EQ(text.status, 1);
  EXPECT_EQ(text.err, "File Open Fail!!! - " + missing + " (No such file or directory)\n");
  // The good file after the failure still gets its header and text.
  EXPECT_NE(text.out.find("=== file: " + good + " ===\n"), std::string::npos);
}

// The order given to --only does not matter. "selections,fileSize,file" comes out as file,
// fileSize, selections. For a file that fails to open, "error" is kept even though it was not
// listed.
TEST(CliBatch, OnlyKeepsTheListedKeysInSchemaOrder) {
  BatchTree tree;
  const std::string good = QuoteArg(tree.path("a.mp4"));
  const std::string missing = QuoteArg(tree.path("missing.mp4"));
  struct Case {
    std::string args;
    std::vector<std::string> keys;
  } cases[] = {
      {"--jsonl --only file " + good, {"file"}},
      {"--jsonl --only selections,fileSize,file " + good, {"file", "fileSize", "selections"}},
      {"--jsonl --only=tracks,tree " + good, {"tree", "tracks"}},
      {"--jsonl --only file " + missing, {"file", "error"}},
      {"--json --only caption,status " + good, {"caption", "status"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const auto r = test::RunInspectBinary(c.args);
    // ordered_json keeps the keys in output order. Plain json sorts them, which would hide the
    // order being tested, as with tree before tracks.
    const auto j = nlohmann::ordered_json::parse(r.out, nullptr, false);
    ASSERT_TRUE(j.is_object());
    std::vector<std::string> keys;
    for (const auto& [k, v] : j.items()) keys.push_back(k);
    EXPECT_EQ(keys, c.keys);
  }
}

// Every usage problem exits with 2 before any file is read, writes nothing to standard output and
// names the problem on standard error.
TEST(CliOptions, UsageProblemsAreStatusTwo) {
  BatchTree tree;
  const std::string a = QuoteArg(tree.path("a.mp4"));
  const std::string dir = QuoteArg(tree.root());
  const std::pair<std::string, const char*> cases[] = {
      {"--json " + a + " " + a, "--jsonl writes one line per file"},
      {"--json -r " + dir, "--jsonl writes one line per file"},
      {"--json --jsonl " + a, "cannot be combined"},
      {"--node 1 " + a + " " + a, "take one FILE"},
      {"--read 0 10 -r " + dir, "take one FILE"},
      {"-j 0 " + a, "from 1 to 1024"},
      {"--jobs=x -r " + dir, "from 1 to 1024"},
      {"-j", "needs a number"},
      {"--only file " + a, "give --json or --jsonl"},
      {"--jsonl --only file,nokey " + a, "no key 'nokey'"},
      {"--jsonl --only file, " + a, "no key ''"},
  };
  // Only part of each message is matched, so the wording around it can change.
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(args);
    const auto r = test::RunInspectWithErr(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
  }
}

TEST(CliOptions, VersionIsTheCaptionsVersion) {
  // Eight zero bytes opened under the name "F" give a caption that ends in " - F".
  test::TempFile file(test::Bytes(8, 0), "F");
  const auto j =
      nlohmann::json::parse(test::RunInspectBinary("--json " + QuoteArg(file.path())).out);
  const std::string caption = j["caption"];  // "(QOR) Tavrelin X - F"
  // Cuts the 15 characters of "(QOR) Tavrelin " from the front and the 4 of " - F" from the back,
  // leaving only the version.
  const std::string version = caption.substr(15, caption.size() - 15 - 4);
  const auto r = test::RunInspectBinary("--version");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "tavrelin-inspect " + version + "\n");
}

// After "--", "-j" is a file name, not the jobs option.
TEST(CliOptions, DoubleDashEndsTheOptions) {
  // The temporary file is itself named "-j", so its full path can be told apart from the relative
  // "-j".
  test::TempFile file(test::Bytes(8, 0), "-j");
  const auto r = test::RunInspectBinary("--jsonl --only file -- -j " + QuoteArg(file.path()));
  EXPECT_EQ(r.status, 1);  // ./-j is not there; the temporary one is
  const auto lines = Lines(r.out);
  // Both names produce a line, the missing relative one included.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(nlohmann::json::parse(lines[0])["file"], "-j");
  EXPECT_EQ(nlohmann::json::parse(lines[1])["file"], file.path());
}

// For example, 120 of 2000 in 3 s is 40 files/s, and 1880 left / 40 = 47 s gives "0:47". For 5 of
// 9 in 1 s, 0.8 s left shows as "0:01". With 0 done there is no rate or estimate. An unknown total
// gets "+" and no time left. Rates under 10 show one decimal. Past an hour the estimate gains a
// field: 99990 s is "27:46:30".
TEST(CliProgress, LineText) {
  struct Case {
    std::size_t done, total;
    bool known;
    double seconds;
    const char* text;
  } cases[] = {
      {0, 10, true, 0.5, "0/10 files"},
      {120, 2000, true, 3.0, "120/2000 files  40 files/s  0:47 left"},
      {5, 9, true, 1.0, "5/9 files  5.0 files/s  0:01 left"},
      {120, 1500, false, 3.0, "120/1500+ files  40 files/s"},
      {1000, 1000000, true, 1.0, "1000/1000000 files  1000 files/s  16:39 left"},
      {100, 1000000, true, 10.0, "100/1000000 files  10 files/s  27:46:30 left"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatProgress(c.done, c.total, c.known, c.seconds), c.text);
}

}  // namespace
}  // namespace tav
