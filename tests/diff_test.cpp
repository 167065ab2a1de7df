// Two files compared by their structure (core/diff.h, tavrelin-inspect
// --diff): built pairs that differ in one way each, the blocks and the
// summary they give, the siblings' match and its bound.
#include "core/diff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "support/builders.h"
#include "support/iso_builders.h"
#include "support/iso_entries.h"
#include "support/iso_fragments.h"
#include "support/riff_builders.h"
#include "support/run_inspect.h"

namespace tav {
namespace {

using test::Box;
using test::Bytes;
using test::Concat;
using test::FullBox;

// Builds a full box whose payload is an entry count followed by the given values. The count is the
// number of values divided by the fields per entry: 3 for stsc, 2 for stts, and 1 otherwise. For
// example, stts {5, 100} gives count 1, and stsc {1, 5, 1} also gives count 1.
Bytes Counted(std::string_view type, std::vector<std::uint32_t> values) {
  Bytes p;
  test::PutU32BE(p, static_cast<std::uint32_t>(values.size() / (type == "stsc"   ? 3
                                                                : type == "stts" ? 2
                                                                                 : 1)));
  for (std::uint32_t v : values) test::PutU32BE(p, v);
  return FullBox(type, 0, 0, p);
}

// What a built movie holds; each row changes one thing.
struct Movie {
  // Five samples totalling 150 bytes. With the default layout they lie back to back in one chunk
  // at chunkOffset, so sample 1 covers bytes 10 to 29 of that chunk.
  std::vector<std::uint32_t> sizes = {10, 20, 30, 40, 50};
  // Written into mvhd. The row that sets it to 3 yields a single changed field in moov[0]/mvhd[0].
  std::uint32_t nextTrackId = 2;
  // Written into tkhd. A nonzero value is the one difference that the ignore options are tested
  // against.
  std::uint64_t trackCreation = 0;
  bool secondTrack = false;
  bool udtaFirst = false;      // a udta in moov before the track
  bool freeAfterFtyp = false;  // a free box between ftyp and the movie
  // The mdat goes before moov, so a larger payload shifts moov's offset. The stco offsets stay as
  // set by chunkOffset.
  std::size_t mdatBytes = 0;   // an mdat of this payload before the movie (0: none)
  // When true, stsc maps one sample per chunk and stco repeats chunkOffset once per sample. Every
  // chunk then starts at the same offset.
  bool chunkEach = false;      // a chunk per sample, all at chunkOffset
  std::uint32_t chunkOffset = 4096;
};

// Builds a trak holding tkhd and mdia (mdhd, a vide hdlr, minf/stbl). The stbl tables are all
// derived from sizes, so changing one size or the number of samples changes every table that
// depends on it.
Bytes VideoTrack(std::uint32_t id, std::uint64_t creation, const std::vector<std::uint32_t>& sizes,
                 bool chunkEach = false, std::uint32_t chunkOffset = 4096) {
  // The stsz payload: a zero default sample size, then the count, then one size per sample.
  Bytes stsz;
  test::PutU32BE(stsz, 0);
  test::PutU32BE(stsz, static_cast<std::uint32_t>(sizes.size()));
  for (std::uint32_t s : sizes) test::PutU32BE(stsz, s);
  // stts holds one entry giving every sample a duration of 100. stsc either puts one sample in
  // each chunk or all samples in one chunk. stco then has one offset per chunk, all equal to
  // chunkOffset.
  const Bytes stbl =
      Box("stbl",
          {test::Stsd(1, {test::VisualEntry("avc1", 64, 48, "")}),
           Counted("stts", {static_cast<std::uint32_t>(sizes.size()), 100}),
           chunkEach ? Counted("stsc", {1, 1, 1})
                     : Counted("stsc", {1, static_cast<std::uint32_t>(sizes.size()), 1}),
           FullBox("stsz", 0, 0, stsz),
           Counted("stco", std::vector<std::uint32_t>(chunkEach ? sizes.size() : 1, chunkOffset))});
  return Box("trak", {test::Tkhd({.trackId = id, .creation = creation}),
                      Box("mdia", {test::Mdhd(1000, 500),
                                   test::Hdlr("vide", std::string_view("Video\0", 6)),
                                   Box("minf", {stbl})})});
}

// The layout is ftyp, an optional free, an optional mdat, then moov. Inside moov come mvhd, an
// optional udta, track 1, and an optional track 2 with samples of 7 and 8 bytes. Each Movie field
// changes exactly one part of this layout.
Bytes Build(const Movie& m) {
  Bytes moov = test::Mvhd(1000, 500, m.nextTrackId);
  if (m.udtaFirst) moov = Concat({moov, Box("udta", {test::UdtaString("titl", "x")})});
  moov = Concat({moov, VideoTrack(1, m.trackCreation, m.sizes, m.chunkEach, m.chunkOffset)});
  if (m.secondTrack) moov = Concat({moov, VideoTrack(2, 0, {7, 8})});
  Bytes file = test::Ftyp("isom", 0, {"isom"});
  if (m.freeAfterFtyp) file = Concat({file, Box("free", Bytes(4, 0))});
  if (m.mdatBytes) file = Concat({file, Box("mdat", Bytes(m.mdatBytes, 0))});
  return Concat({file, Box("moov", moov)});
}

// status stays -1 if it is never set. json is discarded rather than an object when the --json
// output does not parse.
struct Outcome {
  int status = -1;
  std::string text;
  nlohmann::json json;
};

// Writes both inputs to temporary files named a.mp4 and b.mp4, whatever their format, and runs the
// inspect binary twice with the same arguments. The first run is plain and supplies status and
// text; the second adds --json. Parsing with exceptions turned off means bad output fails the
// is_object check instead of throwing.
Outcome Diff(const Bytes& a, const Bytes& b, const std::string& options = "") {
  test::TempFile fa(a, "a.mp4"), fb(b, "b.mp4");
  // The options go between --diff and the two quoted paths. An empty option string leaves only an
  // extra space.
  const std::string args =
      "--diff " + options + " " + test::QuoteArg(fa.path()) + " " + test::QuoteArg(fb.path());
  Outcome o;
  const auto text = test::RunInspectBinary(args);
  o.status = text.status;
  o.text = text.out;
  o.json = nlohmann::json::parse(test::RunInspectBinary("--json " + args).out, nullptr, false);
  return o;
}

// The blocks' headings: the lines that end in a state.
std::vector<std::string> Headings(const std::string& text) {
  // Walks the text line by line. A line is kept when it is longer than a state suffix, ends with
  // that suffix, and does not start with "track ". This leaves only the node blocks' headings, in
  // output order.
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    // For the last line, find returns npos, and substr with npos minus start takes the rest of the
    // text.
    const std::size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end - start);
    for (const char* state : {": changed", ": moved", ": only in A", ": only in B"})
      if (line.size() > std::strlen(state) &&
          line.compare(line.size() - std::strlen(state), std::string::npos, state) == 0 &&
          line.rfind("track ", 0) != 0)
        out.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

// Returns the last line without its newline, ignoring one trailing newline. For "a\nb\n", end is
// 3, rfind from 2 finds index 1, and the result is text.substr(2, 1), which is "b". For "x", rfind
// finds nothing and the whole text is returned. Empty text gives an empty string.
std::string LastLine(const std::string& text) {
  const std::size_t end = text.size() && text.back() == '\n' ? text.size() - 1 : text.size();
  const std::size_t start = text.rfind('\n', end ? end - 1 : 0);
  return text.substr(start == std::string::npos ? 0 : start + 1,
                     end - (start == std::string::npos ? 0 : start + 1));
}

// One comparison case: the two movies, extra command-line options, the expected exit status, the
// headings in order, and the summary that must be both the text's last line and the JSON summary.
struct Row {
  const char* what;
  Movie a, b;
  std::string options;
  int status;
  std::vector<std::string> headings;  // the node blocks, in order
  std::string summary;
};

std::vector<Row> Rows() {
  Movie base;
  std::vector<Row> rows;
  rows.push_back({"identical files", base, base, "", 0, {}, "no differences"});

  // A single mvhd value differs.
  Movie next = base;
  next.nextTrackId = 3;
  rows.push_back(
      {"one field changed", base, next, "", 1, {"moov[0]/mvhd[0]: changed"}, "1 box changed"});

  // A free box before the movie and a udta before the track: both found,
  // the track behind them still matched.
  Movie inserted = base;
  // Adds two boxes to B. A free box shifts every later top-level box, and a udta shifts the trak
  // within moov, yet only these two may be reported, so the trak must still be matched behind
  // them.
  inserted.freeAfterFtyp = true;
  inserted.udtaFirst = true;
  rows.push_back({"boxes inserted early",
                  base,
                  inserted,
                  "",
                  1,
                  {"free[0]: only in B", "moov[0]/udta[0]: only in B"},
                  "2 only in B"});
  // The same pair swapped, so the two boxes are reported as only in A.
  rows.push_back({"boxes only in A",
                  inserted,
                  base,
                  "",
                  1,
                  {"free[0]: only in A", "moov[0]/udta[0]: only in A"},
                  "2 only in A"});

  // A's second trak has no counterpart. The summary names its block and also reports the track by
  // its ID.
  Movie two = base;
  two.secondTrack = true;
  rows.push_back({"a track only in A",
                  two,
                  base,
                  "",
                  1,
                  {"moov[0]/trak[1]: only in A"},
                  "1 only in A, track 2 only in A"});

  // The media data grown: the movie after it moved, nothing in it changed.
  Movie small = base, large = base;
  // Only the mdat size and moov's offset differ. Without --diff-offsets the shifted moov is not
  // reported; with it, mdat shows as changed and moov as moved.
  small.mdatBytes = 8;
  large.mdatBytes = 16;
  rows.push_back({"moved, places not compared", small, large, "", 0, {}, "no differences"});
  rows.push_back({"moved, places compared",
                  small,
                  large,
                  "--diff-offsets",
                  1,
                  {"mdat[0]: changed", "moov[0]: moved"},
                  "1 box changed, 1 moved"});

  // The third sample changes from 30 to 31 bytes. Only stsz changes, and the summary's "sample 2"
  // counts from zero.
  Movie oneSize = base;
  oneSize.sizes = {10, 20, 31, 40, 50};
  rows.push_back(
      {"one sample's size",
       base,
       oneSize,
       "",
       1,
       {"moov[0]/trak[0]/mdia[0]/minf[0]/stbl[0]/stsz[0]: changed"},
       "1 box changed, track 1: bytes differs; 1 of 5 samples differs, first at sample 2"});
  // A sixth sample changes the stts count, the stsc samples per chunk and stsz. The new sample, at
  // index 5, is the first difference.
  Movie extra = base;
  extra.sizes = {10, 20, 30, 40, 50, 60};
  rows.push_back({"one sample more",
                  base,
                  extra,
                  "",
                  1,
                  {"moov[0]/trak[0]/mdia[0]/minf[0]/stbl[0]/stts[0]: changed",
                   "moov[0]/trak[0]/mdia[0]/minf[0]/stbl[0]/stsc[0]: changed",
                   "moov[0]/trak[0]/mdia[0]/minf[0]/stbl[0]/stsz[0]: changed"},
                  "3 boxes changed, track 1: samples, syncSamples, bytes differ; 1 of 6 samples "
                  "differs, first at sample 5"});

  // Only the tkhd creation time differs. Each of the following rows ignores it in a different way:
  // --ignore-times, the field's label, or its name in a comma list. The last row ignores only
  // flags, so the change is still reported.
  Movie created = base;
  created.trackCreation = 1234;
  rows.push_back({"a time, compared",
                  base,
                  created,
                  "",
                  1,
                  {"moov[0]/trak[0]/tkhd[0]: changed"},
                  "1 box changed"});
  rows.push_back(
      {"a time, --ignore-times", base, created, "--ignore-times", 0, {}, "no differences"});
  rows.push_back({"a time, --ignore by label",
                  base,
                  created,
                  "--ignore 'Creation Time'",
                  0,
                  {},
                  "no differences"});
  rows.push_back({"a time, --ignore by name",
                  base,
                  created,
                  "--ignore=flags,creationTime",
                  0,
                  {},
                  "no differences"});
  rows.push_back({"a time, another label ignored",
                  base,
                  created,
                  "--ignore flags",
                  1,
                  {"moov[0]/trak[0]/tkhd[0]: changed"},
                  "1 box changed"});
  return rows;
}

// Every row is checked in both text and JSON form: the same summary, and as many JSON nodes as
// headings. Identical files must print exactly one line.
TEST(Diff, EachPairGivesItsBlocksAndSummary) {
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.what);
    const Outcome o = Diff(Build(row.a), Build(row.b), row.options);
    EXPECT_EQ(o.status, row.status) << o.text;
    EXPECT_EQ(Headings(o.text), row.headings) << o.text;
    EXPECT_EQ(LastLine(o.text), row.summary) << o.text;
    ASSERT_TRUE(o.json.is_object()) << o.text;
    EXPECT_EQ(o.json["summary"], row.summary);
    EXPECT_EQ(o.json["nodes"].size(), row.headings.size());
    if (row.status == 0) EXPECT_EQ(o.text, "no differences\n");
  }
}

