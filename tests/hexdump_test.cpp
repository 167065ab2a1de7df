// Read Memory: the status messages, the edits and the dump layout; the
// dump of any span read as it is shown (FileDumpSource).
#include "core/hexdump.h"

#include <gtest/gtest.h>

#include <fstream>
#include <span>

#include "core/file_dump.h"

#include "support/builders.h"
#include "support/inspect.h"

namespace tav {
namespace {

using test::Bytes;

// Joins pieces without operator+ chains (GCC 12 warns falsely about those).
std::string Cat(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (auto p : parts) out.append(p);
  return out;
}
std::string Blanks(std::size_t n) {
  return std::string(n, ' ');
}

Bytes Counting(std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i);
  return b;
}

struct ReadCase {
  const char* offset;
  const char* size;
  std::string status;
  std::string sizeEdit;
  std::size_t lines;  // dump lines in FILEInfo, header and rule included
};

TEST(ReadMemory, StatusEditsAndLineCounts) {
  test::TempFile file(Counting(100));
  const ReadCase cases[] = {
      {"0", "10", "Memory Read Range (0X00000000 ~ 0X00000010)", "10", 3},
      {"60", "10",
       "Offset+Size is out of FileSize. (0X00000060+0X00000010 > 0X00000064). Size is "
       "Changed(0X00000010) -> (0X00000004)",
       "4", 3},
      {"65", "10", "Offset is out of FileSize. (0X00000065>0X00000064)", "0", 0},
      {"64", "1",
       "Offset+Size is out of FileSize. (0X00000064+0X00000001 > 0X00000064). Size is "
       "Changed(0X00000001) -> (0X00000000)",
       "0", 0},
      {"10", "0", "Memory Read Range (0X00000010 ~ 0X00000010)", "0", 0},
      {"F", "11", "Memory Read Range (0X0000000F ~ 0X00000020)", "11", 4},
      {"FFFFFFFF", "FFFFFF", "Offset is out of FileSize. (0XFFFFFFFF>0X00000064)", "0", 0},
  };
  for (const auto& c : cases) {
    test::Session s;
    s.Open(file.path());
    s.ui.SetOffsetEditText(c.offset);
    s.ui.SetSizeEditText(c.size);
    EXPECT_FALSE(RunReadMemory(s.doc).has_value());
    EXPECT_EQ(s.ui.status, c.status) << c.offset;
    EXPECT_EQ(s.ui.sizeEdit, c.sizeEdit) << c.offset;
    EXPECT_EQ(s.ui.info.size(), c.lines) << c.offset;
  }
}

TEST(ReadMemory, SizeLimit) {
  test::SparseFile file(0x100000, {});
  test::Session s;
  s.Open(file.path());
  s.ui.SetOffsetEditText("0");
  s.ui.SetSizeEditText("50000");
  ASSERT_FALSE(RunReadMemory(s.doc).has_value());
  EXPECT_EQ(s.ui.status,
            "Memory Read Size limited (0X00040000). Size is changed (0X00050000) -> (0X00040000)");
  EXPECT_EQ(s.ui.sizeEdit, "40000");
  EXPECT_EQ(s.ui.info.size(), 16386u);
}

TEST(ReadMemory, InvalidNumbersDumpNothing) {
  test::TempFile file(Counting(100));
  // Both take any 64-bit value.
  const struct {
    const char* offset;
    const char* size;
    const char* bad;
  } cases[] = {
      {"", "10", ""},
      {"0x10", "10", "0x10"},
      {"G", "10", "G"},
      {"-1", "10", "-1"},
      {"10000000000000000", "10", "10000000000000000"},
      {"0", "10000000000000000", "10000000000000000"},
  };
  for (const auto& c : cases) {
    test::Session s;
    s.Open(file.path());
    s.ui.info.clear();
    s.ui.status = "before";
    s.ui.SetOffsetEditText(c.offset);
    s.ui.SetSizeEditText(c.size);
    auto error = RunReadMemory(s.doc);
    ASSERT_TRUE(error.has_value()) << c.bad;
    EXPECT_EQ(*error, "'0x" + std::string(c.bad) + "' is not a valid integer value");
    EXPECT_EQ(s.ui.status, "before");
    EXPECT_TRUE(s.ui.info.empty());
  }
}

TEST(ReadMemory, HexEditNumbers) {
  const struct {
    const char* text;
    std::optional<std::uint64_t> value;
  } cases[] = {
      {"FFFFFFFF", 0xFFFFFFFFu},
      {"140000000", 0x140000000ull},
      {" 0000ffffffffffffffff ", ~std::uint64_t{0}},  // leading zeros are no digits of the value
      {"10000000000000000", std::nullopt},
      {"F0000000000000000", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseHexEdit(c.text), c.value) << c.text;
}

TEST(ReadMemory, FileGoneReportsError) {
  test::Session s;
  {
    test::TempFile file(Counting(100));
    s.Open(file.path());
  }
  s.ui.SetOffsetEditText("0");
  s.ui.SetSizeEditText("10");
  s.ui.info.push_back({"kept", false});
  ASSERT_FALSE(RunReadMemory(s.doc).has_value());
  EXPECT_EQ(s.ui.status, "Error");
  ASSERT_EQ(s.ui.info.size(), 1u);
}

TEST(DumpLines, Layout) {
  const std::uint8_t abcde[] = {'A', 'B', 'C', 'D', 'E'};
  LineBuffer lines;
  AppendDumpLines(lines, abcde, 0x13);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], kDumpHeaderLine);
  EXPECT_EQ(lines[1], kDumpRuleLine);
  EXPECT_EQ(lines[2],
            Cat({"00000010:", Blanks(9), " 41 42 43 44 45", Blanks(24), " ; ", "   ABCDE"}));

