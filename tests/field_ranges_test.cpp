// Every line that shows a value read from the file names the bytes it was
// decoded from: the range lies inside the node, and changing those bytes
// changes the line (or the node: a changed box type or list id makes it
// another node; a changed index entry may drop out of the key frames). Checked on every node of the muxer-made files, up to 64
// ranged lines a node.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "core/document.h"
#include "support/builders.h"
#include "support/range_coverage.h"

namespace tav {
namespace {

test::Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return test::Bytes(std::istreambuf_iterator<char>(in), {});
}

TEST(FieldRanges, EveryRangeHoldsTheBytesOfItsValue) {
  for (const auto& e : std::filesystem::recursive_directory_iterator(TAVRELIN_TEST_DATA)) {
    if (!e.is_regular_file() || e.path().extension() == ".md") continue;
    const std::string path = e.path().string();
    test::Session s;
    s.Open(path);
    std::map<std::string, test::RangeCoverage> byType;
    test::AddRangeCoverage(s, byType);
    for (const auto& [type, c] : byType) EXPECT_EQ(c.outside, 0u) << path << " " << type;

    // Each ranged line with its bytes inverted: the line shows another value.
    const test::Bytes original = ReadBytes(path);
    std::size_t checked = 0;
    for (int n = 1; n < s.ui.TreeNodeCount(); ++n) {
      s.Select(n);
      const auto lines = s.ui.description;
      const auto ranges = s.ui.descriptionRanges;
      const ByteRange node = test::NodeBytes(s, n);
      std::size_t inNode = 0;
      for (std::size_t i = 0; i < ranges.size() && inNode < 64; ++i) {
        const ByteRange r = ranges[i];
        if (r.empty()) continue;
        ++inNode;
        // The heading of a table entry ("Entry #2   : ") names its whole
        // entry but shows no value of it.
        if (lines[i].ends_with(": ")) continue;
        test::Bytes changed = original;
        for (std::uint64_t b = r.offset; b < r.offset + r.size; ++b) changed[b] ^= 0xFF;
        test::TempFile file(changed, e.path().filename().string());
        test::Session t;
        t.Open(file.path());
        t.Select(n);
        const bool differs = t.ui.description.size() != lines.size() ||
                             t.ui.description[i] != lines[i] ||
                             n >= t.ui.TreeNodeCount() || test::NodeBytes(t, n) != node;
        EXPECT_TRUE(differs) << path << " node " << n << " line " << i << ": " << lines[i];
        ++checked;
      }
    }
    EXPECT_GT(checked, 0u) << path;
  }
}

}  // namespace
}  // namespace tav
