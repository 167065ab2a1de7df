// The initial object descriptor box, mpod track lists and the MPEG-4
// expandable length field.
#include <gtest/gtest.h>

#include "core/document.h"
#include "iso/boxes/object_descriptors.h"
#include "iso/walk/tables.h"
#include "support/inspect.h"
#include "support/iso_builders.h"

namespace tav {
namespace {

using test::Box;
using test::Bytes;
using Lines = std::vector<std::string>;

using test::BoxLines;

// Wraps the payload in an iods full box with version 0 and flags 0 inside a moov, opens the file
// and returns the description of tree node 2. The root is node 0 and moov is node 1, as the mpod
// test's numbering shows, so node 2 is the iods.
Lines IodsLines(const Bytes& payload) {
  test::TempFile file(Box("moov", {test::FullBox("iods", 0, 0, payload)}));
  test::Session s;
  s.Open(file.path());
  return BoxLines(s, 2);
}

// Builds one ES ID descriptor: the 0x0E tag, then the length bytes exactly as given, then the
// track ID as a big-endian 32-bit word. Passing the length bytes verbatim lets a test write the
// expandable field in one byte or in four.
Bytes EsIdInc(const Bytes& length, std::uint32_t trackId) {
  Bytes b;
  test::PutU8(b, 0x0E);
  for (std::uint8_t x : length) test::PutU8(b, x);
  test::PutU32BE(b, trackId);
  return b;
}

// The four lines the display writes for each ES ID descriptor. The size and track values come in
// already formatted, so a caller can pass either the decoded value or the raw word.
Lines EsIdBlock(const std::string& size, const std::string& track) {
  return {"--- ES ID Tag --------------------------", "   ES ID         : 14 (0X0E)",
          "   sizeOfInstance: " + size, "   Track ID      : " + track};
}

// Each length byte adds its low seven bits, and a set high bit means another byte follows. For
// {0x81, 0x00} that gives 1<<7 | 0 = 128 over two bytes, with raw holding 0x8100. Four 0xFF bytes
// give 28 one-bits, 0x0FFFFFFF; the fifth byte is ignored even though the fourth asks for it. A
// field cut after 0x80 reads its missing byte as 0.
TEST(ReadDescriptorLength, ExpandableSizes) {
  struct Case {
    Bytes bytes;
    DescriptorLength expected;
  } cases[] = {
      {{0x4F}, {79, 1, 0x4F}},
      {{0x81, 0x00}, {128, 2, 0x8100}},
      {{0x80, 0x80, 0x80, 0x22}, {34, 4, 0x80808022}},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0x01}, {0x0FFFFFFF, 4, 0xFFFFFFFF}},  // never a fifth byte
      {{0x80}, {0, 2, 0x8000}},  // past the end the field reads 0
  };
  for (const auto& c : cases) {
    const DescriptorLength got = ReadDescriptorLength(ByteView(c.bytes), 0);
    EXPECT_EQ(got.value, c.expected.value);
    EXPECT_EQ(got.bytes, c.expected.bytes);
    EXPECT_EQ(got.raw, c.expected.raw);
  }
}

// Payload layout: tag 0x10, a one-byte length, a two-byte OD ID, then five profile bytes (FF FF 29
// 15 FF), then one descriptor. The first ten lines are the full-box header, the tag, the size, the
// OD ID and the five profiles.
TEST(Iods, OneByteLengthAndOneTrack) {
  Bytes p{0x10, 0x4F, 0x00, 0x4F, 0xFF, 0xFF, 0x29, 0x15, 0xFF};
  const Bytes inc = EsIdInc({0x04}, 1);
  p.insert(p.end(), inc.begin(), inc.end());
  Lines expected = {
      "version  : 0 (0X00)",
      "flags    : 0 (0X000000)",
      "IOD Type Tag  : 16 (0X10)",
      "sizeOfInstance:79 (0X4F)",
      "OD ID         : 79 (0X004F)",
      "OD Profile Level      : 255 (0XFF)",
      "Scen Profile Level    : 255 (0XFF)",
      "Audio Profile Level   : 41 (0X29)",
      "Video Profile Level   : 21 (0X15)",
      "Graphics Profile Level: 255 (0XFF)",
  };
  const Lines block = EsIdBlock("4 (0X04)", "1 (0X00000001)");
  expected.insert(expected.end(), block.begin(), block.end());
  EXPECT_EQ(IodsLines(p), expected);
}

