// The ISO media summary in FILEInfo, with its red lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "iso/report/media_summary.h"
#include "support/inspect.h"

namespace tav {
namespace {

// One entry per FILEInfo line; text and red stay index-aligned.
struct Shown {
  std::vector<std::string> text;
  std::vector<bool> red;
};

// A "left over" line is added first, and the expected outputs omit it, so writing the summary must
// replace earlier FILEInfo lines.
Shown Summarise(std::uint32_t flags, const MediaSummary& m, std::uint32_t w = 0,
                std::uint32_t h = 0) {
  test::Session s;
  s.doc.file.fullName = "/data/clip.mp4";
  s.ui.InfoAppendLine("left over");
  WriteIsoMediaSummary(s.doc, flags, m, w, h);
  Shown out;
  for (const auto& line : s.ui.info) {
    out.text.push_back(line.text);
    out.red.push_back(line.red);
  }
  return out;
}

TEST(IsoSummary, VideoAndAacAudio) {
  MediaSummary m;
  m.videoSampleCount = 300;
  m.syncSampleCount = 25;
  m.videoTotalSize = 1234567;
  m.headerSize = 0;
  // The expected output shows 0xF1 as H264 video and 0x40 as MPEG-4 audio. The total of 1234567 is
  // printed as 1,234,567.
  m.videoObjectType = 0xF1;
  m.audioObjectType = 0x40;
  m.channelCount = 2;
  m.sampleRate = 44100;
  m.timeScale = 44100;
  m.framesPerSample = 1;
  const Shown s = Summarise(1, m, 320, 240);
  const std::vector<std::string> expected = {
      "[VIDEO Info]",
      "File Name : /data/clip.mp4",
      "Video Format : H264 video",
      "Resolution : 320 * 240",
      "   Sync Sample Count(I-Frames): 25",
      "   Sample Count(I/P-Frames) : 300",
      "   Total Sample Size(Byte)  : 1,234,567",
      "   Header Size(Byte)        : 0",
      "----------------------------------------",
      "[Audio Info]",
      "   Audio Format     : MPEG-4 audio",
      "   Channel Count    : 2",
      "   Sample Rate      : 44100",
      "   Time Scale       : 44100",
      "   Frame per Sample : 1",
  };
  EXPECT_EQ(s.text, expected);
  EXPECT_EQ(s.red, std::vector<bool>(expected.size(), false));
}

TEST(IsoSummary, UnusualSyncSampleCountsAreRed) {
  // With 10000 samples, counts of 0 and 3 are red, 4 through 5461 are not, and 5462 and above are
  // red. Only the sync line ever turns red.
  const std::pair<std::uint32_t, bool> cases[] = {{0, true},     {3, true},    {4, false},
                                                  {5461, false}, {5462, true}, {6000, true}};
  for (const auto& [count, red] : cases) {
    MediaSummary m;
    m.videoSampleCount = 10000;
    m.syncSampleCount = count;
    const Shown s = Summarise(1, m);
    ASSERT_EQ(s.text[4].rfind("   Sync Sample Count(I-Frames): ", 0), 0u);
    EXPECT_EQ(s.red[4], red) << count;
    EXPECT_EQ(std::count(s.red.begin(), s.red.end(), true), red ? 1 : 0) << count;
  }
}

// A nonzero amrIndicator with no video prints AMR and the red not-found line, while the separator
// after it stays plain.
TEST(IsoSummary, AmrOnlyFile) {
  MediaSummary m;
  m.amrIndicator = 8;
  m.channelCount = 1;
  m.sampleRate = 8000;
  m.timeScale = 8000;
  m.framesPerSample = 1;
  const Shown s = Summarise(1, m);
  const std::vector<std::string> expected = {
      "[VIDEO Info]",
      "File Name : /data/clip.mp4",
      "   Video Sample Not FOUND!!!!",
      "----------------------------------------",
      "[Audio Info]",
      "   Audio Format     : AMR",
      "   Channel Count    : 1",
      "   Sample Rate      : 8000",
      "   Time Scale       : 8000",
      "   Frame per Sample : 1",
  };
  EXPECT_EQ(s.text, expected);
  EXPECT_TRUE(s.red[2]);
  EXPECT_FALSE(s.red[3]);
}

TEST(IsoSummary, MissingMovieBox) {
  // Flag value 2 stops after the file name with a single red line, whatever the summary holds.
  const Shown s = Summarise(2, MediaSummary{});
  const std::vector<std::string> expected = {"[VIDEO Info]", "File Name : /data/clip.mp4",
                                             "   Moov_Box Not FOUND!!!!"};
  EXPECT_EQ(s.text, expected);
  EXPECT_EQ(s.red, (std::vector<bool>{false, false, true}));
}

TEST(IsoSummary, SbrDoublesTheRateAndNoAudioShowsTheReset) {
  MediaSummary m;
  m.sbrFlag = 1;
  m.sampleRate = 24000;
  // With sbrFlag set, the rate line reads "24000 * 2", showing the doubling as text rather than as
  // a computed value.
  EXPECT_EQ(Summarise(1, m).text[7], "   Sample Rate(SBR) : 24000 * 2");
  // An empty summary still writes the audio block, with an unknown format and zero values.
  const Shown none = Summarise(1, MediaSummary{});
  EXPECT_EQ(none.text[5], "   Audio Format     : UnKnown Format");
  EXPECT_EQ(none.text[7], "   Sample Rate      : 0");
}

}  // namespace
}  // namespace tav
