// The integrity checks: built files with one fault each and the problem it
// must give (text, node, offset); real files that must give none; files cut
// at every box boundary and inside every box, which must give one at least.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/problems.h"
#include "output/format.h"
#include "support/builders.h"
#include "support/inspect.h"
#include "support/iso_builders.h"
#include "support/iso_entries.h"
#include "support/iso_fragments.h"
#include "support/riff_builders.h"

namespace tav {
namespace {

using test::Box;
using test::Bytes;
using test::Chunk;
using test::Concat;
using test::FullBox;
using test::List;
using test::Riff;

// ---- A small MP4 to break ----

struct TrackSpec {
  // Defaults describe an unbroken video track. Its four samples of 10, 20, 30 and 40 bytes sit two
  // to a chunk (stsc {1, 2, 1}), so chunk 1 at 28 holds 30 bytes and ends at 58, and chunk 2 at 58
  // holds 70 bytes and ends at 128. Four stts durations of 100 add up to the mdhd duration of 400.
  std::uint32_t id = 1;
  std::string handler = "vide";
  std::uint32_t sampleSize = 0;
  std::uint32_t sampleCount = 4;
  std::vector<std::uint32_t> sizes{10, 20, 30, 40};
  std::vector<std::pair<std::uint32_t, std::uint32_t>> stts{{4, 100}};
  // Each triple is flattened into three stsc values in order: first chunk, samples per chunk,
  // sample description.
  std::vector<std::array<std::uint32_t, 3>> stsc{{1, 2, 1}};
  std::vector<std::uint32_t> stco{28, 58};
  // Sync samples 1 and 3. A nullopt leaves stss out of the sample table, as the audio track does.
  std::optional<std::vector<std::uint32_t>> stss = std::vector<std::uint32_t>{1, 3};
  std::optional<std::vector<std::pair<std::uint32_t, std::uint32_t>>> ctts;
  std::uint64_t mdhdDuration = 400;
  Bytes tkhd;        // replaces the track header when not empty
  Bytes stblExtra;   // appended to the sample table
  Bytes entry;       // replaces the sample entry when not empty
  Bytes dataRef;     // replaces the url entry of dref when not empty
};

// ftyp (20 bytes), mdat (its data from 28 to 143: the video track's two
// chunks of 30 and 70 bytes, then the audio track's chunk of 15), moov.
struct IsoSpec {
  // The audio track below holds three fixed 5-byte samples in one chunk at 128, so its 15 bytes
  // fill 128 to 143 and end the mdat data exactly. Its 3 × 133 = 399 matches its own mdhd
  // duration.
  TrackSpec video;
  // Three audio samples of 133 ms: the audio ends with the video (400 ms).
  TrackSpec audio{2, "soun", 5, 3, {}, {{3, 133}}, {{1, 3, 1}}, {128}, std::nullopt,
                  std::nullopt, 399, {}, {}};
  Bytes moovExtra;  // appended to the movie box
  Bytes tail;       // appended to the file
  // With the 64-bit form the data runs from 36 to 151, so the default chunk offsets of 28 and 58
  // no longer line up with the data.
  bool largeMdat = false;  // the mdat in the 64-bit size form: its data 8 bytes later
};

// The count is written as given, not taken from values.size(). stsc passes its entry count while
// values holds three numbers per entry, and a fault can state a count the values do not back.
Bytes Table(std::string_view type, std::uint32_t count, const std::vector<std::uint32_t>& values) {
  Bytes p;
  test::PutU32BE(p, count);
  for (std::uint32_t v : values) test::PutU32BE(p, v);
  return FullBox(type, 0, 0, p);
}

// Each pair becomes two values, and the count written is the number of pairs, not the number of
// values.
Bytes Pairs(std::string_view type, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& v) {
  std::vector<std::uint32_t> flat;
  for (const auto& [a, b] : v) {
    flat.push_back(a);
    flat.push_back(b);
  }
  return Table(type, static_cast<std::uint32_t>(v.size()), flat);
}

// Builds trak as tkhd, then mdia with mdhd, hdlr and minf. The sample table is written in a fixed
// order: stsd, stts, stsc, stsz, stco, then stss and ctts when present, then any extra bytes, so a
// broken box can be appended last.
Bytes TrackBox(const TrackSpec& t) {
  // stsz payload: the fixed size, then the count, then the listed sizes. The count is written
  // whatever the length of sizes, so a short or long list of sizes disagrees with it on purpose.
  Bytes stsz;
  test::PutU32BE(stsz, t.sampleSize);
  test::PutU32BE(stsz, t.sampleCount);
  for (std::uint32_t v : t.sizes) test::PutU32BE(stsz, v);
  std::vector<std::uint32_t> stsc;
  for (const auto& e : t.stsc) stsc.insert(stsc.end(), e.begin(), e.end());
  // The handler alone picks the default sample entry and the media header (vmhd or smhd).
  const bool video = t.handler == "vide";
  Bytes entry = !t.entry.empty() ? t.entry
                : video     ? test::VisualEntry("avc1", 64, 48, "")
                            : test::AudioEntry("mp4a", 2, 48000);
  Bytes stbl = Concat({test::Stsd(1, {entry}), Pairs("stts", t.stts),
                       Table("stsc", static_cast<std::uint32_t>(t.stsc.size()), stsc),
                       FullBox("stsz", 0, 0, stsz),
                       Table("stco", static_cast<std::uint32_t>(t.stco.size()), t.stco)});
  // A track whose stss is nullopt gets no stss box at all, unlike an empty list, which gives a box
  // with count 0.
  if (t.stss) stbl = Concat({stbl, Table("stss", static_cast<std::uint32_t>(t.stss->size()), *t.stss)});
  if (t.ctts) stbl = Concat({stbl, Pairs("ctts", *t.ctts)});
  stbl = Concat({stbl, t.stblExtra});
  // The url entry has an empty payload; its flags of 1 mark the data as held in this same file.
  Bytes url;
  // The dref payload is an entry count of 1 followed by the single entry, the default url or the
  // spec's replacement.
  const Bytes dref = FullBox(
      "dref", 0, 0, Concat({Bytes{0, 0, 0, 1}, t.dataRef.empty() ? FullBox("url ", 0, 1, url) : t.dataRef}));
  const Bytes minf =
      Box("minf", {video ? FullBox("vmhd", 0, 1, Bytes(8, 0)) : FullBox("smhd", 0, 0, Bytes(4, 0)),
                   Box("dinf", {dref}), Box("stbl", stbl)});
  // A tkhd given by the spec replaces the built one; otherwise the track header carries the track
  // id and a duration of 400.
  const Bytes tkhd =
      t.tkhd.empty() ? test::Tkhd({.trackId = t.id, .duration = 400}) : t.tkhd;
  // mdhd uses a timescale of 1000, so durations read as milliseconds. The hdlr name is two bytes,
  // "H" and its terminator.
  return Box("trak", {tkhd, Box("mdia", {test::Mdhd(1000, t.mdhdDuration),
                                         test::Hdlr(t.handler, std::string_view("H\0", 2)), minf})});
}

// The file is ftyp, mdat, moov and then the tail. Because moov comes after the media data, even
// the unbroken file carries one note, and bytes added through moovExtra start where the clean file
// ended.
Bytes IsoFile(const IsoSpec& s) {
  const Bytes ftyp = test::Ftyp("isom", 0, {"isom"});
  // 115 bytes span 28 to 143: the video's 30 + 70 bytes and the audio's 15.
  Bytes data(115, 0x55);
  const Bytes moov =
      Box("moov", {test::Mvhd(1000, 400, 3), TrackBox(s.video), TrackBox(s.audio), s.moovExtra});
  // Box64 puts the size in the 16-byte header form, which shifts the data start from 28 to 36.
  return Concat({ftyp, s.largeMdat ? test::Box64("mdat", data) : Box("mdat", data), moov, s.tail});
}

// ---- A small AVI to break ----

struct AviSpec {
  // Frame counts for avih and strh. Both default to the two chunks in movi.
  std::uint32_t totalFrames = 2;
  std::uint32_t length = 2;
  // Flags of the first idx1 entry. The fault that sets them to 0 leaves no entry marked as a key
  // frame.
  std::uint32_t keyFlags = 0x10;
  // Offsets count from the movi type field. The first chunk sits at 4, and its 8-byte header and 4
  // data bytes end at 16, where the second chunk begins.
  std::uint32_t secondOffset = 16;  // the second entry's offset from the movi type field
  Bytes idx1Extra;                  // appended to the idx1 payload
  Bytes hdrlExtra;                  // appended to the header list
  Bytes strlExtra;                  // appended to the stream list
  Bytes tail;
  // When set, this replaces the size field of the RIFF header and nothing else.
  std::optional<std::uint32_t> riffSize;
  Bytes avih;  // replaces avih when not empty
  Bytes strf;  // replaces the video stream's strf when not empty
};

// Builds RIFF AVI as hdrl, movi and idx1, then the tail outside the RIFF chunk. movi always holds
// two 4-byte 00dc chunks.
Bytes AviFile(const AviSpec& s) {
  const Bytes avih = s.avih.empty() ? test::Avih({.totalFrames = s.totalFrames}) : s.avih;
  const Bytes strf = s.strf.empty() ? test::StrfVideo(8, 8, "MJPG") : s.strf;
  const Bytes strl = List("strl", {test::Strh({.length = s.length}), strf, s.strlExtra});
  const Bytes hdrl = List("hdrl", {avih, strl, s.hdrlExtra});
  const Bytes movi = List("movi", {Chunk("00dc", Bytes(4, 1)), Chunk("00dc", Bytes(4, 2))});
  // Each idx1 entry is id, flags, offset and size. The first entry points at 4 and the second at
  // secondOffset.
  Bytes idx1 = test::Idx1({{"00dc", s.keyFlags, 4, 4}, {"00dc", 0, s.secondOffset, 4}});
  // The idx1 chunk is rebuilt rather than appended to, so that its size field also covers the
  // extra bytes: the 8-byte header is dropped, the bytes are added, and the chunk is wrapped
  // again.
  if (!s.idx1Extra.empty()) {
    Bytes payload(idx1.begin() + 8, idx1.end());
    payload.insert(payload.end(), s.idx1Extra.begin(), s.idx1Extra.end());
    idx1 = Chunk("idx1", payload);
  }
  Bytes riff = Riff("AVI ", {hdrl, movi, idx1});
  // The size field is written little-endian at bytes 4 to 7, as RIFF stores it. For example, 0x12C
  // becomes 2C 01 00 00.
  if (s.riffSize) {
    riff[4] = static_cast<std::uint8_t>(*s.riffSize);
    riff[5] = static_cast<std::uint8_t>(*s.riffSize >> 8);
    riff[6] = static_cast<std::uint8_t>(*s.riffSize >> 16);
    riff[7] = static_cast<std::uint8_t>(*s.riffSize >> 24);
  }
  return Concat({riff, s.tail});
}

// ---- Running and reading the checks ----

struct Loaded {
  // The session that opened the file, kept together with the temporary file it read.
  test::Session session;
  std::unique_ptr<test::TempFile> file;
};

// Writes the bytes to a temporary file under the given name and opens it in a fresh session. The
// returned object owns both, so the file lives as long as the session.
std::unique_ptr<Loaded> Load(const Bytes& content, std::string_view name) {
  auto l = std::make_unique<Loaded>();
  l->file = std::make_unique<test::TempFile>(content, name);
  l->session.Open(l->file->path());
  return l;
}

// One line per problem, indented by two spaces. "  (none)" stands for an empty list, and the
// segment test compares against that text exactly.
std::string Describe(const Document& doc) {
  std::string s;
  for (const Problem& p : doc.problems.items) s += "  " + ProblemLine(doc, p) + "\n";
  return s.empty() ? "  (none)\n" : s;
}

// One row of the ISO fault table: how to break the spec and what the single matching problem must
// be.
struct Fault {
  Fault(const char* w, std::function<void(IsoSpec&)> b, Severity sev, std::string t, const char* n,
        int from = 0, std::size_t count = 1, std::optional<std::uint64_t> at = std::nullopt)
      : what(w), breakIt(std::move(b)), severity(sev), text(std::move(t)), node(n), nodeFrom(from),
        problems(count), offset(at) {}
  const char* what;
  std::function<void(IsoSpec&)> breakIt;
  Severity severity;
  std::string text;  // "{size}" stands for the file size, grouped
  const char* node;  // the label of the node; "*last*" for the last node
  int nodeFrom;      // the search for the label starts after this node
  // How many faults the whole file must report, notes left out. Most rows expect 1; the chunk past
  // the end of the file expects 2.
  std::size_t problems;
  std::optional<std::uint64_t> offset;  // the problem's offset: the node's own unless given
};

// The size of the unbroken file. Bytes appended through moovExtra start at this offset, because
// moov ends the clean file.
std::uint64_t CleanIsoSize() {
  return IsoFile({}).size();
}

// Each row breaks a fresh default spec in one way. The test then checks that the problem with the
// exact text exists, with its severity, node and offset, that the node is marked in the tree, and
// that the summary shows the line in red.
TEST(Checks, EachIsoFaultGivesItsProblem) {
  const std::uint64_t size = CleanIsoSize();
  // Rows that take no node search start or offset use the defaults: a search from node 0 and the
  // node's own offset.
  const Fault faults[] = {
      {"stts times fewer samples than stsz counts",
       [](IsoSpec& s) {
         // Three durations of 100 against four stsz samples.
         s.video.stts = {{3, 100}};
         // The mdhd duration is lowered to match 3 × 100 so that no mdhd-against-stts warning adds
         // a second fault.
         s.video.mdhdDuration = 300;
       },
       Severity::kError, "stsz counts 4 samples, stts gives durations to 3 (track 1)", "stsz"},
      {"stsc places more samples than stsz counts",
       [](IsoSpec& s) { s.video.stsc = {{1, 3, 1}}; }, Severity::kError,
       "stsc and stco put 6 samples in 2 chunks, stsz counts 4 (track 1)", "stsc"},
      {"stsc starts after chunk 1",
       [](IsoSpec& s) { s.video.stsc = {{2, 2, 1}}; }, Severity::kError,
       "stsc entry 1 starts at chunk 2, not at chunk 1", "stsc"},
      {"stsc runs out of order",
       [](IsoSpec& s) { s.video.stsc = {{1, 1, 1}, {1, 3, 1}}; }, Severity::kError,
       "stsc entry 2 starts at chunk 1, not after entry 1 (chunk 1)", "stsc"},
      {"stsc run past the last chunk",
       [](IsoSpec& s) { s.video.stsc = {{1, 2, 1}, {3, 2, 1}}; }, Severity::kError,
       "stsc entry 2 starts at chunk 3, past the 2 chunks of stco", "stsc"},
      {"stsc names a description stsd lacks",
       [](IsoSpec& s) { s.video.stsc = {{1, 2, 2}}; }, Severity::kError,
       "stsc entry 1 names sample description 2, stsd has 1", "stsc"},
      {"ctts covers fewer samples",
       [](IsoSpec& s) { s.video.ctts = std::vector<std::pair<std::uint32_t, std::uint32_t>>{{3, 0}}; },
       Severity::kError, "ctts gives offsets to 3 samples, stsz counts 4 (track 1)", "ctts"},
      {"stss names a sample past the count",
       [](IsoSpec& s) { s.video.stss = std::vector<std::uint32_t>{1, 5}; }, Severity::kError,
       "stss entry 2 names sample 5, past the 4 samples of stsz", "stss"},
      {"stss names sample 0",
       [](IsoSpec& s) { s.video.stss = std::vector<std::uint32_t>{0, 3}; }, Severity::kError,
       "stss entry 1 names sample 0, but samples are numbered from 1", "stss"},
      {"stss out of order",
       [](IsoSpec& s) { s.video.stss = std::vector<std::uint32_t>{3, 1, 2}; }, Severity::kError,
       "stss entry 2 names sample 1, not after entry 1 (sample 3)", "stss"},
      {"mdhd duration against stts",
       [](IsoSpec& s) { s.video.mdhdDuration = 500; }, Severity::kWarning,
       "mdhd gives a duration of 500, the samples of stts add up to 400 (track 1, timescale 1,000)",
       "mdhd", 0, 1, std::nullopt},
      {"a chunk offset past the end of the file",
       [](IsoSpec& s) { s.video.stco = {28, 5000}; }, Severity::kError,
       "stco entry 2 points past the end of the file (offset 5,000, file size {size})", "stco"},
      {"a chunk outside every mdat",
       [](IsoSpec& s) { s.video.stco = {28, 10}; }, Severity::kError,
       "stco entry 2 points outside every mdat (offset 10)", "stco"},
      {"samples past the end of the mdat",
       [](IsoSpec& s) { s.audio.stco = {130}; }, Severity::kError,
       "the samples of stco entry 1 (offset 130 to 145) run past the end of the mdat at 20 (its "
       "data ends at 143)",
       "stco", 22, 1, std::nullopt},
      {"samples past the end of the file",
       [size](IsoSpec& s) { s.audio.stco = {static_cast<std::uint32_t>(size - 10)}; },
       Severity::kError,
       "the samples of stco entry 1 run past the end of the file (offset " + FormatGrouped(size - 10) +
           " to " + FormatGrouped(size + 5) + ", file size {size})",
       "stco", 22, 2, std::nullopt},
      // QuickTime sound counted in frames (sample size 1): 3 frames of 16-bit
      // stereo are 12 bytes, not 3.
      {"sound counted in frames past the end of the mdat",
       [](IsoSpec& s) {
         // twos counts in frames: with a sample size of 1, 3 "samples" mean 3 frames of 2 channels
         // × 2 bytes, which is 12 bytes.
         s.audio.entry = test::AudioEntry("twos", 2, 8000);
         s.audio.sampleSize = 1;
         // 135 + 12 = 147 runs past the mdat data end of 143. If the size were read as 3 bytes,
         // 135 + 3 = 138 would still fit.
         s.audio.stco = {135};
       },
       Severity::kError,
       "the samples of stco entry 1 (offset 135 to 147) run past the end of the mdat at 20 (its "
       "data ends at 143)",
       "stco", 22, 1, std::nullopt},
      {"sound counted in frames, version 1: whole packets of bytes per frame",
       [](IsoSpec& s) {
         // 64 frames a packet of 34 bytes a channel: 128 frames are 2 packets, 136 bytes.
         Bytes entry = test::AudioEntry("ima4", 2, 8000, {}, 1);
         // 8 bytes of box header plus the 28-byte layout give 36, where the version 1 fields
         // begin.
         const std::size_t v1 = 8 + 28;  // the version 1 fields after the 28-byte layout
         // The low byte of the first version 1 field, big-endian: 64 frames a packet.
         entry[v1 + 3] = 64;
         // The low byte of the third field: 68 bytes a frame, that is 34 for each of the two
         // channels. 128 frames / 64 = 2 packets × 68 = 136 bytes, and 130 + 136 = 266.
         entry[v1 + 11] = 68;
         s.audio.entry = entry;
         s.audio.sampleSize = 1;
         s.audio.sampleCount = 128;
         // 128 × 3 = 384 at a timescale of 1000. The mdhd duration matches, so only the overrun is
         // a fault.
         s.audio.stts = {{128, 3}};  // 0.384 s, ending with the video
         s.audio.stsc = {{1, 128, 1}};
         s.audio.mdhdDuration = 384;
         s.audio.stco = {130};
       },
       Severity::kError,
       "the samples of stco entry 1 (offset 130 to 266) run past the end of the mdat at 20 (its "
       "data ends at 143)",
       "stco", 22, 1, std::nullopt},
      {"two tracks' samples overlap",
       [](IsoSpec& s) { s.audio.stco = {120}; }, Severity::kError,
       "the samples of track 1 and track 2 overlap: chunk 1 of track 2 at 120 lies inside chunk 2 "
       "of track 1 (58 to 128)",
       "stco", 22, 1, std::nullopt},
      {"three tracks' samples overlap: one problem for all",
       [](IsoSpec& s) {
         // A copy of the audio track with id 3 whose chunk at 120 lies inside video chunk 2 (58 to
         // 128). It is appended as the last box of moov, so the problem sits on the tree's last
         // node.
         TrackSpec third = s.audio;
         third.id = 3;
         third.stco = {120};
         s.moovExtra = TrackBox(third);
       },
       Severity::kError,
       "the samples of track 1 and track 3 overlap: chunk 1 of track 3 at 120 lies inside chunk 2 "
       "of track 1 (58 to 128); the samples of 1 more track overlap too",
       "*last*", 0, 1, std::nullopt},
      // A movie box nested in itself, however deep: the walk reads one
      // level and says where it stopped.
      {"a movie box inside the movie box",
       [](IsoSpec& s) { s.moovExtra = Box("moov", {Box("moov", {Box("moov", {})})}); },
       Severity::kError,
       "moov inside moov at 0x" + FormatHexPlain(size) + ": not walked, its boxes are not read",
       "*last*", 0, 1, std::nullopt},
      {"tkhd cut short",
       [](IsoSpec& s) {
         // A tkhd that declares size 40 and holds the first 32 payload bytes of a 92-byte header.
         const Bytes whole = test::Tkhd({});
         s.video.tkhd = test::BoxWithSize("tkhd", 40, Bytes(whole.begin() + 8, whole.begin() + 40));
       },
       Severity::kError, "tkhd is cut short: 40 of 92 bytes present, the fields after them are missing",
       "tkhd", 0, 1, std::nullopt},
      // The 64-bit size form: the fields start 8 bytes later.
      {"tkhd cut short after a 64-bit header",
       [](IsoSpec& s) {
         // The payload is cut 4 bytes short. 92 − 8 − 4 = 80 bytes behind a 16-byte header make
         // 96, while a whole tkhd in this form needs 100.
         const Bytes whole = test::Tkhd({});
         s.video.tkhd = test::Box64("tkhd", Bytes(whole.begin() + 8, whole.end() - 4));
       },
       Severity::kError, "tkhd is cut short: 96 of 100 bytes present, the fields after them are missing",
       "tkhd", 0, 1, std::nullopt},
      {"ctts after a 64-bit header covers fewer samples",
       [](IsoSpec& s) { s.video.stblExtra = test::Box64("ctts", Bytes{0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 0}); },
       Severity::kError, "ctts gives offsets to 3 samples, stsz counts 4 (track 1)", "ctts"},
      {"a chunk outside every mdat, self-contained by a 64-bit alis",
       [](IsoSpec& s) {
         // Chunk 2 at 10 lies in ftyp, outside every mdat.
         s.video.stco = {28, 10};
         // An alis entry in the 64-bit form with flags 1. The chunk is still reported as outside
         // every mdat, so self-containment does not excuse it.
         s.video.dataRef = test::Box64("alis", Bytes{0, 0, 0, 1});
       },
       Severity::kError, "stco entry 2 points outside every mdat (offset 10)", "stco"},
      {"a chunk in the header of a 64-bit mdat",
       [](IsoSpec& s) {
         // The 16-byte mdat header moves the data to 36. The video chunk at 28 then falls in the
         // header, while 66 and 136 are the old offsets 58 and 128 moved up by 8, so only entry 1
         // is wrong.
         s.largeMdat = true;
         s.video.stco = {28, 66};
         s.audio.stco = {136};
       },
       Severity::kError, "stco entry 1 points outside every mdat (offset 28)", "stco"},
      {"stsz cut short",
       [](IsoSpec& s) { s.video.sizes = {10, 20, 30}; }, Severity::kError,
       "stsz is cut short: 32 of 36 bytes present, the entries after them are missing", "stsz"},
      // Today's codecs: a configuration box, and a box riding along in any entry.
      {"hvcC cut short",
       [](IsoSpec& s) {
         // hvcC declares 20 bytes, an 8-byte header and 12 payload bytes, short of the 31 the
         // message names.
         s.video.entry =
             test::VisualEntry("hvc1", 64, 48, "", test::BoxWithSize("hvcC", 20, Bytes(12, 1)));
       },
       Severity::kError, "hvcC is cut short: 20 of 31 bytes present, the fields after them are missing",
       "hvcC"},
      {"btrt cut short",
       [](IsoSpec& s) {
         // btrt rides in the Opus entry and declares 16 bytes of the 20 it needs.
         s.audio.entry = test::AudioEntry("Opus", 2, 48000, test::BoxWithSize("btrt", 16, Bytes(8, 1)));
       },
       Severity::kError, "btrt is cut short: 16 of 20 bytes present, the fields after them are missing",
       "btrt"},
      // Encrypted entries: their riding and configuration boxes as in the
      // entries they hide.
      {"btrt cut short in encv",
       [](IsoSpec& s) {
         // The same short btrt, this time inside an encrypted visual entry.
         s.video.entry =
             test::VisualEntry("encv", 64, 48, "", test::BoxWithSize("btrt", 16, Bytes(8, 1)));
       },
       Severity::kError, "btrt is cut short: 16 of 20 bytes present, the fields after them are missing",
       "btrt"},
      {"dOps cut short in enca",
       [](IsoSpec& s) {
         // dOps declares 12 bytes of 19 inside an encrypted audio entry.
         s.audio.entry = test::AudioEntry("enca", 2, 48000, test::BoxWithSize("dOps", 12, Bytes(4, 1)));
       },
       Severity::kError, "dOps is cut short: 12 of 19 bytes present, the fields after them are missing",
       "dOps"},
      {"a box running past its container",
       [](IsoSpec& s) { s.video.stblExtra = test::BoxWithSize("free", 100, Bytes(8, 0)); },
       Severity::kError, "free runs past the end of its stbl: 16 of 100 bytes inside it", "free"},
      {"a size too small for a header",
       [](IsoSpec& s) { s.moovExtra = Bytes{0, 0, 0, 3, 'a', 'b', 'c', 'd'}; }, Severity::kError,
       "a box in moov has size 3, too small for a box header (8 bytes): the 8 bytes from there to "
       "the end of moov are not read",
       "moov", 0, 1, size - 8 + 8},
      {"a 64-bit size below its header",
       [](IsoSpec& s) {
         // A size field of 1 selects the 64-bit size that follows, here 8, which is less than its
         // own 16-byte header. The expected offset works out to the clean size, where the box
         // starts.
         s.moovExtra = Bytes{0, 0, 0, 1, 'f', 'r', 'e', 'e', 0, 0, 0, 0, 0, 0, 0, 8};
       },
       Severity::kError,
       "a box in moov has a 64-bit size of 8, below the 16 bytes of its own header: the 16 bytes "
       "from there to the end of moov are not read",
       "moov", 0, 1, size + 8 - 16 + 8},
      {"size 0 inside a container",
       [](IsoSpec& s) { s.moovExtra = Bytes{0, 0, 0, 0, 'f', 'r', 'e', 'e', 1, 2, 3, 4, 5, 6, 7, 8}; },
       Severity::kError,
       "a box in moov has size 0, which only the last box of the file may have: the 16 bytes from "
       "there to the end of moov are not read",
       "moov", 0, 1, size + 8 - 16 + 8},
      {"bytes after the last box",
       [](IsoSpec& s) { s.tail = Bytes{'x', 'y', 'z'}; }, Severity::kError,
       "the last 3 bytes of the file are no box (a box header needs 8 bytes)", "*last*"},
  };
  // Each row starts from a default spec, so no fault carries over into the next row.
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.what);
    IsoSpec spec;
    f.breakIt(spec);
    const Bytes bytes = IsoFile(spec);
    auto l = Load(bytes, "clip.mp4");
    const Document& doc = l->session.doc;
    std::string text = f.text;
    // "{size}" is replaced by the size of the broken file, grouped, not by the clean size.
    if (const auto at = text.find("{size}"); at != std::string::npos)
      text.replace(at, 6, FormatGrouped(bytes.size()));
    const std::string label = f.node;
    // "*last*" resolves to the tree's last node. Any other label is looked up after nodeFrom,
    // which separates the audio's stco from the video's.
    const int node = label == "*last*" ? l->session.ui.TreeNodeCount() - 1
                                       : l->session.FindNode(label, f.nodeFrom);
    // A node above 0 is required, so that a label the tree lacks stops the row before the node
    // comparison.
    ASSERT_GT(node, 0) << label;
    // faults() leaves out the note every built file has about moov after mdat, so a clean row
    // expects exactly its own count.
    EXPECT_EQ(doc.problems.faults(), f.problems) << Describe(doc);
    // Problems are matched on their exact text, and the list printed on failure shows what was
    // reported instead.
    const auto it = std::find_if(doc.problems.items.begin(), doc.problems.items.end(),
                                 [&](const Problem& p) { return p.text == text; });
    ASSERT_NE(it, doc.problems.items.end()) << text << "\n" << Describe(doc);
    EXPECT_EQ(it->severity, f.severity);
    EXPECT_EQ(it->node, node);
    // Without a given offset, the problem must sit at the offset of the node's own box.
    EXPECT_EQ(it->offset, f.offset ? *f.offset : LookupBoxNode(doc, node).offset);
    // The tree marks the node; the summary lists the problem in red.
    EXPECT_TRUE(doc.tree.marked(node));
    // The summary shows problems through ProblemLine, so the same text must appear there as a line
    // of its own.
    const std::string line = ProblemLine(doc, *it);
    const auto shown = std::find_if(l->session.ui.info.begin(), l->session.ui.info.end(),
                                    [&](const InfoLine& i) { return i.text == line; });
    ASSERT_NE(shown, l->session.ui.info.end()) << line;
    EXPECT_TRUE(shown->red);
  }
}

