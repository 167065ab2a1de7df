// The sample table walk end to end: sample descriptions and entries, codec
// configuration and descriptors, the sample tables, their table indexes and
// the summary of the root node, on small files built in code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/document.h"
#include "iso/iso.h"
#include "iso/walk/tables.h"
#include "support/inspect.h"
#include "support/iso_builders.h"
#include "support/iso_entries.h"

namespace tav {
namespace {

using test::Box;
using test::Bytes;
using test::Concat;
using Lines = std::vector<std::string>;

// Decoder-specific bytes handed to EsdsPayload. The tests that build an mp4a entry with them
// expect two channels and a 44100 Hz sample rate in the summary.
const Bytes kAacLcStereo44100 = {0x12, 0x10};

// Wraps the given payload in a plain esds box. Callers nest it as a child of an mp4a, mp4v or mp4s
// entry, or inside a wave box.
Bytes Esds(const Bytes& payload) {
  return Box("esds", payload);
}

// A track whose media information holds only the given sample table children.
Bytes TrackOf(std::uint32_t id, std::string_view handler, std::uint32_t width, std::uint32_t height,
              std::initializer_list<Bytes> stblChildren) {
  // Width and height are shifted left by 16 because the track header holds them in 16.16 fixed
  // point, so tkhd later shows 240 as 0X00F00000>>16. The children are concatenated in the order
  // given, which lets a test put stsz or stss ahead of stsd.
  return test::Track({.trackId = id, .width = width << 16, .height = height << 16}, handler,
                     {Box("stbl", Concat(stblChildren))});
}

// Tracks are appended after the movie header in argument order, so the nth trak, tkhd or stsd in
// the tree belongs to the nth argument.
Bytes Movie(std::initializer_list<Bytes> tracks) {
  Bytes moov = test::Mvhd(1000, 1000, 3);
  for (const Bytes& t : tracks) moov.insert(moov.end(), t.begin(), t.end());
  // The file holds only ftyp and moov, with no media data, so every value checked comes from the
  // movie box alone.
  return Concat({test::Ftyp("isom", 0x200, {"isom"}), Box("moov", moov)});
}

// Opens a session on a temporary file holding the content. The file member is declared first, so
// it exists before the constructor body opens it, and it is destroyed after the session.
struct Loaded {
  test::TempFile file;
  test::Session s;
  explicit Loaded(const Bytes& content) : file(content, "clip.mp4") { s.Open(file.path()); }

