// What an installation of tavrelin-inspect carries: the Debian package built
// from this build and run from an unpacked root, and the manual page, the
// bash completion and the notes, which have to name every option.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "support/builders.h"
#include "support/run_inspect.h"

namespace tav {
namespace {

namespace fs = std::filesystem;
using test::QuoteArg;
using test::RunShell;

// Binary mode keeps the bytes exactly as stored, so the regex checks see the files as they are.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Skipped where dpkg-deb is missing, since neither inspecting nor unpacking the package would be
// possible.
TEST(CliPackage, BuiltPackageRunsFromAnUnpackedRoot) {
  if (RunShell("command -v dpkg-deb >/dev/null").status != 0) GTEST_SKIP() << "no dpkg-deb";
  test::TempFile anchor(test::Bytes{}, ".anchor");
  const fs::path out = anchor.dir() / "out";
  const fs::path root = anchor.dir() / "root";

  // Builds a Debian package from this build's packaging configuration into a fresh folder, so any
  // .deb found there comes from this run.
  const auto made = RunShell(QuoteArg(TAVRELIN_CPACK) + " -G DEB --config " +
                             QuoteArg(TAVRELIN_CPACK_CONFIG) + " -B " + QuoteArg(out.string()));
  ASSERT_EQ(made.status, 0) << made.out << made.err;
  fs::path deb;
  // If several .deb files are made, the last one listed is the one checked.
  for (const auto& e : fs::directory_iterator(out))
    if (e.path().extension() == ".deb") deb = e.path();
  ASSERT_FALSE(deb.empty()) << made.out;

  // Ends in "\n", as does each field that dpkg-deb -f prints, so the two can be compared directly.
  const std::string version = test::RunInspectBinary("--version").out;  // "tavrelin-inspect X\n"
  const auto field = [&](const char* name) {
    return RunShell("dpkg-deb -f " + QuoteArg(deb.string()) + " " + name).out;
  };
  EXPECT_EQ(field("Package"), "tavrelin\n");
  EXPECT_EQ("tavrelin-inspect " + field("Version"), version);
  const std::string depends = field("Depends");
  std::vector<std::string> needed = {"libc6"};
  // A build that also packages the window program must add its Qt and font dependencies.
  if (TAVRELIN_PACKAGE_WINDOW)
    needed.insert(needed.end(),
                  {"libqt6core6", "libqt6gui6", "libqt6widgets6", "libqt6svg6", "fonts-nanum"});
  // Matches the package as a whole entry of the comma list, so "libc6" is not satisfied by a name
  // such as "libc6-dev"; a following space allows a version constraint.
  for (const auto& package : needed)
    EXPECT_TRUE(std::regex_search(depends, std::regex("(^|, )" + package + "( |,|$)")))
        << package << " missing from Depends: " << depends;

  // dpkg -x only unpacks the files into root; nothing is installed.
  ASSERT_EQ(RunShell("dpkg -x " + QuoteArg(deb.string()) + " " + QuoteArg(root.string())).status,
            0);
  std::vector<std::string> files = {
      "usr/bin/tavrelin-inspect", "usr/share/man/man1/tavrelin-inspect.1.gz",
      "usr/share/bash-completion/completions/tavrelin-inspect",
      "usr/share/doc/tavrelin/inspect-cli.md", "usr/share/doc/tavrelin/batch.md"};
  if (TAVRELIN_PACKAGE_WINDOW)
    files.insert(files.end(), {"usr/bin/tavrelin", "usr/share/applications/tavrelin.desktop",
                               "usr/share/icons/hicolor/scalable/apps/tavrelin.svg"});
  // files[1], the manual page, is read again below, so its place in this list matters.
  for (const auto& f : files) EXPECT_TRUE(fs::is_regular_file(root / f)) << f;

  // The installed program, run from the unpacked root, prints what the build's does.
  const std::string installed = QuoteArg((root / "usr/bin/tavrelin-inspect").string());
  EXPECT_EQ(RunShell(installed + " --version").out, version);
  // Two data folders walked with -r, compared with the build's own binary so that the packaged
  // copy is shown to behave the same.
  const std::string args = " --jsonl --only file,formatFlags,tree -r " +
                           QuoteArg(test::DataPath("iso")) + " " + QuoteArg(test::DataPath("avi"));
  const auto run = RunShell(installed + args);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, test::RunInspectBinary(args).out);
  // Both an ISO box and an AVI list in the tree show that each format's parser is in the installed
  // binary.
  EXPECT_NE(run.out.find("\"label\":\"moov\""), std::string::npos);
  EXPECT_NE(run.out.find("\"label\":\"LIST movi\""), std::string::npos);

