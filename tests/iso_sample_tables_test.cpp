// The five sample tables: records sized by the payload, the summary's
// video fields and the listings.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "iso/boxes/sample_tables.h"
#include "output/format.h"
#include "iso/walk/tables.h"
#include "support/builders.h"
#include "support/iso_builders.h"
#include "support/inspect.h"

namespace tav {
namespace {

using test::Bytes;

// Writes a zero version/flags word, then an optional extra word, then the count, then the values,
// all big-endian. Passing ~0u as first omits the extra word, so StszPayload cannot write a sample
// size of 0xFFFFFFFF.
Bytes EntryPayload(std::uint32_t first, std::uint32_t count,
                   const std::vector<std::uint32_t>& values) {
  Bytes p = {0, 0, 0, 0};
  if (first != ~0u) test::PutU32BE(p, first);
  test::PutU32BE(p, count);
  for (std::uint32_t v : values) test::PutU32BE(p, v);
  return p;
}
// In stsz the extra word is the fixed sample size, which comes before the count.
Bytes StszPayload(std::uint32_t sampleSize, std::uint32_t count,
                  const std::vector<std::uint32_t>& sizes) {
  return EntryPayload(sampleSize, count, sizes);
}
// The counted tables (stts, stsc, stco, stss) have no word before the count.
Bytes CountedPayload(std::uint32_t count, const std::vector<std::uint32_t>& values) {
  return EntryPayload(~0u, count, values);
}

std::vector<std::string> Lines(test::Session& s) {
  return s.doc.descriptionLines.toVector();
}

// A nonzero sample size stands for every sample, so the total is 512 * 3 = 1536. No per-sample
// lines follow the four header lines.
TEST(Stsz, FixedSampleSize) {
  StszRecord rec;
  MediaSummary summary;
  DecodeStsz(ByteView(StszPayload(512, 3, {})), FourCC("avc1"), rec, summary);
  EXPECT_EQ(rec.totalSize, 1536u);
  EXPECT_EQ(summary.videoSampleCount, 3u);
  EXPECT_EQ(summary.videoTotalSize, 1536u);
  test::Session s;
  ShowStszRecord(s.doc, rec);
  const std::vector<std::string> expected = {
      "version  : 0 (0X00)",
      "flags    : 0 (0X000000)",
      "Sample Size  : 512 (0X00000200)",
      "Sample Count : 3 (0X00000003)",
  };
  EXPECT_EQ(Lines(s), expected);
}

// The summary's sample count is preset to 7, which shows that audio entries (mp4a, samr) leave the
// video fields untouched while video entries overwrite them.
TEST(Stsz, SizesPerSampleInVideoAndAudioTracks) {
  const Bytes payload = StszPayload(0, 3, {100, 200, 300});
  for (const char* entry : {"mp4v", "s263", "avc1", "mp4a", "samr"}) {
    SCOPED_TRACE(entry);
    StszRecord rec;
    MediaSummary summary;
    summary.videoSampleCount = 7;
    const Bytes e(entry, entry + 4);
    DecodeStsz(ByteView(payload), ByteView(e).fourcc(0), rec, summary);
    EXPECT_EQ(rec.sizes, (std::vector<std::uint32_t>{100, 200, 300}));
    EXPECT_EQ(rec.totalSize, 600u);
    const bool video = std::string(entry) != "mp4a" && std::string(entry) != "samr";
    EXPECT_EQ(summary.videoSampleCount, video ? 3u : 7u);
    EXPECT_EQ(summary.videoTotalSize, video ? 600u : 0u);
  }
  StszRecord rec;
  MediaSummary summary;
  // A zero fourcc is neither video nor audio; the record is still filled and listed as four header
  // lines plus one line per size.
  DecodeStsz(ByteView(payload), 0, rec, summary);
  test::Session s;
  ShowStszRecord(s.doc, rec);
  const auto lines = Lines(s);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[4], "   Sample #1   : 100 (0X00000064)");
  EXPECT_EQ(lines[6], "   Sample #3   : 300 (0X0000012C)");
}

// Tracks of more than 4 GiB: the total is kept whole.
TEST(Stsz, TotalPast32Bits) {
  StszRecord rec;
  MediaSummary summary;
  // 0xFFFFFFF0 + 0x20 = 0x100000010, which needs 33 bits, and the total keeps them.
  DecodeStsz(ByteView(StszPayload(0, 2, {0xFFFFFFF0, 0x20})), FourCC("avc1"), rec, summary);
  EXPECT_EQ(rec.totalSize, 0x100000010ull);
  EXPECT_EQ(summary.videoTotalSize, 0x100000010ull);
  // With a fixed size the total is size times count: 0x10000 * 0x10001 = 0x100010000.
  DecodeStsz(ByteView(StszPayload(0x10000, 0x10001, {})), 0, rec, summary);
  EXPECT_EQ(rec.totalSize, 0x100010000ull);
}

// A count the payload cannot back: the count is kept as read, the arrays
// hold only the entries present, and nothing is allocated for the rest.
TEST(SampleTables, HostileCountsCostNothing) {
  MediaSummary summary;
  StszRecord stsz;
  // The count 0xFFFFFFFF is kept as read and reaches the summary, but only the two sizes present
  // are stored, and the total is 5 + 6 = 11.
  DecodeStsz(ByteView(StszPayload(0, 0xFFFFFFFF, {5, 6})), FourCC("mp4v"), stsz, summary);
  EXPECT_EQ(stsz.sampleCount, 0xFFFFFFFFu);
  EXPECT_EQ(stsz.sizes.size(), 2u);
  EXPECT_EQ(summary.videoSampleCount, 0xFFFFFFFFu);
  EXPECT_EQ(summary.videoTotalSize, 11u);

  SttsRecord stts;
  // Three words hold one whole count/delta pair. The stray third word is dropped rather than
  // starting a second entry.
  DecodeStts(ByteView(CountedPayload(0xFFFFFFFF, {1, 2, 3})), stts);  // one whole pair
  EXPECT_EQ(stts.entryCount, 0xFFFFFFFFu);
  EXPECT_EQ(stts.sampleCounts, (std::vector<std::uint32_t>{1}));
  EXPECT_EQ(stts.sampleDeltas, (std::vector<std::uint32_t>{2}));

  StscRecord stsc;
  // Five words hold one whole triple (1, 2, 3); the 4 and 5 after it are dropped.
  DecodeStsc(ByteView(CountedPayload(0x80000000, {1, 2, 3, 4, 5})), stsc);
  EXPECT_EQ(stsc.firstChunks.size(), 1u);
  EXPECT_EQ(stsc.sampleDescriptionIndexes, (std::vector<std::uint32_t>{3}));

  StcoRecord stco;
  DecodeStco(ByteView(CountedPayload(0xFFFFFFFF, {})), stco);
  EXPECT_TRUE(stco.chunkOffsets.empty());

  StssRecord stss;
  // Three bytes do not even fill the version/flags word, so the entry count reads 0.
  DecodeStss(ByteView(Bytes{0, 0, 0}), FourCC("mp4v"), stss, summary);  // cut inside the count
  EXPECT_EQ(stss.entryCount, 0u);
  EXPECT_TRUE(stss.sampleNumbers.empty());

  test::Session s;
  ShowSttsRecord(s.doc, stts);
  // The listing follows the entries held, not the count: three header lines plus three lines for
  // the one pair.
  EXPECT_EQ(Lines(s).size(), 3u + 3u);
}

// What each decoder saw: the checks take it from the node instead of
// reading the box again.
TEST(SampleTables, DecodersSayWhatTheySaw) {
  // Each row's decoder returns a status. kDone means the count matches the bytes, kBadCount means
  // the count asks for more entries than the bytes hold, kOverLong means bytes remain after the
  // entries, and kCutShort means the count itself is cut. The lambdas capture the shared records
  // by reference, so each decode overwrites the record the previous row filled.
  struct Row {
    const char* what;
    std::function<ParseStatus()> decode;
    ParseStatus expected;
  };
  MediaSummary summary;
  StszRecord stsz;
  SttsRecord stts;
  StscRecord stsc;
  StcoRecord stco;
  Co64Record co64;
  StssRecord stss;
  const Row rows[] = {
      {"stts whole", [&] { return DecodeStts(ByteView(CountedPayload(1, {3, 512})), stts); },
       ParseStatus::kDone},
      {"stts count past the bytes",
       [&] { return DecodeStts(ByteView(CountedPayload(3, {3, 512})), stts); },
       ParseStatus::kBadCount},
      {"stts bytes after the entries",
       [&] { return DecodeStts(ByteView(CountedPayload(1, {3, 512, 7})), stts); },
       ParseStatus::kOverLong},
      {"stts cut inside the count",
       [&] { return DecodeStts(ByteView(Bytes{0, 0, 0, 0, 0}), stts); }, ParseStatus::kCutShort},
      {"stsc half an entry",
       [&] { return DecodeStsc(ByteView(CountedPayload(1, {1, 2})), stsc); },
       ParseStatus::kBadCount},
      {"stco whole", [&] { return DecodeStco(ByteView(CountedPayload(2, {8, 9})), stco); },
       ParseStatus::kDone},
      {"co64 one word of two",
       [&] { return DecodeCo64(ByteView(CountedPayload(1, {0})), co64); },
       ParseStatus::kBadCount},
      {"stss cut inside the count",
       [&] { return DecodeStss(ByteView(Bytes{0, 0, 0}), 0, stss, summary); },
       ParseStatus::kCutShort},
      // One size for every sample: nothing follows the count.
      {"stsz one size",
       [&] { return DecodeStsz(ByteView(StszPayload(512, 3, {})), 0, stsz, summary); },
       ParseStatus::kDone},
      {"stsz sizes past the bytes",
       [&] { return DecodeStsz(ByteView(StszPayload(0, 3, {5, 6})), 0, stsz, summary); },
       ParseStatus::kBadCount},
  };
  // Rows run in array order, so each decode starts from the record the row before it left.
  for (const Row& r : rows) EXPECT_EQ(r.decode(), r.expected) << r.what;
}

TEST(SampleTables, CountsSmallerThanThePayloadStopAtTheCount) {
  StcoRecord stco;
  // A count of 1 stops the read after the first offset; the 20 and 30 after it are not stored.
  DecodeStco(ByteView(CountedPayload(1, {10, 20, 30})), stco);
  EXPECT_EQ(stco.chunkOffsets, (std::vector<std::uint32_t>{10}));
}

TEST(Stss, SyncCountReachesTheSummaryForVideoOnly) {
  const Bytes payload = CountedPayload(2, {1, 31});
  MediaSummary video, audio;
  StssRecord rec;
  // The same payload goes under a video entry and an audio entry. Only the video decode writes the
  // sync count into its summary.
  DecodeStss(ByteView(payload), FourCC("avc1"), rec, video);
  DecodeStss(ByteView(payload), FourCC("mp4a"), rec, audio);
  EXPECT_EQ(video.syncSampleCount, 2u);
  EXPECT_EQ(audio.syncSampleCount, 0u);
  test::Session s;
  ShowStssRecord(s.doc, rec);
  const std::vector<std::string> expected = {
      "version  : 0 (0X00)",
      "flags    : 0 (0X000000)",
      "Entry Count : 2 (0X00000002)",
      "   Sample #1   : 1 (0X00000001)",
      "   Sample #2   : 31 (0X0000001F)",
  };
  EXPECT_EQ(Lines(s), expected);
}

// A zero count gives just the three header lines per table, six in all, with no entry lines.
TEST(SampleTables, EntryCountZeroShowsTheCountOnly) {
  SttsRecord stts;
  DecodeStts(ByteView(CountedPayload(0, {})), stts);
  StscRecord stsc;
  DecodeStsc(ByteView(CountedPayload(0, {})), stsc);
  test::Session s;
  ShowSttsRecord(s.doc, stts);
  ShowStscRecord(s.doc, stsc);
  EXPECT_EQ(Lines(s).size(), 6u);
  EXPECT_EQ(Lines(s)[2], "Entry Count : 0 (0X00000000)");
}

// An stts entry takes three lines (the entry number, then Sample and Duration), and an stsc entry
// takes four.
TEST(SampleTables, EntryListings) {
  SttsRecord stts;
  DecodeStts(ByteView(CountedPayload(1, {300, 512})), stts);
  StscRecord stsc;
  DecodeStsc(ByteView(CountedPayload(1, {1, 10, 1})), stsc);
  test::Session s;
  ShowSttsRecord(s.doc, stts);
  ShowStscRecord(s.doc, stsc);
  const std::vector<std::string> expected = {
      "version  : 0 (0X00)",
      "flags    : 0 (0X000000)",
      "Entry Count : 1 (0X00000001)",
      "Entry #1   : ",
      "   Sample   : 300 (0X0000012C)",
      "   Duration : 512 (0X00000200)",
      "version  : 0 (0X00)",
      "flags    : 0 (0X000000)",
      "Entry Count : 1 (0X00000001)",
      "Entry #1   : ",
      "   first-chunk      : 1 (0X00000001)",
      "   sample-per-chunk : 10 (0X0000000A)",
      "   sample-desc-index: 1 (0X00000001)",
  };
  EXPECT_EQ(Lines(s), expected);
}

// The listings compose their numbers without the shared formatters; they
// must still read exactly as those write them, at every width. The width a
// listing gives without making its lines is its longest line's.
TEST(SampleTables, ListedNumbersMatchTheFormatters) {
  // Holds 0, the largest value, the values 0–1999, then multiplicative spreads of the index.
  // Together they cover every decimal width, and with 12,002 entries the entry numbers reach five
  // digits.
  std::vector<std::uint32_t> spread = {0, 0xFFFFFFFF};
  for (std::uint32_t i = 0; i < 12000; ++i) spread.push_back(i < 2000 ? i : i * 2654435761u);
  // The longest value first, short ones under five-digit entry numbers.
  std::vector<std::uint32_t> longestFirst = {0xFFFFFFFF};
  // One ten-digit value followed by single-digit values, so the longest line is the first, not one
  // with a wide entry number.
  for (std::uint32_t i = 0; i < 12000; ++i) longestFirst.push_back(i % 10);
  for (const auto& values : {spread, longestFirst}) {
    StcoRecord rec;
    rec.chunkOffsets = values;
    test::Session s;
    ShowStcoRecord(s.doc, rec);
    const auto lines = Lines(s);
    ASSERT_EQ(lines.size(), 3 + values.size());
    std::size_t longest = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
      // FormatEntryNumber takes the zero-based index and writes the one-based number with its
      // padding and colon. Each listed line must equal that prefix joined to the shared count
      // formatter's output.
      ASSERT_EQ(lines[3 + i], "   Chunk " + FormatEntryNumber(static_cast<std::int32_t>(i)) +
                                  FormatCount32(values[i]));
      longest = std::max(longest, lines[3 + i].size());
    }
    // The description reports its widest line without building the lines, and that width must
    // equal the longest line measured here.
    EXPECT_EQ(s.doc.descriptionLines.longestSourceLine(), longest);
  }
}

