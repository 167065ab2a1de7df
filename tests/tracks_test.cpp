// The track listing of the real files in tests/data, against what ffprobe
// says of their streams (tests/data/*/README.md: codec, size, rate and
// channels, nb_frames, key frames and the packet bytes added up).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/document.h"
#include "support/inspect.h"
#include "support/run_inspect.h"

namespace tav {
namespace {

struct Expected {
  const char* file;
  std::size_t track;
  TrackKind kind;
  const char* codec;
  const char* codecName;
  std::uint32_t width, height, sampleRate, channels;
  std::uint64_t samples, syncSamples, bytes;
};

constexpr TrackKind V = TrackKind::kVideo;
constexpr TrackKind A = TrackKind::kAudio;

TEST(Tracks, RealFilesAgreeWithFfprobe) {
  const Expected cases[] = {
      {"iso/h264_aac.mp4", 0, V, "avc1", "H.264/AVC", 64, 48, 0, 0, 3, 1, 3005},
      {"iso/h264_aac.mp4", 1, A, "mp4a", "AAC LC", 0, 0, 8000, 1, 4, 4, 836},
      {"iso/h264_aac_stereo.mp4", 0, V, "avc1", "H.264/AVC", 160, 120, 0, 0, 10, 4, 4159},
      {"iso/h264_aac_stereo.mp4", 1, A, "mp4a", "AAC LC", 0, 0, 44100, 2, 45, 45, 3212},
      {"iso/mpeg4_aac.mp4", 0, V, "mp4v", "MPEG-4 Visual", 128, 96, 0, 0, 8, 2, 1918},
      {"iso/mpeg4_aac.mp4", 1, A, "mp4a", "AAC LC", 0, 0, 22050, 1, 23, 23, 2373},
      {"iso/qt_aac.mov", 0, V, "avc1", "H.264/AVC", 96, 64, 0, 0, 5, 1, 1111},
      {"iso/qt_aac.mov", 1, A, "mp4a", "AAC LC", 0, 0, 48000, 2, 48, 48, 3207},
      {"iso/h263_aac_udta.3gp", 0, V, "s263", "H.263", 176, 144, 0, 0, 2, 1, 1918},
      {"iso/h263_aac_udta.3gp", 1, A, "mp4a", "AAC LC", 0, 0, 8000, 1, 5, 5, 1013},
      {"iso/two_by_two.mp4", 0, V, "avc1", "H.264/AVC", 320, 240, 0, 0, 2, 1, 7911},
      {"iso/two_by_two.mp4", 1, V, "mp4v", "MPEG-4 Visual", 176, 144, 0, 0, 2, 1, 1636},
      {"iso/two_by_two.mp4", 2, A, "mp4a", "AAC LC", 0, 0, 48000, 2, 20, 20, 1243},
      // The MP3 track's esds holds no configuration: the rate and channels
      // are its first frame header's, as ffprobe reads them (the entry says two).
      {"iso/two_by_two.mp4", 3, A, "mp4a", "MP3", 0, 0, 44100, 1, 17, 17, 1776},
      // Encrypted entries name the codec of the entry their frma gives.
      {"iso/cenc.mp4", 0, V, "encv", "H.264/AVC", 64, 48, 0, 0, 5, 1, 4602},
      {"iso/cenc.mp4", 1, A, "enca", "AAC LC", 0, 0, 8000, 1, 5, 5, 2468},
      // Today's codecs: the rates and channels come from their configuration
      // boxes (dOps, dac3, dec3, dfLa, alac), the PCM and MP3 ones from the entry.
      {"iso/hevc_opus.mp4", 0, V, "hvc1", "HEVC", 64, 48, 0, 0, 3, 1, 1363},
      {"iso/hevc_opus.mp4", 1, A, "Opus", "Opus", 0, 0, 48000, 1, 31, 31, 559},
      {"iso/hev1_ac3.mp4", 0, V, "hev1", "HEVC", 64, 48, 0, 0, 3, 1, 1363},
      {"iso/hev1_ac3.mp4", 1, A, "ac-3", "AC-3", 0, 0, 48000, 2, 19, 19, 2432},
      {"iso/av1_flac.mp4", 0, V, "av01", "AV1", 64, 48, 0, 0, 3, 1, 512},
      {"iso/av1_flac.mp4", 1, A, "fLaC", "FLAC", 0, 0, 8000, 1, 9, 9, 2341},
      {"iso/vp9_eac3.mp4", 0, V, "vp09", "VP9", 64, 48, 0, 0, 3, 1, 407},
      {"iso/vp9_eac3.mp4", 1, A, "ec-3", "E-AC-3", 0, 0, 48000, 2, 19, 19, 2432},
      {"iso/avc3_mp3.mov", 0, V, "avc3", "H.264/AVC", 64, 48, 0, 0, 3, 1, 3383},
      {"iso/avc3_mp3.mov", 1, A, ".mp3", "MP3", 0, 0, 8000, 1, 11, 11, 792},
      {"iso/mjpeg_sowt.mov", 0, V, "jpeg", "Motion JPEG", 32, 24, 0, 0, 2, 2, 996},
      {"iso/mjpeg_sowt.mov", 1, A, "sowt", "PCM", 0, 0, 8000, 1, 800, 800, 1600},
      {"iso/alac.m4a", 0, A, "alac", "ALAC", 0, 0, 8000, 2, 1, 1, 2992},
      {"iso/twos.mov", 0, A, "twos", "PCM", 0, 0, 8000, 2, 400, 400, 1600},
      // Sound counted in frames (stsz sample size 1, stts delta 1): 4,800 frames
      // of IMA ADPCM mono, 64 frames in each 34-byte packet (ffprobe: 2,550
      // bytes); the rate and channels are the entry's own.
      // TrueHD: the rate is the entry's 32-bit integer (its 16.16 reading is 0).
      {"iso/truehd.mp4", 0, A, "mlpa", "Dolby TrueHD", 0, 0, 48000, 2, 120, 8, 3704},
      {"iso/qt_ima4_old.mov", 1, A, "ima4", "IMA ADPCM", 0, 0, 8000, 1, 4800, 4800, 2550},
      {"avi/mjpeg_pcm.avi", 0, V, "MJPG", "Motion JPEG", 32, 24, 0, 0, 5, 5, 2949},
      {"avi/mjpeg_pcm.avi", 1, A, "0x0001", "PCM", 0, 0, 8000, 1, 4, 4, 4000},
      // 17 index entries, two of them empty (ffprobe: nb_frames 17, 15 packets).
      {"avi/xvid_mp3.avi", 0, V, "XVID", "MPEG-4 Visual", 64, 48, 0, 0, 17, 3, 3135},
      {"avi/xvid_mp3.avi", 1, A, "0x0055", "MP3", 0, 0, 8000, 1, 23, 23, 1656},
      // Index entries: two empty ones in the XVID stream, one in the MJPG stream
      // (ffprobe: nb_frames 7 and 4, 5 and 3 packets).
      {"avi/two_by_two.avi", 0, V, "XVID", "MPEG-4 Visual", 64, 48, 0, 0, 7, 1, 1049},
      {"avi/two_by_two.avi", 1, V, "MJPG", "Motion JPEG", 32, 24, 0, 0, 4, 3, 1769},
      {"avi/two_by_two.avi", 2, A, "0x0055", "MP3", 0, 0, 8000, 1, 9, 9, 648},
      {"avi/two_by_two.avi", 3, A, "0x0001", "PCM", 0, 0, 11025, 1, 6, 6, 5513},
      // Today's codecs; FLAC: 8 index entries, one of them empty (ffprobe:
      // nb_frames 8, 7 packets). The extensible formats are named by their
      // sub-format (ffprobe: eac3, and pcm_s24le whose one chunk it reads as
      // 13 packets).
      {"avi/h264_flac.avi", 0, V, "H264", "H.264/AVC", 64, 48, 0, 0, 5, 1, 3976},
      {"avi/h264_flac.avi", 1, A, "0xF1AC", "FLAC", 0, 0, 8000, 1, 8, 8, 1919},
      {"avi/vp9_eac3.avi", 0, V, "VP90", "VP9", 64, 48, 0, 0, 5, 1, 1761},
      {"avi/vp9_eac3.avi", 1, A, "0xFFFE", "E-AC-3", 0, 0, 48000, 1, 16, 16, 2048},
      {"avi/ffv1_pcm6.avi", 0, V, "FFV1", "FFV1", 64, 48, 0, 0, 1, 1, 756},
      {"avi/ffv1_pcm6.avi", 1, A, "0xFFFE", "PCM", 0, 0, 8000, 6, 1, 1, 14400},
  };
  for (const Expected& e : cases) {
    SCOPED_TRACE(std::string(e.file) + " track " + std::to_string(e.track));
    test::Session s;
    s.Open(test::DataPath(e.file));
    const std::vector<TrackInfo> tracks = ListTracks(s.doc);
    ASSERT_LT(e.track, tracks.size());
    const TrackInfo& t = tracks[e.track];
    EXPECT_EQ(t.kind, e.kind);
    EXPECT_EQ(t.codec, e.codec);
    EXPECT_EQ(t.codecName, e.codecName);
    EXPECT_EQ(t.width, e.width);
    EXPECT_EQ(t.height, e.height);
    EXPECT_EQ(t.sampleRate, e.sampleRate);
    EXPECT_EQ(t.channels, e.channels);
    EXPECT_EQ(t.samples, e.samples);
    EXPECT_EQ(t.syncSamples, e.syncSamples);
    EXPECT_EQ(t.bytes, e.bytes);
    EXPECT_FALSE(t.fragmented);
  }
}

// Profile and level from the configuration boxes, as ffprobe names them
// (its HEVC and H.264 levels are ten or thirty times the level number);
// the codec name stays the plain name.
TEST(Tracks, ProfileAndLevelFromTheConfiguration) {
  struct Case {
    const char* file;
    std::size_t track;
    const char* codecName;
    const char* profile;
    const char* level;
  };
  const Case cases[] = {
      {"iso/h264_aac.mp4", 0, "H.264/AVC", "Constrained Baseline", "1.0"},
      {"iso/h264_aac_stereo.mp4", 0, "H.264/AVC", "High", "1.0"},
      {"iso/qt_aac.mov", 0, "H.264/AVC", "High", "1.0"},
      {"iso/two_by_two.mp4", 0, "H.264/AVC", "Constrained Baseline", "1.1"},
      {"iso/avc3_mp3.mov", 0, "H.264/AVC", "Constrained Baseline", "1.0"},
      {"iso/cenc.mp4", 0, "H.264/AVC", "High 4:4:4 Predictive", "1.0"},  // encv wrapping avc1
      {"iso/hevc_opus.mp4", 0, "HEVC", "Main", "1.0"},
      {"iso/hev1_ac3.mp4", 0, "HEVC", "Main", "1.0"},
      {"iso/av1_flac.mp4", 0, "AV1", "Main", "2.0"},
      {"iso/vp9_eac3.mp4", 0, "VP9", "Profile 0", "1.0"},
      {"iso/mjpeg_sowt.mov", 0, "Motion JPEG", "", ""},
      {"iso/hevc_opus.mp4", 1, "Opus", "", ""},
      {"iso/mpeg4_aac.mp4", 0, "MPEG-4 Visual", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " track " + std::to_string(c.track));
    test::Session s;
    s.Open(test::DataPath(c.file));
    const std::vector<TrackInfo> tracks = ListTracks(s.doc);
    ASSERT_LT(c.track, tracks.size());
    EXPECT_EQ(tracks[c.track].codecName, c.codecName);
    EXPECT_EQ(tracks[c.track].profile, c.profile);
    EXPECT_EQ(tracks[c.track].level, c.level);
  }
}

// The command line's "tracks" are the same records, key by key.
TEST(Tracks, JsonCarriesEveryField) {
  for (const char* file : {"iso/two_by_two.mp4", "avi/xvid_mp3.avi", "iso/hevc_opus.mp4"}) {
    SCOPED_TRACE(file);
    test::Session s;
    s.Open(test::DataPath(file));
    const std::vector<TrackInfo> tracks = ListTracks(s.doc);
    const auto r = test::RunInspectBinary("--json --only tracks " +
                                          test::QuoteArg(test::DataPath(file)));
    ASSERT_EQ(r.status, 0);
    const auto j = nlohmann::json::parse(r.out);
    ASSERT_EQ(j["tracks"].size(), tracks.size());
    for (std::size_t i = 0; i < tracks.size(); ++i) {
      const auto& e = j["tracks"][i];
      const TrackInfo& t = tracks[i];
      EXPECT_EQ(e["index"], i);
      EXPECT_EQ(e["id"], t.id);
      EXPECT_EQ(e["kind"], TrackKindName(t.kind));
      EXPECT_EQ(e["codec"], t.codec);
      EXPECT_EQ(e["codecName"], t.codecName);
      EXPECT_EQ(e["profile"], t.profile);
      EXPECT_EQ(e["level"], t.level);
      EXPECT_EQ(e["width"], t.width);
      EXPECT_EQ(e["height"], t.height);
      EXPECT_EQ(e["sampleRate"], t.sampleRate);
      EXPECT_EQ(e["channels"], t.channels);
      EXPECT_EQ(e["samples"], t.samples);
      EXPECT_EQ(e["syncSamples"], t.syncSamples);
      EXPECT_EQ(e["bytes"], t.bytes);
      EXPECT_DOUBLE_EQ(e["duration"].get<double>(), t.duration);
      EXPECT_EQ(e["fragmented"], false);
    }
  }
}

// Files from a real muxer with two video and two audio tracks: the nodes of
// the second video track and its summary block show that track.
TEST(Tracks, RealMultiTrackFilesShowEachTrack) {
  const auto lines = [](test::Session& s, int node) {
    s.Select(node);
    return s.ui.description;
  };
  const auto info = [](test::Session& s) {
    s.Select(0);
    std::vector<std::string> out;
    for (const auto& l : s.ui.info) out.push_back(l.text);
    return out;
  };
  const auto has = [](const std::vector<std::string>& v, const std::string& line) {
    return std::find(v.begin(), v.end(), line) != v.end();
  };
  test::Session iso;
  iso.Open(test::DataPath("iso/two_by_two.mp4"));
  const int tkhd2 = iso.FindNode("tkhd", iso.FindNode("tkhd", 1) + 1);
  EXPECT_EQ(lines(iso, tkhd2).back(), "Video Height(144): 144 (0X00900000>>16)");
  EXPECT_TRUE(has(lines(iso, iso.FindNode("mp4v", 1)), "Width        : 176 (0X00B0)"));
  const auto isoInfo = info(iso);
  EXPECT_TRUE(has(isoInfo, "[VIDEO Info] Track ID 2"));
  EXPECT_TRUE(has(isoInfo, "Resolution : 176 * 144"));
  EXPECT_TRUE(has(isoInfo, "Resolution : 320 * 240"));
  // The MP3 track: named, with the rate and channels of its first frame.
  const auto mp3 = std::find(isoInfo.begin(), isoInfo.end(), "[Audio Info] Track ID 4");
  ASSERT_NE(mp3, isoInfo.end());
  ASSERT_GE(isoInfo.end() - mp3, 6);
  EXPECT_EQ(std::vector<std::string>(mp3 + 1, mp3 + 6),
            (std::vector<std::string>{"   Audio Format     : MP3", "   Channel Count    : 1",
                                      "   Sample Rate      : 44100", "   Time Scale       : 44100",
                                      "   Frame per Sample : 1"}));

  test::Session avi;
  avi.Open(test::DataPath("avi/two_by_two.avi"));
  const int strf2 = avi.FindNode("strf", avi.FindNode("strf", 1) + 1);
  EXPECT_TRUE(has(lines(avi, strf2), "Width            : 32 (0X00000020)"));
  const auto aviInfo = info(avi);
  EXPECT_EQ(std::count(aviInfo.begin(), aviInfo.end(), "* Video Stream 정보"), 2);
  EXPECT_EQ(std::count(aviInfo.begin(), aviInfo.end(), "* Audio Stream 정보"), 2);
  EXPECT_TRUE(has(aviInfo, "  BITMAP 크기        : 32 x 24"));
  EXPECT_TRUE(has(aviInfo, "  샘플 비율          : 11,025 Hz"));
}

}  // namespace
}  // namespace tav
