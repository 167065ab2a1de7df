// tavrelin-inspect: the JSON shape and the exit codes, through the real binary.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "support/builders.h"
#include "support/iso_builders.h"
#include "support/run_inspect.h"

namespace tav {
namespace {

using Outcome = test::InspectOutcome;
using test::QuoteArg;

Outcome Inspect(const std::string& args) {
  return test::RunInspectBinary(args);
}

TEST(Inspect, ReadPastTheEndAsJson) {
  test::Bytes content(100, 'x');
  test::TempFile file(content, "F");
  const Outcome r = Inspect("--json --read 60 10 " + QuoteArg(file.path()));
  ASSERT_EQ(r.status, 0);
  const auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["file"], file.path());
  EXPECT_EQ(j["caption"], "(QOR) Tavrelin 0.6.3 - F");
  EXPECT_EQ(j["status"], "F Open");
  EXPECT_EQ(j["formatFlags"], 0);
  EXPECT_EQ(j["fileSize"], 100);
  ASSERT_EQ(j["tree"].size(), 1u);
  EXPECT_EQ(j["tree"][0]["index"], 0);
  EXPECT_EQ(j["tree"][0]["parent"], -1);
  EXPECT_EQ(j["tree"][0]["label"], "F");
  ASSERT_EQ(j["selections"].size(), 1u);
  const auto& sel = j["selections"][0];
  EXPECT_TRUE(sel["node"].is_null());
  EXPECT_EQ(sel["status"],
            "Offset+Size is out of FileSize. (0X00000060+0X00000010 > 0X00000064). Size is "
            "Changed(0X00000010) -> (0X00000004)");
  EXPECT_EQ(sel["sizeEdit"], "4");
  EXPECT_EQ(sel["offsetEdit"], "60");
  ASSERT_EQ(sel["info"].size(), 3u);
  EXPECT_EQ(sel["info"][2]["text"], "00000060: 78 78 78 78" + std::string(36, ' ') + " ; xxxx");
  EXPECT_EQ(sel["info"][2]["red"], false);
  EXPECT_FALSE(sel.contains("error"));
}

TEST(Inspect, InvalidReadNumberIsReportedNotDumped) {
  test::TempFile file(test::Bytes(16, 0), "F");
  const Outcome r = Inspect("--json --read XYZ 10 " + QuoteArg(file.path()));
  ASSERT_EQ(r.status, 0);
  const auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["selections"][0]["error"], "'0xXYZ' is not a valid integer value");
}

TEST(Inspect, ExitCodes) {
  test::TempFile file(test::Bytes(16, 0), "F");
  EXPECT_EQ(Inspect(QuoteArg(file.path())).status, 0);
  EXPECT_EQ(Inspect(QuoteArg(file.path() + "-missing")).status, 1);
  EXPECT_EQ(Inspect("--json " + QuoteArg(file.dir().string())).status, 1);
  EXPECT_EQ(Inspect("").status, 2);
  EXPECT_EQ(Inspect("--bogus " + QuoteArg(file.path())).status, 2);
  EXPECT_EQ(Inspect("--node " + QuoteArg(file.path())).status, 2);
  EXPECT_EQ(Inspect("--node 5 " + QuoteArg(file.path())).status, 2);
  // Whether a file opened comes from the open itself, not from the status
  // text, which begins with the file's name.
  test::TempFile named(test::Bytes(16, 0), "File Open Fail!!! - F");
  EXPECT_EQ(Inspect(QuoteArg(named.path())).status, 0);
}

TEST(Inspect, TextTreeThenSummary) {
  test::TempFile file(test::Bytes(16, 0), "plain.bin");
  const Outcome r = Inspect(QuoteArg(file.path()));
  EXPECT_EQ(r.out.substr(0, 11), "plain.bin\n\n");
}

// The JSON is written a piece at a time as the selections are made; it is
// laid out exactly as the JSON library lays out the whole value.
TEST(Inspect, StreamedJsonIsLaidOutAsOneDump) {
  const std::string path = std::string(TAVRELIN_TEST_DATA) + "/iso/two_by_two.mp4";
  for (const char* args : {"--json --all --read 0 40 ", "--json ", "--jsonl --all "}) {
    const Outcome r = Inspect(args + QuoteArg(path));
    ASSERT_EQ(r.status, 0) << args;
    const auto j = nlohmann::ordered_json::parse(r.out);
    const bool pretty = std::string(args).rfind("--json ", 0) == 0;
    EXPECT_EQ(r.out, j.dump(pretty ? 2 : -1) + "\n") << args;
  }
}

