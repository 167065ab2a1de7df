// Elementary stream descriptors: size fields, the bit reader, the audio
// specific configuration and the esds record with its display.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "iso/boxes/bit_reader.h"
#include "iso/boxes/esds.h"
#include "support/inspect.h"
#include "support/iso_entries.h"

namespace tav {
namespace {

using test::BitWriter;
using test::Bytes;

// A size line shows the length its bytes decode to, then the bytes as they
// stand: a descriptor of 155 bytes reads "155 (0X811B)", not the low seven
// bits of its last byte.
TEST(Esds, TagSizeLinesShowTheDecodedLength) {
  struct Row {
    Bytes sizeBytes;
    const char* es;
    const char* decoderConfig;
  };
  const Row rows[] = {
      {{0x80, 0x80, 0x80, 0x22}, "   Tag Size   : 34 (0X80808022)",
       "      Tag Size    : 34 (0X80808022)"},
      {{0x81, 0x1B}, "   Tag Size   : 155 (0X811B)", "      Tag Size    : 155 (0X811B)"},
      {{0x81, 0x02}, "   Tag Size   : 130 (0X8102)", "      Tag Size    : 130 (0X8102)"},
      {{0x1B}, "   Tag Size   : 27 (0X1B)", "      Tag Size    : 27 (0X1B)"},
  };
  for (const Row& row : rows) {
    EsdsRecord rec;
    rec.esLength = ReadDescriptorLength(ByteView(row.sizeBytes), 0);
    rec.decoderConfigLength = rec.esLength;
    test::Session s;
    ShowEsdsRecord(s.doc, rec);
    const auto lines = s.doc.descriptionLines.toVector();
    EXPECT_EQ(lines[4], row.es);
    EXPECT_EQ(lines[12], row.decoderConfig);
  }
}

TEST(ConfigBitReader, ReadsAcrossWordsAndZerosPastTheEnd) {
  const Bytes bytes = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x0F};
  ConfigBitReader br(bytes);
  EXPECT_EQ(br.ReadBits(4), 0x1u);
  EXPECT_EQ(br.ReadBits(28), 0x2345678u);  // ends exactly at a word boundary
  EXPECT_EQ(br.ReadBits(32), 0x9ABCDEF0u);
  EXPECT_EQ(br.ReadBits(3), 0u);
  EXPECT_EQ(br.ReadBits(7), 0x3Cu);  // 1111 then six zero bits past the end
  EXPECT_EQ(br.ReadBits(32), 0u);
  EXPECT_EQ(br.BitsConsumed(), 106u);
}

struct AscCase {
  const char* name;
  Bytes bytes;
  std::uint32_t lengthLow7;
  std::uint32_t objectType, frequency, channels;
  std::int32_t sbr;
};

std::vector<AscCase> AscCases() {
  std::vector<AscCase> cases;
  cases.push_back({"LcStereo44100", {0x12, 0x10}, 2, 2, 44100, 2, -1});
  // Explicit SBR: type 5, core at 24000, extension index 3, then AAC LC.
  cases.push_back({"ExplicitSbr", {0x2B, 0x11, 0x88}, 3, 2, 24000, 2, 1});
  {
    BitWriter w;  // backward-compatible SBR after an AAC LC core at 24000
    w.Put(2, 5).Put(6, 4).Put(2, 4).Put(0, 3).Put(0x2B7, 11).Put(5, 5).Put(1, 1).Put(3, 4);
    cases.push_back({"SyncExtensionSbr", w.bytes(), 5, 2, 24000, 2, 1});
  }
  {
    BitWriter w;  // the sync extension saying "no SBR"
    w.Put(2, 5).Put(6, 4).Put(2, 4).Put(0, 3).Put(0x2B7, 11).Put(5, 5).Put(0, 1);
    cases.push_back({"SyncExtensionWithoutSbr", w.bytes(), 5, 2, 24000, 2, 0});
  }
  {
    BitWriter w;  // the sync extension lies beyond the descriptor's length
    w.Put(2, 5).Put(6, 4).Put(2, 4).Put(0, 3).Put(0x2B7, 11).Put(5, 5).Put(1, 1);
    cases.push_back({"SyncExtensionOutsideLength", w.bytes(), 2, 2, 24000, 2, -1});
  }
  {
    BitWriter w;  // frequency index 15: a 24-bit frequency follows
    w.Put(2, 5).Put(15, 4).Put(12345, 24).Put(1, 4).Put(0, 3);
    cases.push_back({"ExplicitFrequency", w.bytes(), 5, 2, 12345, 1, -1});
  }
  for (std::uint32_t index : {12u, 13u, 14u}) {
    BitWriter w;
    w.Put(2, 5).Put(index, 4).Put(1, 4).Put(0, 3);
    cases.push_back({"UnassignedIndex", w.bytes(), 2, 2, 0, 1, -1});
  }
  {
    // Channel configuration 0: a program_config_element with one front
    // element, a matrix mixdown and a two-byte comment after its byte
    // alignment, then the sync extension. Only an exact walk of the element
    // finds the extension.
    BitWriter w;
    w.Put(2, 5).Put(4, 4).Put(0, 4).Put(0, 3);
    w.Put(0, 4).Put(1, 2).Put(4, 4);                                // tag, object type, index
    w.Put(1, 4).Put(0, 4).Put(0, 4).Put(0, 2).Put(0, 3).Put(0, 4);  // element counts
    w.Put(0, 1).Put(0, 1).Put(1, 1).Put(2, 2).Put(1, 1);            // mixdowns
    w.Put(1, 1).Put(0, 4);                                          // front: CPE, tag 0
    w.Align().Put(2, 8).Put('h', 8).Put('i', 8);                    // comment
    w.Put(0x2B7, 11).Put(5, 5).Put(1, 1).Put(3, 4);
    cases.push_back({"ProgramConfigElement", w.bytes(),
                     static_cast<std::uint32_t>(w.bytes().size()), 2, 44100, 0, 1});
  }
  {
    // SSC (28) in stereo with mode_ext 1: two more bits before the extension.
    BitWriter w;
    w.Put(28, 5).Put(3, 4).Put(2, 4).Put(1, 2).Put(2, 4).Put(0, 2).Put(1, 2).Put(0, 2);
    w.Put(0x2B7, 11).Put(5, 5).Put(1, 1).Put(6, 4);
    cases.push_back(
        {"Ssc", w.bytes(), static_cast<std::uint32_t>(w.bytes().size()), 28, 48000, 2, 1});
  }
  {
    // GASpecificConfig with a core coder delay and layer number (type 6).
    BitWriter w;
    w.Put(6, 5).Put(3, 4).Put(1, 4).Put(0, 1).Put(1, 1).Put(0x3FFF, 14).Put(0, 1).Put(5, 3);
    w.Put(0x2B7, 11).Put(5, 5).Put(1, 1).Put(6, 4);
    cases.push_back({"ScalableWithCoreDelay", w.bytes(),
                     static_cast<std::uint32_t>(w.bytes().size()), 6, 48000, 1, 1});
  }
  {
    // The escape object type 31: six more bits counting from 32 (here 34,
    // Layer-3), then a 48 kHz stereo stream.
    BitWriter w;
    w.Put(31, 5).Put(2, 6).Put(3, 4).Put(2, 4);
    cases.push_back(
        {"EscapeObjectType", w.bytes(), static_cast<std::uint32_t>(w.bytes().size()), 34, 48000, 2, -1});
  }
  {
    // Explicit SBR whose core type is written with the escape.
    BitWriter w;
    w.Put(5, 5).Put(6, 4).Put(2, 4).Put(3, 4).Put(31, 5).Put(10, 6);
    cases.push_back(
        {"SbrOverEscapedCore", w.bytes(), static_cast<std::uint32_t>(w.bytes().size()), 42, 24000, 2, 1});
  }
  return cases;
}

TEST(AudioSpecificConfig, DecodesCoreAndSbrSignalling) {
  for (const AscCase& c : AscCases()) {
    SCOPED_TRACE(c.name);
    const AudioSpecificConfig asc = DecodeAudioSpecificConfig(c.bytes, c.lengthLow7);
    EXPECT_EQ(asc.objectType, c.objectType);
    EXPECT_EQ(asc.frequency, c.frequency);
    EXPECT_EQ(asc.channelConfiguration, c.channels);
    EXPECT_EQ(asc.sbrFlag, c.sbr);
  }
}

TEST(AudioSpecificConfig, EmptyBytesReadAsZeros) {
  const AudioSpecificConfig asc = DecodeAudioSpecificConfig({}, 127);
  EXPECT_EQ(asc.objectType, 0u);
  EXPECT_EQ(asc.frequency, 96000u);
  EXPECT_EQ(asc.sbrFlag, -1);
}

TEST(Esds, AudioDescriptorFillsTheSummary) {
  MediaSummary summary;
  EsdsRecord rec;
  const Bytes payload = test::EsdsPayload(0x40, {0x12, 0x10});
  EXPECT_EQ(DecodeAudioEsds(ByteView(payload), rec, summary), ParseStatus::kDone);
  EXPECT_EQ(summary.channelCount, 2u);
  EXPECT_EQ(summary.sampleRate, 44100u);
  EXPECT_EQ(summary.audioObjectType, 0x40);
  EXPECT_EQ(summary.framesPerSample, 1u);
  EXPECT_EQ(summary.sbrFlag, 0);  // not signalled: absent
  EXPECT_EQ(rec.slConfigTag, 6);
  EXPECT_EQ(rec.slPredefined, 2);

  test::Session s;
  ShowEsdsRecord(s.doc, rec);
  const std::vector<std::string> expected = {
      "version       : 0 (0X00)",
      "flags         : 0 (0X000000)",
      "------ ES Descriptor -------------------",
      "   Tag        : 3 (0X03)",
      "   Tag Size   : 25 (0X19)",
      "   ES_ID      : 1 (0X0001)",
      "   StreamDependFlag: 0 (0 B)",
      "   URL Flag   : 0 (0 B)",
      "   Reserved   : 0 (0 B)",
      "   StreamPriority  : 0 (00000 B)",
      "-------- Decoder Config Descriptor -----",
      "      Tag         : 4 (0X04)",
      "      Tag Size    : 17 (0X11)",
      "      objectTypeIndication : MPEG-4 audio",
      "      Stream Type : 5 (000101 B)",
      "      UpStream    : 0 (0 B)",
      "      Reserved    : 1 (1 B)",
      "      Buffer Size : 6,144 (0X001800)",
      "      Max BitRate : 128,000 (0X0001F400)",
      "      Avg. BitRate: 96,000 (0X00017700)",
      "----------- Dec-Specific Info Descriptor",
      "         Tag          : 5 (0X05)",
      "         Tag Size     : 2 (0X02)",
      "         skip(2)",
      "----------- Sync Layer Config Descriptor",
      "         Tag         : 6 (0X06)",
      "         Tag Size    : 1 (0X01)",
      "         PreDefined  : 2 (0X02)",
  };
  EXPECT_EQ(s.doc.descriptionLines.toVector(), expected);
}

// A decoder-specific information of 130 bytes: two size bytes. The next
// descriptor follows all 130 bytes, not their low seven bits.
TEST(Esds, LongDecoderSpecificInfoIsSkippedWhole) {
  Bytes dsi = {0x12, 0x10};  // AAC LC, 44.1 kHz, stereo
  dsi.resize(130, 0);
  Bytes p = {0, 0, 0, 0, 3, 0x81, 0x1A, 0, 1, 0};   // ES_Descriptor of 154 bytes
  p.insert(p.end(), {4, 0x81, 0x12, 0x40, 0x15});  // DecoderConfig of 146 bytes
  p.insert(p.end(), {0, 0x18, 0, 0, 1, 0xF4, 0, 0, 1, 0x77, 0});
  p.insert(p.end(), {5, 0x81, 0x02});  // DecSpecificInfo of 130 bytes
  p.insert(p.end(), dsi.begin(), dsi.end());
  p.insert(p.end(), {6, 1, 2});
  MediaSummary summary;
  EsdsRecord rec;
  ASSERT_EQ(DecodeAudioEsds(ByteView(p), rec, summary), ParseStatus::kDone);
  EXPECT_EQ(rec.slConfigTag, 6);
  EXPECT_EQ(rec.slPredefined, 2);
  EXPECT_EQ(summary.sampleRate, 44100u);
  EXPECT_EQ(summary.channelCount, 2u);
  test::Session s;
  ShowEsdsRecord(s.doc, rec);
  const auto lines = s.doc.descriptionLines.toVector();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "         skip(130)"), lines.end());
}

