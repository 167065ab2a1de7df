// ffmpeg-made files (tests/data/iso, see its README) end to end through
// tavrelin-inspect --json --all: the root summary must state what ffprobe
// reports for the same file, and every sample-table node must list all of
// its entries.
#include <gtest/gtest.h>
#include <map>

#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "output/format.h"
#include "core/timeline.h"
#include "core/samples.h"
#include "support/run_inspect.h"

namespace tav {
namespace {

using Json = nlohmann::json;
using Lines = std::vector<std::string>;

std::string DataPath(const std::string& name) {
  return test::DataPath("iso/" + name);
}
using test::BoxLines;
using test::InspectAll;

int FindNode(const Json& j, const std::string& label, int nth = 1) {
  const Json& tree = j["tree"];
  for (std::size_t n = 1; n < tree.size(); ++n)
    if (tree[n]["label"] == label && --nth == 0) return static_cast<int>(n);
  return -1;
}

// "1,234 (0X000004D2)" -> 1234
std::uint64_t CountOf(const std::string& value) {
  std::uint64_t v = 0;
  for (char c : value.substr(0, value.find(' ')))
    if (c >= '0' && c <= '9') v = v * 10 + static_cast<std::uint64_t>(c - '0');
  return v;
}

std::uint64_t CountAfter(const Lines& lines, const std::string& label) {
  for (const auto& l : lines)
    if (l.rfind(label, 0) == 0) return CountOf(l.substr(label.size()));
  ADD_FAILURE() << "no line " << label;
  return 0;
}

// What ffprobe reports for a file:
//   ffprobe -v error -show_entries stream=codec_name,width,height,nb_frames,
//     sample_rate,channels,extradata_size -of compact FILE
//   ffprobe -v error -select_streams v -show_entries packet=flags,size -of csv=p=0 FILE
// (key frames: packets flagged K; video bytes: the sum of the packet sizes).
struct Facts {
  const char* file;
  const char* videoFormat;
  std::uint32_t width, height;
  std::uint32_t videoFrames, keyFrames;
  const char* videoBytes;    // grouped as the summary writes it
  std::uint32_t headerSize;  // the MPEG-4 video extradata; 0 for H.264 and H.263
  std::uint32_t audioFrames, channels, sampleRate;
  const char* audioFormat = "MPEG-4 audio";
  int sampleTables = 9;  // five in the video track, four in the audio track
};

const Facts kFiles[] = {
    {"h264_aac.mp4", "H264 video", 64, 48, 3, 1, "3,005", 0, 4, 1, 8000},
    {"h263_aac_udta.3gp", "H263 video", 176, 144, 2, 1, "1,918", 0, 5, 1, 8000},
    {"h264_aac_stereo.mp4", "H264 video", 160, 120, 10, 4, "4,159", 0, 45, 2, 44100},
    {"mpeg4_aac.mp4", "MPEG-4 video", 128, 96, 8, 2, "1,918", 30, 23, 1, 22050},
    // QuickTime: the AAC entry is a version 1 sound entry with its esds in a wave box.
    {"qt_aac.mov", "H264 video", 96, 64, 5, 1, "1,111", 0, 48, 2, 48000},
    // Today's codecs: named with the profile and level of their configuration,
    // whose payload is the header size (ffprobe's extradata_size).
    {"hevc_opus.mp4", "HEVC Main, level 1.0", 64, 48, 3, 1, "1,363", 2415, 31, 1, 48000, "Opus"},
    {"hev1_ac3.mp4", "HEVC Main, level 1.0", 64, 48, 3, 1, "1,363", 2415, 19, 2, 48000, "AC-3"},
    {"av1_flac.mp4", "AV1 Main, level 2.0", 64, 48, 3, 1, "512", 16, 9, 1, 8000, "FLAC"},
    {"vp9_eac3.mp4", "VP9 Profile 0, level 1.0", 64, 48, 3, 1, "407", 12, 19, 2, 48000, "E-AC-3"},
    {"avc3_mp3.mov", "H264 video", 64, 48, 3, 1, "3,383", 0, 11, 1, 8000, "MP3"},
    // No stss: the summary counts no sync samples (every frame is one).
    {"mjpeg_sowt.mov", "Motion JPEG", 32, 24, 2, 0, "996", 0, 800, 1, 8000, "PCM", 8},
};

// Each track's duration as ffprobe gives it (start_time 0 for every one).
const std::map<std::string, std::pair<double, double>> kFfprobeDurations = {
    {"h264_aac.mp4", {0.3, 0.3}},        {"h263_aac_udta.3gp", {0.4, 0.4}},
    {"h264_aac_stereo.mp4", {1.0, 1.0}}, {"mpeg4_aac.mp4", {1.0, 1.0}},
    {"qt_aac.mov", {1.0, 1.0}},          {"hevc_opus.mp4", {0.6, 0.6}},
    {"hev1_ac3.mp4", {0.6, 0.602}},      {"av1_flac.mp4", {0.6, 0.6}},
    {"vp9_eac3.mp4", {0.6, 0.602}},      {"avc3_mp3.mov", {0.6, 0.6}},
    {"mjpeg_sowt.mov", {0.4, 0.1}}};

TEST(IsoSampleFiles, SummaryAgreesWithFfprobe) {
  for (const Facts& f : kFiles) {
    SCOPED_TRACE(f.file);
    const std::string path = DataPath(f.file);
    const Json j = InspectAll(path);
    ASSERT_TRUE(j.is_object());
    EXPECT_EQ(j["formatFlags"], 1);
    const Lines expected = {
        "[VIDEO Info]",
        "File Name : " + path,
        std::string("Video Format : ") + f.videoFormat,
        "Resolution : " + std::to_string(f.width) + " * " + std::to_string(f.height),
        "   Sync Sample Count(I-Frames): " + std::to_string(f.keyFrames),
        "   Sample Count(I/P-Frames) : " + std::to_string(f.videoFrames),
        std::string("   Total Sample Size(Byte)  : ") + f.videoBytes,
        "   Header Size(Byte)        : " + FormatGrouped(f.headerSize),
        "----------------------------------------",
        "[Audio Info]",
        std::string("   Audio Format     : ") + f.audioFormat,
        "   Channel Count    : " + std::to_string(f.channels),
        "   Sample Rate      : " + std::to_string(f.sampleRate),
        "   Time Scale       : " + std::to_string(f.sampleRate),
        "   Frame per Sample : 1",
    };
    // The summary after the load, and again when the root is selected.
    for (const Json* info : {&j["info"], &j["selections"][0]["info"]}) {
      // After the summary, the timeline (each track's span, as ffprobe's
      // start_time and duration give it), then the problems block where the
      // checks have something to say (the movie box after the media data).
      ASSERT_GE(info->size(), expected.size() + 5);
      EXPECT_EQ((*info)[expected.size()]["text"], "");
      EXPECT_EQ((*info)[expected.size() + 1]["text"], "[Timeline]");
      const auto [videoEnd, audioEnd] = kFfprobeDurations.at(f.file);
      EXPECT_EQ((*info)[expected.size() + 2]["text"],
                "   Track 1 (video) : 0:00:00.000 to " + FormatClock(videoEnd) + " (" +
                    FormatSeconds(videoEnd) + ")");
      EXPECT_EQ((*info)[expected.size() + 3]["text"],
                "   Track 2 (audio) : 0:00:00.000 to " + FormatClock(audioEnd) + " (" +
                    FormatSeconds(audioEnd) + ")");
      for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ((*info)[i]["text"], expected[i]);
        // Fewer than four sync samples is unusual: that line is red.
        EXPECT_EQ((*info)[i]["red"], i == 4 && f.keyFrames < 4) << i;
      }
    }
    // The sample counts of both tracks' stsz, as ffprobe counts frames.
    EXPECT_EQ(CountAfter(BoxLines(j, FindNode(j, "stsz", 1)), "Sample Count : "), f.videoFrames);
    EXPECT_EQ(CountAfter(BoxLines(j, FindNode(j, "stsz", 2)), "Sample Count : "), f.audioFrames);
  }
}

TEST(IsoSampleFiles, EverySampleTableListsAllItsEntries) {
  struct Listing {
    const char* type;
    const char* countLabel;
    const char* entryLabel;
    std::size_t linesPerEntry;
  };
  const Listing kListings[] = {
      {"stsz", "Sample Count : ", "   Sample #", 1}, {"stco", "Entry Count : ", "   Chunk #", 1},
      {"stss", "Entry Count : ", "   Sample #", 1},  {"stts", "Entry Count : ", "Entry #", 3},
      {"stsc", "Entry Count : ", "Entry #", 4},
  };
  for (const Facts& f : kFiles) {
    SCOPED_TRACE(f.file);
    const Json j = InspectAll(DataPath(f.file));
    ASSERT_TRUE(j.is_object());
    int tables = 0;
    for (std::size_t n = 1; n < j["tree"].size(); ++n) {
      for (const Listing& l : kListings) {
        if (j["tree"][n]["label"] != l.type) continue;
        ++tables;
        const Lines lines = BoxLines(j, static_cast<int>(n));
        const std::uint64_t count = CountAfter(lines, l.countLabel);
        const bool fixedSize =
            std::string(l.type) == "stsz" && CountAfter(lines, "Sample Size  : ") != 0;
        const std::size_t header = std::string(l.type) == "stsz" ? 4 : 3;
        ASSERT_EQ(lines.size(), header + (fixedSize ? 0 : count * l.linesPerEntry)) << l.type;
        for (std::uint64_t i = 0; i < (fixedSize ? 0 : count); ++i) {
          const std::string& line = lines[header + i * l.linesPerEntry];
          EXPECT_EQ(line.rfind(l.entryLabel + std::to_string(i + 1) + " ", 0), 0u) << line;
        }
      }
    }
    // Five tables in the video track; the audio track has no stss, since
    // every audio sample is a sync sample (nor has Motion JPEG video).
    EXPECT_EQ(tables, f.sampleTables);
  }
}

TEST(IsoSampleFiles, CodecConfigurationAndDescriptors) {
  // ffprobe: H.264 High (100), level 10; extradata of 45 bytes holds one
  // SPS of 25 and one PPS of 5 bytes.
  const Json h264 = InspectAll(DataPath("h264_aac_stereo.mp4"));
  const Lines avcC = BoxLines(h264, FindNode(h264, "avcC"));
  ASSERT_GE(avcC.size(), 8u);
  EXPECT_EQ(avcC[1], "H.264 profile : 100 (0X64)");
  EXPECT_EQ(avcC[3], "H.264 level   : 10 (0X0A)");
  EXPECT_EQ(avcC[5], "NAL length    : 3 (11 B)");
  EXPECT_EQ(avcC[7], "SPS Length    : 25 (0X19)");
  EXPECT_EQ(avcC[8], "   SPS NAL #1   : 0X67");
  EXPECT_EQ(avcC[33], "Number of PPS : 1 (0X01)");
  EXPECT_EQ(avcC[34], "PPS Length    : 5 (0X05)");
  EXPECT_EQ(avcC.size(), 40u);

  // ffprobe: MPEG-4 video extradata of 30 bytes, the decoder-specific info.
  const Json mpeg4 = InspectAll(DataPath("mpeg4_aac.mp4"));
  const Lines esds = BoxLines(mpeg4, FindNode(mpeg4, "esds"));
  EXPECT_EQ(esds[13], "      objectTypeIndication : MPEG-4 video");
  EXPECT_EQ(esds[22], "         Tag Size     : 30 (0X8080801E)");
  EXPECT_EQ(esds[23], "         skip(30)");
  EXPECT_EQ(BoxLines(mpeg4, FindNode(mpeg4, "mp4v"))[12], "Width        : 128 (0X0080)");

  // The H.263 configuration box of ffmpeg's 3GP: vendor FFMP, level 10.
  const Json h263 = InspectAll(DataPath("h263_aac_udta.3gp"));
  EXPECT_EQ(BoxLines(h263, FindNode(h263, "d263")),
            (Lines{"Vendor         : FFMP", "Decodre version: 0 (0X00)",
                   "H.263 Level    : 10 (0X0A)", "H.263 Profile  : 0 (0X00)"}));

  // QuickTime: the esds sits inside the sound entry's wave box.
  const Json mov = InspectAll(DataPath("qt_aac.mov"));
  const int wave = FindNode(mov, "wave");
  ASSERT_GT(wave, 0);
  EXPECT_EQ(mov["tree"][wave]["parent"], FindNode(mov, "mp4a"));
  const int audioEsds = FindNode(mov, "esds");
  EXPECT_EQ(mov["tree"][audioEsds]["parent"], wave);
  EXPECT_EQ(BoxLines(mov, audioEsds)[13], "      objectTypeIndication : MPEG-4 audio");
}

}  // namespace
}  // namespace tav