// The timeline: what the samples' times say, one row per fault.
TEST(Checks, TimelineFaults) {
  // The same row shape as Fault, minus the fault count and the offset.
  struct Row {
    const char* what;
    std::function<void(IsoSpec&)> breakIt;
    Severity severity;
    std::string text;
    const char* node;
    int nodeFrom;
  };
  // Each row changes the times in one way while keeping every other check quiet.
  const Row rows[] = {
      {"a duration of 0 before the last sample",
       [](IsoSpec& s) { s.video.stts = {{1, 100}, {1, 0}, {2, 150}}; }, Severity::kWarning,
       "1 sample of track 1 has a duration of 0 before the last (the first: sample 2)", "stts", 0},
      {"composition before 0 without an edit list",
       [](IsoSpec& s) {
         // 0xFFFFFF9C read as a signed 32-bit offset is 2^32 − 100 = −100, so sample 1 is composed
         // at −100.
         s.video.ctts = std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1, 0xFFFFFF9C}, {3, 0}};
       },
       Severity::kWarning,
       "composition times of track 1 start at -100, before 0, and no edit list places them "
       "(players differ on where the track starts)",
       "ctts", 0},
      {"audio ends long after the video",
       [](IsoSpec& s) {
         // 3 × 400 = 1200 ms of audio against 400 of video. mdhd is set to match, so only the end
         // gap is reported.
         s.audio.stts = {{3, 400}};
         s.audio.mdhdDuration = 1200;
       },
       Severity::kWarning,
       "audio ends at 1.200 s, video at 0.400 s: 0.800 s apart, more than the frames of the two "
       "allow (0.501 s)",
       "trak", 10},
      {"audio read three seconds after its video",
       [](IsoSpec& s) {
         // Every duration is scaled up tenfold: the video is 4 × 1000 = 4000 and the audio 3 ×
         // 1333 = 3999. Both still end together, so only the interleaving remains.
         s.video.stts = {{4, 1000}};
         s.video.mdhdDuration = 4000;
         s.audio.stts = {{3, 1333}};
         s.audio.mdhdDuration = 3999;
       },
       Severity::kWarning,
       "audio and video are poorly interleaved: at offset 128 the file has read 3.000 s further in "
       "one than in the other (a player reads that far ahead)",
       "mdat", 0},
      {"the movie box after the media data", [](IsoSpec&) {}, Severity::kInfo,
       "the movie box follows the media data: the file is not streamable from the start (a player "
       "reading from the start reaches the movie box last)",
       "moov", 0},
  };
  // Unlike the fault table, this only requires the row's problem to be present among others, and
  // it does not count faults.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    IsoSpec spec;
    r.breakIt(spec);
    auto l = Load(IsoFile(spec), "clip.mp4");
    const Document& doc = l->session.doc;
    const auto it = std::find_if(doc.problems.items.begin(), doc.problems.items.end(),
                                 [&](const Problem& p) { return p.text == r.text; });
    ASSERT_NE(it, doc.problems.items.end()) << r.text << "\n" << Describe(doc);
    EXPECT_EQ(it->severity, r.severity);
    EXPECT_EQ(it->node, l->session.FindNode(r.node, r.nodeFrom));
    // Notes mark no node; faults do.
    EXPECT_EQ(doc.tree.marked(it->node), r.severity != Severity::kInfo);
  }
}

