// The sample model of ISO tracks: built tracks whose every sample's times,
// place, size and key flag are written out, read in order and at random.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/document.h"
#include "core/headless.h"
#include "core/frame_kinds.h"
#include "core/sample_lines.h"
#include "core/samples.h"
#include "support/builders.h"
#include "support/iso_builders.h"
#include "support/iso_entries.h"
#include "support/iso_fragments.h"
#include "support/riff_builders.h"

namespace tav {
namespace {

using test::Box;
using test::Bytes;
using test::Concat;
using test::FullBox;

Bytes Words(std::string_view type, std::uint8_t version, std::vector<std::uint32_t> words) {
  Bytes p;
  for (std::uint32_t w : words) test::PutU32BE(p, w);
  return FullBox(type, version, 0, p);
}

// A counted table: the count, then the values.
Bytes Counted(std::string_view type, std::uint32_t count, std::vector<std::uint32_t> values,
              std::uint8_t version = 0) {
  values.insert(values.begin(), count);
  return Words(type, version, values);
}

// One video track (ID 1, media timescale 1000, movie timescale 1000) with
// the given sample table boxes after stsd; `edts` and `mvex` as given,
// then `tail` at the top of the file.
Bytes File(const std::vector<Bytes>& stbl, const Bytes& edts = {}, const Bytes& mvex = {},
           const Bytes& tail = {}) {
  Bytes table = test::Stsd(1, {test::VisualEntry("avc1", 64, 48, "")});
  for (const Bytes& b : stbl) table = Concat({table, b});
  const Bytes minf = Box("minf", {Box("stbl", table)});
  const Bytes mdia = Box("mdia", {test::Mdhd(1000, 0),
                                  test::Hdlr("vide", std::string_view("Video\0", 6)), minf});
  Bytes trak = Concat({test::Tkhd({.trackId = 1}), edts, mdia});
  const Bytes moov = Box("moov", {test::Mvhd(1000, 0, 2), Box("trak", trak), mvex});
  return Concat({test::Ftyp("isom", 0, {"isom"}), moov, tail});
}

// An expected sample: decode, composition and presentation time (nullopt:
// not presented), duration, offset, size, key.
struct Want {
  std::int64_t dts, cts;
  std::optional<std::int64_t> pts;
  std::uint64_t duration;
  std::uint64_t offset, size;
  bool key;
};

struct Row {
  const char* what;
  Bytes file;
  std::vector<Want> samples;
};

std::string Show(const Sample& s) {
  return "dts " + std::to_string(s.dts) + " cts " + std::to_string(s.cts) + " pts " +
         (s.presented ? std::to_string(s.pts) : "-") + " dur " + std::to_string(s.duration) +
         " at " + std::to_string(s.offset) + " size " + std::to_string(s.size) + " key " +
         std::to_string(s.key);
}

bool Matches(const Sample& s, const Want& w) {
  return s.dts == w.dts && s.cts == w.cts && s.presented == w.pts.has_value() &&
         (!w.pts || s.pts == *w.pts) && s.duration == w.duration && s.offset == w.offset &&
         s.size == w.size && s.key == w.key;
}

std::vector<Row> Rows() {
  // Five samples in three chunks: runs of two samples, then one.
  const std::vector<Bytes> plain = {
      Counted("stts", 2, {3, 100, 2, 50}),
      Counted("stsc", 2, {1, 2, 1, 3, 1, 1}),
      Words("stsz", 0, {0, 5, 10, 20, 30, 40, 50}),
      Counted("stco", 3, {1000, 2000, 3000}),
      Counted("stss", 2, {1, 4}),
  };
  std::vector<Row> rows;
  rows.push_back({"stsc runs over chunks, stss", File(plain),
                  {{0, 0, 0, 100, 1000, 10, true},
                   {100, 100, 100, 100, 1010, 20, false},
                   {200, 200, 200, 100, 2000, 30, false},
                   {300, 300, 300, 50, 2030, 40, true},
                   {350, 350, 350, 50, 3000, 50, false}}});

  // Composition offsets in version 1, one negative; an edit that starts
  // the presentation at media time 100.
  std::vector<Bytes> shifted = plain;
  shifted.push_back(Counted("ctts", 3, {1, 200, 1, 0xFFFFFF9C /* -100 */, 3, 100}, 1));
  Bytes elst;
  test::PutU32BE(elst, 1);
  test::PutU32BE(elst, 400);  // segment duration, movie timescale
  test::PutU32BE(elst, 100);  // media time
  test::PutU32BE(elst, 0x00010000);
  rows.push_back({"ctts v1 and an edit from media time 100",
                  File(shifted, Box("edts", {FullBox("elst", 0, 0, elst)})),
                  {{0, 200, 100, 100, 1000, 10, true},
                   {100, 0, std::nullopt, 100, 1010, 20, false},
                   {200, 300, 200, 100, 2000, 30, false},
                   {300, 400, 300, 50, 2030, 40, true},
                   {350, 450, 350, 50, 3000, 50, false}}});

  // An empty edit of 500 ms, then the media from 0.
  Bytes empty;
  test::PutU32BE(empty, 2);
  for (std::uint32_t w : {500u, 0xFFFFFFFFu, 0x00010000u, 400u, 0u, 0x00010000u})
    test::PutU32BE(empty, w);
  rows.push_back({"an empty edit delays the track", File(plain, Box("edts", {FullBox("elst", 0, 0, empty)})),
                  {{0, 0, 500, 100, 1000, 10, true},
                   {100, 100, 600, 100, 1010, 20, false},
                   {200, 200, 700, 100, 2000, 30, false},
                   {300, 300, 800, 50, 2030, 40, true},
                   {350, 350, 850, 50, 3000, 50, false}}});

  // Compact sizes of 4 bits in place of stsz; a chunk of no samples skipped.
  Bytes stz2;
  test::PutU32BE(stz2, 4);  // reserved, field size 4
  test::PutU32BE(stz2, 3);
  test::PutU8(stz2, 0x9A);
  test::PutU8(stz2, 0xB0);
  rows.push_back({"stz2 and a chunk without samples",
                  File({Counted("stts", 1, {3, 10}), Counted("stsc", 3, {1, 2, 1, 2, 0, 1, 3, 1, 1}),
                        FullBox("stz2", 0, 0, stz2), Counted("stco", 3, {100, 200, 300})}),
                  {{0, 0, 0, 10, 100, 9, true},
                   {10, 10, 10, 10, 109, 10, true},
                   {20, 20, 20, 10, 300, 11, true}}});

  // Fragments after an empty sample table: trex defaults, a tfdt, the data
  // from the moof (default-base-is-moof), then a fragment without tfdt
  // going on from the last one's end, with an explicit base offset.
  const std::vector<Bytes> none = {Counted("stts", 0, {}), Counted("stsc", 0, {}),
                                   Words("stsz", 0, {0, 0}), Counted("stco", 0, {})};
  const Bytes mvex = Box("mvex", {test::Trex(1, 40, 7, test::kNonSyncFlags)});
  const Bytes moof1 =
      Box("moof", {test::Mfhd(1),
                   Box("traf", {test::Tfhd({.trackId = 1, .extraFlags = 0x020000}), test::Tfdt(1000),
                                test::Trun({.flags = 0x200, .dataOffset = 16,
                                            .firstSampleFlags = test::kSyncFlags,
                                            .entries = {{0, 11}, {0, 12}}})})});
  const Bytes moof2 = Box(
      "moof", {test::Mfhd(2),
               Box("traf", {test::Tfhd({.trackId = 1, .baseDataOffset = 5000, .duration = 30}),
                            test::Trun({.flags = 0x900, .entries = {{20, 0, 0, 5}, {25, 0, 0, 0}}})})});
  const Bytes head = File(none, {}, mvex);
  const std::uint64_t moof1At = head.size();
  rows.push_back({"fragments: defaults, tfdt, base is moof, explicit base", File(none, {}, mvex, Concat({moof1, moof2})),
                  {{1000, 1000, 1000, 40, moof1At + 16, 11, true},
                   {1040, 1040, 1040, 40, moof1At + 27, 12, false},
                   {1080, 1085, 1085, 20, 5000, 7, false},
                   {1100, 1100, 1100, 25, 5007, 7, false}}});
  return rows;
}

// ---- AVI ----

// Two streams: video (25 frames a second) and audio as given; the movi
// list's chunks in order, then the index the row makes from their places.
struct AviChunk {
  std::string_view id;
  std::uint32_t size;
  bool key;
};

struct AviLayout {
  Bytes file;
  std::uint64_t moviType = 0;           // the file offset of the movi list's type
  std::vector<std::uint64_t> headers;  // each chunk's header
};

enum class AviIndex { kRelative, kAbsolute, kStandard };

AviLayout Avi(const Bytes& audioStrl, const std::vector<AviChunk>& chunks, AviIndex index) {
  using test::Chunk;
  using test::List;
  std::vector<Bytes> movi;
  std::vector<std::uint32_t> relative;  // each chunk's header from the movi type field
  std::uint32_t at = 4;
  for (const AviChunk& c : chunks) {
    relative.push_back(at);
    movi.push_back(Chunk(c.id, Bytes(c.size, 7)));
    at += 8 + c.size + (c.size & 1);
  }
  // The header and the movi list come first; the index goes after them or
  // (standard) at the end of the movi list.
  const auto build = [&](const Bytes& indx, const Bytes& tail, const Bytes& inMovi) {
    const Bytes hdrl = List("hdrl", {test::Avih({.totalFrames = 3, .streams = 2}),
                                     List("strl", {test::Strh({.length = 3}),
                                                   test::StrfVideo(8, 8, "MJPG"), indx}),
                                     audioStrl});
    Bytes moviAll;
    for (const Bytes& c : movi) moviAll.insert(moviAll.end(), c.begin(), c.end());
    moviAll.insert(moviAll.end(), inMovi.begin(), inMovi.end());
    return test::Riff("AVI ", {hdrl, List("movi", {moviAll}), tail});
  };
  // A first pass places the chunks; the index names those places.
  const Bytes placeholder = test::Indx(4, 1, "00dc", {{0, 0, 0}});
  Bytes probe = build(index == AviIndex::kStandard ? placeholder : Bytes{}, {}, {});
  AviLayout out;
  out.moviType = test::FindTag(probe, "movi");
  for (std::uint32_t r : relative) out.headers.push_back(out.moviType + r);
  if (index == AviIndex::kStandard) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> entries;
    for (std::size_t k = 0; k < chunks.size(); ++k)
      if (chunks[k].id == "00dc")
        entries.push_back({static_cast<std::uint32_t>(out.headers[k] + 8),
                           chunks[k].size | (chunks[k].key ? 0u : 0x80000000u)});
    const std::uint64_t ixAt = out.moviType + at;  // after the last chunk
    out.file = build(test::Indx(4, 1, "00dc", {{ixAt, 0, 0}}), {},
                     test::StandardIndex("ix00", "00dc", 0, entries));
    return out;
  }
  std::vector<test::Idx1Item> items;
  for (std::size_t k = 0; k < chunks.size(); ++k)
    items.push_back({chunks[k].id, chunks[k].key ? 0x10u : 0u,
                     static_cast<std::uint32_t>(index == AviIndex::kAbsolute ? out.headers[k]
                                                                             : relative[k]),
                     chunks[k].size});
  out.file = build({}, test::Idx1(items), {});
  return out;
}

struct AviRow {
  const char* what;
  Bytes audioStrl;
  AviIndex index;
  std::vector<AviChunk> chunks;
  // Per stream: dts and duration of each sample (its offset and size come
  // from its chunk).
  std::vector<std::vector<std::pair<std::int64_t, std::uint64_t>>> times;
};

TEST(SampleModel, EverySampleOfBuiltAviStreams) {
  using test::List;
  // PCM, 4-byte blocks: fixed-size samples whose times count blocks.
  const Bytes pcm = List("strl", {test::Strh({.type = "auds", .handler = "", .scale = 4,
                                              .rate = 176400, .sampleSize = 4}),
                                  test::StrfAudio(1, 2, 44100, 176400)});
  // MP3 of varying frames: nBlockAlign 1152 and no fixed size; a chunk
  // spans the blocks its bytes reach.
  const Bytes mp3 = List("strl", {test::Strh({.type = "auds", .handler = "", .scale = 1152,
                                              .rate = 1152 * 38}),
                                  test::StrfAudio(0x55, 2, 44100, 16000, 1152)});
  const std::vector<AviChunk> chunks = {
      {"00dc", 10, true}, {"01wb", 8, true}, {"00dc", 0, false}, {"01wb", 12, true},
      {"00dc", 13, false}};
  const AviRow rows[] = {
      {"idx1 from the movi list, PCM", pcm, AviIndex::kRelative, chunks,
       {{{0, 1}, {1, 1}, {2, 1}}, {{0, 2}, {2, 3}}}},
      {"idx1 from the start of the file, PCM", pcm, AviIndex::kAbsolute, chunks,
       {{{0, 1}, {1, 1}, {2, 1}}, {{0, 2}, {2, 3}}}},
      {"idx1, MP3 frames in blocks", mp3, AviIndex::kRelative,
       {{"00dc", 10, true}, {"01wb", 400, true}, {"01wb", 1500, true}},
       {{{0, 1}}, {{0, 1}, {1, 2}}}},
      {"standard index of the video", pcm, AviIndex::kStandard, chunks,
       {{{0, 1}, {1, 1}, {2, 1}}, {}}},
  };
  for (const AviRow& row : rows) {
    const AviLayout avi = Avi(row.audioStrl, row.chunks, row.index);
    const test::TempFile file(avi.file, "samples.avi");
    HeadlessToolkit ui;
    Document doc(ui);
    ASSERT_TRUE(OpenFile(doc, file.path()).opened) << row.what;
    const auto tracks = SampleTracks(doc);
    ASSERT_EQ(tracks.size(), 2u) << row.what;
    for (std::size_t t = 0; t < 2; ++t) {
      const auto& want = row.times[t];
      // The chunks of this stream, in order.
      std::vector<std::size_t> mine;
      for (std::size_t k = 0; k < row.chunks.size(); ++k)
        if (row.chunks[k].id[1] == static_cast<char>('0' + t)) mine.push_back(k);
      if (row.index == AviIndex::kStandard && t == 1) mine.clear();  // no index of its own
      ASSERT_EQ(tracks[t]->count(), want.size()) << row.what << ", stream " << t;
      auto cursor = tracks[t]->From(0);
      Sample s;
      for (std::size_t i = 0; i < want.size(); ++i) {
        ASSERT_TRUE(cursor->Next(s)) << row.what;
        const AviChunk& c = row.chunks[mine[i]];
        EXPECT_EQ(s.dts, want[i].first) << row.what << ", stream " << t << " sample " << i;
        EXPECT_EQ(s.duration, want[i].second) << row.what << ", stream " << t << " sample " << i;
        EXPECT_EQ(s.offset, avi.headers[mine[i]] + 8) << row.what << ", stream " << t << " sample " << i;
        EXPECT_EQ(s.size, c.size) << row.what << ", stream " << t << " sample " << i;
        EXPECT_EQ(s.key, c.key) << row.what << ", stream " << t << " sample " << i;
        const auto at = tracks[t]->At(i);
        ASSERT_TRUE(at);
        EXPECT_EQ(at->offset, s.offset) << row.what;
      }
      EXPECT_FALSE(cursor->Next(s)) << row.what;
    }
  }
}

// The load adds up the idx1 entries' times: audio that ends 0.12 s before
// the video drifts.
TEST(SampleModel, AviAudioDriftFromItsIndex) {
  using test::List;
  const Bytes pcm = List("strl", {test::Strh({.type = "auds", .handler = "", .scale = 4,
                                              .rate = 176400, .sampleSize = 4}),
                                  test::StrfAudio(1, 2, 44100, 176400)});
  const AviLayout avi = Avi(pcm, {{"00dc", 10, true}, {"01wb", 8, true}, {"00dc", 12, false},
                                  {"00dc", 13, false}},
                            AviIndex::kRelative);
  const test::TempFile file(avi.file, "drift.avi");
  HeadlessToolkit ui;
  Document doc(ui);
  ASSERT_TRUE(OpenFile(doc, file.path()).opened);
  std::vector<std::string> texts;
  for (const Problem& p : doc.problems.items) texts.push_back(p.text);
  EXPECT_NE(std::find(texts.begin(), texts.end(),
                      "audio drifts from video: its bytes last 0.000 s, the video's frames 0.120 s "
                      "(0.120 s apart by the end)"),
            texts.end());
}

TEST(SampleModel, EverySampleOfBuiltTracks) {
  for (const Row& row : Rows()) {
    const test::TempFile file(row.file, "samples.mp4");
    HeadlessToolkit ui;
    Document doc(ui);
    ASSERT_TRUE(OpenFile(doc, file.path()).opened) << row.what;
    const auto tracks = SampleTracks(doc);
    ASSERT_EQ(tracks.size(), 1u) << row.what;
    const TrackSamples& track = *tracks[0];
    ASSERT_EQ(track.count(), row.samples.size()) << row.what;
    // In order, then each at random from its own cursor.
    auto cursor = track.From(0);
    Sample s;
    for (std::size_t i = 0; i < row.samples.size(); ++i) {
      ASSERT_TRUE(cursor->Next(s)) << row.what;
      EXPECT_EQ(s.index, i);
      EXPECT_TRUE(Matches(s, row.samples[i])) << row.what << ", sample " << i << ": " << Show(s);
      const auto at = track.At(i);
      ASSERT_TRUE(at) << row.what;
      EXPECT_TRUE(Matches(*at, row.samples[i])) << row.what << ", At(" << i << "): " << Show(*at);
      EXPECT_EQ(track.AtDecodeTime(row.samples[i].dts), i) << row.what;
      EXPECT_EQ(track.AtOffset(row.samples[i].offset + row.samples[i].size - 1), i) << row.what;
    }
    EXPECT_FALSE(cursor->Next(s)) << row.what;
  }
}

// Each value names the table entries it came from: the stts, stsz, stsc
// and stco entries of the third sample, and the stss entry of a key one.
TEST(SampleModel, SamplesNameTheirEntries) {
  const test::TempFile file(File({Counted("stts", 1, {3, 10}), Counted("stsc", 1, {1, 3, 1}),
                                  Words("stsz", 0, {0, 3, 4, 5, 6}), Counted("stco", 1, {900}),
                                  Counted("stss", 1, {3})}),
                            "sources.mp4");
  HeadlessToolkit ui;
  Document doc(ui);
  ASSERT_TRUE(OpenFile(doc, file.path()).opened);
  const auto s = SampleTracks(doc)[0]->At(2);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->offset, 909u);
  std::vector<std::uint32_t> sizes;
  for (std::uint8_t k = 0; k < s->sourceCount; ++k) sizes.push_back(s->sources[k].size);
  // stts entry, stsz size, stsc entry, stco entry, stss entry.
  EXPECT_EQ(sizes, (std::vector<std::uint32_t>{8, 4, 12, 4, 4}));
}

