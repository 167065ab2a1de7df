// Find in the whole file: patterns from text (bytes with "?", UTF-8,
// UTF-16), matches across the search's block boundary found once, a
// cancelled search and the limit of results.
#include "core/file_find.h"

#include <gtest/gtest.h>

#include "support/builders.h"

namespace tav {
namespace {

TEST(FindPatternOf, TextsAndEncodings) {
  using P = std::optional<std::vector<int>>;
  const struct {
    const char* text;
    FindEncoding encoding;
    P pattern;
  } cases[] = {
      {"48 00 0d", FindEncoding::kHexBytes, std::vector<int>{0x48, 0, 0x0D}},
      {"48?00", FindEncoding::kHexBytes, std::vector<int>{0x48, -1, 0}},
      {"48 ?? 00", FindEncoding::kHexBytes, std::vector<int>{0x48, -1, 0}},
      {"480", FindEncoding::kHexBytes, std::nullopt},
      {"? ?", FindEncoding::kHexBytes, std::nullopt},
      {"moov", FindEncoding::kUtf8, std::vector<int>{'m', 'o', 'o', 'v'}},
      {"A\xC3\xA9", FindEncoding::kUtf16Le, std::vector<int>{'A', 0, 0xE9, 0}},
      {"A\xC3\xA9", FindEncoding::kUtf16Be, std::vector<int>{0, 'A', 0, 0xE9}},
      {"\xF0\x9F\x98\x80", FindEncoding::kUtf16Be, std::vector<int>{0xD8, 0x3D, 0xDE, 0x00}},
      {"", FindEncoding::kUtf8, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(FindPatternOf(c.text, c.encoding), c.pattern) << c.text;
}

TEST(FindInFile, EveryMatchOnceAcrossBlocks) {
  // 9 MiB: past one 8 MiB block, a match standing across the boundary.
  test::Bytes bytes(9u << 20, 0x11);
  const std::vector<std::size_t> at = {0, 1000, (8u << 20) - 2, (9u << 20) - 3};
  for (const std::size_t a : at) {
    bytes[a] = 0xAB;
    bytes[a + 1] = 0xCD;
    bytes[a + 2] = 0xEF;
  }
  test::TempFile file(bytes);
  const struct {
    std::vector<int> pattern;
    std::vector<FileOffset> found;
  } cases[] = {
      {{0xAB, 0xCD, 0xEF}, {0, 1000, (8u << 20) - 2, (9u << 20) - 3}},
      {{-1, 0xCD, -1}, {0, 1000, (8u << 20) - 2, (9u << 20) - 3}},
      {{0xEF, 0x11, 0x11, 0x11}, {2, 1002, 8u << 20}},  // the last one ends the file
      {{0x12}, {}},
  };
  for (const auto& c : cases) {
    FileFindProgress progress;
    const FileFindResult r = FindInFile(file.path(), c.pattern, progress);
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(r.offsets, c.found);
    EXPECT_EQ(progress.done.load(), bytes.size());
  }
  FileFindProgress progress;
  const FileFindResult few = FindInFile(file.path(), {0x11, 0x11}, progress, 5);
  EXPECT_EQ(few.offsets.size(), 5u);
  EXPECT_TRUE(few.truncated);
  progress.cancel = true;
  EXPECT_FALSE(FindInFile(file.path(), {0xAB}, progress).complete);
}

}  // namespace
}  // namespace tav
