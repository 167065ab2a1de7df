// User data boxes, the 3GPP string items and their text decoding.
#include <gtest/gtest.h>

#include "core/document.h"
#include "iso/walk/tables.h"
#include "iso/boxes/user_data.h"
#include "support/inspect.h"
#include "support/iso_builders.h"

namespace tav {
namespace {

using test::Box;
using test::Bytes;
using Lines = std::vector<std::string>;

using test::BoxLines;

// Wraps the bytes as an unsigned span for DecodeItemText; the callers pass `sv` literals, so zero
// bytes inside them are kept instead of ending the string.
std::string Decode(std::string_view bytes) {
  return DecodeItemText({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

TEST(DecodeItemText, EncodingsAndEnds) {
  using namespace std::string_view_literals;
  // One decoding case: a label that names the case when it fails, the raw item bytes, and the
  // UTF-8 text expected back.
  struct Case {
    const char* what;
    std::string_view bytes;
    const char* text;
  } cases[] = {
      {"ASCII with its terminating zero", "Title\0"sv, "Title"},
      {"UTF-16 big-endian after FE FF", "\xFE\xFF\0T\0i\0t\0l\0e\0\0"sv, "Title"},
      {"UTF-16 little-endian after FF FE", "\xFF\xFET\0i\0t\0l\0e\0\0\0"sv, "Title"},
      {"UTF-16 surrogate pair", "\xFE\xFF\xD8\x3D\xDE\x00"sv, "\xF0\x9F\x98\x80"},
      {"UTF-16 lone surrogate", "\xFE\xFF\xD8\x3D\0A"sv,
       "\xEF\xBF\xBD"
       "A"},
      {"UTF-16 odd last byte is dropped", "\xFE\xFF\0A\0"sv, "A"},
      {"Korean UTF-8, three bytes each", "\xEC\xA0\x9C\xEB\xAA\xA9\0"sv, "제목"},
      {"Latin-1 in two-byte UTF-8", "\xC3\xA9t\xC3\xA9"sv, "été"},
      {"UTF-8 of mixed widths stays whole", "\xEC\xA0\x9C\xEB\xAA\xA9 Title\0"sv, "제목 Title"},
      {"Latin-1 bytes", "Caf\xE9\0"sv, "Café"},
      {"not UTF-8, first byte above 0xE0: three-byte units", "\xED\x95\x9C\xFF"sv, "한"},
      {"three-byte unit naming a surrogate", "\xED\xA0\x80\xE0"sv, "\xEF\xBF\xBD"},
      {"not UTF-8, first byte above 0xC0: two-byte units", "\xC3\xA9\xC3"sv, "é"},
      {"empty", ""sv, ""},
      {"a single byte", "A"sv, "A"},
  };
  // A wrong result names its case, so one failing encoding does not hide the others.
  for (const auto& c : cases) EXPECT_EQ(Decode(c.bytes), c.text) << c.what;
}

TEST(UdtaItem, TitleLinesInEveryEncoding) {
  using namespace std::string_view_literals;
  // The same title in ASCII, big-endian UTF-16 and little-endian UTF-16 must give identical lines;
  // the byte order mark alone picks the order.
  for (std::string_view text :
       {"Title\0"sv, "\xFE\xFF\0T\0i\0t\0l\0e\0\0"sv, "\xFF\xFET\0i\0t\0l\0e\0\0\0"sv}) {
    // Node 0 is the file, so moov is 1, udta is 2 and the titl item is node 3, the one BoxLines
    // reads.
    test::TempFile file(Box("moov", {Box("udta", {test::UdtaString("titl", text)})}));
    test::Session s;
    s.Open(file.path());
    // The language shows as its three 5-bit fields, each with its binary digits.
    EXPECT_EQ(BoxLines(s, 3), (Lines{
                                  "version  : 0 (0X00)",
                                  "flags    : 0 (0X000000)",
                                  "Pad           : 0 (0X00)",
                                  "   Language0  : 21 (10101 B)",
                                  "   Language1  : 14 (01110 B)",
                                  "   Language2  : 4 (00100 B)",
                                  "Annotation    : \"Title\"",
                              }));
  }
}

TEST(UdtaItem, ItemsWithoutAString) {
  struct Case {
    const char* what;
    Bytes item;
    // How many description lines the item gives: six fields with no Annotation, or seven with it.
    std::size_t lines;
  } cases[] = {
      // Flags 1: nothing after the version and flags is decoded.
      {"flags 1", test::UdtaString("cprt", "Text", "eng", 1), 6},
      {"14 bytes: language only", test::UdtaString("cprt", ""), 6},
      {"15 bytes: a one-byte string", test::UdtaString("cprt", "X"), 7},
  };
  for (const auto& c : cases) {
    test::TempFile file(Box("moov", {Box("udta", {c.item})}));
    test::Session s;
    s.Open(file.path());
    const Lines lines = BoxLines(s, 3);
    EXPECT_EQ(lines.size(), c.lines) << c.what;
    // Only the flags 1 case shows that, with nothing after the flags decoded, the language fields
    // read as 0.
    if (std::string(c.what) == "flags 1") {
      EXPECT_EQ(lines[1], "flags    : 1 (0X000001)");
      EXPECT_EQ(lines[3], "   Language0  : 0 (00000 B)");
    }
  }
}

// In tree order: moov 1, trak 2, udta 3, titl 4, auth 5, trak 6, udta 7, titl 8, udta 9, ©nam 10,
// then titl 11 and 12.
TEST(UserData, ItemsShareTheirBoxsIndexAndTracksKeepTheirOwn) {
  const Bytes trak1 =
      Box("trak",
          {Box("udta", {test::UdtaString("titl", "First"), test::UdtaString("auth", "Author")})});
  const Bytes trak2 = Box("trak", {Box("udta", {test::UdtaString("titl", "Second")})});
  // A 0xA9-prefixed type is a QuickTime text item: length, language, text.
  Bytes nam = Box("xnam", Bytes{0, 1, 0x55, 0xC4, 'x'});
  // Box takes its type as text, so the first type byte, after the 4-byte size, is set to 0xA9
  // here; the tree shows it as the UTF-8 "©".
  nam[4] = 0xA9;
  const Bytes movieUdta =
      Box("udta", {nam, test::UdtaString("titl", "Old"), test::UdtaString("titl", "Newer")});
  test::TempFile file(Box("moov", {trak1, trak2, movieUdta}));
  test::Session s;
  s.Open(file.path());
  ASSERT_EQ(s.TreeText(),
            "sample.bin\n  moov\n    trak\n      udta\n        titl\n        auth\n"
            "    trak\n      udta\n        titl\n    udta\n      \xC2\xA9nam\n      titl\n      titl\n");
  // Both items of the first track's user data carry that box's index, 0, and the second track's
  // item carries 1.
  EXPECT_EQ(LookupBoxNode(s.doc, 4).tableIndex, 0);
  EXPECT_EQ(LookupBoxNode(s.doc, 5).tableIndex, 0);
  EXPECT_EQ(BoxLines(s, 4).back(), "Annotation    : \"First\"");
  EXPECT_EQ(BoxLines(s, 5).back(), "Annotation    : \"Author\"");
  EXPECT_EQ(LookupBoxNode(s.doc, 8).tableIndex, 1);
  EXPECT_EQ(BoxLines(s, 8).back(), "Annotation    : \"Second\"");
  EXPECT_EQ(LookupBoxNode(s.doc, 10).tableIndex, 0);
  EXPECT_EQ(BoxLines(s, 10).back(), "text          : \"x\"");
  // Two items of one type in one box: each shows its own string.
  EXPECT_EQ(BoxLines(s, 11).back(), "Annotation    : \"Old\"");
  EXPECT_EQ(BoxLines(s, 12).back(), "Annotation    : \"Newer\"");
  // Three user-data boxes are counted, one per track and one in the movie.
  EXPECT_EQ(s.doc.iso->tables.udtaTable.count, 3u);
}

// Recorders write an empty user-data box per track and per fragment: those
// keep no record, and the items of the boxes around them are found.
TEST(UdtaBox, EmptyBoxesKeepNoRecord) {
  Bytes moov;
  for (int i = 0; i < 1000; ++i) {
    // Only box 500 holds an item; the other 999 are empty.
    const Bytes udta = i == 500 ? Box("udta", {test::UdtaString("titl", "Middle")}) : Box("udta", {});
    moov.insert(moov.end(), udta.begin(), udta.end());
  }
  test::TempFile file(Box("moov", moov));
  test::Session s;
  s.Open(file.path());
  const UdtaTable& t = s.doc.iso->tables.udtaTable;
  // Every box is counted but only one row is kept, and the item still carries 500, so the empty
  // boxes before it moved the count without adding rows.
  EXPECT_EQ(t.count, 1000u);
  ASSERT_EQ(t.items.size(), 1u);
  const int title = s.FindNode("titl");
  EXPECT_EQ(LookupBoxNode(s.doc, title).tableIndex, 500);
  EXPECT_EQ(BoxLines(s, title).back(), "Annotation    : \"Middle\"");
}

}  // namespace
}  // namespace tav