TEST(Esds, ExplicitSbrIsReported) {
  MediaSummary summary;
  EsdsRecord rec;
  const Bytes payload = test::EsdsPayload(0x40, {0x2B, 0x11, 0x88});
  ASSERT_EQ(DecodeAudioEsds(ByteView(payload), rec, summary), ParseStatus::kDone);
  EXPECT_EQ(summary.sbrFlag, 1);
  EXPECT_EQ(summary.sampleRate, 24000u);
}

// A later plain AAC track is not reported as SBR because an earlier track
// ran at a high rate.
TEST(Esds, UnsignalledSbrIsAbsentWhateverTheEarlierRate) {
  MediaSummary summary;
  summary.sampleRate = 48000;
  summary.sbrFlag = 1;
  EsdsRecord rec;
  const Bytes payload = test::EsdsPayload(0x40, {0x12, 0x10});
  ASSERT_EQ(DecodeAudioEsds(ByteView(payload), rec, summary), ParseStatus::kDone);
  EXPECT_EQ(summary.sbrFlag, 0);
}

TEST(Esds, AudioDescriptorWithoutDecoderSpecificInfoStops) {
  MediaSummary summary;
  summary.channelCount = 7;
  EsdsRecord rec;
  const Bytes payload = test::EsdsPayload(0x40, {}, false);
  EXPECT_EQ(DecodeAudioEsds(ByteView(payload), rec, summary), ParseStatus::kStopped);
  EXPECT_EQ(summary.channelCount, 7u);
  EXPECT_EQ(rec.objectTypeIndication, 0x40);
  EXPECT_EQ(rec.slConfigTag, 0);
}