// co64 is stco with 64-bit offsets: the same lines for the same values,
// and offsets past 4 GiB with every hexadecimal digit they need.
TEST(Co64, DecodedAndListedLikeStco) {
  Bytes payload;
  test::PutU32BE(payload, 0);  // version/flags
  // The count of 4 promises 32 bytes of offsets, but only three 8-byte entries follow, plus one
  // stray byte.
  test::PutU32BE(payload, 4);  // one more than the payload holds
  for (std::uint64_t v : {0x10ull, 0xFFFFFFFFull, 0x140000000ull}) test::PutU64BE(payload, v);
  payload.push_back(0xAA);  // a partial fourth entry
  Co64Record co64;
  DecodeCo64(ByteView(payload), co64);
  EXPECT_EQ(co64.entryCount, 4u);
  ASSERT_EQ(co64.chunkOffsets.size(), 3u);
  EXPECT_EQ(co64.chunkOffsets[2], 0x140000000ull);

  StcoRecord stco;
  // An stco with the same count and the two values that fit in 32 bits produces the same header
  // and first two lines as the co64.
  DecodeStco(ByteView(CountedPayload(4, {0x10, 0xFFFFFFFF})), stco);
  test::Session a, b;
  ShowCo64Record(a.doc, co64);
  ShowStcoRecord(b.doc, stco);
  std::vector<std::string> expected = Lines(b);
  // 0x140000000 = 5,368,709,120; the hexadecimal part keeps all nine digits instead of being cut
  // to eight.
  expected.push_back("   Chunk #3   : 5,368,709,120 (0X140000000)");
  EXPECT_EQ(Lines(a), expected);
  EXPECT_EQ(a.doc.descriptionLines.longestSourceLine(), expected.back().size());
  // The first 16 characters are "   Chunk #3   : ", so the rest must be exactly the 64-bit count
  // formatter's text.
  EXPECT_EQ(expected.back().substr(16), FormatCount64(0x140000000ull));
}