// Fragments whose decode times do not follow on: the second starts before
// the first ends (an overlap, and a decode time that goes back), the third
// after a gap.
TEST(SampleModel, FragmentTimesThatDoNotFollowOn) {
  const std::vector<Bytes> none = {Counted("stts", 0, {}), Counted("stsc", 0, {}),
                                   Words("stsz", 0, {0, 0}), Counted("stco", 0, {})};
  const Bytes mvex = Box("mvex", {test::Trex(1, 40, 7, test::kSyncFlags)});
  const auto moof = [](std::uint32_t sequence, std::uint64_t tfdt) {
    return Box("moof", {test::Mfhd(sequence),
                        Box("traf", {test::Tfhd({.trackId = 1, .extraFlags = 0x020000}),
                                     test::Tfdt(tfdt), test::Trun({.sampleCount = 2})})});
  };
  const Bytes file = File(none, {}, mvex, Concat({moof(1, 0), moof(2, 30), moof(3, 200)}));
  const test::TempFile f(file, "times.mp4");
  HeadlessToolkit ui;
  Document doc(ui);
  ASSERT_TRUE(OpenFile(doc, f.path()).opened);
  std::vector<std::string> texts;
  for (const Problem& p : doc.problems.items) texts.push_back(p.text);
  const auto has = [&](const std::string& t) {
    return std::find(texts.begin(), texts.end(), t) != texts.end();
  };
  EXPECT_TRUE(has("decode times of track 1 go back: sample 3 decodes at 30, not after the sample "
                  "before it"));
  EXPECT_TRUE(has("the fragment of track 1 in movie fragment 2 decodes from 30 (tfdt), the "
                  "fragment before it ends at 80: an overlap of 50 (timescale 1,000); in all 1 gap "
                  "and 1 overlap"));
}