// The clean ISO file may hold its note but no fault, while the clean AVI file must hold no problem
// of any kind.
TEST(Checks, TheBuiltFilesAreCleanUnbroken) {
  auto iso = Load(IsoFile({}), "clip.mp4");
  EXPECT_EQ(iso->session.doc.problems.faults(), 0u) << Describe(iso->session.doc);
  auto avi = Load(AviFile({}), "clip.avi");
  EXPECT_EQ(avi->session.doc.problems.size(), 0u) << Describe(avi->session.doc);
}

// A file without a movie box: a segment has none by its nature (its
// fragments name tracks of the initialization segment); any other file has
// lost it. The problems of each, as their ProblemLine texts.
TEST(Checks, AMovieBoxIsMissedOnlyOutsideSegments) {
  // The run's data starts right after the moof (default-base-is-moof): at
  // the moof's size and the mdat's header.
  const auto moofWith = [](std::int32_t dataOffset) {
    // A one-sample fragment of track 7. The run's data offset is measured from the start of the
    // moof.
    return Box("moof", {test::Mfhd(1),
                        Box("traf", {test::Tfhd({.trackId = 7, .extraFlags = 0x20000}),
                                     test::Trun({.flags = 0x200,
                                                 .dataOffset = dataOffset,
                                                 .entries = {{0, 4}}})})});
  };
  // The moof is built twice. The first build only measures its size, and the offset value does not
  // change that size. The offset is then the moof size plus the 8-byte mdat header, so the run
  // starts at the mdat's first data byte.
  const Bytes moof = moofWith(static_cast<std::int32_t>(moofWith(0).size()) + 8);
  // Four bytes of data for the fragment's single sample.
  const Bytes mdat = Box("mdat", Bytes(4, 0));
  // Each case gives the exact Describe output and the third summary line expected.
  struct Case {
    const char* name;
    Bytes content;
    std::string problems;
    std::string summaryLine;
  } cases[] = {
      {"a media segment", Concat({Box("styp", Bytes{'m', 's', 'd', 'h', 0, 0, 0, 0}), moof, mdat}),
       "  (none)\n", "   Segment: its movie box is in the initialization segment"},
      {"a segment opening with its fragment", Concat({moof, mdat}), "  (none)\n",
       "   Segment: its movie box is in the initialization segment"},
      {"media data alone",
       Concat({Box("ftyp", Bytes{'i', 's', 'o', 'm', 0, 0, 0, 0}), mdat}),
       "  error 0x1C: the file has no movie box (moov) at its top level: its tracks and samples "
       "cannot be read\n",
       "   Moov_Box Not FOUND!!!!"},
  };
  // Every case is opened under the same name, so only the content tells a segment from a plain
  // file.
  for (const auto& c : cases) {
    auto l = Load(c.content, "seg.m4s");
    EXPECT_EQ(Describe(l->session.doc), c.problems) << c.name;
    // The third summary line is where the file states its movie box: found elsewhere, or missing.
    const auto info = test::SummaryInfo(l->session);
    ASSERT_GE(info.size(), 3u) << c.name;
    EXPECT_EQ(info[2].text, c.summaryLine) << c.name;
  }
}