// A document whose scratch buffer holds 4 KiB reads every table here in
// pieces, as a table of more than 48 MiB is read by the program: the
// records equal those of a document that reads each table in one piece.
TEST(SampleTables, TablesLargerThanTheScratchBufferAreReadInPieces) {
  // Each table is larger than 4096 bytes; stsz alone is 10007 * 4 = 40,028 bytes. Because 4096 is
  // not a multiple of 12, some stsc entries must straddle two pieces.
  std::vector<std::uint32_t> sizes(10007), pairs(2 * 3001), triples(3 * 1500), offsets(2503);
  for (std::size_t i = 0; i < sizes.size(); ++i) sizes[i] = static_cast<std::uint32_t>(i * 7 + 1);
  for (std::size_t i = 0; i < pairs.size(); ++i) pairs[i] = static_cast<std::uint32_t>(i + 1);
  for (std::size_t i = 0; i < triples.size(); ++i) triples[i] = static_cast<std::uint32_t>(i);
  for (std::size_t i = 0; i < offsets.size(); ++i) offsets[i] = static_cast<std::uint32_t>(i << 8);
  Bytes co64 = {0, 0, 0, 0};
  test::PutU32BE(co64, 1200);
  // Each offset i << 33 is above 32 bits once i is 1 or more, so the upper word of every later
  // entry is nonzero.
  for (std::uint64_t i = 0; i < 1200; ++i) test::PutU64BE(co64, i << 33);
  const Bytes stbl = test::Box(
      "stbl", {test::Box("stsz", StszPayload(0, 10007, sizes)),
               test::Box("stts", CountedPayload(3001, pairs)),
               test::Box("stsc", CountedPayload(1500, triples)),
               test::Box("stco", CountedPayload(2503, offsets)), test::Box("co64", co64),
               test::Box("stss", CountedPayload(2503, offsets))});
  test::TempFile file(test::Box("moov", {test::Track({.trackId = 1}, "vide", {stbl})}));
  test::Session whole;
  whole.Open(file.path());
  HeadlessToolkit ui;
  // This document's scratch buffer is 4096 bytes, while the whole session keeps its default size.
  Document pieces(ui, 4096);
  OpenFile(pieces, file.path());
  // At(0) is the first, and here the only, record of each table type.
  const IsoTables& a = whole.doc.iso->tables;
  const IsoTables& b = pieces.iso->tables;
  EXPECT_EQ(b.stszTable.At(0).sizes.size(), 10007u);
  EXPECT_EQ(b.stszTable.At(0).sizes, a.stszTable.At(0).sizes);
  EXPECT_EQ(b.stszTable.At(0).totalSize, a.stszTable.At(0).totalSize);
  EXPECT_EQ(b.sttsTable.At(0).sampleDeltas.size(), 3001u);
  EXPECT_EQ(b.sttsTable.At(0).sampleCounts, a.sttsTable.At(0).sampleCounts);
  EXPECT_EQ(b.sttsTable.At(0).sampleDeltas, a.sttsTable.At(0).sampleDeltas);
  EXPECT_EQ(b.stscTable.At(0).sampleDescriptionIndexes.size(), 1500u);
  EXPECT_EQ(b.stscTable.At(0).samplesPerChunk, a.stscTable.At(0).samplesPerChunk);
  EXPECT_EQ(b.stscTable.At(0).sampleDescriptionIndexes,
            a.stscTable.At(0).sampleDescriptionIndexes);
  EXPECT_EQ(b.stcoTable.At(0).chunkOffsets, a.stcoTable.At(0).chunkOffsets);
  EXPECT_EQ(b.co64Table.At(0).chunkOffsets.size(), 1200u);
  EXPECT_EQ(b.co64Table.At(0).chunkOffsets, a.co64Table.At(0).chunkOffsets);
  EXPECT_EQ(b.stssTable.At(0).sampleNumbers, a.stssTable.At(0).sampleNumbers);
}