// Past the first checkpoint a cursor starts from a state the checkpoints'
// pass skipped to run by run and chunk by chunk: every value equals the one
// stepping sample by sample gives, at the strides' edges and between.
TEST(SampleModel, CheckpointsMatchSteppingThrough) {
  const std::uint32_t n = 10000;
  std::vector<std::uint32_t> stts, ctts, stsc, sizes = {0, n}, stco, stss;
  for (std::uint32_t i = 0; i < n; i += 7) stts.insert(stts.end(), {std::min(7u, n - i), 10 + i % 13});
  for (std::uint32_t i = 0; i < n; i += 5) ctts.insert(ctts.end(), {std::min(5u, n - i), i % 3 * 10});
  // Runs of 3, 0 and 11 samples a chunk, in turn.
  std::uint32_t placed = 0, chunk = 1;
  const std::uint32_t perChunk[] = {3, 0, 11};
  for (std::uint32_t r = 0; placed < n; ++r) {
    const std::uint32_t each = perChunk[r % 3];
    stsc.insert(stsc.end(), {chunk, each, 1});
    for (std::uint32_t c = 0; c < 5; ++c, ++chunk) {
      stco.push_back(100000 + chunk * 1000);
      placed += each;
    }
  }
  for (std::uint32_t i = 0; i < n; ++i) sizes.push_back(1 + i % 17);
  for (std::uint32_t i = 1; i <= n; i += 30) stss.push_back(i);
  const test::TempFile file(
      File({Counted("stts", static_cast<std::uint32_t>(stts.size() / 2), stts),
            Counted("ctts", static_cast<std::uint32_t>(ctts.size() / 2), ctts),
            Counted("stsc", static_cast<std::uint32_t>(stsc.size() / 3), stsc),
            Words("stsz", 0, sizes), Counted("stco", static_cast<std::uint32_t>(stco.size()), stco),
            Counted("stss", static_cast<std::uint32_t>(stss.size()), stss)}),
      "long.mp4");
  HeadlessToolkit ui;
  Document doc(ui);
  ASSERT_TRUE(OpenFile(doc, file.path()).opened);
  const auto tracks = SampleTracks(doc);
  const TrackSamples& track = *tracks[0];
  ASSERT_EQ(track.count(), n);
  std::vector<Sample> all;
  auto cursor = track.From(0);
  for (Sample s; cursor->Next(s);) all.push_back(s);
  ASSERT_EQ(all.size(), n);
  for (std::uint64_t i : {4095u, 4096u, 4097u, 5000u, 8191u, 8192u, 8193u, 9999u}) {
    const auto at = track.At(i);
    ASSERT_TRUE(at) << i;
    const Sample& want = all[i];
    EXPECT_EQ(at->dts, want.dts) << i;
    EXPECT_EQ(at->cts, want.cts) << i;
    EXPECT_EQ(at->offset, want.offset) << i;
    EXPECT_EQ(at->size, want.size) << i;
    EXPECT_EQ(at->key, want.key) << i;
    EXPECT_EQ(at->chunk, want.chunk) << i;
    EXPECT_EQ(track.AtDecodeTime(want.dts), i) << i;
    const auto place = SampleAtOffset(tracks, want.offset + want.size - 1);
    ASSERT_TRUE(place) << i;
    EXPECT_EQ(place->sample, i);
  }
  EXPECT_FALSE(SampleAtOffset(tracks, 0));
}