// A table read a piece at a time (larger than the scratch buffer) is as
// whole as any: its decoder says so, and the checks read it.
TEST(Checks, TablesReadInPiecesAreChecked) {
  // The same stts fault as the first table row, but read with a Document whose second argument is
  // 128.
  IsoSpec spec;
  spec.video.stts = {{3, 100}};
  spec.video.mdhdDuration = 300;
  // The count stays 4 while stsz holds 40 sizes. Its payload is 4 + 4 + 4 + 160 = 172 bytes, more
  // than 128, so the table is read in pieces.
  spec.video.sizes.resize(40, 1);  // stsz's 4 counted sizes, then bytes to make it large
  const test::TempFile file(IsoFile(spec), "pieces.mp4");
  HeadlessToolkit ui;
  Document doc(ui, 128);
  // The file is opened directly into this document instead of through a test session.
  OpenFile(doc, file.path());
  const std::string problems = Describe(doc);
  EXPECT_NE(problems.find("stsz counts 4 samples, stts gives durations to 3 (track 1)"),
            std::string::npos)
      << problems;
}

// idx1 entries of a "rec " list name the list's LIST header; JUNK entries pad.
TEST(Checks, Idx1EntriesOfRecLists) {
  // One frame in avih and in strh, to match the single chunk in movi.
  const Bytes hdrl = List("hdrl", {test::Avih({.totalFrames = 1}),
                                   List("strl", {test::Strh({.length = 1}),
                                                 test::StrfVideo(8, 8, "MJPG")})});
  const Bytes rec = List("rec ", {Chunk("00dc", Bytes(4, 1))});
  const Bytes movi = List("movi", {rec});
  // The size field of the rec list, which leaves out its 8-byte header.
  const auto recSize = static_cast<std::uint32_t>(rec.size() - 8);
  // The rec entry points at 4, its LIST header just after the movi type. The chunk inside follows
  // that list's 12 bytes of header and type, so it sits at 16.
  const Bytes idx1 = test::Idx1({{"rec ", 0, 4, recSize}, {"00dc", 0x10, 16, 4}});
  auto l = Load(Riff("AVI ", {hdrl, movi, idx1}), "rec.avi");
  EXPECT_EQ(l->session.doc.problems.size(), 0u) << Describe(l->session.doc);
}

