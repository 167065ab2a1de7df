// tavrelin-inspect: the JSON shape and the exit codes, through the real binary.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "support/builders.h"

namespace tav {
namespace {

struct Outcome {
  int status;
  std::string out;
};

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

Outcome Inspect(const std::string& args) {
  const std::string cmd = std::string(TAVRELIN_INSPECT_BIN) + " " + args + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  Outcome r{-1, {}};
  if (!p) return r;
  std::array<char, 4096> buf;
  std::size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  const int raw = pclose(p);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

TEST(Inspect, ReadPastTheEndAsJson) {
  test::Bytes content(100, 'x');
  test::TempFile file(content, "F");
  const Outcome r = Inspect("--json --read 60 10 " + Quote(file.path()));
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
  const Outcome r = Inspect("--json --read XYZ 10 " + Quote(file.path()));
  ASSERT_EQ(r.status, 0);
  const auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["selections"][0]["error"], "'0xXYZ' is not a valid integer value");
}

TEST(Inspect, ExitCodes) {
  test::TempFile file(test::Bytes(16, 0), "F");
  EXPECT_EQ(Inspect(Quote(file.path())).status, 0);
  EXPECT_EQ(Inspect(Quote(file.path() + "-missing")).status, 1);
  EXPECT_EQ(Inspect("--json " + Quote(file.dir().string())).status, 1);
  EXPECT_EQ(Inspect("").status, 2);
  EXPECT_EQ(Inspect("--bogus " + Quote(file.path())).status, 2);
  EXPECT_EQ(Inspect("--node " + Quote(file.path())).status, 2);
  EXPECT_EQ(Inspect("--node 5 " + Quote(file.path())).status, 2);
}

TEST(Inspect, TextTreeThenSummary) {
  test::TempFile file(test::Bytes(16, 0), "plain.bin");
  const Outcome r = Inspect(Quote(file.path()));
  EXPECT_EQ(r.out.substr(0, 11), "plain.bin\n\n");
}

}  // namespace
}  // namespace tav