// The JSON node names its path in A, its state, and one field carrying the label with the A and B
// values. The text form prints the field on a "-" line and a "+" line.
TEST(Diff, ChangedFieldsNameLabelAndBothValues) {
  Movie next;
  next.nextTrackId = 3;
  const Outcome o = Diff(Build(Movie{}), Build(next));
  ASSERT_EQ(o.json["nodes"].size(), 1u) << o.text;
  const auto& node = o.json["nodes"][0];
  EXPECT_EQ(node["pathA"], "moov[0]/mvhd[0]");
  EXPECT_EQ(node["state"], "changed");
  ASSERT_EQ(node["fields"].size(), 1u);
  EXPECT_EQ(node["fields"][0]["label"], "Next Track ID");
  EXPECT_EQ(node["fields"][0]["a"], 2);
  EXPECT_EQ(node["fields"][0]["b"], 3);
  EXPECT_NE(o.text.find("\n- Next Track ID"), std::string::npos) << o.text;
  EXPECT_NE(o.text.find("\n+ Next Track ID"), std::string::npos) << o.text;
}

// Samples 1 and 4 differ, so the count is 2, the first difference is index 1, and the values
// quoted are those of sample 1 (20 and 21). The stsz node has one field per differing entry.
TEST(Diff, SamplesNameTheFirstDifferenceAndTheCount) {
  Movie b;
  b.sizes = {10, 21, 30, 40, 51};
  const Outcome o = Diff(Build(Movie{}), Build(b));
  ASSERT_EQ(o.json["tracks"].size(), 1u) << o.text;
  const auto& t = o.json["tracks"][0];
  EXPECT_EQ(t["id"], 1);
  EXPECT_EQ(t["samplesDiffering"], 2);
  EXPECT_EQ(t["firstDifference"], 1);
  EXPECT_EQ(t["firstValues"], nlohmann::json::array({"size"}));
  EXPECT_EQ(t["firstA"]["size"], 20);
  EXPECT_EQ(t["firstB"]["size"], 21);
  // The stsz box lists both entries that differ.
  ASSERT_EQ(o.json["nodes"].size(), 1u);
  EXPECT_EQ(o.json["nodes"][0]["fields"].size(), 2u);
}