// One AVI fault row. There is no fault count, because each AVI case must yield exactly one
// problem.
struct AviFault {
  AviFault(const char* w, std::function<void(AviSpec&)> b, Severity sev, std::string t,
           const char* n, int from = 0, std::optional<std::uint64_t> at = std::nullopt)
      : what(w), breakIt(std::move(b)), severity(sev), text(std::move(t)), node(n), nodeFrom(from),
        offset(at) {}
  const char* what;
  std::function<void(AviSpec&)> breakIt;
  Severity severity;
  std::string text;
  // The node is found by this prefix, so "RIFF" matches a label that goes on.
  const char* node;  // the start of the node's label
  int nodeFrom;
  std::optional<std::uint64_t> offset;
};

TEST(Checks, EachAviFaultGivesItsProblem) {
  // The clean file size. The tail of a broken file starts at this offset.
  const std::uint64_t size = AviFile({}).size();
  // The RIFF header and the hdrl list, plus the 8-byte LIST header of movi, give the file offset
  // of the movi type field, the origin of idx1 offsets.
  const std::uint64_t moviType = Riff("AVI ", {}).size() +
                                 List("hdrl", {test::Avih({}), List("strl", {test::Strh({}),
                                                                             test::StrfVideo(8, 8, "MJPG")})})
                                     .size() +
                                 8;
  const AviFault faults[] = {
      {"avih total frames against idx1",
       [](AviSpec& s) {
         // Both frame counts are raised to 3 so that strh agrees with avih, leaving only avih
         // against the two idx1 chunks.
         s.totalFrames = 3;
         s.length = 3;
       },
       Severity::kWarning, "avih gives 3 total frames, idx1 lists 2 chunks of the video stream",
       "avih", 0, std::nullopt},
      {"strh length against avih",
       [](AviSpec& s) { s.length = 5; }, Severity::kWarning,
       "strh of the video stream gives a length of 5 frames, avih gives 2", "strh"},
      {"an idx1 entry pointing beside its chunk",
       [](AviSpec& s) { s.secondOffset = 14; }, Severity::kError,
       "idx1 entry 2 (00dc, 4 bytes) points at " + FormatGrouped(moviType + 14) +
           ", where the file has no chunk header (offsets from the movi list)",
       "idx1", 0, std::nullopt},
      {"no key frame marked",
       [](AviSpec& s) { s.keyFlags = 0; }, Severity::kWarning,
       "idx1 marks none of the 2 chunks of the video stream as a key frame", "idx1"},
      {"idx1 ends in a part of an entry",
       [](AviSpec& s) { s.idx1Extra = Bytes(4, 0); }, Severity::kError,
       "idx1 ends in 4 bytes that are no whole entry (16 bytes each)", "idx1"},
      {"bytes after RIFF that are no chunk",
       [](AviSpec& s) { s.tail = Bytes(12, 0x01); }, Severity::kError,
       "the 12 bytes after RIFF AVI  (from " + FormatGrouped(size) + ") are no chunk: its size says " +
           FormatGrouped(size - 8) + " bytes, the file holds " + FormatGrouped(size + 4) +
           " after its header",
       "RIFF", 0, size},
      {"a chunk after the RIFF chunk",
       [](AviSpec& s) { s.tail = Chunk("00dc", Bytes(4, 3)); }, Severity::kError,
       "a 00dc chunk at " + FormatGrouped(size) + " after RIFF AVI  lies outside every RIFF chunk: "
       "its size says " + FormatGrouped(size - 8) + " bytes, the file holds " +
           FormatGrouped(size + 4) + " after its header",
       "RIFF", 0, size},
      {"a few bytes after the last chunk",
       [](AviSpec& s) { s.tail = Bytes(3, 0x01); }, Severity::kWarning,
       "the last 3 bytes of the file are no chunk (a chunk header needs 8 bytes)", "RIFF", 0, size},
      {"RIFF says more than the file holds",
       [size](AviSpec& s) { s.riffSize = static_cast<std::uint32_t>(size - 8 + 100); },
       Severity::kError,
       "RIFF AVI  says " + FormatGrouped(size + 92) + " bytes, the file holds " +
           FormatGrouped(size - 8) + " after its header",
       "RIFF", 0, std::nullopt},
      {"avih cut short",
       [](AviSpec& s) {
         // A 40-byte payload where avih needs 56, so with its header 48 of 64 bytes are present.
         const Bytes whole = test::Avih({.totalFrames = 2});
         s.avih = Chunk("avih", Bytes(whole.begin() + 8, whole.begin() + 48));
       },
       Severity::kError, "avih is cut short: 48 of 64 bytes present, the fields after them are missing",
       "avih", 0, std::nullopt},
      // The other fixed layouts of the chunk rows: strf by its stream's
      // type (a bitmap header of 40 bytes in a video stream), indx with the
      // entries it says are in use, dmlh in an odml list.
      {"strf of a video stream cut short",
       [](AviSpec& s) {
         // 30 of the bitmap header's 40 bytes, which gives 38 of 48 with the chunk header.
         const Bytes whole = test::StrfVideo(8, 8, "MJPG");
         s.strf = Chunk("strf", Bytes(whole.begin() + 8, whole.begin() + 38));
       },
       Severity::kError, "strf is cut short: 38 of 48 bytes present, the fields after them are missing",
       "strf", 0, std::nullopt},
      {"indx with fewer entries than in use",
       [](AviSpec& s) { s.strlExtra = test::Indx(4, 1, "00dc", {}); }, Severity::kError,
       "indx is cut short: 32 of 48 bytes present, the entries after them are missing", "indx"},
      {"dmlh cut short",
       [](AviSpec& s) { s.hdrlExtra = List("odml", {Chunk("dmlh", Bytes{2, 0})}); },
       Severity::kError, "dmlh is cut short: 10 of 12 bytes present, the fields after them are missing",
       "dmlh"},
      {"a chunk running past its list",
       [](AviSpec& s) { s.strlExtra = test::ChunkWithSize("strn", 40, Bytes{'a', 'b'}); },
       Severity::kError, "strn runs past the end of its LIST strl: 10 of 48 bytes inside it", "strn"},
      {"a super index pointing at no index chunk",
       [](AviSpec& s) { s.strlExtra = test::Indx(4, 1, "00dc", {{.offset = 200, .size = 32}}); },
       Severity::kError, "indx entry 1 of stream 0 points at 200, where no index chunk is", "indx"},
  };
  // Each case starts from the default spec and expects exactly one problem in the whole file.
  for (const AviFault& f : faults) {
    SCOPED_TRACE(f.what);
    AviSpec spec;
    f.breakIt(spec);
    auto l = Load(AviFile(spec), "clip.avi");
    const Document& doc = l->session.doc;
    // The first node after nodeFrom whose text starts with the label; rfind with position 0 tests
    // only the start.
    int node = -1;
    for (int n = f.nodeFrom + 1; n < l->session.ui.TreeNodeCount(); ++n)
      if (l->session.ui.TreeNodeText(n).rfind(f.node, 0) == 0) {
        node = n;
        break;
      }
    ASSERT_GT(node, 0) << f.node;
    // Exactly one problem, so any check that fires by mistake fails the row.
    ASSERT_EQ(doc.problems.size(), 1u) << Describe(doc);
    const Problem& p = doc.problems.items.front();
    EXPECT_EQ(p.text, f.text);
    EXPECT_EQ(p.severity, f.severity);
    EXPECT_EQ(p.node, node);
    // Without a given offset, the problem must sit at the offset of the node's own chunk.
    EXPECT_EQ(p.offset, f.offset ? *f.offset : LookupChunkNode(doc, node).offset);
  }
}