TEST(Esds, VideoDescriptorGivesObjectTypeAndHeaderSize) {
  const Bytes dsi(23, 0xAA);
  const Bytes withDsi = test::EsdsPayload(0x20, dsi);
  const Bytes withoutDsi = test::EsdsPayload(0x20, {}, false);
  struct Case {
    const Bytes* payload;
    const char* entry;
    std::uint8_t objectType;
    std::uint32_t headerSize;
  };
  const Case cases[] = {
      {&withDsi, "mp4v", 0x20, 23},
      {&withoutDsi, "mp4v", 0x20, 99},  // header size left as it was
      {&withDsi, "mp4s", 0, 99},        // a systems stream sets nothing
  };
  for (const Case& c : cases) {
    MediaSummary summary;
    summary.headerSize = 99;
    EsdsRecord rec;
    const std::uint32_t entry = ByteView(Bytes(c.entry, c.entry + 4)).fourcc(0);
    EXPECT_EQ(DecodeEsds(ByteView(*c.payload), entry, rec, summary), ParseStatus::kDone);
    EXPECT_EQ(summary.videoObjectType, c.objectType);
    EXPECT_EQ(summary.headerSize, c.headerSize);
    EXPECT_EQ(rec.slConfigTag, 6);  // found after the skipped information
  }
}

