// Sample description and sample entry layouts and their displays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "iso/boxes/sample_entries.h"
#include "support/inspect.h"
#include "support/iso_entries.h"

namespace tav {
namespace {

using test::Bytes;

// Skips the 8-byte compact box header (32-bit size and type) that the builders write, so the
// decoders see only the payload.
ByteView PayloadOf(const Bytes& box) {
  return ByteView(std::span(box).subspan(8));
}
std::vector<std::string> Lines(test::Session& s) {
  return s.doc.descriptionLines.toVector();
}

// The payload puts width at bytes 24–25 and height at 26–27. Both resolutions are 0x00480000,
// which is 72.0 in 16.16 fixed point. The display writes 22 lines, and indexes 12 and 18 are the
// width and the name length.
TEST(VisualEntry, FieldsAndMp4vDisplay) {
  const Bytes entry = test::VisualEntry("mp4v", 320, 240, "Lavc");
  const VisualEntryFields f = DecodeVisualEntry(PayloadOf(entry));
  EXPECT_EQ(f.width, 320);
  EXPECT_EQ(f.height, 240);
  test::Session s;
  ShowVisualEntryFields(s.doc, VisualEntryKind::kMp4v, f);
  const std::vector<std::string> expected = {
      "   Reserved [0]: 0 (0X00)",
      "   Reserved [1]: 0 (0X00)",
      "   Reserved [2]: 0 (0X00)",
      "   Reserved [3]: 0 (0X00)",
      "   Reserved [4]: 0 (0X00)",
      "   Reserved [5]: 0 (0X00)",
      "data-reference-index: 1 (0X0001)",
      "Enc. version   : 0 (0X0000)",
      "Enc. level     : 0 (0X0000)",
      "Vendor         : 0X00000000 (0X00000000)",
      "Temp. Quality  : 0 (0X00000000)",
      "Spatial Quality: 0 (0X00000000)",
      "Width        : 320 (0X0140)",
      "Height       : 240 (0X00F0)",
      "Horiz-resol. : 4,718,592 (0X00480000)",
      "Verti-resol. : 4,718,592 (0X00480000)",
      "Reserved     : 0 (0X00000000)",
      "Pre-defined1 : 1 (0X0001)",
      "Name Length    : 4 (0X04)",
      "Compressor Name : \"Lavc\"",
      "Depth        : 24 (0X0018)",
      "Pre-defined2 : 65,535 (0XFFFF)",
  };
  EXPECT_EQ(Lines(s), expected);
}

// The same decoded fields are shown under each kind. Only the label padding changes: s263 widens
// the width label, and avc1 narrows the name-length label.
TEST(VisualEntry, LabelsDifferByKind) {
  const VisualEntryFields f = DecodeVisualEntry(PayloadOf(test::VisualEntry("s263", 176, 144, "")));
  struct Case {
    VisualEntryKind kind;
    const char* width;
    const char* nameLength;
  };
  const Case cases[] = {
      {VisualEntryKind::kMp4v, "Width        : 176 (0X00B0)", "Name Length    : 0 (0X00)"},
      {VisualEntryKind::kAvc1, "Width        : 176 (0X00B0)", "Name Length  : 0 (0X00)"},
      {VisualEntryKind::kS263, "Width          : 176 (0X00B0)", "Name Length    : 0 (0X00)"},
  };
  // A fresh session for each kind, so that line indexes 12 and 18 always count from that kind's
  // first line.
  for (const Case& c : cases) {
    test::Session s;
    ShowVisualEntryFields(s.doc, c.kind, f);
    EXPECT_EQ(Lines(s)[12], c.width);
    EXPECT_EQ(Lines(s)[18], c.nameLength);
  }
}

// Byte 42 of the payload is the compressor-name length. It precedes a 32-byte name field, so at
// most 31 characters follow it. Here it is overwritten with 40, and the decoder clamps it to 31.
TEST(VisualEntry, CompressorNameLengthIsClampedTo31) {
  Bytes entry = test::VisualEntry("avc1", 16, 16, std::string(31, 'x'));
  entry[8 + 42] = 40;
  const VisualEntryFields f = DecodeVisualEntry(PayloadOf(entry));
  EXPECT_EQ(f.nameLength, 31);
  EXPECT_EQ(f.compressorName, std::string(31, 'x'));
  test::Session s;
  ShowVisualEntryFields(s.doc, VisualEntryKind::kAvc1, f);
  EXPECT_EQ(Lines(s)[18], "Name Length  : 31 (0X1F)");
  EXPECT_EQ(Lines(s)[19], "Compressor Name : \"" + std::string(31, 'x') + "\"");
}

TEST(VisualEntry, ShortEntryDecodesMissingFieldsAsZero) {
  const Bytes entry = test::VisualEntry("mp4v", 320, 240, "Lavc");
  // Keeps the 8 header bytes and 26 payload bytes. The width (bytes 24–25) survives, the height
  // (bytes 26–27) is gone and reads as 0, and so does everything after it.
  const Bytes cut(entry.begin(), entry.begin() + 8 + 26);  // ends before the height
  const VisualEntryFields f = DecodeVisualEntry(PayloadOf(cut));
  EXPECT_EQ(f.width, 320);
  EXPECT_EQ(f.height, 0);
  EXPECT_EQ(f.nameLength, 0);
  EXPECT_TRUE(f.compressorName.empty());
}

// Fifteen lines, with the data-reference index at 6, the channel count at 9, the sample size at 10
// and the time scale at 13. The 44100 time scale comes from the upper word of the 16.16 rate.
TEST(AudioEntry, Mp4aDisplay) {
  const AudioEntryFields f = DecodeAudioEntry(PayloadOf(test::AudioEntry("mp4a", 2, 44100)));
  test::Session s;
  ShowMp4aFields(s.doc, f);
  const auto lines = Lines(s);
  ASSERT_EQ(lines.size(), 15u);
  EXPECT_EQ(lines[6], "data-reference-index: 1 (0X0001)");
  EXPECT_EQ(lines[9], "Channel count: 2 (0X0002)");
  EXPECT_EQ(lines[10], "Sample Size  : 16 (0X0010)");
  EXPECT_EQ(lines[13], "Time Scale   : 44,100 (0XAC44)");
}

// Payload bytes 20–21 and 22–23 are two 16-bit words, here set to 0x0001 and 0x0002. The speech
// display joins them into the single value 0x00010002 = 65,538. It then splits the 16.16 rate into
// Timescale (8000) and a reserved low word (0).
TEST(AudioEntry, SpeechEntryDisplayJoinsTheWordsAt20And22) {
  Bytes entry = test::AudioEntry("samr", 2, 8000);
  entry[8 + 21] = 0x01;
  entry[8 + 23] = 0x02;
  const AudioEntryFields f = DecodeAudioEntry(PayloadOf(entry));
  test::Session s;
  ShowSpeechEntryFields(s.doc, f);
  const auto lines = Lines(s);
  const std::vector<std::string> tail(lines.begin() + 6, lines.end());
  const std::vector<std::string> expected = {
      "data-reference-index: 1 (0X0001)", "   Reserved    : 0 (0X00000000)",
      "   Reserved    : 0 (0X00000000)",  "   Reserved    : 2 (0X0002)",
      "   Reserved    : 16 (0X0010)",     "   Reserved    : 65,538 (0X00010002)",
      "Timescale      : 8,000 (0X1F40)",  "   Reserved    : 0 (0X0000)",
  };
  EXPECT_EQ(tail, expected);
}

// AudioEntryChildStart gives the payload offset where child boxes begin, which depends on the
// sound-entry version. Adding 8 turns it into an offset within the whole entry.
TEST(AudioEntry, QuickTimeSoundVersionsMoveTheChildren) {
  for (std::uint16_t version : {0, 1, 2, 3}) {
    const Bytes entry = test::AudioEntry("mp4a", 2, 48000, test::Box("esds", Bytes{}), version);
    const std::uint32_t at = AudioEntryChildStart(PayloadOf(entry)) + 8;
    // The child's 8-byte header must lie wholly inside the entry before its type bytes are read.
    ASSERT_LT(at + 8, entry.size() + 1);
    // Bytes 4–7 of a box header are its type, so finding "esds" there proves the start offset
    // landed on the child.
    EXPECT_EQ(std::string(entry.begin() + at + 4, entry.begin() + at + 8), "esds") << version;
  }
}

// The stsd bytes 1,0,0,2 give version 1 and flags 2, followed by an entry count of 3. The mp4s
// payload is six reserved bytes, the last of them 7, then a data-reference index of 9.
TEST(StsdAndMp4s, Displays) {
  Bytes stsd = {1, 0, 0, 2, 0, 0, 0, 3};
  Bytes mp4s = {0, 0, 0, 0, 0, 7, 0, 9};
  test::Session s;
  StsdRecord rec;
  DecodeStsdHeader(ByteView(stsd), rec);
  ShowStsdRecord(s.doc, rec);
  ShowMp4sFields(s.doc, DecodeMp4sEntry(ByteView(mp4s)));
  const std::vector<std::string> expected = {
      "version  : 1 (0X01)",         "flags    : 2 (0X000002)",
      "Entry Count: 3 (0X00000003)", "   Reserved[0]: 0 (0X00)",
      "   Reserved[1]: 0 (0X00)",    "   Reserved[2]: 0 (0X00)",
      "   Reserved[3]: 0 (0X00)",    "   Reserved[4]: 0 (0X00)",
      "   Reserved[5]: 7 (0X07)",    "data-reference-index: 9 (0X0009)",
  };
  EXPECT_EQ(Lines(s), expected);
}

}  // namespace
}  // namespace tav