// All 100 sizes differ. The node lists 20 fields, and the other 80 are only counted, in moreFields
// and in one text line. The track comparison still counts all 100 samples.
TEST(Diff, ManyChangedFieldsAreCountedPastTheFirstTwenty) {
  Movie a, b;
  a.sizes.assign(100, 10);
  b.sizes.assign(100, 11);
  const Outcome o = Diff(Build(a), Build(b));
  ASSERT_EQ(o.json["nodes"].size(), 1u) << o.text;
  EXPECT_EQ(o.json["nodes"][0]["fields"].size(), 20u);
  EXPECT_EQ(o.json["nodes"][0]["moreFields"], 80);
  EXPECT_NE(o.text.find("... and 80 more changed fields"), std::string::npos) << o.text;
  EXPECT_EQ(o.json["tracks"][0]["samplesDiffering"], 100);
}

// Padding to 4096 + 150 bytes makes the whole chunk present. Byte 12 of the chunk lies inside
// sample 1. Without --diff-bytes the files compare equal, because no box differs.
TEST(Diff, SampleBytesAreComparedWhenAsked) {
  // The chunk lies at 4096 (stco): the files reach past it, and B has one
  // byte changed inside sample 1 (bytes 10 to 29 of the chunk).
  Bytes a = Build(Movie{});
  a.resize(4096 + 150, 0);
  Bytes b = a;
  b[4096 + 12] = 1;
  EXPECT_EQ(Diff(a, b).status, 0);
  const Outcome o = Diff(a, b, "--diff-bytes");
  EXPECT_EQ(o.status, 1) << o.text;
  EXPECT_EQ(o.json["tracks"][0]["firstDifference"], 1) << o.text;
  EXPECT_EQ(o.json["tracks"][0]["samplesDiffering"], 1);
  EXPECT_EQ(o.json["tracks"][0]["firstValues"], nlohmann::json::array({"bytes"}));
}

