// Movie, track and media headers: decoding, the lines they show, and what
// they leave in the record of the track being walked.
#include <gtest/gtest.h>

#include "core/document.h"
#include "iso/boxes/headers.h"
#include "iso/walk/tables.h"
#include "output/format.h"
#include "support/inspect.h"
#include "support/iso_builders.h"

namespace tav {
namespace {

using test::Box;
using test::Bytes;
using Lines = std::vector<std::string>;

using test::BoxLines;

void Append(Lines& to, const Lines& more) {
  to.insert(to.end(), more.begin(), more.end());
}

// The nine matrix lines of the builders' matrix (identity with w = 1.0 in 2.30).
Lines MatrixLines() {
  Lines out;
  const char* values[] = {
      "65,536 (0X00010000)", "0 (0X00000000)",      "0 (0X00000000)",
      "0 (0X00000000)",      "65,536 (0X00010000)", "0 (0X00000000)",
      "0 (0X00000000)",      "0 (0X00000000)",      "1,073,741,824 (0X40000000)"};
  for (int i = 0; i < 9; ++i) out.push_back("   Matrix[" + std::to_string(i) + "]: " + values[i]);
  return out;
}

const Lines kZeroTimes = {"Creation Time : \n   1904-01-01\n   0 (0X00000000)",
                          "Modification Time: \n   1904-01-01\n   0 (0X00000000)"};

TEST(FormatDate1904, DateTimeAndMidnight) {
  EXPECT_EQ(FormatDate1904(0), "1904-01-01\n   ");
  EXPECT_EQ(FormatDate1904(3345152523u), "2010-01-01 01:02:03\n   ");
  EXPECT_EQ(FormatDate1904(0xFFFFFFFFu), "2040-02-06 06:28:15\n   ");
}

TEST(Mvhd, ShowsEveryField) {
  test::TempFile file(Box("moov", {test::Mvhd(1000, 5000, 2)}));
  test::Session s;
  s.Open(file.path());
  Lines expected = {
      "version  : 0 (0X00)",
      "flags    : 0 (0X000000)",
      "Creation Time : \n   2006-01-27 16:51:13\n   3,221,225,473 (0XC0000001)",
      "Modification Time: \n   2006-01-27 16:51:14\n   3,221,225,474 (0XC0000002)",
      "Timescale     : 1,000 (0X000003E8)",
      "Duration Time : 5,000 (0X00001388)",
      "Playback speed: 65,536 (0X00010000)",
      "Volume        : 256 (0X0100)",
  };
  for (int i = 0; i < 10; ++i)
    expected.push_back(Printf("   Reserved[%d]: %d (0X%02X)", i, i + 1, i + 1));
  Append(expected, MatrixLines());
  Append(expected, {
                       "Preview Time  : 100 (0X00000064)",
                       "Preview Duration : 200 (0X000000C8)",
                       "Still Poster  : 300 (0X0000012C)",
                       "Preview Time  : 400 (0X00000190)",
                       "Preview Duration : 500 (0X000001F4)",
                       "Current Time  : 600 (0X00000258)",
                       "Next Track ID : 2 (0X00000002)",
                   });
  EXPECT_EQ(BoxLines(s, 2), expected);
}

// Each track header shows its own track's size, whatever the other tracks hold.
TEST(Tkhd, EachTrackShowsItsOwnSize) {
  // Audio first (width 0), then video 176x144, then video 320x240.
  const Bytes moov = Box(
      "moov", {Box("trak", {test::Tkhd({.trackId = 1, .volume = 0x100})}),
               Box("trak", {test::Tkhd({.trackId = 2, .width = 176 << 16, .height = 144 << 16})}),
               Box("trak", {test::Tkhd({.trackId = 3, .width = 320 << 16, .height = 240 << 16})})});
  test::TempFile file(moov);
  test::Session s;
  s.Open(file.path());
  const auto& tracks = s.doc.iso->tracks;
  ASSERT_EQ(tracks.size(), 3u);
  EXPECT_EQ(tracks[1].width, 176u);
  EXPECT_EQ(tracks[2].height, 240u);
  EXPECT_EQ(tracks[2].trackId, 3u);

  Lines expected = {"version  : 0 (0X00)", "flags    : 3 (0X000003)"};
  Append(expected, kZeroTimes);
  Append(expected, {
                       "Track ID      : 2 (0X00000002)",
                       "Reserved      : 17 (0X00000011)",
                       "Duration      : 1,000 (0X000003E8)",
                       "   Reserved[0]: 34 (0X22)",
                       "   Reserved[1]: 51 (0X33)",
                       "Video Layer   : 0 (0X0000)",
                       "Alternate     : 0 (0X0000)",
                       "Audio volume  : 0 (0X0000)",
                       "Reserved      : 68 (0X0044)",
                   });
  Append(expected, MatrixLines());
  Append(expected,
         {"Video Width (176): 176 (0X00B00000>>16)", "Video Height(144): 144 (0X00900000>>16)"});
  EXPECT_EQ(BoxLines(s, 5), expected);

  // The first parentheses hold the track's own size.
  Lines audio = BoxLines(s, 3);
  EXPECT_EQ(audio[11], "Audio volume  : 256 (0X0100)");
  EXPECT_EQ(audio.back(), "Video Height(0): 0 (0X00000000>>16)");
  EXPECT_EQ(BoxLines(s, 7).back(), "Video Height(240): 240 (0X00F00000>>16)");
}

TEST(Mdhd, LanguageDatesAndTheTrackTimescale) {
  Bytes p;
  test::PutU32BE(p, 3345152523u);  // 2010-01-01 01:02:03
  test::PutU32BE(p, 3345148800u);  // 2010-01-01, midnight
  test::PutU32BE(p, 44100);
  test::PutU32BE(p, 88200);
  test::PutU16BE(p, test::LanguageField("und"));
  test::PutU16BE(p, 7);
  const Bytes trak =
      Box("trak", {test::Tkhd({.duration = 2000}), Box("mdia", {test::FullBox("mdhd", 0, 0, p)})});
  test::TempFile file(Box("moov", {trak}));
  test::Session s;
  s.Open(file.path());
  EXPECT_EQ(BoxLines(s, 5),
            (Lines{
                "version  : 0 (0X00)",
                "flags    : 0 (0X000000)",
                "Creation Time : \n   2010-01-01 01:02:03\n   3,345,152,523 (0XC762FA0B)",
                "Modification Time: \n   2010-01-01\n   3,345,148,800 (0XC762EB80)",
                "Timescale     : 44,100 (0X0000AC44)",
                "Duration Time : 88,200 (0X00015888)",
                "Pad           : 0 (0X00)",
                "   Language0  : 21 (10101 B)",
                "   Language1  : 14 (01110 B)",
                "   Language2  : 4 (00100 B)",
                "Quality       : 7 (0X0007)",
            }));
  // After the media header the track's duration is in the media timescale.
  EXPECT_EQ(s.doc.iso->currentEntry.duration, 88200u);
  EXPECT_EQ(s.doc.iso->currentEntry.timescale, 44100u);
}

// Version 1 widens the times and the duration to 64 bits: with values that
// fit 32 bits, every line but the version is what version 0 shows.
// A recording cut short inside its track header: the fields the file
// still holds are shown with their bytes, the others as missing, not as 0.
TEST(Tkhd, FieldsPastTheEndOfTheFileAreMissing) {
  Bytes tkhd = test::Tkhd({.trackId = 7, .duration = 900, .width = 320 << 16});
  const Bytes whole = Box("moov", {Box("trak", {tkhd})});
  // Cut 16 bytes into the payload: version/flags, the two times, the track ID.
  const Bytes cut(whole.begin(), whole.begin() + 8 + 8 + 8 + 16);
  test::TempFile file(cut);
  test::Session s;
  s.Open(file.path());
  s.Select(3);
  const Lines lines = BoxLines(s, 3);
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[4], "Track ID      : 7 (0X00000007)");
  EXPECT_EQ(lines[5], "Reserved      : (missing)");
  EXPECT_EQ(lines.back(), "Video Height(0): 0 (0X00000000>>16) (missing)");
  const auto& ranges = s.ui.descriptionRanges;
  EXPECT_EQ(ranges[4 + 4], (ByteRange{8 + 8 + 8 + 12, 4}));  // the track ID's bytes
  EXPECT_TRUE(ranges[4 + 5].empty());
}

TEST(Headers, Version1ShowsWhatVersion0ShowsForTheSameValues) {
  const auto movie = [](std::uint8_t v) {
    return Box("moov", {test::Mvhd(600, 1234, 2, v),
                        Box("trak", {test::Tkhd({.version = v, .trackId = 5, .duration = 777,
                                                 .creation = 3345152523u, .width = 176 << 16,
                                                 .height = 144 << 16}),
                                     Box("mdia", {test::Mdhd(44100, 88200, "eng", v)})})});
  };
  test::TempFile v0(movie(0)), v1(movie(1));
  test::Session s0, s1;
  s0.Open(v0.path());
  s1.Open(v1.path());
  for (int node : {2, 4, 6}) {  // mvhd, tkhd, mdhd
    Lines expected = BoxLines(s0, node);
    ASSERT_GT(expected.size(), 4u);
    expected[0] = "version  : 1 (0X01)";
    EXPECT_EQ(BoxLines(s1, node), expected) << node;
  }
  ASSERT_EQ(s1.doc.iso->tracks.size(), 1u);
  const IsoTrack& track = s1.doc.iso->tracks[0];
  EXPECT_EQ(track.trackId, 5u);
  EXPECT_EQ(track.width, 176u);
  EXPECT_EQ(track.timescale, 44100u);
  EXPECT_EQ(track.duration, 88200u);
}

TEST(Headers, Version1TimesAndDurationsPast32Bits) {
  constexpr std::uint64_t kLong = 0x100000005ull;  // 4,294,967,301
  const Bytes moov =
      Box("moov", {test::Mvhd(1000, kLong, 2, 1),
                   Box("trak", {test::Tkhd({.version = 1, .duration = kLong + 1,
                                            .creation = 0x1000000000ull}),
                                Box("mdia", {test::Mdhd(48000, kLong + 2, "eng", 1)})})});
  test::TempFile file(moov);
  test::Session s;
  s.Open(file.path());
  const Lines mvhd = BoxLines(s, 2);
  EXPECT_EQ(mvhd[5], "Duration Time : 4,294,967,301 (0X100000005)");
  EXPECT_EQ(mvhd.back(), "Next Track ID : 2 (0X00000002)");
  const Lines tkhd = BoxLines(s, 4);
  // 2^36 seconds after 1904.
  EXPECT_EQ(tkhd[2], "Creation Time : \n   4081-08-18 07:32:16\n   68,719,476,736 (0X1000000000)");
  EXPECT_EQ(tkhd[6], "Duration      : 4,294,967,302 (0X100000006)");
  const Lines mdhd = BoxLines(s, 6);
  EXPECT_EQ(mdhd[5], "Duration Time : 4,294,967,303 (0X100000007)");
  EXPECT_EQ(mdhd[7], "   Language0  : 5 (00101 B)");
  EXPECT_EQ(s.doc.iso->currentEntry.duration, kLong + 2);
  // The largest time still gives a date (held at 2^62 seconds, year 146,138,514,...).
  EXPECT_EQ(FormatDate1904(~std::uint64_t{0}).substr(0, 7), "1461385");
}

TEST(Headers, FieldsBeyondAShortBoxDecodeAsZero) {
  // The movie header fills the scratch buffer first; the track header that
  // follows holds only version/flags, two times and the track ID, so its
  // duration and width lie where the movie header's rate and preview
  // duration were read.
  Bytes p;
  test::PutU32BE(p, 0);
  test::PutU32BE(p, 0);
  test::PutU32BE(p, 4);
  const Bytes moov =
      Box("moov", {test::Mvhd(1000, 5000, 2), Box("trak", {test::FullBox("tkhd", 0, 0, p)})});
  test::TempFile file(moov);
  test::Session s;
  s.Open(file.path());
  const TkhdRecord& tkhd = s.doc.iso->tables.tkhdTable.At(0);
  EXPECT_EQ(tkhd.trackId, 4u);
  EXPECT_EQ(tkhd.duration, 0u);
  EXPECT_EQ(tkhd.width, 0u);
  EXPECT_EQ(tkhd.matrix[0], 0u);
}

// A box repeated in one file shows its own values, never those of the last
// box of its type; a box cut to its header shows every field missing and
// leaves the boxes after it their own rows.
TEST(Headers, RepeatedBoxesShowTheirOwnRecords) {
  // An initial object descriptor: tag, one-byte length, OD ID, five profile levels.
  const auto iods = [](std::uint8_t odProfile) {
    return test::FullBox("iods", 0, 0,
                         Bytes{0x10, 7, 0x00, 0x4F, odProfile, 0xFF, 0xFF, 0xFF, 0xFF});
  };
  const Bytes twoFtyp = test::Concat(
      {test::Ftyp("isom", 0, {"mp41"}), test::Ftyp("mp42", 0, {"isom", "mp42", "avc1"})});
  struct Case {
    const char* name;
    Bytes file;
    int node;
    Lines expected;  // its lines, all of them
  } cases[] = {
      {"first of two ftyp, 20 and 28 bytes",
       twoFtyp,
       1,
       {"Major brand : isom (0X69736F6D)", "Major version : 0 (0X0000)",
        "Minor version : 0 (0X0000)", "Compatible brand : ", "   mp41 (0X6D703431)"}},
      {"second of two ftyp",
       twoFtyp,
       2,
       {"Major brand : mp42 (0X6D703432)", "Major version : 0 (0X0000)",
        "Minor version : 0 (0X0000)", "Compatible brand : ", "   isom (0X69736F6D)",
        "   mp42 (0X6D703432)", "   avc1 (0X61766331)"}},
      {"first of two iods",
       Box("moov", {iods(0x01), iods(0x02)}),
       2,
       {"version  : 0 (0X00)", "flags    : 0 (0X000000)", "IOD Type Tag  : 16 (0X10)",
        "sizeOfInstance:7 (0X07)", "OD ID         : 79 (0X004F)",
        "OD Profile Level      : 1 (0X01)", "Scen Profile Level    : 255 (0XFF)",
        "Audio Profile Level   : 255 (0XFF)", "Video Profile Level   : 255 (0XFF)",
        "Graphics Profile Level: 255 (0XFF)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempFile file(c.file);
    test::Session s;
    s.Open(file.path());
    EXPECT_EQ(BoxLines(s, c.node), c.expected);
  }

  // Lines picked from longer displays: line index and text.
  struct Picked {
    const char* name;
    Bytes file;
    int node;
    std::size_t line;
    std::string expected;
  } picked[] = {
      {"first of two mvhd", Box("moov", {test::Mvhd(1000, 5000, 2), test::Mvhd(600, 300, 9)}), 2, 4,
       "Timescale     : 1,000 (0X000003E8)"},
      {"second of two mvhd", Box("moov", {test::Mvhd(1000, 5000, 2), test::Mvhd(600, 300, 9)}), 3,
       4, "Timescale     : 600 (0X00000258)"},
      {"tkhd cut to its header",
       Box("moov", {Box("trak", {Box("tkhd", Bytes{}), test::Tkhd({.trackId = 5})})}), 3, 4,
       "Track ID      : (missing)"},
      {"tkhd after one cut to its header",
       Box("moov", {Box("trak", {Box("tkhd", Bytes{}), test::Tkhd({.trackId = 5})})}), 4, 4,
       "Track ID      : 5 (0X00000005)"},
      {"mdhd after two cut to their header",
       Box("moov", {Box("trak", {Box("mdia", {Box("mdhd", Bytes{}), Box("mdhd", Bytes{}),
                                              test::Mdhd(90000, 10)})})}),
       6, 4, "Timescale     : 90,000 (0X00015F90)"},
  };
  for (const Picked& c : picked) {
    SCOPED_TRACE(c.name);
    test::TempFile file(c.file);
    test::Session s;
    s.Open(file.path());
    const Lines lines = BoxLines(s, c.node);
    ASSERT_GT(lines.size(), c.line);
    EXPECT_EQ(lines[c.line], c.expected);
  }
}

// The compatible brands of a file type box are a listing made when read,
// each line naming its four bytes.
TEST(Ftyp, BrandLinesNameTheirBytes) {
  test::TempFile file(test::Ftyp("isom", 0x200, {"isom", "iso2", "avc1", "mp41"}));
  test::Session s;
  s.Open(file.path());
  s.Select(1);
  const Lines& lines = s.ui.description;
  const auto& ranges = s.ui.descriptionRanges;
  ASSERT_EQ(lines.size(), 4u + 4u + 4u);
  ASSERT_EQ(ranges.size(), lines.size());
  EXPECT_EQ(lines[8], "   isom (0X69736F6D)");
  EXPECT_EQ(lines[11], "   mp41 (0X6D703431)");
  EXPECT_EQ(ranges[8], (ByteRange{16, 4}));
  EXPECT_EQ(ranges[11], (ByteRange{28, 4}));
}

}  // namespace
}  // namespace tav
