// Prints, per box and chunk type, the share of the lines that show a value
// which carry the bytes it was decoded from and the share whose field has a
// typed value, over the given files (default: every file in tests/data),
// and the ranges that do not lie inside their node (there should be none).
//   tavrelin_range_coverage [FILE...]
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/range_coverage.h"

int main(int argc, char** argv) {
  std::vector<std::string> files(argv + 1, argv + argc);
  if (files.empty()) {
    for (const auto& e : std::filesystem::recursive_directory_iterator(TAVRELIN_TEST_DATA))
      if (e.is_regular_file() && e.path().extension() != ".md") files.push_back(e.path());
  }
  std::map<std::string, tav::test::RangeCoverage> byType;
  for (const auto& f : files) {
    tav::test::Session s;
    s.Open(f);
    tav::test::AddRangeCoverage(s, byType);
  }
  std::size_t value = 0, ranged = 0, typed = 0, outside = 0;
  const auto percent = [](std::size_t part, std::size_t whole) {
    return whole ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 100.0;
  };
  std::printf("%-14s %6s %8s %8s %7s %8s %7s %8s\n", "type", "nodes", "values", "ranged",
              "share", "typed", "share", "outside");
  for (const auto& [type, c] : byType) {
    std::printf("%-14s %6zu %8zu %8zu %6.1f%% %8zu %6.1f%% %8zu\n", type.c_str(), c.nodes,
                c.valueLines, c.rangedLines, percent(c.rangedLines, c.valueLines), c.typedLines,
                percent(c.typedLines, c.valueLines), c.outside);
    value += c.valueLines;
    ranged += c.rangedLines;
    typed += c.typedLines;
    outside += c.outside;
  }
  std::printf("%-14s %6s %8zu %8zu %6.1f%% %8zu %6.1f%% %8zu\n", "all", "", value, ranged,
              percent(ranged, value), typed, percent(typed, value), outside);
  return outside == 0 ? 0 : 1;
}