// One file exceeds the nesting depth of the walk; another holds more chunks than the tree can.
TEST(Checks, WalkLimitsOfAnAviFile) {
  // Lists nested past the walk's depth, and more chunks than the tree holds.
  Bytes nested = List("INFO", {Chunk("ISFT", Bytes{'x', 0})});
  // The starting list plus 34 wrappings give 35 INFO lists, all inside hdrl and RIFF, past the
  // limit of 32.
  for (int i = 0; i < 34; ++i) nested = List("INFO", {nested});
  AviSpec deep;
  deep.hdrlExtra = nested;
  auto d = Load(AviFile(deep), "deep.avi");
  ASSERT_EQ(d->session.doc.problems.size(), 1u) << Describe(d->session.doc);
  EXPECT_EQ(d->session.doc.problems.items[0].text,
            "a list is nested more than 32 deep: its chunks are not shown");

  // 1100 chunks of 10 bytes each in one strl, more than the 1,024 nodes the tree holds.
  AviSpec many;
  Bytes chunks;
  for (int i = 0; i < 1100; ++i) chunks = Concat({chunks, Chunk("abcd", Bytes{1, 2})});
  many.strlExtra = chunks;
  auto m = Load(AviFile(many), "many.avi");
  const auto& items = m->session.doc.problems.items;
  ASSERT_FALSE(items.empty());
  // Other problems may come with it; one warning must start with the text about the tree limit.
  EXPECT_TRUE(std::any_of(items.begin(), items.end(), [](const Problem& p) {
    return p.severity == Severity::kWarning &&
           p.text.rfind("the tree holds at most 1,024 nodes: ", 0) == 0;
  })) << Describe(m->session.doc);
}