// An AVI of two frames, with its recording date and the second frame's
// size in idx1 as given.
Bytes Avi(std::string_view date, std::uint32_t secondFrame) {
  using test::Chunk;
  using test::List;
  // Turns text into Bytes for the IDIT chunk.
  const auto text = [](std::string_view t) { return Bytes(t.begin(), t.end()); };
  const Bytes hdrl =
      List("hdrl", {test::Avih({.totalFrames = 2, .streams = 1, .width = 32, .height = 24}),
                    List("strl", {test::Strh({.length = 2}), test::StrfVideo(32, 24, "MJPG")}),
                    Chunk("IDIT", text(date))});
  // A RIFF AVI with hdrl, a movi list of two 00dc chunks, and idx1. The second index entry's
  // position, 28, is the first's 4 plus an 8-byte chunk header plus 16 bytes of data.
  return test::Riff(
      "AVI ",
      {hdrl, List("movi", {Chunk("00dc", Bytes(16, 0)), Chunk("00dc", Bytes(secondFrame, 0))}),
       test::Idx1({{"00dc", 0x10, 4, 16}, {"00dc", 0, 28, secondFrame}})});
}

// The two files differ only in the IDIT text, which gives one changed chunk. Because
// --ignore-times hides it, the IDIT text is compared as a time.
TEST(Diff, AviChunksAndStreams) {
  const Bytes a = Avi("MON JAN 02 00:00:00 2006\n", 16);
  const Bytes later = Avi("TUE JAN 03 00:00:00 2006\n", 16);
  Outcome o = Diff(a, later);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(Headings(o.text),
            (std::vector<std::string>{"RIFF AVI [0]/LIST hdrl[0]/IDIT[0]: changed"}))
      << o.text;
  EXPECT_EQ(Diff(a, later, "--ignore-times").status, 0);

  // The second frame 4 bytes larger: the RIFF's size, the movi list's line
  // of that chunk and idx1 (its entry, and where each entry lies) change;
  // the chunks themselves show no field but their headers.
  o = Diff(a, Avi("MON JAN 02 00:00:00 2006\n", 20));
  EXPECT_EQ(o.status, 1);
  ASSERT_EQ(o.json["tracks"].size(), 1u) << o.text;
  EXPECT_EQ(o.json["tracks"][0]["samplesDiffering"], 1);
  EXPECT_EQ(o.json["tracks"][0]["firstDifference"], 1);
  // Compares only the summary's start: three chunks changed, followed by whatever the track part
  // adds.
  EXPECT_EQ(o.json["summary"].get<std::string>().rfind("3 chunks changed", 0), 0u) << o.text;
}