// The length 80 80 80 4F decodes to 79 but takes four bytes, so the profiles and the descriptors
// start three bytes later than a one-byte length would put them.
TEST(Iods, FourByteLengthMovesTheScan) {
  // Graphics profile 0x0E: a scan that started where a one-byte length would
  // put it would take that byte for a tag. Track 14 has a 0x0E byte in its
  // ID, which the scan steps over with the descriptor.
  Bytes p{0x10, 0x80, 0x80, 0x80, 0x4F, 0x00, 0x4F, 0xFF, 0xFF, 0xFE, 0xFE, 0x0E};
  for (const Bytes& inc : {EsIdInc({0x04}, 14), EsIdInc({0x80, 0x80, 0x80, 0x04}, 2)})
    p.insert(p.end(), inc.begin(), inc.end());
  const Lines lines = IodsLines(p);
  // Eighteen lines: ten header lines plus two four-line descriptor blocks.
  ASSERT_EQ(lines.size(), 18u);
  // The size line shows the four raw bytes as one number, not the decoded 79.
  EXPECT_EQ(lines[3], "sizeOfInstance:2,155,905,103 (0X8080804F)");
  EXPECT_EQ(lines[9], "Graphics Profile Level: 14 (0X0E)");
  const Lines tail(lines.begin() + 10, lines.end());
  Lines expected = EsIdBlock("4 (0X04)", "14 (0X0000000E)");
  // The second descriptor's four-byte length is also shown raw, as 0x80808004.
  const Lines second = EsIdBlock("2,155,905,028 (0X80808004)", "2 (0X00000002)");
  expected.insert(expected.end(), second.begin(), second.end());
  EXPECT_EQ(tail, expected);
}

// Six descriptors are written, but only the first four are listed: 10 + 4 * 4 lines, ending with
// track 4.
TEST(Iods, KeepsAtMostFourEntries) {
  Bytes p{0x10, 0x40, 0x00, 0x4F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  for (std::uint32_t track = 1; track <= 6; ++track) {
    const Bytes inc = EsIdInc({0x04}, track);
    p.insert(p.end(), inc.begin(), inc.end());
  }
  const Lines lines = IodsLines(p);
  ASSERT_EQ(lines.size(), 10u + 4 * 4);
  EXPECT_EQ(lines.back(), "   Track ID      : 4 (0X00000004)");
}

// The tag is 0x11, not 0x10. The tag is still shown as read, but the size and the fields after it
// read as 0, and the trailing ES ID descriptor is not listed.
TEST(Iods, NotAnInitialObjectDescriptor) {
  const Lines lines =
      IodsLines(Bytes{0x11, 0x07, 0x00, 0x4F, 1, 2, 3, 4, 5, 0x0E, 0x04, 0, 0, 0, 1});
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[2], "IOD Type Tag  : 17 (0X11)");
  EXPECT_EQ(lines[3], "sizeOfInstance:0 (0X00)");
  EXPECT_EQ(lines[5], "OD Profile Level      : 0 (0X00)");
}

// An mpod with an empty payload still sits at tree index 4 (root 0, moov, trak, tref) and shows
// four description lines when selected.
TEST(Mpod, EmptyTrackList) {
  test::TempFile file(Box("moov", {Box("trak", {Box("tref", {Box("mpod", Bytes{})})})}));
  test::Session s;
  s.Open(file.path());
  ASSERT_EQ(s.ui.tree[4].label, "mpod");
  s.Select(4);
  EXPECT_EQ(s.ui.description.size(), 4u);
}

}  // namespace
}  // namespace tav
