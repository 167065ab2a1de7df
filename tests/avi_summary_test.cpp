// The AVI summary in FILEInfo: the worked examples, AVIX files, and files
// without video or with a play time under half a second.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "output/format.h"
#include "avi/tables.h"
#include "support/builders.h"
#include "support/inspect.h"
#include "support/riff_builders.h"

namespace tav {
namespace {

using test::Bytes;
using test::Chunk;
using test::ChunkWithSize;
using test::Concat;
using test::List;
using test::Riff;
using Lines = std::vector<std::string>;

// The raw bytes of a text with no chunk header, used for the RIFF form type and for the ISFT
// payload.
Bytes Form(std::string_view form) {
  return Bytes(form.begin(), form.end());
}

// A 320 x 240 XVID video stream whose strh length is the given frame count.
Bytes VideoStrl(std::uint32_t length) {
  return List("strl", {test::Strh({.length = length}), test::StrfVideo(320, 240, "XVID")});
}

// MP3 (format 0x55), stereo at 44,100 Hz with 16,000 bytes a second, which the summary shows as
// 16,000 × 8 / 1000 = 128 kbps.
Bytes AudioStrl() {
  return List("strl", {test::Strh({.type = "auds", .handler = "mp3 "}),
                       test::StrfAudio(0x55, 2, 44100, 16000)});
}

// Video index entries, key frames at the given entry numbers.
Bytes Idx1WithKeys(std::uint32_t entries, const std::vector<std::uint32_t>& keys) {
  std::vector<test::Idx1Item> items;
  // Entry i sits at offset 4 + 16 * i and holds 8 bytes; flag 0x10 marks it key. For example, 76
  // entries with keys {0, 25, 75} give 3 key frames.
  for (std::uint32_t i = 0; i < entries; ++i) {
    const bool key = std::find(keys.begin(), keys.end(), i) != keys.end();
    items.push_back({"00dc", key ? 0x10u : 0u, 4 + 16 * i, 8});
  }
  return test::Idx1(items);
}

// Opens the bytes as a temporary file and requires the AVI format flag and no red line. Returns
// the summary's text lines.
Lines Summary(const Bytes& content) {
  test::TempFile file(content, "clip.avi");
  test::Session s;
  s.Open(file.path());
  EXPECT_EQ(s.doc.file.formatFlags, 4u);
  Lines out;
  for (const auto& l : test::SummaryInfo(s)) {
    EXPECT_FALSE(l.red);
    out.push_back(l.text);
  }
  // Selecting the root again writes the same summary.
  s.Select(0);
  Lines again;
  for (const auto& l : test::SummaryInfo(s)) again.push_back(l.text);
  EXPECT_EQ(again, out);
  return out;
}

// Returns "(none)" when no line has the prefix, so callers compare against that text.
std::string LineStartingWith(const Lines& lines, std::string_view prefix) {
  for (const auto& l : lines)
    if (l.rfind(prefix, 0) == 0) return l;
  return "(none)";
}

// Play time is 1500 / 25 = 60 s, and 7,500,000 / 60 = 125,000 bytes a second, shown as 125 KCPS
// and 1,000 kbps. The video rate of 872 kbps is that total less the 128 kbps audio. Key frames at
// 0, 25 and 75 give gaps of 1.0 s and 2.0 s: mean 1.5, deviation 0.5, maximum 2.0.
TEST(AviSummary, WorkedExample) {
  // 1500 frames at 25 frames per second in a RIFF whose size field says
  // 7,500,000; key frames at video entries 0, 25 and 75.
  const Bytes payload = Concat(
      {Form("AVI "),
       List("hdrl", {test::Avih({.totalFrames = 1500, .streams = 2, .width = 320, .height = 240}),
                     VideoStrl(1500), AudioStrl()}),
       List("INFO", {Chunk("ISFT", Form("Lavf"))}), Idx1WithKeys(76, {0, 25, 75})});
  // The size field is set to 7,500,000 whatever the payload's length, so the real-size line and
  // the data-size line differ.
  const Bytes file = ChunkWithSize("RIFF", 7500000, payload);
  EXPECT_EQ(Summary(file),
            (Lines{
                "* AVI Header(AVIX) 정보",
                "  실제 파일의 크기   : " + FormatGrouped(file.size()) + " 바이트 ",
                "  파일 데이터 크기   : 7,500,000 바이트",
                "  재생 시간 (초)     : 00:01:00.000 (60초)",
                "  평균 데이터 전송률 : 125 KCPS (1,000kbps)",
                "  제작툴 : Lavf",
                "",
                "* Video Stream 정보",
                "  프레임 속도        : 25 Frame/초",
                "  평균 비트 전송률   : 872kbps",
                "  크기 (비율)        : 320 x 240 (1.33 : 1)",
                "  BITMAP 크기        : 320 x 240",
                "  압축 코덱 (FourCC) : Xvid (MPEG-4)(XVID)",
                "  Stream Length      : 1,500",
                "",
                "* Audio Stream 정보",
                "  비트 전송률        : 128 kbps",
                "  샘플 비율          : 44,100 Hz",
                "  음악 채널 수       : 2",
                "  압축 코덱          : MPEGLAYER3 (ISO/MPEG Layer3 Format Tag)(0X0055)",
                "",
                "* 기타 정보",
                "  AVI 파일 속성      : AVI_HASINDEX, AVI_ISINTERLEAVED, AVI_TRUSTCKTYPE,",
                "  인덱스 정보        : 전체프레임-1500/키프레임-3",
                "  키프레임 정보      : (평균:1.5초 표준편차:0.5초 최대:2.0초)",
            }));
}

// Two video and two audio streams: each strf shows its own stream, and the
// summary has one block per stream in stream order, each with its values.
TEST(AviSummary, EveryStreamShowsItsOwnValues) {
  // Four streams in the order video, video, audio, audio. In idx1, stream 0 has one key entry of
  // 75,000 bytes and stream 1 has a key and a non-key entry totalling 157,500 bytes. Stream 2 has
  // one entry.
  const Bytes payload = Concat(
      {Form("AVI "),
       List("hdrl",
            {test::Avih({.totalFrames = 1500, .streams = 4, .width = 320, .height = 240}),
             List("strl", {test::Strh({.length = 1500}), test::StrfVideo(320, 240, "XVID")}),
             List("strl", {test::Strh({.handler = "MJPG", .rate = 50, .length = 3000}),
                           test::StrfVideo(176, 144, "MJPG")}),
             AudioStrl(),
             List("strl", {test::Strh({.type = "auds", .handler = std::string_view("\0\0\0\0", 4)}),
                           test::StrfAudio(1, 1, 8000, 16000)})}),
       test::Idx1({{"00dc", 0x10, 4, 75000}, {"01dc", 0x10, 8, 150000}, {"01dc", 0, 12, 7500},
                   {"02wb", 0, 16, 100}})});
  test::TempFile file(ChunkWithSize("RIFF", 7500000, payload), "clip.avi");
  test::Session s;
  s.Open(file.path());
  // Searching from the node after the first strf finds the second strf, the MJPG stream's 176 x
  // 144 bitmap.
  const int strf2 = s.FindNode("strf", s.FindNode("strf", 1) + 1);
  s.Select(strf2);
  EXPECT_EQ(s.ui.description[7], "Width            : 176 (0X000000B0)");
  const int strf4 = s.FindNode("strf", s.FindNode("strf", strf2 + 1) + 1);
  s.Select(strf4);
  EXPECT_EQ(s.ui.description[8], "Sample Rate       : 8,000 (0X00001F40)");
  // strh.at(1) is the second stream, whose totals come from its two 01dc idx1 entries.
  const StrhRecord& second = s.doc.avi->strh.at(1);
  EXPECT_EQ(second.indexEntries, 2u);
  EXPECT_EQ(second.indexKeyFrames, 1u);
  EXPECT_EQ(second.indexBytes, 157500u);
  const Lines lines = Summary(ChunkWithSize("RIFF", 7500000, payload));
  // Drops the file's header block at the front and the closing block at the back. This leaves the
  // four stream blocks, each opened by a blank line.
  const Lines streams(lines.begin() + 6, lines.end() - 5);
  // Each video rate is that stream's index bytes over the 30 s play time: 75,000 × 8 / 30 = 20
  // kbps and 157,500 × 8 / 30 = 42 kbps. The second block's size comes from the main header, while
  // its ratio, 176 / 144 ≈ 1.22, comes from its bitmap.
  EXPECT_EQ(streams, (Lines{
                         "",
                         "* Video Stream 정보",
                         "  프레임 속도        : 25 Frame/초",
                         // 1,500 frames at the last video stream's 50 frames/s: 30 s.
                         "  평균 비트 전송률   : 20kbps",
                         "  크기 (비율)        : 320 x 240 (1.33 : 1)",
                         "  BITMAP 크기        : 320 x 240",
                         "  압축 코덱 (FourCC) : Xvid (MPEG-4)(XVID)",
                         "  Stream Length      : 1,500",
                         "",
                         "* Video Stream 정보",
                         "  프레임 속도        : 50 Frame/초",
                         "  평균 비트 전송률   : 42kbps",
                         "  크기 (비율)        : 320 x 240 (1.22 : 1)",
                         "  BITMAP 크기        : 176 x 144",
                         "  압축 코덱 (FourCC) : Motion JPEG(MJPG)",
                         "  Stream Length      : 3,000",
                         "",
                         "* Audio Stream 정보",
                         "  비트 전송률        : 128 kbps",
                         "  샘플 비율          : 44,100 Hz",
                         "  음악 채널 수       : 2",
                         "  압축 코덱          : MPEGLAYER3 (ISO/MPEG Layer3 Format Tag)(0X0055)",
                         "",
                         "* Audio Stream 정보",
                         "  비트 전송률        : 128 kbps",
                         "  샘플 비율          : 8,000 Hz",
                         "  음악 채널 수       : 1",
                         "  압축 코덱          : PCM (Microsoft Corporation)(0X0001)",
                     }));
}

// The video strl comes after the audio one, so the play time must come from the stream found by
// its type. Its 1500 frames at 25 a second give 60 s, not the 750 that avih counts.
TEST(AviSummary, AvixPartsAddUpAndPlayTimeComesFromTheVideoStream) {
  // The main header counts the first RIFF's 750 frames; the stream has 1500.
  const Bytes avi = Riff(
      "AVI ", {List("hdrl", {test::Avih({.totalFrames = 750}), AudioStrl(), VideoStrl(1500)})});
  // An AVIX part holding only an empty movi list.
  const Bytes avix = Riff("AVIX", {List("movi", {})});
  // Each part's data size is its RIFF size field, which is the part's length less its 8-byte
  // header. The data-size line adds both parts, hence the 16.
  const std::string a = FormatGrouped(avi.size() - 8);
  const std::string x = FormatGrouped(avix.size() - 8);
  const Lines lines = Summary(Concat({avi, avix}));
  EXPECT_EQ(lines[2],
            "  파일 데이터 크기   : " + FormatGrouped(avi.size() + avix.size() - 16) + " 바이트");
  EXPECT_EQ(lines[3], "     (AVI + AVIX)    : (" + a + " + " + x + ") 바이트");
  EXPECT_EQ(lines[4], "  재생 시간 (초)     : 00:01:00.000 (60초)");
}

TEST(AviSummary, NoVideoStreamOrShortPlayTimeNeedsNoDivision) {
  // Audio only: with no video stream, play time and rates are 0 without dividing, the frame rate
  // is -1 and the bitmap is 0 x 0. The index total of 1500 comes from avih, while the key count of
  // 3 comes from idx1. Under half a second: 10 frames at 25 a second are 0.4 s, shown as 0 whole
  // seconds with rates of 0; keys 0 and 5 give one 0.2 s gap.
  const struct {
    const char* what;
    Bytes content;
    Lines expected;  // lines that must appear
    // A prefix that no summary line may start with.
    const char* absent;
  } cases[] = {
      {"audio only, video entries in the index",
       Riff("AVI ", {List("hdrl", {test::Avih({.totalFrames = 1500}), AudioStrl()}),
                     Idx1WithKeys(30, {0, 10, 20})}),
       {"  재생 시간 (초)     : 00:00:00.000 (0초)", "  평균 데이터 전송률 : 0 KCPS (0kbps)",
        "  프레임 속도        : -1 Frame/초", "  평균 비트 전송률   : 0kbps",
        "  BITMAP 크기        : 0 x 0", "  비트 전송률        : 128 kbps",
        "  인덱스 정보        : 전체프레임-1500/키프레임-3"},
       "  키프레임 정보"},
      {"under half a second",
       Riff("AVI ", {List("hdrl", {test::Avih({.totalFrames = 10}), VideoStrl(10)}),
                     Idx1WithKeys(10, {0, 5})}),
       {"  재생 시간 (초)     : 00:00:00.400 (0초)", "  평균 데이터 전송률 : 0 KCPS (0kbps)",
        "  평균 비트 전송률   : 0kbps",
        "  키프레임 정보      : (평균:0.2초 표준편차:0.0초 최대:0.2초)"},
       "(none)"},
      {"one key frame",
       Riff("AVI ", {List("hdrl", {test::Avih({.totalFrames = 50}), VideoStrl(50)}),
                     Idx1WithKeys(50, {0})}),
       {"  키프레임 정보      : 1개의 키프레임만 존재합니다"},
       "(none)"},
      {"no index",
       Riff("AVI ", {List("hdrl", {test::Avih({.totalFrames = 50}), VideoStrl(50)})}),
       {"  인덱스 정보        : 전체프레임-50/키프레임-0"},
       "  키프레임 정보"},
      // 0xFFFFFFFF * 8 wraps at 32 bits.
      {"the largest audio byte rate",
       Riff("AVI ",
            {List("hdrl", {test::Avih({}),
                           List("strl", {test::Strh({.type = "auds", .handler = "mp3 "}),
                                         test::StrfAudio(0x55, 2, 44100, 0xFFFFFFFF)})})}),
       {"  비트 전송률        : 34359738 kbps"},
       "(none)"},
  };
  // For the largest byte rate: 4,294,967,295 × 8 = 34,359,738,360, and over 1000 that is
  // 34,359,738, a value beyond any 32-bit product.
  for (const auto& c : cases) {
    const Lines lines = Summary(c.content);
    for (const auto& want : c.expected)
      EXPECT_NE(std::find(lines.begin(), lines.end(), want), lines.end()) << c.what << ": " << want;
    // LineStartingWith gives "(none)" exactly when no line starts with the prefix. A prefix of
    // "(none)" matches no line, so those cases check only their expected lines.
    EXPECT_EQ(LineStartingWith(lines, c.absent), "(none)") << c.what;
  }
  // Without a video stream the video section ends after the bitmap size.
  const Lines audioOnly = Summary(cases[0].content);
  const auto bitmap = std::find(audioOnly.begin(), audioOnly.end(), "  BITMAP 크기        : 0 x 0");
  ASSERT_NE(bitmap, audioOnly.end());
  EXPECT_EQ(*(bitmap + 1), "");
  EXPECT_EQ(*(bitmap + 2), "* Audio Stream 정보");
}

}  // namespace
}  // namespace tav
