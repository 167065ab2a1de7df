// The chunks of a movi list: the entries of standard index chunks (ix##)
// field by field, the movi list's chunk listing (from idx1, from the
// standard indexes, from a scan of the chunk headers), and the scan itself:
// the samples of a file without an index, bounded on hostile input,
// cancellable and able to resynchronise after damage.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "avi/movi_scan.h"
#include "avi/tables.h"
#include "core/samples.h"
#include "output/format.h"
#include "support/builders.h"
#include "support/inspect.h"
#include "support/riff_builders.h"
#include "support/run_inspect.h"

namespace tav {
namespace {

using test::Bytes;
using test::Chunk;
using test::List;

struct MoviChunk {
  std::string_view id;
  std::uint32_t size;
  bool key;
};

enum class Index { kNone, kIdx1, kStandard, kFields };

// Two streams, video "00dc" (25 frames a second) and PCM audio "01wb" (4-byte
// blocks); the movi list's chunks in order, then the index asked for: idx1
// after the movi list, or a standard index chunk per stream at the end of
// the movi list (its offsets counted from the movi list's type field), or
// none.
struct Built {
  Bytes file;
  std::uint64_t moviType = 0;          // file offset of the movi list's type field
  std::vector<std::uint64_t> headers;  // each chunk's header
  std::vector<std::uint64_t> ix;       // each stream's index chunk
};

// A standard index chunk of `longs` words an entry (sub type 1, fields, when 3).
Bytes StandardIndex(std::string_view id, std::string_view chunkId, std::uint64_t base,
                    const std::vector<std::vector<std::uint32_t>>& entries, std::uint16_t longs) {
  Bytes p;
  test::PutU16LE(p, longs);
  test::PutU8(p, longs == 3 ? 1 : 0);  // AVI_INDEX_2FIELD
  test::PutU8(p, 1);                   // AVI_INDEX_OF_CHUNKS
  test::PutU32LE(p, static_cast<std::uint32_t>(entries.size()));
  test::PutText(p, chunkId);
  test::PutU64LE(p, base);
  test::PutU32LE(p, 0x5A5A);  // reserved
  for (const auto& e : entries)
    for (std::uint32_t w : e) test::PutU32LE(p, w);
  return Chunk(id, p);
}

Built Build(const std::vector<MoviChunk>& chunks, Index index) {
  Built out;
  std::vector<std::uint32_t> relative;
  Bytes movi;
  std::uint32_t at = 4;
  for (const MoviChunk& c : chunks) {
    relative.push_back(at);
    const Bytes b = Chunk(c.id, Bytes(c.size, 7));
    movi.insert(movi.end(), b.begin(), b.end());
    at += static_cast<std::uint32_t>(b.size());
  }
  const bool standard = index == Index::kStandard || index == Index::kFields;
  const auto build = [&](const Bytes& indx0, const Bytes& indx1, const Bytes& inMovi,
                         const Bytes& tail) {
    const Bytes video = List("strl", {test::Strh({.length = 3}), test::StrfVideo(8, 8, "MJPG"), indx0});
    const Bytes audio =
        List("strl", {test::Strh({.type = "auds", .handler = "", .scale = 4, .rate = 176400,
                                  .sampleSize = 4}),
                      test::StrfAudio(1, 2, 44100, 176400), indx1});
    const Bytes hdrl = List("hdrl", {test::Avih({.totalFrames = 3, .streams = 2}), video, audio});
    return test::Riff("AVI ", {hdrl, List("movi", {movi, inMovi}), tail});
  };
  const Bytes placeholder = test::Indx(4, 1, "00dc", {{0, 0, 0}});
  const Bytes probe = standard ? build(placeholder, placeholder, {}, {}) : build({}, {}, {}, {});
  out.moviType = test::FindTag(probe, "movi");
  for (std::uint32_t r : relative) out.headers.push_back(out.moviType + r);
  if (standard) {
    const std::uint16_t longs = index == Index::kFields ? 3 : 2;
    Bytes ixChunks;
    for (int s = 0; s < 2; ++s) {
      std::vector<std::vector<std::uint32_t>> entries;
      for (std::size_t k = 0; k < chunks.size(); ++k) {
        if (chunks[k].id[1] != '0' + s) continue;
        // Offsets from the movi list's type field to each chunk's data.
        std::vector<std::uint32_t> e = {relative[k] + 8,
                                        chunks[k].size | (chunks[k].key ? 0u : 0x80000000u)};
        if (longs == 3) e.push_back(relative[k] + 8 + chunks[k].size / 2);
        entries.push_back(e);
      }
      out.ix.push_back(out.moviType + at + ixChunks.size());
      const Bytes ix = StandardIndex(s == 0 ? "ix00" : "ix01", s == 0 ? "00dc" : "01wb",
                                     out.moviType, entries, longs);
      ixChunks.insert(ixChunks.end(), ix.begin(), ix.end());
    }
    out.file = build(test::Indx(4, 1, "00dc", {{out.ix[0], 0, 0}}),
                     test::Indx(4, 1, "01wb", {{out.ix[1], 0, 0}}), ixChunks, {});
    return out;
  }
  std::vector<test::Idx1Item> items;
  for (std::size_t k = 0; k < chunks.size(); ++k)
    items.push_back({chunks[k].id, chunks[k].key ? 0x10u : 0u, relative[k], chunks[k].size});
  out.file = build({}, {}, {}, index == Index::kIdx1 ? test::Idx1(items) : Bytes{});
  return out;
}

const std::vector<MoviChunk> kChunks = {
    {"00dc", 10, true}, {"01wb", 8, true}, {"00dc", 0, false}, {"01wb", 12, true},
    {"00dc", 13, false}};

// The lines of a node after its header lines and first rule.
std::vector<std::string> OwnLines(test::Session& s, int node,
                                  std::vector<ByteRange>* ranges = nullptr) {
  s.Select(node);
  const auto& d = s.ui.description;
  const std::string rule(40, '-');
  std::size_t i = 0;
  while (i < d.size() && d[i] != rule) ++i;
  std::vector<std::string> out;
  for (++i; i < d.size() && d[i].rfind("00000000 ", 0) != 0 && d[i] != "Hex Dump"; ++i) {
    out.push_back(d[i]);
    if (ranges) ranges->push_back(d.range(i));
  }
  return out;
}

// ---- ix## entries ----

TEST(AviStandardIndex, EveryEntryFieldByField) {
  struct Row {
    const char* what;
    Index index;
    int stream;
  };
  const Row rows[] = {
      {"video, offset and size", Index::kStandard, 0},
      {"audio, offset and size", Index::kStandard, 1},
      {"video, an index of fields", Index::kFields, 0},
  };
  for (const Row& row : rows) {
    const Built b = Build(kChunks, row.index);
    const test::TempFile file(b.file, "ix.avi");
    test::Session s;
    s.Open(file.path());
    const int node = s.FindNode(row.stream == 0 ? "ix00" : "ix01");
    ASSERT_GT(node, 0) << row.what;
    std::vector<ByteRange> ranges;
    const auto lines = OwnLines(s, node, &ranges);
    const std::uint64_t ix = b.ix[static_cast<std::size_t>(row.stream)];
    // The banner and its rule, the header's fields and a rule.
    ASSERT_GE(lines.size(), 10u) << row.what;
    EXPECT_EQ(lines[0], "[ Standard Index Chunk ]");
    EXPECT_EQ(lines[7], "Base Offset         : " + FormatHex64(b.moviType)) << row.what;
    EXPECT_EQ(ranges[7], (ByteRange{ix + 8 + 12, 8})) << row.what;
    EXPECT_EQ(lines[8], "Reserved            : " + FormatCount32(0x5A5A)) << row.what;
    // After the header's rule, the entries: 4 lines each, 5 in an index of fields.
    const bool fields = row.index == Index::kFields;
    const std::size_t per = fields ? 5 : 4, stride = fields ? 12 : 8;
    std::vector<std::size_t> mine;
    for (std::size_t k = 0; k < kChunks.size(); ++k)
      if (kChunks[k].id[1] == '0' + row.stream) mine.push_back(k);
    ASSERT_EQ(lines.size(), 10 + per * mine.size()) << row.what;
    for (std::size_t e = 0; e < mine.size(); ++e) {
      const MoviChunk& c = kChunks[mine[e]];
      const std::size_t l = 10 + per * e;
      const std::uint64_t entryAt = ix + 32 + stride * e;
      const std::uint64_t data = b.headers[mine[e]] + 8;
      EXPECT_EQ(lines[l], "Entry " + Printf("#%-4zu: ", e + 1)) << row.what;
      EXPECT_EQ(ranges[l], (ByteRange{entryAt, stride})) << row.what;
      EXPECT_EQ(lines[l + 1], "   Offset    : " + FormatHex32(static_cast<std::uint32_t>(
                                                       data - b.moviType)) +
                                  " (data at " + FormatHexWide(data) + ")")
          << row.what << " entry " << e;
      EXPECT_EQ(ranges[l + 1], (ByteRange{entryAt, 4})) << row.what;
      EXPECT_EQ(lines[l + 2], "   Size      : " + FormatCount32(c.size)) << row.what;
      EXPECT_EQ(ranges[l + 2], (ByteRange{entryAt + 4, 4})) << row.what;
      EXPECT_EQ(lines[l + 3], std::string("   Key Frame : ") +
                                  (c.key ? "yes (bit 31 clear)" : "no (bit 31 set)"))
          << row.what << " entry " << e;
      EXPECT_EQ(ranges[l + 3], (ByteRange{entryAt + 4, 4})) << row.what;
      if (fields) {
        EXPECT_EQ(lines[l + 4], "   Field 2   : " + FormatHex32(static_cast<std::uint32_t>(
                                                        data + c.size / 2 - b.moviType)) +
                                    " (data at " + FormatHexWide(data + c.size / 2) + ")")
            << row.what;
        EXPECT_EQ(ranges[l + 4], (ByteRange{entryAt + 8, 4})) << row.what;
      }
    }
  }
}

// An index chunk that claims more entries than its bytes hold lists the
// entries it holds; the lines are made when read.
TEST(AviStandardIndex, ClaimsPastItsBytesAreCut) {
  Built b = Build(kChunks, Index::kStandard);
  // nEntriesInUse of ix00: four billion.
  const std::uint64_t inUse = b.ix[0] + 8 + 4;
  for (int k = 0; k < 4; ++k) b.file[inUse + static_cast<std::size_t>(k)] = 0xFF;
  const test::TempFile file(b.file, "ix.avi");
  test::Session s;
  s.Open(file.path());
  const auto lines = OwnLines(s, s.FindNode("ix00"));
  EXPECT_EQ(lines.size(), 10u + 4 * 3);  // the three entries of the chunk
}

// ---- The movi list's chunks ----

TEST(AviMoviChunks, FromEachIndexAndFromAScan) {
  struct Row {
    const char* what;
    Index index;
    const char* heading;
    std::vector<std::size_t> order;  // the chunks in the order listed
    const char* source;              // per line: "idx1", "ix", or none (scanned)
  };
  const Row rows[] = {
      {"idx1", Index::kIdx1, "Chunks, as idx1 lists them", {0, 1, 2, 3, 4}, "idx1"},
      // Each ix## chunk lists one stream: their entries merged in file order.
      {"standard indexes", Index::kStandard, "Chunks, as the standard index chunks list them",
       {0, 1, 2, 3, 4}, "ix"},
      {"no index", Index::kNone, "Chunks, as their headers give them (no index)", {0, 1, 2, 3, 4},
       ""},
  };
  for (const Row& row : rows) {
    const Built b = Build(kChunks, row.index);
    const test::TempFile file(b.file, "movi.avi");
    test::Session s;
    s.Open(file.path());
    std::vector<ByteRange> ranges;
    const auto lines = OwnLines(s, s.FindNode("LIST movi"), &ranges);
    // The banner's two lines and rule, the heading, the chunks.
    ASSERT_GE(lines.size(), 2u) << row.what;
    const auto heading = std::find(lines.begin(), lines.end(), row.heading);
    ASSERT_NE(heading, lines.end()) << row.what;
    auto at = static_cast<std::size_t>(heading - lines.begin()) + 1;
    // Scanned: the standard index chunks are chunks of the list too (none here).
    ASSERT_EQ(lines.size() - at, row.order.size()) << row.what;
    for (std::size_t n = 0; n < row.order.size(); ++n, ++at) {
      const std::size_t k = row.order[n];
      const MoviChunk& c = kChunks[k];
      std::string want = "Chunk " + Printf("#%-4zu: ", n + 1) + std::string(c.id) + " at " +
                         FormatHexWide(b.headers[k]) + ", " + FormatGrouped(c.size) +
                         " bytes, stream " + std::string(1, c.id[1]);
      if (std::string_view(row.source) == "idx1")
        want += std::string(c.key ? ", key" : ", not key") + ", idx1 entry " + std::to_string(k + 1);
      else if (std::string_view(row.source) == "ix")
        want += std::string(c.key ? ", key" : ", not key") + ", ix0" + c.id[1] + " entry " +
                std::to_string(k / 2 + 1);  // video chunks 0, 2, 4; audio 1, 3
      else
        want += ", scanned";
      EXPECT_EQ(lines[at], want) << row.what;
      // The line's id and size are its chunk header's.
      EXPECT_EQ(ranges[at], (ByteRange{b.headers[k], 8})) << row.what;
    }
  }
}

// ---- The scan ----

// A file without an index gives the samples the same file with idx1 gives
// (every video chunk a key frame: chunk headers do not say).
TEST(AviScan, SamplesOfAFileWithoutAnIndexAreThoseOfItsIndex) {
  const std::vector<MoviChunk> chunks = {
      {"00dc", 10, true}, {"01wb", 8, true}, {"00dc", 0, true}, {"01wb", 13, true},
      {"00dc", 13, true}, {"00pc", 4, true}, {"JUNK", 6, true}, {"01wb", 4, true}};
  const Built with = Build(chunks, Index::kIdx1);
  const Built without = Build(chunks, Index::kNone);
  const test::TempFile a(with.file, "with.avi"), b(without.file, "without.avi");
  test::Session sa, sb;
  sa.Open(a.path());
  sb.Open(b.path());
  const auto ta = SampleTracks(sa.doc), tb = SampleTracks(sb.doc);
  ASSERT_EQ(ta.size(), 2u);
  ASSERT_EQ(tb.size(), 2u);
  for (std::size_t t = 0; t < 2; ++t) {
    ASSERT_EQ(tb[t]->count(), ta[t]->count()) << "stream " << t;
    ASSERT_GT(ta[t]->count(), 0u);
    auto ca = ta[t]->From(0), cb = tb[t]->From(0);
    Sample x, y;
    while (ca->Next(x)) {
      ASSERT_TRUE(cb->Next(y));
      EXPECT_EQ(y.offset, x.offset) << "stream " << t << " sample " << x.index;
      EXPECT_EQ(y.size, x.size) << "stream " << t << " sample " << x.index;
      EXPECT_EQ(y.dts, x.dts) << "stream " << t << " sample " << x.index;
      EXPECT_EQ(y.duration, x.duration) << "stream " << t << " sample " << x.index;
      EXPECT_EQ(y.key, x.key) << "stream " << t << " sample " << x.index;
      // The scanned sample names its chunk header.
      ASSERT_EQ(y.sourceCount, 1);
      EXPECT_EQ(y.sources[0].offset, y.offset - 8);
    }
    EXPECT_FALSE(cb->Next(y));
    const auto last = tb[t]->At(tb[t]->count() - 1);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->offset, ta[t]->At(ta[t]->count() - 1)->offset);
  }
}

// tavrelin-inspect --samples gives the same lines for both files, but for
// what names each sample's origin (the index entry, or the chunk header).
TEST(AviScan, SamplesLinesOfAFileWithoutAnIndex) {
  const std::vector<MoviChunk> chunks = {
      {"00dc", 10, true}, {"01wb", 8, true}, {"00dc", 5, true}, {"01wb", 13, true}};
  const test::TempFile a(Build(chunks, Index::kIdx1).file, "with.avi");
  const test::TempFile b(Build(chunks, Index::kNone).file, "without.avi");
  const auto lines = [](const std::string& path) {
    const auto r = test::RunInspectBinary("--samples " + test::QuoteArg(path));
    EXPECT_EQ(r.status, 0);
    std::vector<nlohmann::json> out;
    std::size_t from = 0;
    for (std::size_t nl; (nl = r.out.find('\n', from)) != std::string::npos; from = nl + 1) {
      nlohmann::json j = nlohmann::json::parse(r.out.substr(from, nl - from));
      j.erase("chunk");
      j.erase("source");
      out.push_back(j);
    }
    return out;
  };
  const auto with = lines(a.path()), without = lines(b.path());
  EXPECT_EQ(with.size(), 4u);
  EXPECT_EQ(without, with);
}

// A movi list of the given payload after a header of two streams.
Bytes WithMovi(const Bytes& payload, std::uint32_t moviSizeFixup = 0,
               std::string_view video = "MJPG") {
  const Bytes hdrl = List(
      "hdrl", {test::Avih({.streams = 2}),
               List("strl", {test::Strh({}), test::StrfVideo(8, 8, video)}),
               List("strl", {test::Strh({.type = "auds", .handler = ""}),
                             test::StrfAudio(1, 2, 44100, 176400)})});
  Bytes movi = List("movi", {payload});
  if (moviSizeFixup) {
    movi[4] = static_cast<std::uint8_t>(moviSizeFixup);
    movi[5] = static_cast<std::uint8_t>(moviSizeFixup >> 8);
    movi[6] = static_cast<std::uint8_t>(moviSizeFixup >> 16);
    movi[7] = static_cast<std::uint8_t>(moviSizeFixup >> 24);
  }
  return test::Riff("AVI ", {hdrl, movi});
}

Bytes Header(std::string_view id, std::uint32_t size) {
  Bytes b;
  test::PutText(b, id);
  test::PutU32LE(b, size);
  return b;
}

// Nested "rec " lists, `depth` deep, around one chunk.
Bytes NestedRec(std::size_t depth, const Bytes& inner) {
  Bytes out;
  for (std::size_t k = 0; k < depth; ++k) {
    const auto size = static_cast<std::uint32_t>(4 + 12 * (depth - k - 1) + inner.size());
    const Bytes h = Header("LIST", size);
    out.insert(out.end(), h.begin(), h.end());
    test::PutText(out, "rec ");
  }
  out.insert(out.end(), inner.begin(), inner.end());
  return out;
}

TEST(AviScan, BoundedOnHostileInput) {
  const Bytes frame = Chunk("00dc", Bytes(6, 1));
  const Bytes cutHeader = {'0', '1', 'w', 'b', 4};  // five bytes of a header
  struct Row {
    const char* what;
    Bytes payload;
    std::size_t chunks;  // chunks kept
    ScanStop stop;
    std::size_t stopChunk;  // the scan stops at the header of this chunk (index in file order)
  };
  std::vector<Row> rows;
  rows.push_back({"a chunk past the movi list", test::Concat({frame, Header("01wb", 100), Bytes(4, 0)}),
                  2, ScanStop::kPastList, 1});
  rows.push_back({"a size of 0xFFFFFFFF", test::Concat({frame, frame, Header("00dc", 0xFFFFFFFFu)}), 3,
                  ScanStop::kPastList, 2});
  rows.push_back({"a header cut short at the end", test::Concat({frame, cutHeader}), 1,
                  ScanStop::kTruncated, 1});
  rows.push_back({"rec lists 20,000 deep", NestedRec(20000, frame), 20001, ScanStop::kNone, 0});
  rows.push_back({"bytes that are no header", test::Concat({frame, Bytes(16, 0xFF), frame}), 1,
                  ScanStop::kDamaged, 1});
  for (const Row& row : rows) {
    const Bytes file = WithMovi(row.payload);
    const test::TempFile f(file, "hostile.avi");
    test::Session s;
    s.Open(f.path());
    const MoviScanRequest request = MoviScanOf(s.doc);
    ASSERT_EQ(request.movis.size(), 1u) << row.what;
    const MoviScan scan = ScanMovi(request);
    EXPECT_EQ(scan.chunks.size(), row.chunks) << row.what;
    EXPECT_EQ(scan.stop, row.stop) << row.what;
    if (row.stop != ScanStop::kNone) {
      // Chunk headers are placed one after the other from the list's start.
      std::uint64_t at = request.movis[0].offset;
      for (std::size_t k = 0; k < row.stopChunk; ++k) at += frame.size();
      EXPECT_EQ(scan.stoppedAt, at) << row.what;
    }
    for (const ScannedChunk& c : scan.chunks) {
      EXPECT_GE(std::uint64_t{c.offset}, request.movis[0].offset) << row.what;
      EXPECT_LT(std::uint64_t{c.offset}, request.movis[0].end()) << row.what;
    }
  }
}

// A movi list whose size runs past the end of the file is scanned to the
// end of the file; its last chunk, cut there, is kept.
TEST(AviScan, ListPastTheFileEndsAtTheFile) {
  const Bytes frame = Chunk("00dc", Bytes(6, 1));
  Bytes file = test::Concat(
      {WithMovi(test::Concat({frame, frame}), 0x7FFFFFF0u), Header("01wb", 50), Bytes(10, 2)});
  // The RIFF chunk's size too.
  file[4] = 0xF8;
  file[5] = file[6] = 0xFF;
  file[7] = 0x7F;
  const test::TempFile f(file, "cut.avi");
  test::Session s;
  s.Open(f.path());
  const MoviScan scan = ScanMovi(MoviScanOf(s.doc));
  EXPECT_EQ(scan.chunks.size(), 3u);
  EXPECT_EQ(scan.stop, ScanStop::kPastList);
  EXPECT_LT(scan.stoppedAt, file.size());
}

// After damage a resynchronising scan searches on for the next header of
// one of the streams, an index chunk, JUNK or a LIST.
TEST(AviScan, ResynchronisesAfterDamage) {
  const Bytes frame = Chunk("00dc", Bytes(6, 1));
  const Bytes sound = Chunk("01wb", Bytes(4, 1));
  struct Row {
    const char* what;
    Bytes damage;
  };
  const Row rows[] = {
      {"bytes of no id", Bytes(16, 0xFF)},
      {"an odd run", Bytes(7, 0x01)},
      // A printable id of no stream ("02dc": avih names two) and a chunk of
      // a stream whose size runs past the list are passed over too.
      {"ids that are no stream's", test::Concat({Header("02dc", 2), Header("00dc", 0x7FFFFFFF)})},
  };
  for (const Row& row : rows) {
    const Bytes file = WithMovi(test::Concat({frame, sound, row.damage, frame, sound}));
    const test::TempFile f(file, "damaged.avi");
    test::Session s;
    s.Open(f.path());
    MoviScanRequest request = MoviScanOf(s.doc);
    EXPECT_EQ(request.streams, 2) << row.what;
    request.resync = true;
    const MoviScan scan = ScanMovi(request);
    ASSERT_EQ(scan.chunks.size(), 4u) << row.what;
    EXPECT_EQ(scan.stop, ScanStop::kNone) << row.what;
    EXPECT_EQ(scan.skipped, row.damage.size()) << row.what;
    EXPECT_EQ(std::uint64_t{scan.chunks[2].offset},
              request.movis[0].offset + frame.size() + sound.size() + row.damage.size())
        << row.what;
    EXPECT_EQ(scan.chunks[3].id, FourCC("01wb")) << row.what;
  }
}

// Chunk headers say nothing of key frames: a scanned chunk is one, but for
// video whose first bytes say otherwise (MPEG-4 VOP types, H.264 slice NAL
// types, the VP8 and VP9 frame headers' bits).
TEST(AviScan, KeyFramesOfVideoFromTheirFirstBytes) {
  const Bytes sound = Chunk("01wb", {0, 0, 1, 0xB6, 0x50, 0});
  struct Row {
    const char* what;
    std::string_view compression;
    std::vector<Bytes> frames;
    std::vector<bool> keys;
  };
  const std::vector<Bytes> vops = {
      {0, 0, 1, 0xB6, 0x10, 0x22},               // I-VOP
      {0, 0, 1, 0xB6, 0x50, 0x22},               // P-VOP
      {0, 0, 1, 0xB0, 1, 0, 0, 1, 0xB6, 0x90},  // a VOL header, then a B-VOP
      {0, 0, 1, 0xB3, 0x40}};                    // no VOP
  const std::vector<Bytes> nals = {
      {0, 0, 0, 1, 0x67, 0x64, 0, 0, 1, 0x68, 0xEB, 0, 0, 1, 0x65, 0x88},  // SPS, PPS, IDR slice
      {0, 0, 0, 1, 0x41, 0x9A},                                           // a slice of no IDR
      {0, 0, 0, 1, 0x06, 5, 0, 0, 0, 1, 0x01, 0x9E},                      // SEI, then a slice
      {0, 0, 0, 1, 0x09, 0x10}};                                          // a delimiter alone
  const Row rows[] = {
      {"XVID", "XVID", vops, {true, false, false, true}},
      {"xvid, lower case", "xvid", vops, {true, false, false, true}},
      {"MJPG: nothing is read", "MJPG", vops, {true, true, true, true}},
      {"H264", "H264", nals, {true, false, false, true}},
      {"VP80", "VP80", {{0x10, 0x02, 0}, {0x31, 0x01, 0}}, {true, false}},
      // Profile 0: a key frame, an inter frame, a shown existing frame;
      // profile 3 (a reserved bit): an inter frame; no frame marker.
      {"VP90", "VP90", {{0x82}, {0x86}, {0x88}, {0xB2}, {0x00}}, {true, false, false, false, true}},
  };
  for (const Row& row : rows) {
    Bytes payload;
    for (const Bytes& f : row.frames) {
      const Bytes c = Chunk("00dc", f);
      payload.insert(payload.end(), c.begin(), c.end());
    }
    payload.insert(payload.end(), sound.begin(), sound.end());
    const test::TempFile f(WithMovi(payload, 0, row.compression), "keys.avi");
    test::Session s;
    s.Open(f.path());
    const auto tracks = SampleTracks(s.doc);
    ASSERT_EQ(tracks.size(), 2u) << row.what;
    ASSERT_EQ(tracks[0]->count(), row.keys.size()) << row.what;
    for (std::size_t i = 0; i < row.keys.size(); ++i)
      EXPECT_EQ(tracks[0]->At(i)->key, row.keys[i]) << row.what << " sample " << i;
    ASSERT_EQ(tracks[1]->count(), 1u) << row.what;
    EXPECT_TRUE(tracks[1]->At(0)->key) << row.what;  // audio: whatever its bytes
  }
}

// The scan tells its progress and stops when told: by its callback, or by
// the flag a front end sets.
TEST(AviScan, ProgressAndCancel) {
  // 2 MiB of frames: the progress is told every MiB.
  std::vector<Bytes> frames(256, Chunk("00dc", Bytes(8192, 3)));
  Bytes payload;
  for (const Bytes& f : frames) payload.insert(payload.end(), f.begin(), f.end());
  const test::TempFile f(WithMovi(payload), "long.avi");
  test::Session s;
  s.Open(f.path());
  const MoviScanRequest request = MoviScanOf(s.doc);
  const std::uint64_t total = request.movis.at(0).size;

  std::vector<std::pair<std::uint64_t, std::uint64_t>> told;
  const MoviScan whole = ScanMovi(request, [&](std::uint64_t done, std::uint64_t all) {
    told.emplace_back(done, all);
    return true;
  });
  EXPECT_EQ(whole.chunks.size(), 256u);
  EXPECT_EQ(whole.stop, ScanStop::kNone);
  ASSERT_GE(told.size(), 3u);  // the start, each MiB, the end
  EXPECT_EQ(told.front().first, 0u);
  EXPECT_EQ(told.back(), std::make_pair(total, total));
  EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));

  // Cancelled by the callback after its first MiB.
  const MoviScan half = ScanMovi(request, [](std::uint64_t done, std::uint64_t) { return done == 0; });
  EXPECT_EQ(half.stop, ScanStop::kCancelled);
  EXPECT_GT(half.chunks.size(), 0u);
  EXPECT_LT(half.chunks.size(), 256u);

  // Cancelled by the flag before it starts.
  const std::atomic<bool> cancel{true};
  const MoviScan none = ScanMovi(request, {}, &cancel);
  EXPECT_EQ(none.stop, ScanStop::kCancelled);
  EXPECT_TRUE(none.chunks.empty());
}

}  // namespace
}  // namespace tav
