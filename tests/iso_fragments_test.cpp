// Movie fragments: the movie extends and fragment boxes walked and shown,
// each optional field by its flags, and each track's samples, sync samples,
// bytes and duration gathered from its fragments with the defaults of its
// tfhd and trex; on built files and on the muxer-made ones of tests/data.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <tuple>
#include <string>
#include <vector>

#include "core/document.h"
#include "iso/boxes/fragments.h"
#include "iso/walk/tables.h"
#include "support/inspect.h"
#include "support/iso_builders.h"
#include "support/iso_entries.h"
#include "support/iso_fragments.h"
#include "support/run_inspect.h"

namespace tav {
namespace {

using test::Box;
using test::Bytes;
using test::Concat;
using test::TfhdFields;
using test::TrunEntry;
using test::TrunFields;
using Lines = std::vector<std::string>;

// A movie with one empty video track (ID 1) and its trex, then the given
// top-level boxes.
Bytes FragmentedMovie(const Bytes& trex, std::initializer_list<Bytes> after) {
  const Bytes track = test::Track(
      {.trackId = 1, .duration = 0, .width = 64 << 16, .height = 48 << 16}, "vide",
      {Box("stbl", Concat({test::Stsd(1, {test::VisualEntry("avc1", 64, 48, "x264",
                                                            test::AvcC({0x67, 0x64}, {0x68}))}),
                           test::CountedTable("stts", 0, {}), test::CountedTable("stsc", 0, {}),
                           test::Stsz(0, 0, {}), test::CountedTable("stco", 0, {})}))});
  Bytes out = Concat({test::Ftyp("iso6", 0, {"iso6"}),
                      Box("moov", {test::Mvhd(1000, 0, 2), track, Box("mvex", {trex})})});
  for (const Bytes& b : after) out.insert(out.end(), b.begin(), b.end());
  return out;
}

Bytes Moof(std::uint32_t sequence, std::initializer_list<Bytes> trafChildren) {
  return Box("moof", {test::Mfhd(sequence), Box("traf", Concat(trafChildren))});
}

struct Loaded {
  test::TempFile file;
  test::Session s;
  explicit Loaded(const Bytes& content) : file(content, "frag.mp4") { s.Open(file.path()); }
  int Node(const std::string& label, int nth = 1) const {
    int n = 0;
    while (nth-- > 0 && n >= 0) n = s.FindNode(label, n + 1);
    return n;
  }
  Lines BoxLines(int n) { return test::BoxLines(s, n); }
  TrackInfo Track(std::size_t i) const { return ListTracks(s.doc).at(i); }
  Lines Info() {
    s.Select(0);
    Lines out;
    for (const auto& l : test::SummaryInfo(s)) out.push_back(l.text);
    return out;
  }
};

bool Has(const Lines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Each optional field of the track fragment header by its flag: the
// fields shown, and the defaults the run's samples take (trex: duration
// 10, size 100, every sample a sync sample).
TEST(IsoFragments, TrackFragmentHeaderFieldsAndDefaults) {
  struct Case {
    const char* name;
    TfhdFields tfhd;
    Lines shown;  // the lines after version, flags and the present line
    std::uint64_t bytes, duration, sync;
  };
  const Case cases[] = {
      {"none: the trex's defaults", {.trackId = 1}, {"Track ID                 : 1 (0X00000001)"}, 300, 30, 3},
      {"every field",
       {.trackId = 1, .baseDataOffset = 0, .descriptionIndex = 1, .duration = 20, .size = 7,
        .flags = test::kNonSyncFlags},
       {"Track ID                 : 1 (0X00000001)",
        "Base Data Offset         : 0 (0X00000000)",
        "Sample Description Index : 1 (0X00000001)",
        "Default Sample Duration  : 20 (0X00000014)",
        "Default Sample Size      : 7 (0X00000007)",
        "Default Sample Flags     : 0X01010000 (leading 0, depends 1, depended 0, redundancy 0, "
        "padding 0, non-sync 1, priority 0)"},
       21, 60, 0},
      {"size only", {.trackId = 1, .size = 5}, {"Track ID                 : 1 (0X00000001)",
        "Default Sample Size      : 5 (0X00000005)"}, 15, 30, 3},
      {"flags only", {.trackId = 1, .flags = test::kNonSyncFlags},
       {"Track ID                 : 1 (0X00000001)",
        "Default Sample Flags     : 0X01010000 (leading 0, depends 1, depended 0, redundancy 0, "
        "padding 0, non-sync 1, priority 0)"}, 300, 30, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded f(FragmentedMovie(test::Trex(1, 10, 100, 0),
                             {Moof(1, {test::Tfhd(c.tfhd), test::Trun({.sampleCount = 3})})}));
    const Lines lines = f.BoxLines(f.Node("tfhd"));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(Lines(lines.begin() + 3, lines.end()), c.shown);
    const TrackInfo t = f.Track(0);
    EXPECT_TRUE(t.fragmented);
    EXPECT_EQ(t.samples, 3u);
    EXPECT_EQ(t.bytes, c.bytes);
    EXPECT_EQ(t.syncSamples, c.sync);
    EXPECT_DOUBLE_EQ(t.duration, static_cast<double>(c.duration) / 1000);
  }
}

// Each entry field of a run present or absent, the first sample's flags,
// the data offset, and composition offsets signed in version 1.
TEST(IsoFragments, TrackRunEntriesByTheirFlags) {
  const std::vector<TrunEntry> three = {{40, 1000, test::kSyncFlags, 0xFFFFFFF6},
                                        {40, 200, test::kNonSyncFlags, 20},
                                        {40, 300, test::kNonSyncFlags, 0}};
  struct Case {
    const char* name;
    TrunFields trun;
    std::uint64_t bytes, duration, sync;
    Lines expected;  // lines that must be shown
    std::size_t entryLines;  // lines listed per entry, its heading included
  };
  const Case cases[] = {
      {"sizes and durations",
       {.flags = 0x300, .entries = three}, 1500, 120, 3,
       {"Sample #1   : ", "   Duration           : 40 (0X00000028)",
        "   Size               : 1,000 (0X000003E8)"}, 3},
      {"flags of every sample",
       {.flags = 0x600, .entries = three}, 1500, 30, 1,
       {"   Flags              : 0X02000000 (leading 0, depends 2, depended 0, redundancy 0, "
        "padding 0, non-sync 0, priority 0)"}, 3},
      {"first sample flags over the default",
       {.flags = 0x200, .firstSampleFlags = test::kNonSyncFlags, .entries = three}, 1500, 30, 2,
       {"First Sample Flags : 0X01010000 (leading 0, depends 1, depended 0, redundancy 0, "
        "padding 0, non-sync 1, priority 0)"}, 2},
      {"composition offsets unsigned in version 0",
       {.flags = 0x800, .entries = three}, 300, 30, 3,
       {"   Composition Offset : 4,294,967,286 (0XFFFFFFF6)"}, 2},
      {"composition offsets signed in version 1",
       {.version = 1, .flags = 0xF00, .dataOffset = -8, .entries = three}, 1500, 120, 1,
       {"   Composition Offset : -10 (0XFFFFFFF6)", "Data Offset        : -8 (0XFFFFFFF8)"}, 5},
      {"no entry fields: every sample takes the defaults",
       {.sampleCount = 3}, 300, 30, 3, {"Sample Count       : 3 (0X00000003)"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded f(FragmentedMovie(test::Trex(1, 10, 100, 0),
                             {Moof(1, {test::Tfhd({.trackId = 1}), test::Trun(c.trun)})}));
    const Lines lines = f.BoxLines(f.Node("trun"));
    for (const std::string& e : c.expected) EXPECT_TRUE(Has(lines, e)) << e;
    // The listing follows the computed data lines.
    const auto last = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
      return l.rfind("Data Size", 0) == 0;
    });
    ASSERT_NE(last, lines.end());
    EXPECT_EQ(static_cast<std::size_t>(lines.end() - last - 1), c.entryLines * 3);
    const TrackInfo t = f.Track(0);
    EXPECT_EQ(t.samples, 3u);
    EXPECT_EQ(t.bytes, c.bytes);
    EXPECT_EQ(t.syncSamples, c.sync);
    EXPECT_DOUBLE_EQ(t.duration, static_cast<double>(c.duration) / 1000);
  }
}

// Every line of a run's listing names the bytes of its field.
TEST(IsoFragments, RunLinesNameTheirBytes) {
  Loaded f(FragmentedMovie(
      test::Trex(1, 10, 100, 0),
      {Moof(1, {test::Tfhd({.trackId = 1}),
                test::Trun({.flags = 0x300, .entries = {{1, 2, 0, 0}, {3, 4, 0, 0}}})})}));
  const int trun = f.Node("trun");
  f.s.Select(trun);
  const IsoNodeEntry node = LookupBoxNode(f.s.doc, trun);
  const FileOffset entries = node.offset + 8 + 8;
  const Lines& lines = f.s.ui.description;
  const auto& all = f.s.ui.descriptionRanges;
  ASSERT_EQ(lines.size(), all.size());
  std::vector<ByteRange> ranges;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].starts_with("Sample #2") || lines[i].find("Size               : 4 ") != std::string::npos)
      ranges.push_back(all[i]);
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_EQ(ranges[0].offset, entries + 8);
  EXPECT_EQ(ranges[0].size, 8u);
  EXPECT_EQ(ranges[1].offset, entries + 12);
  EXPECT_EQ(ranges[1].size, 4u);
}

// Decode times: the track lasts to the end of its latest fragment.
TEST(IsoFragments, DurationRunsToTheLatestFragmentsEnd) {
  Loaded f(FragmentedMovie(
      test::Trex(1, 10, 100, 0),
      {Moof(1, {test::Tfhd({.trackId = 1}), test::Tfdt(0, 0), test::Trun({.sampleCount = 2})}),
       Moof(2, {test::Tfhd({.trackId = 1}), test::Tfdt(5000), test::Trun({.sampleCount = 2})})}));
  EXPECT_DOUBLE_EQ(f.Track(0).duration, 5.02);
  EXPECT_TRUE(Has(f.BoxLines(f.Node("tfdt", 2)), "Base Media Decode Time : 5,000 (0X00001388)"));
  EXPECT_TRUE(Has(f.BoxLines(f.Node("mfhd", 2)), "Sequence Number : 2 (0X00000002)"));
}

// A fragmented video track is a video track with samples in the summary.
TEST(IsoFragments, SummaryCountsTheFragmentSamples) {
  const Bytes file = FragmentedMovie(
      test::Trex(1, 10, 100, test::kNonSyncFlags),
      {Moof(1, {test::Tfhd({.trackId = 1}),
                test::Trun({.firstSampleFlags = test::kSyncFlags, .sampleCount = 5})})});
  Loaded f(file);
  const Lines info = f.Info();
  EXPECT_FALSE(Has(info, "   Video Sample Not FOUND!!!!"));
  EXPECT_TRUE(Has(info, "   Sync Sample Count(I-Frames): 1"));
  EXPECT_TRUE(Has(info, "   Sample Count(I/P-Frames) : 5"));
  EXPECT_TRUE(Has(info, "   Total Sample Size(Byte)  : 500"));
}

// The movie extends boxes: the fragment duration in both versions, the
// track defaults, and the levels of each assignment type.
TEST(IsoFragments, MovieExtendsBoxes) {
  test::Bytes mehd1;
  test::PutU64BE(mehd1, 0x100000000);
  test::Bytes leva;
  test::PutU8(leva, 3);
  for (const auto& [track, type, words] :
       std::vector<std::tuple<std::uint32_t, std::uint8_t, std::vector<std::uint32_t>>>{
           {1, 0x80, {0x726F6C6C}}, {1, 1, {0x73796E63, 9}}, {2, 4, {5}}}) {
    test::PutU32BE(leva, track);
    test::PutU8(leva, type);
    for (std::uint32_t w : words) test::PutU32BE(leva, w);
  }
  test::Bytes mehd0;
  test::PutU32BE(mehd0, 2500);
  struct Case {
    test::Bytes box;
    const char* label;
    Lines expected;
  };
  const Case cases[] = {
      {test::FullBox("mehd", 0, 0, mehd0), "mehd", {"Fragment Duration : 2,500 (0X000009C4)"}},
      {test::FullBox("mehd", 1, 0, mehd1), "mehd", {"Fragment Duration : 4,294,967,296 (0X100000000)"}},
      {test::Trex(7, 512, 90, test::kNonSyncFlags, 2), "trex",
       {"Track ID                         : 7 (0X00000007)",
        "Default Sample Description Index : 2 (0X00000002)",
        "Default Sample Duration          : 512 (0X00000200)",
        "Default Sample Size              : 90 (0X0000005A)",
        "Default Sample Flags             : 0X01010000 (leading 0, depends 1, depended 0, "
        "redundancy 0, padding 0, non-sync 1, priority 0)"}},
      {test::FullBox("leva", 0, 0, leva), "leva",
       {"Level Count : 3 (0X03)", "   Padding Flag    : 1 (0X01)", "   Grouping Type   : roll (0X726F6C6C)",
        "   Grouping Type Parameter : 9 (0X00000009)", "   Sub-track ID    : 5 (0X00000005)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Loaded f(FragmentedMovie(c.box, {}));
    const Lines lines = f.BoxLines(f.Node(c.label));
    for (const std::string& e : c.expected) EXPECT_TRUE(Has(lines, e)) << e;
  }
}

// Hostile runs: a count far past the payload is cut to the entries it
// holds; a run without entry fields and a huge count adds up without a
// loop; data offsets pointing outside the file are kept, not followed.
// Each senc is read with the IV size of its own track's tenc: track 1's
// are 16 bytes, track 2's 8, whichever track came last.
TEST(IsoFragments, SencReadWithItsTracksIvSize) {
  const auto tenc = [](std::uint8_t ivSize) {
    Bytes p{0, 0, 1, ivSize};
    p.resize(p.size() + 16, 0x11);
    return test::FullBox("tenc", 0, 0, p);
  };
  // Two samples, their IVs counting up from `first`.
  const auto senc = [](std::uint8_t ivSize, std::uint8_t first) {
    Bytes p;
    test::PutU32BE(p, 2);
    for (int i = 0; i < 2 * ivSize; ++i) p.push_back(static_cast<std::uint8_t>(first + i));
    return test::FullBox("senc", 0, 0, p);
  };
  const auto trak = [&](std::uint32_t id, std::uint8_t ivSize, const Bytes& stblSenc) {
    const Bytes entry =
        test::VisualEntry("encv", 64, 48, "", Box("sinf", {Box("schi", {tenc(ivSize)})}));
    return Box(
        "trak",
        {test::Tkhd({.trackId = id}),
         Box("mdia", {test::Mdhd(1000, 0), test::Hdlr("vide", std::string_view("\0", 1)),
                      Box("minf", {Box("stbl", Concat({test::Stsd(1, {entry}), stblSenc}))})})});
  };
  const Bytes moov =
      Box("moov", {test::Mvhd(1000, 0, 3), trak(1, 16, senc(16, 0x40)), trak(2, 8, {})});
  const Bytes moof =
      Box("moof", {test::Mfhd(1), Box("traf", {test::Tfhd({.trackId = 1}), senc(16, 0x00)}),
                   Box("traf", {test::Tfhd({.trackId = 2}), senc(8, 0x80)})});
  test::TempFile file(Concat({test::Ftyp("iso6", 0, {"iso6"}), moov, moof}), "ivs.mp4");
  test::Session s;
  s.Open(file.path());
  struct Case {
    const char* name;
    int occurrence;  // of the senc nodes, in file order
    Lines expected;  // among its lines
  } cases[] = {
      {"track 1's sample table",
       0,
       {"IV Size      : 16", "   IV             : 404142434445464748494A4B4C4D4E4F"}},
      {"track 1's fragment",
       1,
       {"IV Size      : 16", "   IV             : 000102030405060708090A0B0C0D0E0F",
        "   IV             : 101112131415161718191A1B1C1D1E1F"}},
      {"track 2's fragment",
       2,
       {"IV Size      : 8", "   IV             : 8081828384858687",
        "   IV             : 88898A8B8C8D8E8F"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int node = -1;
    for (int i = 0; i <= c.occurrence; ++i) node = s.FindNode("senc", node + 1);
    ASSERT_GT(node, 0);
    const Lines lines = test::BoxLines(s, node);
    for (const std::string& e : c.expected)
      EXPECT_NE(std::find(lines.begin(), lines.end(), e), lines.end()) << e;
  }
}

TEST(IsoFragments, HostileRunsAreBounded) {
  struct Case {
    const char* name;
    TrunFields trun;
    std::uint64_t samples, bytes;
  };
  const Case cases[] = {
      {"count past the payload", {.flags = 0x200, .entries = {{0, 7, 0, 0}}, .sampleCount = 0xFFFFFFFF}, 1, 7},
      {"defaults for four billion samples", {.sampleCount = 0xFFFFFFFF}, 0xFFFFFFFF, 0xFFFFFFFFull * 100},
      {"data offset outside the file", {.flags = 0x200, .dataOffset = 0x7FFFFFFF, .entries = {{0, 9, 0, 0}}}, 1, 9},
      {"data offset before the file", {.flags = 0x200, .dataOffset = -0x7FFFFFFF, .entries = {{0, 9, 0, 0}}}, 1, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded f(FragmentedMovie(test::Trex(1, 10, 100, 0),
                             {Moof(1, {test::Tfhd({.trackId = 1}), test::Trun(c.trun)})}));
    EXPECT_EQ(f.Track(0).samples, c.samples);
    EXPECT_EQ(f.Track(0).bytes, c.bytes);
    EXPECT_FALSE(f.BoxLines(f.Node("trun")).empty());
  }
}

// The muxer-made fragmented files agree with ffprobe's packets
// (tests/data/iso/README.md): counts, key packets and bytes per track.
// A fragment: its moof (one run of `samples` sizes, its data in the mdat
// that follows) and that mdat, in the 64-bit size form where asked.
Bytes Fragment(std::uint32_t sequence, std::size_t samples, std::size_t sampleSize, bool large) {
  test::TrunFields run{.flags = 0x200, .dataOffset = 0,
                       .entries = std::vector<TrunEntry>(samples, {0, static_cast<std::uint32_t>(sampleSize)})};
  const auto moof = [&] {
    return Moof(sequence, {test::Tfhd({.trackId = 1, .extraFlags = 0x020000}),
                           test::Tfdt(sequence * 1000ull), test::Trun(run)});
  };
  run.dataOffset = static_cast<std::int32_t>(moof().size() + (large ? 16 : 8));
  const Bytes data(samples * sampleSize, static_cast<std::uint8_t>(sequence));
  return Concat({moof(), large ? test::Box64("mdat", data) : Box("mdat", data)});
}

// A file of many fragments is read ahead along its top level: what the
// load finds is what it finds with every read its own, whatever the boxes
// at the top say.
TEST(IsoFragments, ReadingAheadFindsWhatTheWalkFinds) {
  struct Case {
    const char* what;
    Bytes middle;  // after the 100th fragment
    Bytes end;     // after the last
  };
  Bytes sizeZero = {0, 0, 0, 0, 'm', 'd', 'a', 't'};
  sizeZero.resize(300, 1);
  const Case cases[] = {
      {"fragments only", {}, {}},
      {"a 64-bit size in the middle", Fragment(1000, 3, 500, true), {}},
      {"a last box of size 0", {}, sizeZero},
      {"a last box past the end", {}, test::BoxWithSize("mdat", 100000, Bytes(50, 2))},
      {"bytes too few for a header", {}, Bytes{0, 0, 1}},
      {"a size too small for a header", test::BoxWithSize("free", 4, {}), {}},
  };
  for (const Case& c : cases) {
    Bytes file = FragmentedMovie(test::Trex(1, 10, 100, 0), {});
    for (std::uint32_t i = 0; i < 240; ++i) {
      // Moofs larger than a block read ahead (a run of 1,200 entries) now and then.
      const Bytes f = Fragment(i + 1, i % 37 == 5 ? 1200 : 1 + i % 9, 1 + (i * 131) % 3000, false);
      file.insert(file.end(), f.begin(), f.end());
      if (i == 100) file.insert(file.end(), c.middle.begin(), c.middle.end());
    }
    file.insert(file.end(), c.end.begin(), c.end.end());
    test::TempFile temp(file, "many.mp4");
    const auto load = [&](bool prefetch) {
      test::Session s;
      s.doc.prefetchTopLevel = prefetch;
      s.Open(temp.path());
      // With two processors or more, the top level was read ahead.
      if (prefetch && std::thread::hardware_concurrency() > 1)
        EXPECT_GT(s.doc.prefetch.handedOut(), 50u) << c.what;
      std::string out = s.ui.status + "\n" + s.TreeText();
      for (const IsoNodeEntry& e : s.doc.registry.iso)
        out += std::to_string(e.offset) + " " + std::to_string(e.size) + "\n";
      for (const auto& l : s.ui.info) out += l.text + "\n";
      for (const TrackInfo& t : ListTracks(s.doc))
        out += std::to_string(t.samples) + " " + std::to_string(t.syncSamples) + " " +
               std::to_string(t.bytes) + " " + std::to_string(t.duration) + "\n";
      return out;
    };
    const std::string own = load(false);
    EXPECT_GT(std::count(own.begin(), own.end(), '\n'), 1000) << c.what;
    EXPECT_EQ(load(true), own) << c.what;
  }
}

TEST(IsoFragments, MuxerMadeFilesAgreeWithFfprobe) {
  struct Case {
    const char* file;
    std::size_t tracks;
    std::uint64_t videoSamples, videoSync, videoBytes, audioSamples, audioBytes;
  };
  const Case cases[] = {{"frag_empty_moov.mp4", 2, 6, 2, 1933, 6, 1350},
                        {"frag_base_moof.mp4", 2, 6, 2, 1933, 6, 1350},
                        {"frag_cmaf.mp4", 2, 6, 2, 1933, 6, 1350},
                        {"frag_every_frame.mp4", 2, 6, 2, 1933, 6, 1350},
                        {"frag_moov_samples.mp4", 2, 6, 2, 1933, 6, 1350},
                        {"frag_dash.mp4", 1, 6, 2, 1933, 0, 0},
                        {"frag_cenc.mp4", 2, 6, 2, 1933, 6, 1350},
                        {"frag_negative_cts.mp4", 2, 20, 4, 4297, 17, 3456},
                        {"frag_smooth.ismv", 2, 20, 4, 4297, 17, 3456}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    test::Session s;
    s.Open(std::string(TAVRELIN_TEST_DATA) + "/iso/" + c.file);
    const std::vector<TrackInfo> tracks = ListTracks(s.doc);
    ASSERT_EQ(tracks.size(), c.tracks);
    EXPECT_EQ(tracks[0].kind, TrackKind::kVideo);
    EXPECT_EQ(tracks[0].samples, c.videoSamples);
    EXPECT_EQ(tracks[0].syncSamples, c.videoSync);
    EXPECT_EQ(tracks[0].bytes, c.videoBytes);
    EXPECT_TRUE(tracks[0].fragmented);
    if (c.tracks > 1) {
      EXPECT_EQ(tracks[1].kind, TrackKind::kAudio);
      EXPECT_EQ(tracks[1].samples, c.audioSamples);
      EXPECT_EQ(tracks[1].syncSamples, c.audioSamples);
      EXPECT_EQ(tracks[1].bytes, c.audioBytes);
    }
    // ffmpeg writes every frame a fragment with run durations that disagree
    // with the fragments' decode times (ffprobe shows two frames at one time).
    EXPECT_EQ(s.doc.problems.faults(), c.file == std::string("frag_every_frame.mp4") ? 2u : 0u);
    s.Select(0);
    for (const auto& l : test::SummaryInfo(s)) EXPECT_NE(l.text, "   Video Sample Not FOUND!!!!");
  }
}

}  // namespace
}  // namespace tav