  const auto man = RunShell("gzip -dc " + QuoteArg((root / files[1]).string()));
  // rfind at position 0 is a starts-with test: the page must open with its .TH line.
  EXPECT_EQ(man.out.rfind(".TH TAVRELIN-INSPECT 1", 0), 0u);
  // Drops the 17 characters of "tavrelin-inspect " and the final newline, so the page must carry
  // the same version.
  EXPECT_NE(man.out.find("Tavrelin " + version.substr(17, version.size() - 18)), std::string::npos);
}

// --help, the manual page, the completion and the notes name the same options.
TEST(CliPackage, EveryOptionIsDocumentedAndCompleted) {
  const auto help = test::RunInspectBinary("--help");
  ASSERT_EQ(help.status, 0);
  std::set<std::string> options;
  // An option is one or two dashes and then lowercase letters and dashes, and must not follow a
  // letter or dash. This keeps "-inspect" inside "tavrelin-inspect" out of the set.
  const std::regex option("(^|[^a-z-])(--?[a-z][a-z-]*)");
  for (std::sregex_iterator i(help.out.begin(), help.out.end(), option), end; i != end; ++i)
    options.insert((*i)[2]);
  // Guards against a parse that finds nothing and so would check nothing below.
  ASSERT_TRUE(options.count("--jsonl") && options.count("-j") && options.count("--only"));

  const fs::path source = TAVRELIN_SOURCE_DIR;
  std::string man = ReadText(source / "src/cli/tavrelin-inspect.1.in");
  // The manual page source writes dashes as "\-", so they are made plain before the options are
  // searched for.
  man = std::regex_replace(man, std::regex(R"(\\-)"), "-");
  const std::string completion = ReadText(source / "src/cli/tavrelin-inspect.bash");
  const std::string notes = ReadText(source / "docs/inspect-cli.md");
  for (const auto& o : options) {
    SCOPED_TRACE(o);
    // The bounds on both sides keep "--json" from matching inside "--jsonl".
    const std::regex word("(^|[^a-z-])" + o + "([^a-z-]|$)");
    EXPECT_TRUE(std::regex_search(man, word)) << "manual page";
    EXPECT_TRUE(std::regex_search(completion, word)) << "completion";
    EXPECT_TRUE(std::regex_search(notes, word)) << "docs/inspect-cli.md";
  }
}

// The completion offers the options, the JSON keys after each comma of
// --only, and numbers of workers.
TEST(CliPackage, BashCompletion) {
  const std::string script = std::string(TAVRELIN_SOURCE_DIR) + "/src/cli/tavrelin-inspect.bash";
  // The last word is the one being completed. "=" is its own word because bash splits "--only=pro"
  // there. No numbers are offered after --node.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--js"}, "--json --jsonl"},
      {{"--only", "fi"}, "file fileSize"},
      {{"--only", "file,tr"}, "file,tracks file,tree"},
      {{"--only", "=", "pro"}, "problems"},
      {{"-j", "1"}, "1"},
      {{"--node", ""}, ""},
  };
  for (const auto& [words, expected] : cases) {
    std::string line = "tavrelin-inspect";
    for (const auto& w : words) line += " " + QuoteArg(w);
    SCOPED_TRACE(line);
    // Calls the completion function directly, with COMP_CWORD indexing the last word, since
    // COMP_WORDS[0] is the command name.
    const auto r =
        RunShell("bash -c " + QuoteArg("source " + QuoteArg(script) + "; COMP_WORDS=(" + line +
                                       "); COMP_CWORD=" + std::to_string(words.size()) +
                                       "; _tavrelin_inspect; echo ${COMPREPLY[*]}"));
    EXPECT_EQ(r.status, 0) << r.err;
    std::istringstream got(r.out);
    // Compared as sets, so the order and spacing of the offered words do not matter.
    std::set<std::string> offered{std::istream_iterator<std::string>(got), {}};
    std::istringstream want(expected);
    EXPECT_EQ(offered, (std::set<std::string>{std::istream_iterator<std::string>(want), {}}));
  }
}

}  // namespace
}  // namespace tav