// A movie fragment whose run lists the sizes given (durations 100 each).
Bytes Fragmented(const std::vector<std::uint32_t>& sizes) {
  // Each run entry carries a duration and a size. The moov track has no samples of its own, and
  // mvex declares track 1's defaults.
  test::TrunFields run{.flags = 0x300};
  for (std::uint32_t size : sizes) run.entries.push_back({.duration = 100, .size = size});
  const Bytes moov = Box("moov", {test::Mvhd(1000, 0, 2), VideoTrack(1, 0, {}),
                                  Box("mvex", {test::Trex(1, 100, 0, 0)})});
  const Bytes moof =
      Box("moof", {Box("traf", {test::Tfhd({.trackId = 1}), test::Tfdt(0), test::Trun(run)})});
  return Concat({test::Ftyp("iso6", 0, {"iso6"}), moov, moof});
}

// 50 samples of 10 bytes, with index 17 set to 11 and index 40 set to 12. The entries' context
// headings count from one ("Sample #18"), while firstDifference counts from zero (17). Data Size
// changes because it is the sum of the sizes.
TEST(Diff, ARunListsOnlyTheEntriesThatDiffer) {
  std::vector<std::uint32_t> sizes(50, 10);
  std::vector<std::uint32_t> other = sizes;
  other[17] = 11;
  other[40] = 12;
  const Outcome o = Diff(Fragmented(sizes), Fragmented(other));
  ASSERT_EQ(o.json["nodes"].size(), 1u) << o.text;
  EXPECT_EQ(o.json["nodes"][0]["pathA"], "moof[0]/traf[0]/trun[0]");
  // The run's data size (the sizes added up), then the two entries, each
  // named by its heading.
  const auto& fields = o.json["nodes"][0]["fields"];
  ASSERT_EQ(fields.size(), 3u) << o.text;
  EXPECT_EQ(fields[0]["label"], "Data Size");
  EXPECT_EQ(fields[1]["a"], 10);
  EXPECT_EQ(fields[1]["b"], 11);
  EXPECT_EQ(fields[1]["context"], "Sample #18");
  EXPECT_EQ(fields[2]["b"], 12);
  EXPECT_EQ(fields[2]["context"], "Sample #41");
  EXPECT_NE(o.text.find("\n  Sample #18\n-    Size"), std::string::npos) << o.text;
  EXPECT_EQ(o.json["tracks"][0]["firstDifference"], 17);
  EXPECT_EQ(o.json["tracks"][0]["samplesDiffering"], 2);
}