// ---- Real files ----

std::vector<std::filesystem::path> DataFiles() {
  // Regular files under the iso and avi data folders, minus the .md files, sorted so that every
  // run sees the same order.
  std::vector<std::filesystem::path> files;
  for (const char* dir : {"iso", "avi"})
    for (const auto& e : std::filesystem::directory_iterator(std::string(TAVRELIN_TEST_DATA) + "/" + dir))
      if (e.is_regular_file() && e.path().extension() != ".md") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

// Muxer-made files hold no fault, except the two whose timelines do not
// hold together as ffmpeg wrote them (ffprobe shows the same): every frame a
// fragment, whose run durations disagree with the fragments' decode times;
// audio of 0.1 s beside 0.4 s of video. Notes (a movie box after the media
// data) are no faults.
TEST(Checks, RealFilesHaveNoProblem) {
  // The files with faults and how many faults each must give.
  const std::map<std::string, std::size_t> known = {{"frag_every_frame.mp4", 2},
                                                    {"mjpeg_sowt.mov", 1}};
  const auto files = DataFiles();
  // Guards against an empty or wrongly set data folder, which would let every loop pass without
  // checking anything.
  ASSERT_GE(files.size(), 9u);
  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    test::Session s;
    s.Open(path.string());
    // Each data file must be recognised, not just opened.
    ASSERT_NE(s.doc.file.formatFlags, 0u);
    const auto it = known.find(path.filename().string());
    EXPECT_EQ(s.doc.problems.faults(), it == known.end() ? 0u : it->second) << Describe(s.doc);
    // A note may be listed, but it must never mark a node.
    for (const Problem& p : s.doc.problems.items)
      if (p.severity == Severity::kInfo) EXPECT_FALSE(s.doc.tree.marked(p.node));
    // With no problems, no summary line is taken up by problems.
    if (s.doc.problems.empty()) EXPECT_EQ(s.doc.problemsFirstInfoLine, -1);
  }
}

