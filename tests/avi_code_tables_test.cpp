// Names of AVI codes, play-time text and the decimal number patterns.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "avi/code_tables.h"
#include "avi/number_patterns.h"
#include "base/bytes.h"

namespace tav {
namespace {

// Each case wraps its call in a lambda, so one table can hold calls to different naming functions
// that all return a string. The expected texts show the formats. A known code is followed by the
// code itself in parentheses. A zero code, or a wave tag, is given in hex. An unknown wave tag
// gets a "code:" prefix. A compression value that is not known is shown as "UnKnown Type" with its
// hex.
TEST(AviCodeTables, Names) {
  const struct {
    std::function<std::string()> run;
    const char* expected;
  } cases[] = {
      {[] { return CodecDescription(FourCC("XVID")); }, "Xvid (MPEG-4)(XVID)"},
      {[] { return CodecDescription(FourCC("DIVX")); }, "MicroSoft MPEG-4 v1(DIVX)"},
      {[] { return CodecDescription(FourCC("div4")); }, "DivX MPEG-4 V3.2x Fast-Motio(div4)"},
      {[] { return CodecDescription(FourCC("WMV3")); }, "Microsoft Windows Media Video 9(WMV3)"},
      {[] { return CodecDescription(FourCC("H264")); }, "H.264/AVC(H264)"},
      {[] { return CodecDescription(FourCC("MJPG")); }, "Motion JPEG(MJPG)"},
      {[] { return CodecDescription(FourCC("vp90")); }, "VP9(vp90)"},
      {[] { return CodecDescription(FourCC("HEVC")); }, "H.265/HEVC(HEVC)"},
      {[] { return CodecDescription(FourCC("ABCD")); }, "알수 없음(ABCD)"},
      {[] { return CodecDescription(0); }, "알수 없음(0X00000000)"},
      {[] { return WaveFormatName(0x0055); }, "MPEGLAYER3 (ISO/MPEG Layer3 Format Tag)(0X0055)"},
      {[] { return WaveFormatName(0x0011); }, "DVI_ADPCM (Intel Corporation)(0X0011)"},
      {[] { return WaveFormatName(0x0000); }, "UNKNOWN (Microsoft Corporation)(0X0000)"},
      {[] { return WaveFormatName(0x2001); }, "DTS (Digital Theater System)(0X2001)"},
      {[] { return WaveFormatName(0x1500); }, "SOUNDSPACE_MUSICOMPRESS(AT&T Labs, Inc.)(0X1500)"},
      {[] { return WaveFormatName(0x0001); }, "PCM (Microsoft Corporation)(0X0001)"},
      {[] { return WaveFormatName(0x0161); },
       "WMAUDIO2 (Windows Media Audio, Microsoft Corporation)(0X0161)"},
      {[] { return WaveFormatName(0xF1AC); }, "FLAC (Xiph.Org Foundation)(0XF1AC)"},
      {[] { return WaveFormatName(0xFFFE); }, "EXTENSIBLE (Microsoft Corporation)(0XFFFE)"},
      {[] { return WaveFormatName(0x1234); }, "알수 없음(code:0X1234)"},
      {[] { return CompressionName(0x00000000); }, "BI_RGB"},
      {[] { return CompressionName(0x01000000); }, "BI_RLE8"},
      {[] { return CompressionName(0x05000000); }, "BI_PNG"},
      {[] { return CompressionName(0x06000000); }, "UnKnown Type (0X06000000)"},
      {[] { return CompressionName(FourCC("XVID")); }, "XVID"},
      {[] { return CompressionName(FourCC("H264")); }, "H264"},
      {[] { return CompressionName(FourCC("ABCD")); }, "UnKnown Type (0X41424344)"},
      {[] { return ChannelMaskText(0x3); }, "0X00000003 (FL FR)"},
      {[] { return ChannelMaskText(0x3FFFF); },
       "0X0003FFFF (FL FR FC LFE BL BR FLC FRC BC SL SR TC TFL TFC TFR TBL TBC TBR)"},
      {[] { return ChannelMaskText(0x80000000); }, "0X80000000 (other)"},
      {[] { return AviFlagNames(0x00000110); }, " AVI_HASINDEX, AVI_ISINTERLEAVED,"},
      {[] { return AviFlagNames(0x00030830); },
       " AVI_HASINDEX, AVI_MUSTUSEINDEX, AVI_TRUSTCKTYPE, AVI_WASCAPTUREFILE, AVI_COPYRIGHTED,"},
      {[] { return AviFlagNames(0x0000000F); }, ""},
      {[] { return IndexTypeName(0x00); }, "AVI_INDEX_OF_INDEXES"},
      {[] { return IndexTypeName(0x01); }, "AVI_INDEX_OF_CHUNKS"},
      {[] { return IndexTypeName(0x80); }, "AVI_INDEX_IS_DATA"},
      {[] { return IndexTypeName(0x02); }, "Unknown"},
      {[] { return IndexSubTypeName(0); }, "0"},
      {[] { return IndexSubTypeName(1); }, "AVI_INDEX_2FIELD"},
      {[] { return IndexSubTypeName(2); }, "Unknown"},
  };
  // EXPECT rather than ASSERT, so a wrong name is reported and the remaining cases still run.
  for (const auto& c : cases) EXPECT_EQ(c.run(), c.expected);
}

// The original rows keep their places; today's codes come after them, and
// none of those is found earlier in the table.
TEST(AviCodeTables, TablesKeepTheirRowsInOrder) {
  // The leading rows of each table are pinned in place. Rows past these counts must not repeat any
  // key or tag from earlier in the table.
  constexpr std::size_t kCodecRows = 27, kWaveRows = 134;
  const auto codecs = CodecTable();
  // ASSERT_GT stops the test before indexing when the table is too short. It also requires at
  // least one row after the pinned block.
  ASSERT_GT(codecs.size(), kCodecRows);
  EXPECT_EQ(codecs.front().key, FourCC("divx"));
  // Index 26 is the last pinned codec row, so its description must stay as written.
  EXPECT_EQ(codecs[kCodecRows - 1].description, "Microsoft Windows Media Video 9");
  // Every later codec row is compared with every row before it, later rows included. On failure,
  // the row index is printed.
  for (std::size_t i = kCodecRows; i < codecs.size(); ++i)
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(codecs[i].key, codecs[j].key) << i;
  // The same scheme applies to the wave format table, with 134 pinned rows. Rows 10 and 11 are
  // checked by name, and the last pinned row by tag.
  const auto wave = WaveFormatTable();
  ASSERT_GT(wave.size(), kWaveRows);
  EXPECT_EQ(wave[10].name, "DVI_ADPCM (Intel Corporation)");
  EXPECT_EQ(wave[11].name, "IMA_ADPCM (Intel Corporation)");
  EXPECT_EQ(wave[kWaveRows - 1].tag, 0x2001);
  // Ascending tags in both parts, 0x0011 the only one written twice.
  for (std::size_t i = 1; i < wave.size(); ++i)
    if (i != kWaveRows) EXPECT_TRUE(wave[i - 1].tag < wave[i].tag || wave[i].tag == 0x0011) << i;
  // Later wave tags are compared only against the pinned block. Repeats among the later rows are
  // already ruled out by the ascending check above, which skips only the join at kWaveRows.
  for (std::size_t i = kWaveRows; i < wave.size(); ++i)
    for (std::size_t j = 0; j < kWaveRows; ++j) EXPECT_NE(wave[i].tag, wave[j].tag) << i;
}

// The text is hours:minutes:seconds.milliseconds with the whole seconds in brackets. For example,
// 1513 frames at 25 per second is 60.52 s, giving "00:01:00.520", and the count rounds to 61. 10
// frames is 0.4 s, which rounds to 0. The hours field is not limited to two digits: 360000 frames
// at 1 per second gives "100:00:00.000".
TEST(AviCodeTables, FormatDuration) {
  const struct {
    std::uint32_t frames;
    float rate;
    const char* text;
    std::int32_t seconds;
  } cases[] = {
      {1500, 25.0f, "00:01:00.000 (60초)", 60},
      {1513, 25.0f, "00:01:00.520 (61초)", 61},
      {0, 25.0f, "00:00:00.000 (0초)", 0},
      {10, 25.0f, "00:00:00.400 (0초)", 0},  // under half a second
      {90000, 30000.0f / 1001.0f, "00:50:03.000 (3,003초)", 3003},
      {360000, 1.0f, "100:00:00.000 (360,000초)", 360000},
      // No video stream, or a frame rate of 0: no play time.
      {1500, -1.0f, "00:00:00.000 (0초)", 0},
      {1500, 0.0f, "00:00:00.000 (0초)", 0},
  };
  for (const auto& c : cases) {
    // The out value starts at -5, so each case proves FormatDuration writes it, including when
    // there is no play time.
    std::int32_t seconds = -5;
    EXPECT_EQ(FormatDuration(c.frames, c.rate, seconds), c.text) << c.frames << " " << c.rate;
    EXPECT_EQ(seconds, c.seconds) << c.frames << " " << c.rate;
  }
  // A tiny positive rate makes a huge play time that still fits.
  std::int32_t seconds = 0;
  // 0xFFFFFFFF frames at 1e-30 per second is far beyond the int32 range. The check only asks for a
  // large positive number, so the result must not wrap negative.
  FormatDuration(0xFFFFFFFF, 1e-30f, seconds);
  EXPECT_GT(seconds, 2000000000);
}

// From the cases, '#' is an optional digit and '0' a required one, and ',' groups thousands.
// Values round at the pattern's last decimal place. So 0.5 with "##.###" gives ".5" with no
// leading zero, 0.48 with "#0.0" gives "0.5", and 9.96 carries to "10.0". -0.04 rounds to "0.0"
// with no minus sign.
TEST(AviNumberPatterns, RoundToThePatternsLastPlace) {
  const struct {
    double value;
    const char* pattern;
    const char* text;
  } cases[] = {
      {25.0, "##.###", "25"},
      {29.97002997, "##.###", "29.97"},
      {23.976023976, "##.###", "23.976"},
      {0.5, "##.###", ".5"},
      {-1.0, "##.###", "-1"},
      {1.3333333, "#.#0", "1.33"},
      {1.5, "#.#0", "1.50"},
      {0.5, "#.#0", ".50"},
      {0.0, "#.#0", ".00"},
      {1.48, "#0.0", "1.5"},  // 1.48 is slightly less in binary
      {0.48, "#0.0", "0.5"},
      {2.0, "#0.0", "2.0"},
      {0.25, "#0.0", "0.3"},  // half away from zero
      {0.04, "#0.0", "0.0"},
      {9.96, "#0.0", "10.0"},
      {-0.04, "#0.0", "0.0"},
      {1234567.0, "###,##0", "1,234,567"},
      {0.0, "###,##0", "0"},
      {999.5, "###,##0", "1,000"},
  };
  // The value and pattern are streamed on failure, so a broken case can be told apart in the
  // output.
  for (const auto& c : cases)
    EXPECT_EQ(FormatNumberPattern(c.value, c.pattern), c.text) << c.value << " " << c.pattern;
  // FormatGroupedSigned puts the minus sign before the grouped digits.
  EXPECT_EQ(FormatGroupedSigned(-1234), "-1,234");
  EXPECT_EQ(FormatGroupedSigned(1000), "1,000");
}

}  // namespace
}  // namespace tav