TEST(Esds, UnexpectedEsTagStopsWithZeros) {
  Bytes payload = test::EsdsPayload(0x20, {1, 2, 3});
  payload[4] = 0x04;
  MediaSummary summary;
  EsdsRecord rec;
  EXPECT_EQ(DecodeEsds(ByteView(payload), FourCC("mp4v"), rec, summary), ParseStatus::kStopped);
  EXPECT_EQ(rec.esTag, 4);
  EXPECT_EQ(rec.decoderConfigTag, 0);
  test::Session s;
  ShowEsdsRecord(s.doc, rec);
  const auto lines = s.doc.descriptionLines.toVector();
  ASSERT_EQ(lines.size(), 20u);  // no decoder-specific or SL block
  EXPECT_EQ(lines[12], "      Tag Size    : 0 (0X00)");
}

TEST(Esds, DependsOnAndUrlFieldsAreSkipped) {
  // flags 0xC5: stream dependence and URL set, priority 5.
  Bytes es = {0x00, 0x07, 0xC5, 0x00, 0x09, 0x03, 'a', 'b', 'c'};
  const Bytes sl = test::Descriptor(6, Bytes{2});
  es.insert(es.end(), sl.begin(), sl.end());
  Bytes payload = {0, 0, 0, 0};
  const Bytes d = test::Descriptor(3, es);
  payload.insert(payload.end(), d.begin(), d.end());
  MediaSummary summary;
  EsdsRecord rec;
  ASSERT_EQ(DecodeEsds(ByteView(payload), FourCC("mp4v"), rec, summary), ParseStatus::kDone);
  EXPECT_EQ(rec.esId, 7);
  EXPECT_EQ(rec.streamDependenceFlag, 1);
  EXPECT_EQ(rec.urlFlag, 1);
  EXPECT_EQ(rec.reservedFlag, 0);
  EXPECT_EQ(rec.streamPriority, 5);
  EXPECT_EQ(rec.dependsOnEsId, 9);
  EXPECT_EQ(rec.urlLength, 3);
  EXPECT_EQ(rec.decoderConfigTag, 0);
  EXPECT_EQ(rec.slConfigTag, 6);
}

TEST(Esds, ObjectTypeNames) {
  EXPECT_EQ(ObjectTypeName(0x40), "MPEG-4 audio");
  EXPECT_EQ(ObjectTypeName(0xF1), "H264 video");
  EXPECT_EQ(ObjectTypeName(0xF2), "H263 video");
  EXPECT_EQ(ObjectTypeName(0x6C), "JPEG video");
  EXPECT_EQ(ObjectTypeName(0xA5), "AC-3 audio");
  EXPECT_EQ(ObjectTypeName(0xA6), "E-AC-3 audio");
  EXPECT_EQ(ObjectTypeName(0xAD), "Opus audio");
  EXPECT_EQ(ObjectTypeName(0x00), "UnKnown Format");
  EXPECT_EQ(ObjectTypeName(0xFF), "UnKnown Format");
}

}  // namespace
}  // namespace tav