// kSize is 64 MiB. Each sparse file is exactly kSize bytes, with the movie written at its start.
// Every sample claims the whole file, so comparison stops after the third sample. bytesStoppedAt
// is 3, and the samples compared so far are the same.
TEST(Diff, OverlappingSamplesReadTheFilesTwiceAtMost) {
  // Ten samples of 64 MiB, each in a chunk of its own at offset 0: each is
  // the whole (sparse) file. The bytes of the first three are compared
  // (192 MiB: twice the file and 64 MiB), then no more.
  constexpr std::uint32_t kSize = 64u << 20;
  Movie m;
  m.sizes.assign(10, kSize);
  m.chunkEach = true;
  m.chunkOffset = 0;
  const Bytes movie = Build(m);
  test::SparseFile a(kSize, {{0, movie}}), b(kSize, {{0, movie}});
  const auto r = test::RunInspectBinary("--diff --json --diff-bytes " + test::QuoteArg(a.path()) +
                                        " " + test::QuoteArg(b.path()));
  EXPECT_EQ(r.status, 0) << r.out;
  const auto j = nlohmann::json::parse(r.out, nullptr, false);
  ASSERT_TRUE(j.is_object()) << r.out;
  EXPECT_EQ(j["tracks"][0]["bytesStoppedAt"], 3) << r.out;
  EXPECT_EQ(j["tracks"][0]["state"], "same");
}