// Strings and names from a file reach a terminal with their control
// characters as visible escapes: no retitling, no faked lines. JSON keeps
// them exact.
TEST(Inspect, ControlCharactersFromTheFileAreEscapedInText) {
  const std::string title = "\x1B]0;owned\x07\n=== node 9: fake ===\r\t\x7F\xC2\x9B";
  test::TempFile file(test::Box("moov", {test::Box("udta", {test::UdtaString("titl", title)})}),
                      "clip\x1B[2J.mp4");
  const Outcome text = Inspect("--all " + QuoteArg(file.path()));
  ASSERT_EQ(text.status, 0);
  EXPECT_EQ(text.out.find('\x1B'), std::string::npos);
  EXPECT_EQ(text.out.find('\x07'), std::string::npos);
  EXPECT_EQ(text.out.find("\n=== node 9"), std::string::npos);
  EXPECT_NE(text.out.find("clip\\x1B[2J.mp4\n"), std::string::npos);
  EXPECT_NE(text.out.find("\"\\x1B]0;owned\\x07\\n=== node 9: fake ===\\r\\t\\x7F\\u009B\""),
            std::string::npos);
  const Outcome json = Inspect("--json --all " + QuoteArg(file.path()));
  const auto j = nlohmann::json::parse(json.out);
  EXPECT_EQ(j["selections"][3]["description"].back(), "Annotation    : \"" + title + "\"");
}

// --check: the problems after the summary (text) or in "problems" (JSON),
// exit status 3; a clean file keeps status 0 and its output as without it.
TEST(Inspect, CheckListsTheProblemsAndExitsThree) {
  const std::string broken = QuoteArg(test::DataPath("repro/empty_sample_table_column.bin"));
  const std::string clean = QuoteArg(test::DataPath("iso/h264_aac.mp4"));
  const char* kLines[] = {
      "error 385 13: stts is cut short: 16 of 24 bytes present, the entries after them are "
      "missing\n",
      "error 401 10: a box in stbl has size 3, too small for a box header (8 bytes): the 112 bytes "
      "from there to the end of stbl are not read\n"};

  const Outcome plain = Inspect(broken);
  const Outcome checked = Inspect("--check " + broken);
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(checked.status, 3);
  EXPECT_EQ(checked.out, plain.out + kLines[0] + kLines[1]);
  // The summary pane lists them in any case, as the window does.
  EXPECT_NE(plain.out.find("[Problems] 2 errors, 0 warnings\n"), std::string::npos);

  const auto json = nlohmann::json::parse(Inspect("--json --check " + broken).out);
  ASSERT_EQ(json["problems"].size(), 2u);
  EXPECT_EQ(json["problems"][0],
            nlohmann::json::parse(R"({"severity": "error", "node": 13, "offset": 385, "text":
              "stts is cut short: 16 of 24 bytes present, the entries after them are missing"})"));
  EXPECT_FALSE(nlohmann::json::parse(Inspect("--json " + broken).out).contains("problems"));

  // A clean file: its notes only (its movie box comes last), and status 0.
  const std::string note =
      "the movie box follows the media data: the file is not streamable from the start (a player "
      "reading from the start reaches the movie box last)";
  const Outcome cleanChecked = Inspect("--check " + clean);
  EXPECT_EQ(cleanChecked.status, 0);
  EXPECT_EQ(cleanChecked.out, Inspect(clean).out + "info 3889 4: " + note + "\n");
  EXPECT_EQ(nlohmann::json::parse(Inspect("--json --check " + clean).out)["problems"],
            nlohmann::json::parse(R"([{"severity": "info", "node": 4, "offset": 3889, "text": ")" +
                                  note + R"("}])"));

  // A batch: 3 when a file has a problem, 1 when a file could not be opened.
  const Outcome batch = Inspect("--jsonl --check --only file,problems " + clean + " " + broken);
  EXPECT_EQ(batch.status, 3);
  std::istringstream lines(batch.out);
  std::string first, second;
  std::getline(lines, first);
  std::getline(lines, second);
  EXPECT_EQ(nlohmann::json::parse(first)["problems"].size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(second)["problems"].size(), 2u);
  EXPECT_EQ(Inspect("--jsonl " + clean + " " + broken).status, 0);
  EXPECT_EQ(Inspect("--check " + clean + " " + broken + " " + broken + "-missing").status, 1);
}

}  // namespace
}  // namespace tav