// Times typed by the user, and seconds back in a track's timescale.
TEST(SampleModel, ClockText) {
  const struct {
    const char* text;
    std::optional<double> seconds;
  } rows[] = {
      {"12.5", 12.5},        {" 1:02.5 ", 62.5},   {"0:01:02.500", 62.5}, {"2:00:00", 7200.0},
      {"-1.25", -1.25},      {"90", 90.0},         {"1:60", std::nullopt}, {"1.5:00", std::nullopt},
      {"1:2:3:4", std::nullopt}, {"", std::nullopt}, {"1:", std::nullopt}, {"abc", std::nullopt},
      {"1e3", std::nullopt}, {"0x10", std::nullopt},
  };
  for (const auto& row : rows) {
    const auto got = ParseClock(row.text);
    ASSERT_EQ(got.has_value(), row.seconds.has_value()) << row.text;
    if (got) EXPECT_DOUBLE_EQ(*got, *row.seconds) << row.text;
  }
  EXPECT_DOUBLE_EQ(*ParseClock(FormatClock(3725.042)), 3725.042);
  // Seconds a hostile table adds up to stay a clock, never past 64 bits.
  EXPECT_EQ(FormatClock(7e19), "2555555555555:33:20.000");
  EXPECT_EQ(FormatClock(-7e19), "-2555555555555:33:20.000");

  struct Track final : TrackSamples {
    std::uint64_t count() const override { return 0; }
    std::unique_ptr<SampleCursor> From(std::uint64_t) const override { return nullptr; }
  } avi;
  avi.timescale = 30000;
  avi.timeUnit = 1001;
  EXPECT_EQ(avi.TimeOf(avi.Seconds(1234)), 1234);
  EXPECT_EQ(avi.TimeOf(1e30), static_cast<std::int64_t>(9.2e18));
  avi.timescale = 0;
  EXPECT_EQ(avi.TimeOf(5), 0);
}

