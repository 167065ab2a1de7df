// Codec configuration boxes: avcC, d263, damr, devc.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "iso/codec_config.h"
#include "support/inspect.h"
#include "support/iso_entries.h"

namespace tav {
namespace {

using test::Bytes;

std::vector<std::string> Lines(test::Session& s) {
  return s.doc.descriptionLines.toVector();
}

TEST(AvcC, FourteenByteBoxHasNoParameterSets) {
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
      "Number of SPS : 225 (0XE1)",
      "Number of PPS : 0 (0X00)",
  };
  EXPECT_EQ(Lines(s), expected);
}

TEST(AvcC, OnlyTheFirstParameterSetsAreKept) {
  // Two SPS announced; the second is not read as the PPS count.
  const Bytes payload = {1,    0x64, 0, 0x1F, 0xFD, 0xE2, 0, 3, 0x67, 0x64, 0x00,
                         0x01, 0,    2, 0x68, 0xEE, 0,    0, 0, 0,    0,    0};
  const AvcCFields f = DecodeAvcC(ByteView(payload));
  EXPECT_EQ(f.sps, (Bytes{0x67, 0x64, 0x00}));
  EXPECT_EQ(f.ppsCountByte, 1);
  EXPECT_EQ(f.pps, (Bytes{0x68, 0xEE}));
  test::Session s;
  ShowAvcCFields(s.doc, f);
  const auto lines = Lines(s);
  ASSERT_EQ(lines.size(), 15u);
  EXPECT_EQ(lines[4], "Reserved      : 63 (111111 B)");
  EXPECT_EQ(lines[5], "NAL length    : 1 (01 B)");
  EXPECT_EQ(lines[7], "SPS Length    : 3 (0X03)");
  EXPECT_EQ(lines[8], "   SPS NAL #1   : 0X67");
  EXPECT_EQ(lines[10], "   SPS NAL #3   : 0X00");
  EXPECT_EQ(lines[11], "Number of PPS : 1 (0X01)");
  EXPECT_EQ(lines[12], "PPS Length    : 2 (0X02)");
  EXPECT_EQ(lines[14], "   PPS NAL #2   : 0XEE");
}

TEST(AvcC, ParameterSetRunningPastTheBoxIsCut) {
  const Bytes payload = {1, 0x42, 0, 0x1E, 0xFF, 0xE1, 0xFF, 0xFF, 0x67, 0x42};
  const AvcCFields f = DecodeAvcC(ByteView(payload));
  EXPECT_EQ(f.spsLength, 2);
  EXPECT_EQ(f.sps, (Bytes{0x67, 0x42}));
  EXPECT_EQ(f.ppsLength, 0);
  EXPECT_TRUE(f.pps.empty());
}

TEST(Damr, ModeSetGivesTheAmrIndicator) {
  const std::pair<std::uint16_t, std::uint32_t> cases[] = {
      {0x81FF, 8}, {0x0081, 8}, {0x0000, 8}, {0x0001, 1}, {0x0004, 2},
      {0x0003, 0}, {0x0080, 7}, {0x0100, 8}, {0x0006, 1},
  };
  for (const auto& [modeSet, indicator] : cases) {
    EXPECT_EQ(AmrIndicator(modeSet), indicator) << modeSet;
  }
}

TEST(Damr, DecodedFromTheEntryPayloadAndShown) {
  Bytes damr;
  test::PutText(damr, "FFMP");
  test::PutU8(damr, 0);
  test::PutU16BE(damr, 0x81FF);
  test::PutU8(damr, 0);
  test::PutU8(damr, 1);
  const Bytes entry = test::AudioEntry("samr", 1, 8000, test::Box("damr", damr));
  const ByteView payload{std::span(entry).subspan(8)};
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
  const Bytes entry = test::VisualEntry("s263", 176, 144, "");
  const D263Fields f = DecodeD263(ByteView(std::span(entry).subspan(8)));
  EXPECT_EQ(f.size, 0u);
  EXPECT_EQ(f.vendor, 0u);
}

TEST(Devc, FieldsAndDisplay) {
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