// Each case must exit with 2, print nothing on standard output, and write to standard error. The
// cases cover a missing file on either side, too few or too many files, --diff-offsets or --ignore
// without --diff, and --diff combined with --all.
TEST(Diff, TroubleIsTwo) {
  test::TempFile fa(Build(Movie{}), "a.mp4");
  const std::string a = test::QuoteArg(fa.path());
  const std::string missing = test::QuoteArg(fa.path() + ".missing");
  struct Case {
    const char* what;
    std::string args;
  };
  for (const Case& c :
       {Case{"B missing", "--diff " + a + " " + missing},
        Case{"A missing", "--diff " + missing + " " + a}, Case{"one file", "--diff " + a},
        Case{"three files", "--diff " + a + " " + a + " " + a},
        Case{"--diff-offsets alone", "--diff-offsets " + a + " " + a},
        Case{"--ignore alone", "--ignore x " + a},
        Case{"with --all", "--diff --all " + a + " " + a}}) {
    SCOPED_TRACE(c.what);
    const auto r = test::RunInspectWithErr(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_FALSE(r.err.empty());
  }
}

// ---- The siblings' match ----

std::vector<std::uint64_t> Kinds(std::string_view letters) {
  // Each letter becomes its character code, so equal letters are equal kinds.
  return {letters.begin(), letters.end()};
}

// Renders a match as "=ab " for a pair, "-a " for an element only in A and "+b " for one only in
// B. The indices are joined without a separator, so the form is only readable for single-digit
// indices.
std::string Script(const SiblingMatch& m) {
  std::string out;
  for (const MatchStep& s : m.steps)
    out += s.a >= 0 && s.b >= 0 ? "=" + std::to_string(s.a) + std::to_string(s.b) + " "
           : s.a >= 0           ? "-" + std::to_string(s.a) + " "
                                : "+" + std::to_string(s.b) + " ";
  return out;
}

TEST(Diff, SiblingsMatchByTheLongestCommonRun) {
  struct Case {
    const char* a;
    const char* b;
    const char* script;
  };
  // For "abab" against "baba", the longest common run is "bab" (A 1 to 3, B 0 to 2). The leftover
  // "a" pairs A 0 with B 3 as a move, and the script lists the pairs by A index: =03 =10 =21 =32.
  for (const Case& c :
       {Case{"abc", "abc", "=00 =11 =22 "}, Case{"abc", "xabc", "+0 =01 =12 =23 "},
        Case{"abcd", "acdx", "=00 -1 =21 =32 +3 "}, Case{"abab", "baba", "=03 =10 =21 =32 "},
        // The element left on each side is one moved.
        Case{"xyz", "yzx", "=02 =10 =21 "}, Case{"", "ab", "+0 +1 "}, Case{"ab", "", "-0 -1 "},
        Case{"aXbYc", "aPbQc", "=00 -1 +1 =22 -3 +3 =44 "}}) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    const SiblingMatch m = MatchSiblings(Kinds(c.a), Kinds(c.b));
    EXPECT_FALSE(m.inOrderByType);
    EXPECT_EQ(Script(m), c.script);
  }
}