  // Each FindNode call starts one past the previous hit, so nth=2 first finds, say, node 7 and
  // then searches from 8. Starting at 1 means the root node 0 never matches. A negative result
  // stops the loop and is returned, as the missing d263 test expects -1.
  int Node(const std::string& label, int nth = 1) const {
    int n = 0;
    while (nth-- > 0 && n >= 0) n = s.FindNode(label, n + 1);
    return n;
  }
  // The box's own lines, after the header lines and the separator.
  Lines BoxLines(int n) {
    s.Select(n);
    const Lines& all = s.ui.description;
    return all.size() < 4 ? Lines{} : Lines(all.begin() + 4, all.end());
  }
  // FILEInfo as the root node shows it.
  Lines RootInfo() {
    s.Select(0);
    return Info();
  }
  // Keeps only the text of each summary line. Tests that check the red mark read s.ui.info
  // directly.
  Lines Info() const {
    Lines out;
    for (const auto& l : test::SummaryInfo(s)) out.push_back(l.text);
    return out;
  }
  // The zero-based row of this box within the table that holds every box of its kind across the
  // file.
  std::int32_t TableIndex(int n) const { return LookupBoxNode(s.doc, n).tableIndex; }
  const MediaSummary& Summary() const { return s.doc.iso->summary; }
  const IsoTables& Tables() const { return s.doc.iso->tables; }
};

// Video totals come from the first track: stsz sizes 100+200+300=600, its count of 3, and an stss
// count of 2.
TEST(IsoStbl, VideoAndAudioTracksFillTheSummary) {
  const Bytes video = TrackOf(
      1, "vide", 320, 240,
      {test::Stsd(1, {test::VisualEntry("avc1", 320, 240, "x264",
                                        test::AvcC({0x67, 0x64, 0x00, 0x1F}, {0x68, 0xEE}))}),
       test::CountedTable("stts", 1, {3, 512}), test::CountedTable("stss", 2, {1, 3}),
       test::CountedTable("stsc", 1, {1, 3, 1}), test::Stsz(0, 3, {100, 200, 300}),
       test::CountedTable("stco", 1, {48})});
  const Bytes audio =
      TrackOf(2, "soun", 0, 0,
              {test::Stsd(1, {test::AudioEntry("mp4a", 2, 44100,
                                               Esds(test::EsdsPayload(0x40, kAacLcStereo44100)))}),
               test::Stsz(0, 2, {10, 20})});
  Loaded f(Movie({video, audio}));
  // A formatFlags of 1 is what lets the full video and audio summary appear, unlike the value 2 in
  // the missing-movie test.
  ASSERT_EQ(f.s.doc.file.formatFlags, 1u);
  const Lines expected = {
      "[VIDEO Info]",
      "File Name : " + f.file.path(),
      "Video Format : H264 video",
      "Resolution : 320 * 240",
      "   Sync Sample Count(I-Frames): 2",
      "   Sample Count(I/P-Frames) : 3",
      "   Total Sample Size(Byte)  : 600",
      "   Header Size(Byte)        : 0",
      "----------------------------------------",
      "[Audio Info]",
      "   Audio Format     : MPEG-4 audio",
      "   Channel Count    : 2",
      "   Sample Rate      : 44100",
      "   Time Scale       : 44100",
      "   Frame per Sample : 1",
  };
  EXPECT_EQ(f.Info(), expected);
  EXPECT_TRUE(f.s.ui.info[4].red);  // two sync samples

  // Table indexes: the second track's stsd and stsz are row 1, the esds row 0.
  EXPECT_EQ(f.TableIndex(f.Node("stsd", 2)), 1);
  EXPECT_EQ(f.TableIndex(f.Node("stsz", 2)), 1);
  EXPECT_EQ(f.TableIndex(f.Node("esds")), 0);
  EXPECT_EQ(f.TableIndex(f.Node("stbl", 2)), 1);
  // A sample size of 0 means per-sample sizes follow, and one line is listed for each of the two.
  EXPECT_EQ(f.BoxLines(f.Node("stsz", 2)),
            (Lines{"version  : 0 (0X00)", "flags    : 0 (0X000000)",
                   "Sample Size  : 0 (0X00000000)", "Sample Count : 2 (0X00000002)",
                   "   Sample #1   : 10 (0X0000000A)", "   Sample #2   : 20 (0X00000014)"}));
  // The indices count from the first box line. The SPS length of 4 is the number of bytes passed
  // as the SPS.
  const Lines avcC = f.BoxLines(f.Node("avcC"));
  EXPECT_EQ(avcC[1], "H.264 profile : 100 (0X64)");
  EXPECT_EQ(avcC[7], "SPS Length    : 4 (0X04)");
  EXPECT_EQ(f.BoxLines(f.Node("mp4a"))[9], "Channel count: 2 (0X0002)");
  EXPECT_EQ(f.BoxLines(f.Node("stsd"))[2], "Entry Count: 1 (0X00000001)");

  // Selecting the root shows the same summary again.
  f.s.Select(0);
  EXPECT_EQ(f.Info(), expected);
}

// Two video and two audio tracks: every entry, configuration box and track
// header shows its own track, and the summary has one block per track.
TEST(IsoStbl, EveryTrackShowsItsOwnValues) {
  // Four sync samples of five; sizes 1+2+3+4+5 give 15 bytes.
  const Bytes h264 = TrackOf(
      1, "vide", 320, 240,
      {test::Stsd(1, {test::VisualEntry("avc1", 320, 240, "",
                                        test::AvcC({0x67, 0x42, 0x00, 0x1E}, {0x68}))}),
       test::CountedTable("stss", 4, {1, 2, 3, 4}), test::Stsz(0, 5, {1, 2, 3, 4, 5})});
  // A uniform sample size of 7 for two samples with no list gives 14 bytes. The four
  // decoder-specific bytes in the esds appear as a header size of 4.
  const Bytes mpeg4 = TrackOf(
      2, "vide", 176, 144,
      {test::Stsd(1, {test::VisualEntry("mp4v", 176, 144, "",
                                        Esds(test::EsdsPayload(0x20, {0, 0, 1, 0xB0})))}),
       test::Stsz(7, 2, {})});
  // Sample rate and time scale both read 48000 for this track.
  const Bytes aac = TrackOf(
      3, "soun", 0, 0,
      {test::Stsd(1, {test::AudioEntry("mp4a", 2, 48000, Esds(test::EsdsPayload(0x40, {0x11, 0x90})))}),
       test::Stsz(0, 1, {9})});
  // Object type 0x6B is shown as MP3 in the summary. The esds carries no decoder-specific bytes,
  // so channels and rate stay 0.
  const Bytes mp3 = TrackOf(
      4, "soun", 0, 0,
      {test::Stsd(1, {test::AudioEntry("mp4a", 1, 44100, Esds(test::EsdsPayload(0x6B, {}, false)))}),
       test::Stsz(0, 1, {9})});
  Loaded f(Movie({h264, mpeg4, aac, mp3}));
  EXPECT_EQ(f.BoxLines(f.Node("avc1"))[12], "Width        : 320 (0X0140)");
  EXPECT_EQ(f.BoxLines(f.Node("avcC"))[1], "H.264 profile : 66 (0X42)");
  EXPECT_EQ(f.BoxLines(f.Node("mp4v"))[12], "Width        : 176 (0X00B0)");
  // The last tkhd line shows the height. The third tkhd belongs to an audio track built with
  // height 0.
  EXPECT_EQ(f.BoxLines(f.Node("tkhd")).back(), "Video Height(240): 240 (0X00F00000>>16)");
  EXPECT_EQ(f.BoxLines(f.Node("tkhd", 2)).back(), "Video Height(144): 144 (0X00900000>>16)");
  EXPECT_EQ(f.BoxLines(f.Node("tkhd", 3)).back(), "Video Height(0): 0 (0X00000000>>16)");
  // Time scales are printed with thousands separators, and the hex shows the raw 16-bit value.
  EXPECT_EQ(f.BoxLines(f.Node("mp4a"))[13], "Time Scale   : 48,000 (0XBB80)");
  EXPECT_EQ(f.BoxLines(f.Node("mp4a", 2))[13], "Time Scale   : 44,100 (0XAC44)");
  // With several tracks, each block is headed by its track ID and separated by a dashed line. The
  // file name block is closed by its own separator.
  const Lines expected = {
      "[VIDEO Info]",
      "File Name : " + f.file.path(),
      "----------------------------------------",
      "[VIDEO Info] Track ID 1",
      "Video Format : H264 video",
      "Resolution : 320 * 240",
      "   Sync Sample Count(I-Frames): 4",
      "   Sample Count(I/P-Frames) : 5",
      "   Total Sample Size(Byte)  : 15",
      "   Header Size(Byte)        : 0",
      "----------------------------------------",
      "[VIDEO Info] Track ID 2",
      "Video Format : MPEG-4 video",
      "Resolution : 176 * 144",
      "   Sync Sample Count(I-Frames): 0",
      "   Sample Count(I/P-Frames) : 2",
      "   Total Sample Size(Byte)  : 14",
      "   Header Size(Byte)        : 4",
      "----------------------------------------",
      "[Audio Info] Track ID 3",
      "   Audio Format     : MPEG-4 audio",
      "   Channel Count    : 2",
      "   Sample Rate      : 48000",
      "   Time Scale       : 48000",
      "   Frame per Sample : 1",
      "----------------------------------------",
      // MP3: no configuration, and no samples whose frame header would tell
      // the rate and channels; the entry's time scale is known.
      "[Audio Info] Track ID 4",
      "   Audio Format     : MP3",
      "   Channel Count    : 0",
      "   Sample Rate      : 0",
      "   Time Scale       : 44100",
      "   Frame per Sample : 1",
  };
  EXPECT_EQ(f.RootInfo(), expected);
}

// An stsz or stss that comes before its sample description sees no video
// entry type; the visual entry hands their counts to the summary.
TEST(IsoStbl, SampleTablesBeforeTheDescriptionStillCount) {
  // stsz and stss precede stsd, so their counts must still reach the video summary once the visual
  // entry is read.
  const Bytes video = TrackOf(1, "vide", 176, 144,
                              {test::Stsz(0, 4, {1, 2, 3, 4}), test::CountedTable("stss", 1, {1}),
                               test::Stsd(1, {test::VisualEntry("mp4v", 176, 144, "")})});
  Loaded f(Movie({video}));
  // Sizes 1+2+3+4 give 10 bytes.
  EXPECT_EQ(f.Summary().videoSampleCount, 4u);
  EXPECT_EQ(f.Summary().videoTotalSize, 10u);
  EXPECT_EQ(f.Summary().syncSampleCount, 1u);
}

// A compact sample size box in place of stsz gives the track its samples
// and bytes, wherever it lies in the sample table; stsz wins over it.
TEST(IsoStbl, CompactSampleSizesCountAsSamples) {
  const Bytes entry = test::Stsd(1, {test::VisualEntry("mp4v", 176, 144, "")});
  // The first word has zero reserved upper bytes, so it carries the field size directly.
  auto stz2 = [](std::uint32_t field, std::uint32_t count, const Bytes& sizes) {
    Bytes payload;
    test::PutU32BE(payload, field);  // reserved, then the field size
    test::PutU32BE(payload, count);
    return test::FullBox("stz2", 0, 0, Concat({payload, sizes}));
  };
  struct Case {
    const char* name;
    Bytes stbl;  // the sample table's children
    std::uint64_t samples, bytes;
  } cases[] = {
      {"4-bit sizes, odd count", Concat({entry, stz2(4, 3, {0x12, 0x3F})}), 3, 6},
      {"8-bit sizes", Concat({entry, stz2(8, 2, {0x10, 0xFF})}), 2, 271},
      {"16-bit sizes, before the entry", Concat({stz2(16, 2, {0x01, 0x00, 0x00, 0x02}), entry}), 2,
       258},
      {"cut short: the count stays, the bytes are those present",
       Concat({entry, stz2(8, 5, {7, 8})}), 5, 15},
      {"stsz first", Concat({entry, test::Stsz(0, 2, {5, 6}), stz2(8, 1, {9})}), 2, 11},
      {"stsz after", Concat({entry, stz2(8, 1, {9}), test::Stsz(0, 2, {5, 6})}), 2, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded f(Movie({TrackOf(1, "vide", 176, 144, {c.stbl})}));
    // The track list and the media summary are checked together so both paths agree on samples and
    // bytes.
    const auto tracks = tav::ListIsoTracks(f.s.doc);
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0].samples, c.samples);
    EXPECT_EQ(tracks[0].bytes, c.bytes);
    EXPECT_EQ(f.Summary().videoSampleCount, c.samples);
    EXPECT_EQ(f.Summary().videoTotalSize, c.bytes);
  }
}

// An audio track's stsz and stss must not feed the video sample or sync counts.
TEST(IsoStbl, SampleTablesOfAnAudioTrackLeaveTheVideoCounts) {
  const Bytes audio = TrackOf(1, "soun", 0, 0,
                              {test::Stsd(1, {test::AudioEntry("mp4a", 1, 8000)}),
                               test::Stsz(0, 2, {5, 6}), test::CountedTable("stss", 1, {1})});
  Loaded f(Movie({audio}));
  EXPECT_EQ(f.Summary().videoSampleCount, 0u);
  EXPECT_EQ(f.Summary().syncSampleCount, 0u);
  EXPECT_EQ(f.Info()[2], "   Video Sample Not FOUND!!!!");
  EXPECT_TRUE(f.s.ui.info[2].red);
}

// The entry walk trusts the count only as far as the box holds entries.
TEST(IsoStbl, EntryCountAndTheEndOfTheDescription) {
  const Bytes entry = test::AudioEntry("mp4a", 1, 8000);
  const Bytes other = test::VisualEntry("mp4v", 16, 16, "");
  struct Case {
    const char* name;
    Bytes stsd;
    std::string tree;
  } cases[] = {
      {"count 0", test::Stsd(0, {entry}), "stsd\nstts\n"},
      {"count past the box", test::Stsd(5, {entry}), "stsd\n  mp4a\nstts\n"},
      {"count below the entries", test::Stsd(1, {entry, other}), "stsd\n  mp4a\nstts\n"},
      {"an entry of size 0 ends the entries",
       test::Stsd(3, {entry, test::BoxWithSize("mp4v", 0, Bytes(78, 0)), other}),
       "stsd\n  mp4a\nstts\n"},
      {"unknown entry types are plain nodes", test::Stsd(2, {Box("hvc1", Bytes(78, 0)), entry}),
       "stsd\n  hvc1\n  mp4a\nstts\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded f(Movie({TrackOf(1, "soun", 0, 0, {c.stsd, test::CountedTable("stts", 0, {})})}));
    const int stbl = f.Node("stbl");
    std::string tree;
    // Depth is taken relative to stbl minus one, so stsd sits at column 0 and its entries are
    // indented by two spaces.
    for (int n = stbl + 1; n < static_cast<int>(f.s.ui.tree.size()); ++n)
      tree += std::string(2 * (f.s.ui.tree[n].depth - f.s.ui.tree[stbl].depth - 1), ' ') +
              f.s.ui.tree[n].label + "\n";
    EXPECT_EQ(tree, c.tree);
  }
}

TEST(IsoStbl, S263TakesItsD263FromTheEntryPayload) {
  Loaded f(
      Movie({TrackOf(1, "vide", 0, 0,
                     {test::Stsd(1, {test::VisualEntry("s263", 176, 144, "", test::D263(10, 0))}),
                      test::Stsz(0, 1, {7})})}));
  const int d263 = f.Node("d263");
  ASSERT_GT(d263, 0);
  // 86 is the 8-byte entry header plus the 78 bytes of visual entry fields, so d263 is read from
  // the first child position of s263.
  EXPECT_EQ(LookupBoxNode(f.s.doc, d263).offset,
            LookupBoxNode(f.s.doc, f.Node("s263")).offset + 86);
  EXPECT_EQ(f.BoxLines(d263), (Lines{"Vendor         : FFMP", "Decodre version: 0 (0X00)",
                                     "H.263 Level    : 10 (0X0A)", "H.263 Profile  : 0 (0X00)"}));
  EXPECT_EQ(f.RootInfo()[2], "Video Format : H263 video");
  EXPECT_EQ(f.RootInfo()[3], "Resolution : 176 * 144");
  EXPECT_EQ(f.BoxLines(f.Node("s263"))[12], "Width          : 176 (0X00B0)");
}

TEST(IsoStbl, S263WithoutD263ChangesNothing) {
  Bytes entry = test::VisualEntry("s263", 176, 144, "", test::D263(10, 0));
  // Bytes 86 to 89 of the entry are the d263 size. Zeroing them leaves no child box, and the
  // summary and track width stay unset.
  std::fill(entry.begin() + 86, entry.begin() + 90, 0);  // the d263 size
  Loaded f(Movie({TrackOf(1, "vide", 0, 0, {test::Stsd(1, {entry})})}));
  EXPECT_EQ(f.Node("d263"), -1);
  EXPECT_EQ(f.Summary().videoObjectType, 0);
  EXPECT_EQ(f.s.doc.iso->tracks.at(0).width, 0u);
}

// An AMR-only 3GP: two samr entries, each damr node with its entry's index.
TEST(IsoStbl, AmrEntriesAndTheirConfiguration) {
  Loaded f(
      Movie({TrackOf(1, "soun", 0, 0,
                     {test::Stsd(2, {test::AudioEntry("samr", 2, 8000, test::Damr(0x81FF, 1)),
                                     test::AudioEntry("samr", 2, 8000, test::Damr(0x0004, 5))}),
                      test::Stsz(0, 1, {32})})}));
  // Each damr takes the row of its own samr entry, 0 and then 1.
  EXPECT_EQ(f.TableIndex(f.Node("samr", 2)), 1);
  EXPECT_EQ(f.TableIndex(f.Node("damr", 1)), 0);
  EXPECT_EQ(f.TableIndex(f.Node("damr", 2)), 1);
  // The mode set appears in decimal with separators, followed by its hex form.
  EXPECT_EQ(f.BoxLines(f.Node("damr", 1))[2], "Mode Set          : 33,279 (0X81FF)");
  EXPECT_EQ(f.BoxLines(f.Node("damr", 2))[4], "Frames per sample : 5 (0X05)");
  EXPECT_EQ(f.BoxLines(f.Node("samr", 2))[12], "Timescale      : 8,000 (0X1F40)");
  // The frames per sample in the expected summary, 5, match the second damr.
  EXPECT_EQ(f.Summary().amrIndicator, 2u);
  const Lines expected = {
      "[VIDEO Info]",
      "File Name : " + f.file.path(),
      "   Video Sample Not FOUND!!!!",
      "----------------------------------------",
      "[Audio Info]",
      "   Audio Format     : AMR",
      "   Channel Count    : 1",
      "   Sample Rate      : 8000",
      "   Time Scale       : 8000",
      "   Frame per Sample : 5",
  };
  EXPECT_EQ(f.RootInfo(), expected);
}

// QuickTime sound entries carry more fields before their children; the
// esds is found after them, or inside a wave box.
TEST(IsoStbl, QuickTimeSoundEntriesFindTheirEsds) {
  const Bytes esds = Esds(test::EsdsPayload(0x40, kAacLcStereo44100));
  // The wave box holds an frma naming mp4a, the esds, and eight zero bytes after it.
  const Bytes wave = Box("wave", {Box("frma", Bytes{'m', 'p', '4', 'a'}), esds, Bytes(8, 0)});
  struct Case {
    const char* name;
    Bytes entry;
  } cases[] = {
      {"version 1", test::AudioEntry("mp4a", 2, 44100, esds, 1)},
      {"version 2", test::AudioEntry("mp4a", 2, 44100, esds, 2)},
      {"version 1 with wave", test::AudioEntry("mp4a", 2, 44100, wave, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded f(Movie({TrackOf(1, "soun", 0, 0, {test::Stsd(1, {c.entry})})}));
    ASSERT_GT(f.Node("esds"), 0);
    EXPECT_EQ(f.Summary().channelCount, 2u);
    EXPECT_EQ(f.Summary().sampleRate, 44100u);
    EXPECT_EQ(f.BoxLines(f.Node("esds"))[13], "      objectTypeIndication : MPEG-4 audio");
  }
}

TEST(IsoStbl, EvrcEntryWithConfigurationAndUserData) {
  Loaded f(Movie({TrackOf(
      1, "soun", 0, 0,
      {test::Stsd(1,
                  {test::AudioEntry(
                      "sevc", 1, 8000,
                      Concat({test::Devc(3), Box("udta", {test::UdtaString("titl", "E")})}))})})}));
  // The devc's frame count of 3 becomes the summary's frames per sample. The udta after it is
  // walked as well, so titl appears in the tree.
  EXPECT_EQ(f.BoxLines(f.Node("devc")),
            (Lines{"Vendor         : QCOM (0X51434F4D)", "Decoder Version: 1 (0X01)",
                   "Frame / Sample : 3 (0X03)"}));
  EXPECT_GT(f.Node("titl"), 0);
  EXPECT_EQ(f.Summary().channelCount, 1u);
  EXPECT_EQ(f.Summary().sampleRate, 8000u);
  EXPECT_EQ(f.Summary().framesPerSample, 3u);
  EXPECT_EQ(f.BoxLines(f.Node("sevc"))[12], "Timescale      : 8,000 (0X1F40)");
}

TEST(IsoStbl, SystemsEntryKeepsTheSummaryAsItIs) {
  // Six reserved bytes followed by a data reference index of 1 form the whole mp4s header before
  // its esds child.
  Bytes mp4s = {0, 0, 0, 0, 0, 0, 0, 1};
  const Bytes esds = Esds(test::EsdsPayload(0x01, Bytes(5, 0)));
  mp4s.insert(mp4s.end(), esds.begin(), esds.end());
  Loaded f(
      Movie({TrackOf(1, "odsm", 0, 0, {test::Stsd(2, {Box("mp4s", mp4s), Box("mp4s", mp4s)})})}));
  EXPECT_EQ(f.TableIndex(f.Node("mp4s", 2)), 1);
  EXPECT_EQ(f.TableIndex(f.Node("esds", 2)), 1);
  // An object type of 0x01 is shown as system v1, and the header size and video object type are
  // left unchanged.
  EXPECT_EQ(f.BoxLines(f.Node("esds", 2))[13], "      objectTypeIndication : system v1");
  EXPECT_EQ(f.BoxLines(f.Node("mp4s"))[6], "data-reference-index: 1 (0X0001)");
  EXPECT_EQ(f.Summary().headerSize, 0u);
  EXPECT_EQ(f.Summary().videoObjectType, 0);
}

// More than ten records of a kind: each node still shows its own record.
TEST(IsoStbl, TablesGrowPastTenRecords) {
  // Twelve audio tracks each add one stsz, esds and stbl record, so every table must hold more
  // than ten rows.
  Bytes moov = test::Mvhd(1000, 1000, 13);
  for (std::uint32_t i = 1; i <= 12; ++i) {
    const Bytes t = TrackOf(
        i, "soun", 0, 0,
        {test::Stsd(
             1, {test::AudioEntry("mp4a", 1, 8000, Esds(test::EsdsPayload(0x40, {0x15, 0x88})))}),
         test::Stsz(100 * i, i)});
    moov.insert(moov.end(), t.begin(), t.end());
  }
  Loaded f(Concat({test::Ftyp("isom", 0, {}), Box("moov", moov)}));
  const int last = f.Node("stsz", 12);
  EXPECT_EQ(f.TableIndex(last), 11);
  EXPECT_EQ(f.BoxLines(last)[2], "Sample Size  : 1,200 (0X000004B0)");
  EXPECT_EQ(f.TableIndex(f.Node("esds", 12)), 11);
  EXPECT_EQ(f.Tables().stszTable.count, 12u);
  EXPECT_EQ(f.Tables().esdsTable.count, 12u);
  EXPECT_EQ(f.Tables().stblCount, 12u);
}

// A hostile count costs nothing; the listing stops where the entries do.
TEST(IsoStbl, CountsBeyondThePayloadListWhatIsThere) {
  // Both counts are 0xFFFFFFFF while only two sizes and one offset are present. The listings stop
  // at the data, and the count is shown as given.
  Loaded f(Movie({TrackOf(
      1, "vide", 0, 0,
      {test::Stsd(1, {test::VisualEntry("mp4v", 8, 8, "")}), test::Stsz(0, 0xFFFFFFFF, {7, 9}),
       test::CountedTable("stco", 0xFFFFFFFF, {40})})}));
  EXPECT_EQ(f.BoxLines(f.Node("stsz")),
            (Lines{"version  : 0 (0X00)", "flags    : 0 (0X000000)",
                   "Sample Size  : 0 (0X00000000)", "Sample Count : 4,294,967,295 (0XFFFFFFFF)",
                   "   Sample #1   : 7 (0X00000007)", "   Sample #2   : 9 (0X00000009)"}));
  // Version, flags, entry count and the single offset present make four lines.
  EXPECT_EQ(f.BoxLines(f.Node("stco")).size(), 4u);
  EXPECT_EQ(f.RootInfo()[5], "   Sample Count(I/P-Frames) : 4,294,967,295");
}

// Boxes in the 64-bit size form: payloads and children start after the
// 16-byte header.
TEST(IsoStbl, LargeSizeFormHeaders) {
  Bytes avc1 = test::VisualEntry("avc1", 64, 48, "", test::AvcC({0x67, 0x42}, {0x68}));
  // The 8-byte compact header is stripped and the payload rewrapped with a 16-byte header.
  const Bytes avc1Large = test::Box64("avc1", Bytes(avc1.begin() + 8, avc1.end()));
  Bytes stsz = test::Stsz(0, 2, {11, 22});
  const Bytes stszLarge = test::Box64("stsz", Bytes(stsz.begin() + 8, stsz.end()));
  Loaded f(Movie({TrackOf(1, "vide", 0, 0, {test::Stsd(1, {avc1Large}), stszLarge})}));
  EXPECT_EQ(f.BoxLines(f.Node("stsz")).back(), "   Sample #2   : 22 (0X00000016)");
  EXPECT_EQ(f.BoxLines(f.Node("avc1"))[12], "Width        : 64 (0X0040)");
  EXPECT_EQ(f.BoxLines(f.Node("avcC"))[7], "SPS Length    : 2 (0X02)");
  // Sizes 11+22 give 33 bytes.
  EXPECT_EQ(f.Summary().videoTotalSize, 33u);
}

TEST(IsoStbl, ShortAndUndecodedBoxes) {
  // A visual entry cut after its width: the rest of its layout is missing
  // (its decoders read 0 there, which the display does not pass off as a value).
  Loaded f(Movie({TrackOf(1, "vide", 0, 0,
                          {test::Stsd(1, {Box("avc1", Concat({Bytes(24, 0), Bytes{0x01, 0x40}}))}),
                           Box("co64", Bytes(8, 0)), Box("stz2", Bytes(12, 0)),
                           Box("zzzz", Bytes(12, 0))})}));
  const Lines avc1 = f.BoxLines(f.Node("avc1"));
  EXPECT_EQ(avc1[12], "Width        : 320 (0X0140)");
  EXPECT_EQ(avc1[13], "Height       : (missing)");
  EXPECT_EQ(avc1.back(), "Pre-defined2 : (missing)");
  EXPECT_EQ(f.s.doc.iso->tracks.at(0).width, 320u);
  // An 8-byte co64 payload holds version, flags and a zero entry count.
  EXPECT_EQ(f.BoxLines(f.Node("co64")),
            (Lines{"version  : 0 (0X00)", "flags    : 0 (0X000000)", "Entry Count : 0 (0X00000000)"}));
  // A field size that is none of 4, 8 and 16 lists no sizes.
  EXPECT_EQ(f.BoxLines(f.Node("stz2")),
            (Lines{"version  : 0 (0X00)", "flags    : 0 (0X000000)", "Reserved     : 0 (0X000000)",
                   "Field Size   : 0 (0X00)", "Sample Count : 0 (0X00000000)"}));
  // An unknown box type gets no decoded lines.
  EXPECT_TRUE(f.BoxLines(f.Node("zzzz")).empty());
}

// Detection saw media data and then a zero size, but no movie box.
TEST(IsoStbl, MediaDataWithoutMovieBox) {
  Loaded f(Concat(
      {test::Ftyp("isom", 0, {}), Box("mdat", Bytes(16, 1)), test::BoxWithSize("free", 0, {})}));
  ASSERT_EQ(f.s.doc.file.formatFlags, 2u);
  EXPECT_EQ(f.Info(),
            (Lines{"[VIDEO Info]", "File Name : " + f.file.path(), "   Moov_Box Not FOUND!!!!"}));
  EXPECT_TRUE(f.s.ui.info[2].red);
}

}  // namespace
}  // namespace tav
