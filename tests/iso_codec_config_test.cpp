// Codec configuration boxes: avcC, d263, damr, devc.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "iso/boxes/codec_config.h"
#include "support/inspect.h"
#include "support/iso_entries.h"

namespace tav {
namespace {

using test::Bytes;

// Collects the lines a Show call wrote into the session's document, so each test compares the
// whole display as one vector.
std::vector<std::string> Lines(test::Session& s) {
  return s.doc.descriptionLines.toVector();
}

// The six payload bytes after an eight-byte header make a 14-byte box. The count byte 0xE1 keeps
// its low five bits, 1, yet no length field follows, so no SPS lines are shown, and the PPS count,
// read past the end, displays as 0.
TEST(AvcC, FourteenByteBoxHasNoParameterSets) {
  // 0xFF splits into six reserved bits, 63 (111111), and the two-bit NAL length field, 3 (11); the
  // display shows each value next to its bits.
  const Bytes payload = {1, 0x42, 0xC0, 0x1E, 0xFF, 0xE1};
  const AvcCFields f = DecodeAvcC(ByteView(payload));
  test::Session s;
  ShowAvcCFields(s.doc, f);
  const std::vector<std::string> expected = {
      "version       : 1 (0X01)",
      "H.264 profile : 66 (0X42)",
      "H.264 compatible profile : 192 (0XC0)",
      "H.264 level   : 30 (0X1E)",
      "Reserved      : 63 (111111 B)",
      "NAL length    : 3 (11 B)",
      "Number of SPS : 1 (0XE1)",
      "Number of PPS : 0 (0X00)",
  };
  EXPECT_EQ(Lines(s), expected);
}

// Two SPS and two PPS, as encoders that switch settings write them: each
// set is read after the one before, and the PPS count after the last SPS.
TEST(AvcC, EveryParameterSetIsDecodedAndShown) {
  const Bytes payload = {1,    0x64, 0,    0x1F, 0xFD, 0xE2,  // two SPS
                         0,    3,    0x67, 0x64, 0x00,        // SPS 1
                         0,    1,    0x27,                    // SPS 2
                         2,                                   // two PPS
                         0,    2,    0x68, 0xEE,              // PPS 1
                         0,    1,    0x28};                   // PPS 2
  const AvcCFields f = DecodeAvcC(ByteView(payload));
  ASSERT_EQ(f.sps.size(), 2u);
  EXPECT_EQ(f.sps[1].bytes, (Bytes{0x27}));
  // at is the payload offset of a set's two-byte length: six header bytes, then SPS 1's length at
  // 6 and its data at 8 to 10, so SPS 2's length sits at 11.
  EXPECT_EQ(f.sps[1].at, 11u);
  // The PPS count is read as a whole byte, unlike the SPS count, where only the low five bits of
  // 0xE2 give 2.
  EXPECT_EQ(f.ppsCountByte, 2);
  ASSERT_EQ(f.pps.size(), 2u);
  EXPECT_EQ(f.pps[0].bytes, (Bytes{0x68, 0xEE}));
  EXPECT_EQ(f.pps[1].bytes, (Bytes{0x28}));
  test::Session s;
  ShowAvcCFields(s.doc, f);
  // 0xFD gives NAL length field 1 (01); each set shows a length line, then one line per byte
  // numbered from 1.
  const std::vector<std::string> expected = {
      "version       : 1 (0X01)",
      "H.264 profile : 100 (0X64)",
      "H.264 compatible profile : 0 (0X00)",
      "H.264 level   : 31 (0X1F)",
      "Reserved      : 63 (111111 B)",
      "NAL length    : 1 (01 B)",
      "Number of SPS : 2 (0XE2)",
      "SPS Length    : 3 (0X03)",
      "   SPS NAL #1   : 0X67",
      "   SPS NAL #2   : 0X64",
      "   SPS NAL #3   : 0X00",
      "SPS Length    : 1 (0X01)",
      "   SPS NAL #1   : 0X27",
      "Number of PPS : 2 (0X02)",
      "PPS Length    : 2 (0X02)",
      "   PPS NAL #1   : 0X68",
      "   PPS NAL #2   : 0XEE",
      "PPS Length    : 1 (0X01)",
      "   PPS NAL #1   : 0X28",
  };
  EXPECT_EQ(Lines(s), expected);
}

// A length or count larger than what remains is cut to the bytes present. A 0xFFFF SPS length
// keeps the two bytes left, and a count byte 0xFF announces 31 SPS (low five bits) or 255 PPS, yet
// each case yields only the one set present.
TEST(AvcC, ParameterSetsRunningPastTheBoxAreCut) {
  struct Case {
    const char* name;
    Bytes payload;
    std::vector<Bytes> sps, pps;
  } cases[] = {
      {"an SPS longer than the box", {1, 0x42, 0, 0x1E, 0xFF, 0xE1, 0xFF, 0xFF, 0x67, 0x42},
       {{0x67, 0x42}}, {}},
      {"31 SPS announced, one present", {1, 0x42, 0, 0x1E, 0xFF, 0xFF, 0, 1, 0x67}, {{0x67}}, {}},
      {"255 PPS announced, one present",
       {1, 0x42, 0, 0x1E, 0xFF, 0xE1, 0, 1, 0x67, 0xFF, 0, 1, 0x68}, {{0x67}}, {{0x68}}},
  };
  // Only the set bytes are compared, so the at offsets play no part in these cases.
  for (const auto& c : cases) {
    const AvcCFields f = DecodeAvcC(ByteView(c.payload));
    std::vector<Bytes> sps, pps;
    for (const auto& set : f.sps) sps.push_back(set.bytes);
    for (const auto& set : f.pps) pps.push_back(set.bytes);
    EXPECT_EQ(sps, c.sps) << c.name;
    EXPECT_EQ(pps, c.pps) << c.name;
  }
}

TEST(Damr, ModeSetGivesTheAmrIndicator) {
  // Pairs of mode set and expected indicator, covering an empty set, bits above the low byte and
  // sets with more than one bit.
  const std::pair<std::uint16_t, std::uint32_t> cases[] = {
      {0x81FF, 8}, {0x0081, 8}, {0x0000, 8}, {0x0001, 1}, {0x0004, 2},
      {0x0003, 0}, {0x0080, 7}, {0x0100, 8}, {0x0006, 1},
  };
  for (const auto& [modeSet, indicator] : cases) {
    EXPECT_EQ(AmrIndicator(modeSet), indicator) << modeSet;
  }
}

TEST(Damr, DecodedFromTheEntryPayloadAndShown) {
  // Builds the damr payload field by field: vendor, decoder version, 16-bit mode set, mode change
  // period and frames per sample, nine bytes in all.
  Bytes damr;
  test::PutText(damr, "FFMP");
  test::PutU8(damr, 0);
  test::PutU16BE(damr, 0x81FF);
  test::PutU8(damr, 0);
  test::PutU8(damr, 1);
  const Bytes entry = test::AudioEntry("samr", 1, 8000, test::Box("damr", damr));
  // subspan(8) drops the entry's own size and type, so the view starts at its sample-entry fields.
  const ByteView payload{std::span(entry).subspan(8)};
  // The second argument is the file offset of that view. damr follows 28 bytes of audio entry
  // fields, so its offset is 1008 + 28 = 1036, and its size is 8 header bytes plus 9 payload
  // bytes, 17.
  const DamrFields f = DecodeDamr(payload, 1008);
  EXPECT_EQ(f.offset, 1036u);
  EXPECT_EQ(f.size, 17u);
  EXPECT_EQ(f.type, FourCC("damr"));
  EXPECT_EQ(f.framesPerSample, 1);
  test::Session s;
  ShowDamrFields(s.doc, f);
  const std::vector<std::string> expected = {
      "Vendor : FFMP (0X46464D50)",          "Decoder version   : 0 (0X00)",
      "Mode Set          : 33,279 (0X81FF)", "Mode Cange Period : 0 (0X00)",
      "Frames per sample : 1 (0X01)",
  };
  EXPECT_EQ(Lines(s), expected);
}

TEST(D263, DecodedFromTheEntryPayloadAndShown) {
  Bytes d263;
  test::PutText(d263, "FFMP");
  test::PutU8(d263, 0);
  test::PutU8(d263, 10);
  test::PutU8(d263, 0);
  const Bytes entry = test::VisualEntry("s263", 176, 144, "", test::Box("d263", d263));
  const D263Fields f = DecodeD263(ByteView(std::span(entry).subspan(8)));
  // 15 is the 8-byte box header plus vendor, version, level and profile: 4 + 1 + 1 + 1.
  EXPECT_EQ(f.size, 15u);
  EXPECT_EQ(f.type, FourCC("d263"));
  test::Session s;
  ShowD263Fields(s.doc, f);
  const std::vector<std::string> expected = {
      "Vendor         : FFMP",
      "Decodre version: 0 (0X00)",
      "H.263 Level    : 10 (0X0A)",
      "H.263 Profile  : 0 (0X00)",
  };
  EXPECT_EQ(Lines(s), expected);
}

TEST(D263, ShortEntryDecodesZeros) {
  // With no d263 box after the entry fields, size and vendor stay zero instead of being read from
  // beyond the entry.
  const Bytes entry = test::VisualEntry("s263", 176, 144, "");
  const D263Fields f = DecodeD263(ByteView(std::span(entry).subspan(8)));
  EXPECT_EQ(f.size, 0u);
  EXPECT_EQ(f.vendor, 0u);
}

TEST(Devc, FieldsAndDisplay) {
  // Four vendor bytes, decoder version 2 and five frames per sample; the vendor shows as text with
  // its big-endian value 0X51434F4D.
  const Bytes payload = {'Q', 'C', 'O', 'M', 2, 5};
  const DevcFields f = DecodeDevc(ByteView(payload));
  test::Session s;
  ShowDevcFields(s.doc, f);
  const std::vector<std::string> expected = {
      "Vendor         : QCOM (0X51434F4D)",
      "Decoder Version: 2 (0X02)",
      "Frame / Sample : 5 (0X05)",
  };
  EXPECT_EQ(Lines(s), expected);
}

}  // namespace
}  // namespace tav