// Hostile counts cost no more than the tables hold: a sample table that
// claims four billion samples of one size in one chunk is bounded by the
// samples its chunks place, and stepping stays within the columns.
TEST(SampleModel, HostileCountsAreBounded) {
  const test::TempFile file(File({Counted("stts", 1, {0xFFFFFFFF, 1}), Counted("stsc", 1, {1, 3, 1}),
                                  Words("stsz", 0, {0, 0xFFFFFFFF, 1, 2}), Counted("stco", 1, {900}),
                                  Counted("stss", 0xFFFFFFFF, {2})}),
                            "hostile.mp4");
  HeadlessToolkit ui;
  Document doc(ui);
  ASSERT_TRUE(OpenFile(doc, file.path()).opened);
  const auto tracks = SampleTracks(doc);
  EXPECT_EQ(tracks[0]->count(), 2u);  // the sizes present
  EXPECT_FALSE(tracks[0]->At(2));
  EXPECT_EQ(tracks[0]->At(1)->offset, 901u);
}

}  // namespace
}  // namespace tav

namespace tav {
namespace {

// The Samples view's lines: one per sample, made in any order, each naming
// its sample's values and holding its bytes as its range; the frame kind
// read from the headers beside the key flag.
TEST(SampleModel, LinesOfTheSamplesView) {
  HeadlessToolkit ui;
  Document doc(ui);
  ASSERT_TRUE(OpenFile(doc, std::string(TAVRELIN_TEST_DATA) + "/iso/h264_aac_stereo.mp4").opened);
  const auto tracks = SampleTracks(doc);
  ASSERT_FALSE(tracks.empty());
  const TrackSamples& video = *tracks[0];
  const SampleLines lines(video, std::make_unique<FrameKinds>(doc, 0));
  ASSERT_EQ(lines.size(), video.count());
  const std::string heading = SampleLinesHeading();
  EXPECT_NE(heading.find("Sample"), std::string::npos);
  LineSource::LineChars chars;
  const auto text = [&](std::size_t i) { return std::string(chars.data(), lines.line(i, chars)); };
  // Backwards, so that every block is a jump.
  for (std::size_t i = lines.size(); i-- > 0;) {
    const Sample s = *video.At(i);
    const std::string line = text(i);
    ASSERT_LE(line.size(), LineSource::kMaxLine);
    std::istringstream in(line);
    std::string index, dts, cts;
    in >> index >> dts >> cts;
    EXPECT_EQ(index, std::to_string(i));
    EXPECT_EQ(dts, std::to_string(s.dts)) << line;
    EXPECT_EQ(cts, std::to_string(s.cts)) << line;
    EXPECT_NE(line.find(s.presented ? FormatClock(video.Seconds(s.pts)) : "outside the edit"),
              std::string::npos)
        << line;
    EXPECT_EQ(lines.range(i).offset, s.offset);
    EXPECT_EQ(lines.range(i).size, s.size);
    if (s.key) EXPECT_NE(line.find("I key"), std::string::npos) << line;
  }
  EXPECT_NE(text(1).find(" P "), std::string::npos) << text(1);
}

}  // namespace
}  // namespace tav