// Reads the whole file as bytes; the cuts below are made from this copy.
Bytes ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Every real file cut at each node's start, a few bytes in, half way and
// one byte short of its end: a cut file that is still recognised reports a
// problem, and every node of it can be shown.
TEST(Checks, CutFilesReportAProblem) {
  // Each file is opened whole once to learn its node extents, then cut at offsets derived from
  // each node and opened again.
  for (const auto& path : DataFiles()) {
    SCOPED_TRACE(path.filename().string());
    const Bytes whole = ReadAll(path);
    test::Session s;
    s.Open(path.string());
    // The format flags decide whether nodes are read as AVI chunks or as ISO boxes.
    const bool avi = s.doc.file.formatFlags == kFormatAvi;
    std::vector<std::uint64_t> cuts;
    // A fragmented file cut between two top-level boxes is whole: a movie
    // and fragments, each with its own samples (how live streams are saved).
    std::vector<std::uint64_t> wholeCuts;
    const int nodes = s.ui.TreeNodeCount();
    bool fragmented = false;
    // The file counts as fragmented when any box of it is a moof.
    for (int n = 1; n < nodes && !avi; ++n) fragmented = fragmented || LookupBoxNode(s.doc, n).type == FourCC("moof");
    for (int n = 1; n < nodes; ++n) {
      std::uint64_t offset = 0, end = 0;
      // The size of an AVI chunk leaves out its 8-byte header, while an ISO box size includes its
      // header.
      if (avi) {
        const AviNodeEntry e = LookupChunkNode(s.doc, n);
        offset = e.offset;
        end = e.offset + 8 + e.size;
      } else {
        const IsoNodeEntry e = LookupBoxNode(s.doc, n);
        offset = e.offset;
        end = e.offset + e.size;
        // In a fragmented file, the end of a top-level box is a whole cut and is skipped later.
        if (fragmented && e.parent == 0) wholeCuts.push_back(end);
      }
      // Five cuts per node: at its start, 4 and 9 bytes in, half way and one byte short of the
      // end. For a node at 100 that ends at 200, these are 100, 104, 109, 150 and 199. Only cuts
      // strictly inside the file are kept.
      for (std::uint64_t c : {offset, offset + 4, offset + 9, offset + (end - offset) / 2, end - 1})
        if (c > 0 && c < whole.size()) cuts.push_back(c);
    }
    // Neighbouring nodes yield the same offsets, so duplicates are dropped before files are
    // written.
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    std::size_t recognised = 0;
    for (std::uint64_t c : cuts) {
      if (std::find(wholeCuts.begin(), wholeCuts.end(), c) != wholeCuts.end()) continue;
      SCOPED_TRACE("cut at " + std::to_string(c));
      test::TempFile cut(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c)),
                         path.filename().string());
      test::Session t;
      t.Open(cut.path());
      if (t.doc.file.formatFlags == 0) continue;  // cut before the movie or the RIFF form
      // Only recognised cuts must report a problem; the rest are counted out of the ratio below.
      ++recognised;
      EXPECT_FALSE(t.doc.problems.empty());
      for (const Problem& p : t.doc.problems.items) EXPECT_LT(p.node, t.ui.TreeNodeCount());
    }
    // More than a third of the cuts must still be recognised, so the test cannot pass by
    // recognising nothing.
    EXPECT_GT(recognised, cuts.size() / 3);
  }
}

// More than a hundred problems: the summary lists the first hundred and one trailing line.
TEST(Checks, SummaryListsAtMostAHundredProblems) {
  // 150 tracks whose headers are cut short: 150 problems.
  IsoSpec many;
  // Each trak holds a tkhd with only 4 payload bytes, one cut-short fault per track.
  for (int i = 0; i < 150; ++i)
    many.moovExtra = Concat({many.moovExtra, Box("trak", {FullBox("tkhd", 0, 0, Bytes(4, 0))})});
  auto l = Load(IsoFile(many), "many.mp4");
  const auto& info = l->session.ui.info;
  const Document& doc = l->session.doc;
  ASSERT_EQ(doc.problems.faults(), 150u) << Describe(doc);
  // The index of the first problem line; the header line sits just before it.
  const int first = doc.problemsFirstInfoLine;
  ASSERT_GT(first, 0);
  // The built file's movie box follows its media data: a note besides.
  EXPECT_EQ(info[static_cast<std::size_t>(first) - 1].text,
            "[Problems] 150 errors, 0 warnings, 1 note");
  // 150 errors plus the note make 151 problems. 100 of them are listed and the last line covers
  // the other 51.
  ASSERT_EQ(info.size(), static_cast<std::size_t>(first) + 101);
  EXPECT_EQ(info.back().text, "... and 51 more problems");
  EXPECT_TRUE(info.back().red);
  // A click on a problem line names its node; other lines name none.
  EXPECT_EQ(ProblemNodeAtInfoLine(doc, first + 7), doc.problems.items[7].node);
  EXPECT_EQ(ProblemNodeAtInfoLine(doc, first - 1), -1);
  EXPECT_EQ(ProblemNodeAtInfoLine(doc, first + 100), -1);
  // The block follows the summary of the root each time it is shown.
  const std::vector<InfoLine> before = info;
  // Selecting another node and then the root again rebuilds the summary, and it must come out line
  // for line as before.
  l->session.Select(3);
  l->session.Select(0);
  ASSERT_EQ(l->session.ui.info.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(l->session.ui.info[i].text, before[i].text);
}

}  // namespace
}  // namespace tav
