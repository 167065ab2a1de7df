// Frame kinds and GOP statistics of ffmpeg-made files (tests/data, see the
// READMEs) read through the document, sample by sample. The expected kinds
// are ffprobe's pict_type for the packet at each sample's offset (AV1 and
// VP9 key frames "I" here KEY, the others INTER), in decode order; where
// ffprobe differs, the row says why.
#include <gtest/gtest.h>

#include <string>

#include "core/document.h"
#include "core/frame_kinds.h"
#include "core/gop.h"
#include "core/headless.h"
#include "core/samples.h"
#include "support/run_inspect.h"

namespace tav {
namespace {

// One letter a kind: I P B, K key, N inter, O intra-only, ? unknown.
char Letter(FrameKind k) {
  switch (k) {
    case FrameKind::kKey:
      return 'K';
    case FrameKind::kInter:
      return 'N';
    case FrameKind::kIntraOnly:
      return 'O';
    case FrameKind::kUnknown:
      return '?';
    default:
      return FrameKindName(k)[0];
  }
}

struct Loaded {
  HeadlessToolkit ui;
  Document doc{ui};
  std::vector<std::unique_ptr<TrackSamples>> tracks;
  std::size_t video = 0;
  explicit Loaded(const std::string& name) {
    EXPECT_TRUE(OpenFile(doc, test::DataPath(name)).opened);
    tracks = SampleTracks(doc);
    while (video < tracks.size() && tracks[video]->kind != TrackKind::kVideo) ++video;
  }
};

struct KindRow {
  const char* file;
  const char* kinds;  // decode order
};

TEST(FrameKindFiles, KindsAgreeWithFfprobe) {
  const KindRow rows[] = {
      {"iso/h264_bpyramid.mp4", "IPBBBPBBIPBBBPBB"},  // b-pyramid: B references
      {"iso/h264_open_gop.mp4", "IPBBIBBPBBIBBPBB"},
      {"iso/hevc_open_gop.mp4", "IPBBBIBBBPBBBPBB"},
      {"iso/hevc_radl.mp4", "IPBBBPIBBPBBBPPB"},
      {"iso/av1_altref.mp4", "KNNNNNNNKNNNNNNN"},
      {"iso/vp9_altref.mp4", "KNNNNNNNKNNNNNNN"},
      {"iso/hev1_ac3.mp4", "IPB"},  // parameter sets in the samples
      {"iso/avc3_mp3.mov", "IPP"},
      {"iso/mpeg4_aac.mp4", "IPPPIPPP"},
      {"iso/mjpeg_tx3g.mp4", "II"},  // mp4v with the JPEG object type
      {"iso/h263_aac_udta.3gp", "IP"},
      {"avi/h264_flac.avi", "IPPPP"},  // start codes
      {"avi/vp8.avi", "IPPPPPPPIPPPPPPP"},
      {"avi/mpeg4_bf2.avi", "IPBBPBBIBBPBBIBB"},
      {"avi/vp9_eac3.avi", "KNNNN"},
      {"avi/mjpeg_pcm.avi", "IIIII"},
      // Two empty chunks (dropped frames) are unknown; ffprobe has no
      // packet for them.
      {"avi/xvid_mp3.avi", "I??PPPPIPPPPIPPPP"},
      // The VOPs that are not coded (6 bytes after each B VOP) are P and I
      // by their headers; ffprobe gives them the B picture its decoder
      // outputs in their place.
      {"avi/xvid_packed.avi", "I??PBPPBPIIPBPPB"},
  };
  for (const KindRow& row : rows) {
    SCOPED_TRACE(row.file);
    Loaded f(row.file);
    ASSERT_LT(f.video, f.tracks.size());
    FrameKinds kinds(f.doc, f.video);
    ASSERT_TRUE(kinds.readable());
    std::string got;
    auto cursor = f.tracks[f.video]->From(0);
    Sample s;
    while (cursor->Next(s)) got += Letter(kinds.Kind(s).kind);
    EXPECT_EQ(got, row.kinds);
  }
}

struct GopRow {
  const char* file;
  std::uint64_t gops, min, max;
  bool closed;
  const char* pattern;
  double frameRate;
};

TEST(FrameKindFiles, GopStatistics) {
  const GopRow rows[] = {
      // IDR every 8 frames, 3 B pictures between references.
      {"iso/h264_bpyramid.mp4", 2, 8, 8, true, "IBBBP", 10},
      // I pictures with a recovery point: B pictures before them refer back.
      {"iso/h264_open_gop.mp4", 3, 4, 6, false, "IBBP", 10},
      // A CRA with RASL pictures.
      {"iso/hevc_open_gop.mp4", 2, 5, 11, false, "IBBBP", 10},
      // An IDR_W_RADL whose RADL pictures show before it: they refer only
      // to it, so the GOP stays closed.
      {"iso/hevc_radl.mp4", 2, 6, 10, true, "IBBBP", 10},
      {"iso/av1_altref.mp4", 2, 8, 8, true, "IP", 10},
      {"iso/vp9_altref.mp4", 2, 8, 8, true, "IP", 10},
      {"iso/mjpeg_tx3g.mp4", 2, 1, 1, true, "I", 5},
      // No composition times in AVI: B pictures right after an I show
      // before it.
      {"avi/mpeg4_bf2.avi", 3, 3, 7, false, "IBBP", 10},
      {"avi/vp8.avi", 2, 8, 8, true, "IP", 10},
  };
  for (const GopRow& row : rows) {
    SCOPED_TRACE(row.file);
    Loaded f(row.file);
    ASSERT_LT(f.video, f.tracks.size());
    FrameKinds kinds(f.doc, f.video);
    const GopTable t = MeasureGops(*f.tracks[f.video], kinds);
    EXPECT_EQ(t.stats.gops, row.gops);
    EXPECT_EQ(t.stats.minLength, row.min);
    EXPECT_EQ(t.stats.maxLength, row.max);
    EXPECT_EQ(t.stats.closed, row.closed);
    EXPECT_EQ(t.stats.pattern, row.pattern);
    EXPECT_DOUBLE_EQ(t.stats.frameRate, row.frameRate);
    EXPECT_FALSE(t.stats.variableFrameRate);
  }
}

// The group holding a sample: its first and last samples, its times and
// the bytes of its samples.
TEST(FrameKindFiles, GroupHoldingASample) {
  Loaded f("iso/h264_open_gop.mp4");
  FrameKinds kinds(f.doc, f.video);
  const TrackSamples& track = *f.tracks[f.video];
  const GopTable t = MeasureGops(track, kinds);
  ASSERT_EQ(t.gops.size(), 3u);
  for (std::uint64_t n = 0; n < track.count(); ++n) {
    const auto g = t.Holding(n);
    ASSERT_TRUE(g.has_value());
    EXPECT_LE(g->first, n);
    EXPECT_GE(g->last, n);
    const Sample s = *track.At(n);
    EXPECT_LE(g->firstByte, s.offset);
    EXPECT_GE(g->endByte, s.offset + s.size);
    EXPECT_LE(g->start, s.dts);
    EXPECT_GE(g->end, s.dts + static_cast<std::int64_t>(s.duration));
  }
  EXPECT_EQ(t.Holding(4)->first, 4u);
  EXPECT_EQ(t.Holding(9)->last, 9u);
  EXPECT_FALSE(t.Holding(track.count()).has_value());
}

// An encrypted track's samples hold their headers in the clear only in
// part: its kinds are not read (they read as a P, B, P, unknown, I that
// ffprobe, given the key, calls I, P, P, P, P).
TEST(FrameKindFiles, EncryptedTracksAreNotRead) {
  for (const char* name : {"iso/cenc.mp4", "iso/frag_cenc.mp4"}) {
    SCOPED_TRACE(name);
    Loaded f(name);
    ASSERT_LT(f.video, f.tracks.size());
    EXPECT_FALSE(FrameKinds(f.doc, f.video).readable());
  }
}

}  // namespace
}  // namespace tav