  // Unprintable bytes show as '.', a blank as a blank; one byte after 15 empty slots.
  const std::uint8_t mixed[] = {0x7F, 0x80, 0x20, 0x7E};
  lines.clear();
  AppendDumpLines(lines, {mixed, 1}, 0x0F);
  EXPECT_EQ(lines[2], Cat({"00000000:", Blanks(45), " 7F ; ", Blanks(15), "."}));
  lines.clear();
  AppendDumpLines(lines, mixed, 0x20);
  EXPECT_EQ(lines[2], Cat({"00000020: 7F 80 20 7E", Blanks(36), " ; .. ~"}));
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].find(" ; "), 57u);
}

TEST(DumpLines, EndOfAddressRangeDoesNotWrap) {
  const std::uint8_t bytes[] = {1, 2, 3, 4};
  LineBuffer lines;
  AppendDumpLines(lines, bytes, 0xFFFFFFFC);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2].substr(0, 9), "FFFFFFF0:");
}

}  // namespace
}  // namespace tav

namespace tav {
namespace {

// The dump read as it is shown gives the lines of the dump made at once,
// for spans that start and end inside rows and cross the cache's blocks.
TEST(FileDump, RowsMatchTheDumpMadeAtOnce) {
  test::Bytes bytes(300000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + (i >> 9));
  test::TempFile file(bytes);
  const struct {
    FileOffset start;
    std::uint64_t count;
  } spans[] = {{0, 300000}, {7, 100}, {65530, 20}, {299990, 1000}, {5, 0}};
  for (const auto& s : spans) {
    SCOPED_TRACE(s.start);
    LineBuffer eager;
    const std::uint64_t n = std::min<std::uint64_t>(s.count, bytes.size() - s.start);
    if (n > 0)
      AppendDumpLines(eager, std::span(bytes).subspan(static_cast<std::size_t>(s.start), n), s.start);
    LineBuffer lazy;
    const DumpLayout layout = AppendFileDump(lazy, file.path(), s.start, s.count);
    EXPECT_EQ(layout.count, n);
    if (n == 0) continue;
    ASSERT_EQ(lazy.size(), eager.size());
    // From the end backwards too, so that blocks are read again from the cache.
    for (std::size_t i = lazy.size(); i-- > 0;) ASSERT_EQ(lazy[i], eager[i]) << i;
  }
}

// The last row of a sparse 8 GiB file: nine-digit addresses, read without
// reading what lies before it; a file shorter than the span asked is cut.
TEST(FileDump, TheEndOfALargeSparseFile) {
  test::TempFile file(test::Bytes{});
  const FileOffset size = FileOffset{8} << 30;
  {
    std::ofstream out(file.path(), std::ios::binary | std::ios::trunc);
    out.seekp(static_cast<std::streamoff>(size - 3));
    out.write("\x01\x02\x03", 3);
  }
  FileDumpSource source(file.path(), 0, ~std::uint64_t{0}, DumpAddressDigits(0, size));
  ASSERT_TRUE(source.valid());
  ASSERT_EQ(source.size(), size / 16);
  LineSource::LineChars chars;
  const std::string last(chars.data(), source.line(source.size() - 1, chars));
  EXPECT_EQ(last, "1FFFFFFF0: 00 00 00 00 00 00 00 00 00 00 00 00 00 01 02 03 ; ................");
  EXPECT_EQ(source.blocksRead(), 1u);
}

}  // namespace
}  // namespace tav