// A has 200,000 kinds and B has 200,001, with kind 3 after the fourth fragment. One step per
// element of B means 200,000 pairs plus the one insertion, and the count of same-kind pairs must
// cover all of A.
TEST(Diff, ALongRunWithOneInsertionStaysMatched) {
  // 100,000 fragments (moof, mdat) with one box inserted near the start.
  std::vector<std::uint64_t> a, b;
  for (int i = 0; i < 100000; ++i) {
    a.insert(a.end(), {1, 2});
    b.insert(b.end(), {1, 2});
    if (i == 3) b.push_back(3);
  }
  const SiblingMatch m = MatchSiblings(a, b);
  EXPECT_FALSE(m.inOrderByType);
  ASSERT_EQ(m.steps.size(), b.size());
  std::size_t pairs = 0;
  for (const MatchStep& s : m.steps) pairs += s.a >= 0 && s.b >= 0 && a[s.a] == b[s.b];
  EXPECT_EQ(pairs, a.size());
}

// The A kinds cycle through 0 to 6 and the B kinds through 0 to 10. The third argument, 64, bounds
// the match, and exceeding it selects pairing type by type.
TEST(Diff, AHostilePairIsMatchedInOrderByType) {
  // Siblings whose types never line up for long: the walk would need
  // thousands of edits; the match falls back to type by type, in order.
  std::vector<std::uint64_t> a, b;
  for (int i = 0; i < 50000; ++i) {
    a.push_back(static_cast<std::uint64_t>(i % 7));
    b.push_back(static_cast<std::uint64_t>((i * 3) % 11));
  }
  const SiblingMatch m = MatchSiblings(a, b, 64);
  EXPECT_TRUE(m.inOrderByType);
  // Every element of each side appears once; each pair has one kind, and
  // pairs of a kind keep their order.
  std::vector<int> seenA(a.size()), seenB(b.size());
  // Indexed by kind; B's kinds run from 0 to 10, hence 11 slots.
  std::vector<int> lastB(11, -1);
  for (const MatchStep& s : m.steps) {
    if (s.a >= 0) ++seenA[s.a];
    if (s.b >= 0) ++seenB[s.b];
    if (s.a >= 0 && s.b >= 0) {
      ASSERT_EQ(a[s.a], b[s.b]);
      EXPECT_GT(s.b, lastB[b[s.b]]);
      lastB[b[s.b]] = s.b;
    }
  }
  // Exactly one appearance for every index on both sides: none is dropped and none is repeated.
  EXPECT_EQ(std::count(seenA.begin(), seenA.end(), 1), static_cast<long>(a.size()));
  EXPECT_EQ(std::count(seenB.begin(), seenB.end(), 1), static_cast<long>(b.size()));
}

// 20,000 empty boxes per side. A alternates skip and free, while B has free only at every third
// position. The test checks that this adversarial order still yields status 1, a summary line and
// JSON that parses.
TEST(Diff, AHostileFileEndsWithItsSummary) {
  // A movie of 20,000 boxes of two types against one of the other order.
  Bytes childrenA, childrenB;
  for (int i = 0; i < 20000; ++i) {
    const Bytes x = Box(i % 2 ? "free" : "skip", Bytes{});
    const Bytes y = Box(i % 3 ? "skip" : "free", Bytes{});
    childrenA.insert(childrenA.end(), x.begin(), x.end());
    childrenB.insert(childrenB.end(), y.begin(), y.end());
  }
  const Bytes a = Concat({test::Ftyp("isom", 0, {"isom"}), Box("moov", childrenA)});
  const Bytes b = Concat({test::Ftyp("isom", 0, {"isom"}), Box("moov", childrenB)});
  const Outcome o = Diff(a, b);
  EXPECT_EQ(o.status, 1);
  EXPECT_FALSE(LastLine(o.text).empty());
  ASSERT_TRUE(o.json.is_object());
}

}  // namespace
}  // namespace tav