// The decoders take the words four at a time where they can: tables of every
// length around those blocks, with values that wrap the totals and that
// break the order at the block's edges, give the columns and notes that a
// reading one entry at a time gives.
TEST(SampleTables, NotesMatchAReadingOneEntryAtATime) {
  // Each row maps a word index to a value, and the same function fills the sizes, the pairs and
  // the triples. Lengths 3, 8 and 13 cover short of a block, whole blocks of four, and blocks with
  // a tail.
  struct Row {
    const char* what;
    std::size_t entries;
    std::uint32_t (*value)(std::size_t word);
  };
  const Row rows[] = {
      {"empty", 0, [](std::size_t w) { return std::uint32_t(w + 1); }},
      {"ascending, short of a block", 3, [](std::size_t w) { return std::uint32_t(w + 1); }},
      {"ascending, whole blocks", 8, [](std::size_t w) { return std::uint32_t(w + 1); }},
      {"ascending, blocks and a tail", 13, [](std::size_t w) { return std::uint32_t(w + 1); }},
      {"one step down inside the second block", 9,
       [](std::size_t w) { return std::uint32_t(w == 5 ? 2 : w + 10); }},
      {"equal neighbours across a block edge", 9,
       [](std::size_t w) { return std::uint32_t(w == 4 ? 4 : w + 1); }},
      {"near 2^32: sums past 64 bits of products", 1001,
       [](std::size_t w) { return std::uint32_t(0xFFFFFFFFu - (w % 7)); }},
      {"large and mixed", 1000,
       [](std::size_t w) { return std::uint32_t(w * 2654435761u ^ (w >> 3)); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const auto words = [&](std::size_t n) {
      std::vector<std::uint32_t> v(n);
      for (std::size_t i = 0; i < n; ++i) v[i] = row.value(i);
      return v;
    };
    const auto count = static_cast<std::uint32_t>(row.entries);
    MediaSummary summary;

    const std::vector<std::uint32_t> sizes = words(row.entries);
    StszRecord stsz;
    DecodeStsz(ByteView(StszPayload(0, count, sizes)), FourCC("avc1"), stsz, summary);
    std::uint64_t total = 0;
    for (std::uint32_t v : sizes) total += v;
    EXPECT_EQ(stsz.sizes, sizes);
    EXPECT_EQ(stsz.totalSize, total);

    const std::vector<std::uint32_t> pairs = words(2 * row.entries);
    SttsRecord stts;
    DecodeStts(ByteView(CountedPayload(count, pairs)), stts);
    std::uint64_t samples = 0, duration = 0;
    // The reference totals are computed one entry at a time, for comparison with the block-wise
    // decode.
    bool wrapped = false;
    for (std::size_t i = 0; i < row.entries; ++i) {
      EXPECT_EQ(stts.sampleCounts[i], pairs[2 * i]);
      EXPECT_EQ(stts.sampleDeltas[i], pairs[2 * i + 1]);
      samples += pairs[2 * i];
      const std::uint64_t span = std::uint64_t{pairs[2 * i]} * pairs[2 * i + 1];
      // A 64-bit sum has wrapped exactly when the new total is smaller than the old.
      wrapped = wrapped || duration + span < duration;
      duration += span;
    }
    EXPECT_EQ(stts.sampleCounts.size(), row.entries);
    EXPECT_EQ(stts.sampleTotal, samples);
    // Once the duration has wrapped, the decoder stores all ones, not the wrapped value.
    EXPECT_EQ(stts.durationTotal, wrapped ? ~std::uint64_t{0} : duration);

    const std::vector<std::uint32_t> triples = words(3 * row.entries);
    StscRecord stsc;
    DecodeStsc(ByteView(CountedPayload(count, triples)), stsc);
    bool ascending = true;
    std::uint64_t placed = 0;
    wrapped = false;
    std::uint32_t lowIndex = ~0u, highIndex = 0;
    for (std::size_t i = 0; i < row.entries; ++i) {
      const std::uint32_t first = triples[3 * i];
      EXPECT_EQ(stsc.firstChunks[i], first);
      EXPECT_EQ(stsc.samplesPerChunk[i], triples[3 * i + 1]);
      EXPECT_EQ(stsc.sampleDescriptionIndexes[i], triples[3 * i + 2]);
      if (i == 0) {
        // The chunk order counts as ascending only if the first chunk is 1 and each later first
        // chunk is strictly larger.
        ascending = first == 1;
      } else {
        ascending = ascending && first > triples[3 * (i - 1)];
        // The difference is taken in 32 bits, so a smaller first chunk wraps before it is widened
        // and multiplied by the previous run's samples per chunk.
        const std::uint64_t run =
            std::uint64_t{first - triples[3 * (i - 1)]} * triples[3 * (i - 1) + 1];
        wrapped = wrapped || placed + run < placed;
        placed += run;
      }
      lowIndex = std::min(lowIndex, triples[3 * i + 2]);
      highIndex = std::max(highIndex, triples[3 * i + 2]);
    }
    EXPECT_EQ(stsc.firstChunks.size(), row.entries);
    EXPECT_EQ(stsc.ascending, ascending);
    EXPECT_EQ(stsc.samplesBeforeLastRun, wrapped ? ~std::uint64_t{0} : placed);
    // The lowest index starts at ~0u, so an empty table must report 0 instead.
    EXPECT_EQ(stsc.lowestDescription, row.entries ? lowIndex : 0u);
    EXPECT_EQ(stsc.highestDescription, highIndex);

    StcoRecord stco;
    DecodeStco(ByteView(CountedPayload(count, sizes)), stco);
    StssRecord stss;
    DecodeStss(ByteView(CountedPayload(count, sizes)), FourCC("avc1"), stss, summary);
    EXPECT_EQ(stco.chunkOffsets, sizes);
    EXPECT_EQ(stss.sampleNumbers, sizes);
    const auto [low, high] = std::minmax_element(sizes.begin(), sizes.end());
    EXPECT_EQ(stco.lowest, sizes.empty() ? 0u : *low);
    EXPECT_EQ(stco.highest, sizes.empty() ? 0u : *high);
    EXPECT_EQ(stss.lowest, sizes.empty() ? 0u : *low);
    EXPECT_EQ(stss.highest, sizes.empty() ? 0u : *high);
    // greater_equal finds the first neighbour pair that does not strictly rise; finding none means
    // the sample numbers ascend.
    EXPECT_EQ(stss.ascending,
              std::adjacent_find(sizes.begin(), sizes.end(), std::greater_equal<>()) ==
                  sizes.end());
  }
}

}  // namespace
}  // namespace tav
