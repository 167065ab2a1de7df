// The integrity checks of an ISO file: the box structure, the fixed fields
// of the boxes the program decodes, and each track's sample tables against
// each other, the media data boxes and the other tracks. One function per
// check and one row in kChecks; docs/checks.md lists every sentence.
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/large_block.h"
#include "core/document.h"
#include "iso/walk/boxes.h"
#include "iso/iso.h"
#include "iso/walk/tables.h"
#include "output/format.h"

namespace tav {
namespace {

using Entries = SegmentedArray<IsoNodeEntry>;

std::string Name(std::uint32_t type) {
  return FormatFourCC(type);
}

std::string N(std::uint64_t v) {
  return FormatGrouped(v);
}

// The node of registry entry i.
int NodeOf(std::size_t i) {
  return static_cast<int>(i) + 1;
}

const IsoNodeEntry* ParentOf(const Entries& reg, const IsoNodeEntry& e) {
  if (e.parent <= 0 || static_cast<std::size_t>(e.parent) > reg.size()) return nullptr;
  return &reg[static_cast<std::size_t>(e.parent) - 1];
}

// Where the bytes a box may use end: its container's end (the file's for a
// box at the top), and never past the end of the file.
FileOffset ContainerEnd(const Document& doc, const IsoNodeEntry& e) {
  const IsoNodeEntry* p = ParentOf(doc.registry.iso, e);
  const FileOffset end = p ? AddOffset(p->offset, p->size) : doc.file.fileSize;
  return std::min<FileOffset>(end, doc.file.fileSize);
}

// The bytes of a box that are there to be read: inside its container and
// inside the file.
std::uint64_t BytesPresent(const Document& doc, const IsoNodeEntry& e) {
  const FileOffset limit = ContainerEnd(doc, e);
  if (e.offset >= limit) return 0;
  return std::min<std::uint64_t>(e.size, limit - e.offset);
}

// ---- Structure ----

// Boxes running past their container or the end of the file, and the bytes
// at the end of a container that are too few to be a box.
void CheckBoxExtents(Document& doc, ProblemList& out) {
  const Entries& reg = doc.registry.iso;
  const std::uint64_t fileSize = doc.file.fileSize;
  for (std::size_t i = 0; i < reg.size(); ++i) {
    const IsoNodeEntry& e = reg[i];
    const IsoNodeEntry* p = ParentOf(reg, e);
    const FileOffset parentEnd = p ? AddOffset(p->offset, p->size) : fileSize;
    const FileOffset end = AddOffset(e.offset, e.size);
    const FileOffset room = std::min<FileOffset>(parentEnd, fileSize);
    const std::uint64_t left = e.offset < room ? room - e.offset : 0;
    // (A box of size 0 at the top runs to the end of the file: fewer bytes
    // than a header there are no box either.)
    if (left < kBoxHeaderSize && (end > room || e.size < kBoxHeaderSize)) {
      // Too few bytes for a header: what was read as a box is no box.
      const std::string where = p ? "of " + Name(p->type) : "of the file";
      out.Error(NodeOf(i), e.offset,
                "the last " + N(left) + (left == 1 ? " byte " : " bytes ") + where +
                    (left == 1 ? " is" : " are") + " no box (a box header needs 8 bytes)");
      continue;
    }
    if (p && end > parentEnd && parentEnd <= fileSize) {
      out.Error(NodeOf(i), e.offset,
                Name(e.type) + " runs past the end of its " + Name(p->type) + ": " + N(left) +
                    " of " + N(e.size) + " bytes inside it");
    } else if (end > fileSize) {
      out.Error(NodeOf(i), e.offset,
                Name(e.type) + " runs past the end of the file: " + N(left) + " of " +
                    N(e.size) + " bytes present");
    }
  }
}

// A header whose size is no size ended a walk: the bytes after it were not read.
void CheckWalkStops(Document& doc, ProblemList& out) {
  const Entries& reg = doc.registry.iso;
  for (const WalkStop& s : doc.iso->walkStops) {
    const IsoNodeEntry* p =
        s.parent > 0 && static_cast<std::size_t>(s.parent) <= reg.size()
            ? &reg[static_cast<std::size_t>(s.parent) - 1]
            : nullptr;
    // Size 0 at the top of the file: the last box runs to the end of the file.
    if (!p && s.size == 0 && !s.large) continue;
    // QuickTime ends some lists (udta) with a 32-bit zero.
    if (p && s.size == 0 && !s.large && s.left < kBoxHeaderSize) continue;
    const std::string in = p ? " in " + Name(p->type) : "";
    const std::string rest = "the " + N(s.left) + " bytes from there to the end of " +
                             (p ? Name(p->type) : std::string("the file")) + " are not read";
    std::string what;
    if (s.large) {
      what = "a box" + in + " has a 64-bit size of " + N(s.size) +
             ", below the 16 bytes of its own header: ";
    } else if (s.size == 0) {
      what = "a box" + in + " has size 0, which only the last box of the file may have: ";
    } else {
      what = "a box" + in + " has size " + N(s.size) +
             ", too small for a box header (8 bytes): ";
    }
    out.Error(s.parent, s.offset, what + rest);
  }
}

// ---- Fixed fields cut short ----

constexpr std::uint32_t F(const char (&s)[5]) {
  return FourCC(s);
}

// A box of a fixed layout with fewer bytes than its fields (and entries)
// need. The version and count come from the box's record.
void CheckFixedFields(Document& doc, ProblemList& out) {
  const Entries& reg = doc.registry.iso;
  const BoxTable& boxes = *doc.iso->boxes;
  for (std::size_t i = 0; i < reg.size(); ++i) {
    const IsoNodeEntry& e = reg[i];
    const IsoNodeEntry* p = ParentOf(reg, e);
    const BoxRow* row = boxes.Find(p ? p->type : kFileLevel, e.type);
    if (!row || row->layout.size0 == 0) continue;  // most boxes: no fixed layout
    const FixedLayout* layout = &row->layout;
    const std::uint64_t present = BytesPresent(doc, e);
    const bool versioned = layout->size1 != 0;
    // The layouts' sizes count an 8-byte header: the 64-bit size form needs 8 more.
    const std::uint32_t headerSize = e.headerSize;
    const std::uint64_t longer = headerSize > kBoxHeaderSize ? headerSize - kBoxHeaderSize : 0;
    // Enough for any version, and no entries to count: nothing to read.
    if (layout->entrySize == 0 && present >= std::max(layout->size0, layout->size1) + longer)
      continue;
    // A versioned or counted layout has its record's reader (a build check
    // of the box table).
    const LayoutFields fields = layout->fields ? layout->fields(doc, e) : LayoutFields{};
    std::uint64_t needed = fields.version == 1 && versioned ? layout->size1 : layout->size0;
    needed += longer;
    bool entries = false;
    if (layout->entrySize != 0 && present >= needed) {
      needed += fields.count * layout->entrySize;
      entries = fields.count > 0;
    }
    if (present >= needed) continue;
    out.Error(NodeOf(i), e.offset,
              Name(e.type) + " is cut short: " + N(present) + " of " + N(needed) +
                  " bytes present, the " + (entries ? "entries" : "fields") +
                  " after them are missing");
  }
}

// ---- Sample tables ----

// The boxes of every track, as the walk noted them in the track records.
using TrackBoxes = IsoTrackBoxes;

std::vector<const IsoTrack*> Tracks(const Document& doc) {
  std::vector<const IsoTrack*> tracks;
  for (const IsoTrack& t : doc.iso->tracks) tracks.push_back(&t);
  return tracks;
}

// Whether a table's decoder took every entry its count names.
bool Whole(const IsoNodeEntry& e) {
  return DecodedWhole(static_cast<ParseStatus>(e.outcome));
}

struct TrackTables {
  const IsoTrack* record = nullptr;
  const TrackBoxes* boxes = nullptr;
  std::size_t track = 0;  // 1-based in messages
  const StszRecord* stsz = nullptr;
  const SttsRecord* stts = nullptr;
  const StscRecord* stsc = nullptr;
  const StcoRecord* stco = nullptr;
  const Co64Record* co64 = nullptr;
  const StssRecord* stss = nullptr;
  const MdhdRecord* mdhd = nullptr;
  bool stszWhole = false, sttsWhole = false, stscWhole = false, chunksWhole = false;
  std::uint64_t chunkCount = 0;  // the entries present in stco or co64
  std::uint32_t chunkType = 0;   // stco or co64

  FileOffset chunkOffset(std::uint64_t c) const {
    return stco ? stco->chunkOffsets[static_cast<std::size_t>(c)]
                : co64->chunkOffsets[static_cast<std::size_t>(c)];
  }
  int chunkNode() const { return NodeOf(static_cast<std::size_t>(stco ? boxes->stco : boxes->co64)); }
  FileOffset chunkBoxOffset() const { return stco ? stco->box.offset : co64->box.offset; }
};

std::vector<TrackTables> GatherTables(const Document& doc, const std::vector<const IsoTrack*>& tracks) {
  const Entries& reg = doc.registry.iso;
  const IsoTables& t = doc.iso->tables;
  std::vector<TrackTables> out;
  for (std::size_t k = 0; k < tracks.size(); ++k) {
    const TrackBoxes& b = tracks[k]->boxes;
    TrackTables tt;
    tt.record = tracks[k];
    tt.boxes = &b;
    tt.track = k + 1;
    const auto entry = [&](int i) -> const IsoNodeEntry& { return reg[static_cast<std::size_t>(i)]; };
    const auto row = [&](int i) { return entry(i).tableIndex; };
    if (b.stsz >= 0) {
      tt.stsz = &t.stszTable.At(row(b.stsz));
      tt.stszWhole = Whole(entry(b.stsz));
    }
    if (b.stts >= 0) {
      tt.stts = &t.sttsTable.At(row(b.stts));
      tt.sttsWhole = Whole(entry(b.stts));
    }
    if (b.stsc >= 0) {
      tt.stsc = &t.stscTable.At(row(b.stsc));
      tt.stscWhole = Whole(entry(b.stsc));
    }
    if (b.stco >= 0) {
      tt.stco = &t.stcoTable.At(row(b.stco));
      tt.chunkCount = tt.stco->chunkOffsets.size();
      tt.chunkType = F("stco");
      tt.chunksWhole = Whole(entry(b.stco));
    } else if (b.co64 >= 0) {
      tt.co64 = &t.co64Table.At(row(b.co64));
      tt.chunkCount = tt.co64->chunkOffsets.size();
      tt.chunkType = F("co64");
      tt.chunksWhole = Whole(entry(b.co64));
    }
    if (b.stss >= 0) tt.stss = &t.stssTable.At(row(b.stss));
    if (b.mdhd >= 0) tt.mdhd = &t.mdhdTable.At(row(b.mdhd));
    out.push_back(tt);
  }
  return out;
}

std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) {
  return b > ~std::uint64_t{0} - a ? ~std::uint64_t{0} : a + b;
}

std::string TrackName(const TrackTables& t) {
  return "track " + N(t.track);
}

// "; 12 more entries do too" after the first of several.
std::string More(std::uint64_t count, const char* what) {
  if (count <= 1) return {};
  return "; " + N(count - 1) + " more " + what + " of this table do too";
}

// stts against stsz (its samples) and mdhd (their durations); the decoder
// added its entries up.
void CheckTimeToSample(Document& doc, ProblemList& out) {
  const auto boxes = Tracks(doc);
  for (const TrackTables& t : GatherTables(doc, boxes)) {
    if (!t.stts || !t.sttsWhole) continue;
    const std::uint64_t timed = t.stts->sampleTotal, total = t.stts->durationTotal;
    if (t.stsz && t.stszWhole && timed != t.stsz->sampleCount)
      out.Error(NodeOf(static_cast<std::size_t>(t.boxes->stsz)), t.stsz->box.offset,
                "stsz counts " + N(t.stsz->sampleCount) + " samples, stts gives durations to " +
                    N(timed) + " (" + TrackName(t) + ")");
    if (!t.mdhd) continue;
    // A track with movie fragments lasts longer than its sample table: its
    // header gives the whole duration, or none yet.
    const FragmentTotals* f = FragmentTotalsOf(*doc.iso, t.record->trackId);
    if (f && f->runs > 0) continue;
    // A header cut short has no duration to compare.
    const IsoNodeEntry& e = doc.registry.iso[static_cast<std::size_t>(t.boxes->mdhd)];
    if (BytesPresent(doc, e) < (VersionOf(t.mdhd->versionFlags) == 1 ? 44u : 32u) +
                                   e.span().headerSize - kBoxHeaderSize)
      continue;
    if (total != t.mdhd->duration)
      out.Warning(NodeOf(static_cast<std::size_t>(t.boxes->mdhd)), t.mdhd->box.offset,
                  "mdhd gives a duration of " + N(t.mdhd->duration) +
                      ", the samples of stts add up to " + N(total) + " (" + TrackName(t) +
                      ", timescale " + N(t.mdhd->timescale) + ")");
  }
}

// stsc over the chunks of stco or co64: where its runs start, and the
// samples they place against the count of stsz.
void CheckSampleToChunk(Document& doc, ProblemList& out) {
  const auto boxes = Tracks(doc);
  const IsoTables& tables = doc.iso->tables;
  for (const TrackTables& t : GatherTables(doc, boxes)) {
    if (!t.stsc || !t.stscWhole) continue;
    const StscRecord& stsc = *t.stsc;
    const int node = NodeOf(static_cast<std::size_t>(t.boxes->stsc));
    const std::size_t n = stsc.firstChunks.size();
    std::uint32_t descriptions = 0;
    if (t.boxes->stsd >= 0)
      descriptions =
          tables.stsdTable.At(doc.registry.iso[static_cast<std::size_t>(t.boxes->stsd)].tableIndex)
              .entryCount;
    if (n == 0) {
      if (t.stsz && t.stszWhole && t.stsz->sampleCount != 0 && t.chunksWhole)
        out.Error(node, stsc.box.offset,
                  "stsc places no sample in a chunk, stsz counts " + N(t.stsz->sampleCount) +
                      " (" + TrackName(t) + ")");
      continue;
    }
    // The decoder noted whether the runs ascend from chunk 1 and which
    // descriptions they name: a table without fault needs no second look.
    if (stsc.ascending && (!t.chunksWhole || stsc.firstChunks[n - 1] <= t.chunkCount) &&
        (t.boxes->stsd < 0 ||
         (stsc.lowestDescription >= 1 && stsc.highestDescription <= descriptions)))
      continue;
    const std::uint32_t* firsts = stsc.firstChunks.data();
    const std::uint32_t* indexes = stsc.sampleDescriptionIndexes.data();
    if (firsts[0] != 1)
      out.Error(node, stsc.box.offset,
                "stsc entry 1 starts at chunk " + N(firsts[0]) + ", not at chunk 1");
    // The runs ascend, and their sample description indexes name an entry of stsd.
    const bool named = t.boxes->stsd >= 0;
    std::uint64_t badIndex = 0;
    std::size_t firstBadIndex = 0, k = 1;
    for (; k < n; ++k)
      if (firsts[k] <= firsts[k - 1]) break;
    if (named)
      for (std::size_t r = 0; r < n; ++r)
        if ((indexes[r] == 0 || indexes[r] > descriptions) && badIndex++ == 0) firstBadIndex = r;
    if (k < n) {
      out.Error(node, stsc.box.offset,
                "stsc entry " + N(k + 1) + " starts at chunk " + N(firsts[k]) +
                    ", not after entry " + N(k) + " (chunk " + N(firsts[k - 1]) + ")");
    } else if (t.chunksWhole && firsts[n - 1] > t.chunkCount) {
      // The runs ascend: the first one past the last chunk.
      const std::size_t past = static_cast<std::size_t>(
          std::upper_bound(firsts, firsts + n, static_cast<std::uint32_t>(std::min<std::uint64_t>(
                                                   t.chunkCount, 0xFFFFFFFFu))) -
          firsts);
      out.Error(node, stsc.box.offset,
                "stsc entry " + N(past + 1) + " starts at chunk " + N(firsts[past]) +
                    ", past the " + N(t.chunkCount) + " chunks of " + Name(t.chunkType));
    }
    if (badIndex > 0)
      out.Error(node, stsc.box.offset,
                "stsc entry " + N(firstBadIndex + 1) + " names sample description " +
                    N(indexes[firstBadIndex]) + ", stsd has " + N(descriptions) +
                    More(badIndex, "entries"));
  }
}

// The sample count of ctts against stsz: the samples its entries cover, as
// its decoder added them up.
void CheckCompositionOffsets(Document& doc, ProblemList& out) {
  const auto boxes = Tracks(doc);
  for (const TrackTables& t : GatherTables(doc, boxes)) {
    if (t.boxes->ctts < 0 || !t.stsz || !t.stszWhole) continue;
    const IsoNodeEntry& e = doc.registry.iso[static_cast<std::size_t>(t.boxes->ctts)];
    const std::uint64_t present = BytesPresent(doc, e);
    const FileSpan box = e.span();
    if (e.size != present || present < box.headerSize + 8u) continue;  // cut short (reported)
    const ListedRecord& ctts = Iso(doc).tables.listedTable.At(e.tableIndex);
    if (ctts.entries.entries != ctts.head[0]) continue;  // entries missing
    const std::uint64_t covered = ctts.head[1];
    if (covered != t.stsz->sampleCount)
      out.Error(NodeOf(static_cast<std::size_t>(t.boxes->ctts)), e.offset,
                "ctts gives offsets to " + N(covered) + " samples, stsz counts " +
                    N(t.stsz->sampleCount) + " (" + TrackName(t) + ")");
  }
}

// stss: sample numbers that increase, from 1 to the count of stsz.
void CheckSyncSamples(Document& doc, ProblemList& out) {
  const auto boxes = Tracks(doc);
  for (const TrackTables& t : GatherTables(doc, boxes)) {
    if (!t.stss) continue;
    const StssRecord& stss = *t.stss;
    const int node = NodeOf(static_cast<std::size_t>(t.boxes->stss));
    const bool counted = t.stsz && t.stszWhole;
    const std::uint64_t count = counted ? t.stsz->sampleCount : 0;
    // The decoder noted the order and the range of the numbers.
    if (stss.ascending && (stss.sampleNumbers.empty() || stss.lowest >= 1) &&
        (!counted || stss.highest <= count))
      continue;
    std::uint64_t outOfOrder = 0, outside = 0;
    std::size_t firstOutOfOrder = 0, firstOutside = 0;
    const std::size_t n = stss.sampleNumbers.size();
    for (std::size_t k = 0; k < n; ++k) {
      const std::uint32_t s = stss.sampleNumbers[k];
      if (s == 0 || (counted && s > count)) {
        if (outside++ == 0) firstOutside = k;
      }
      if (k > 0 && s <= stss.sampleNumbers[k - 1]) {
        if (outOfOrder++ == 0) firstOutOfOrder = k;
      }
    }
    if (outside > 0) {
      const std::uint32_t s = stss.sampleNumbers[firstOutside];
      out.Error(node, stss.box.offset,
                "stss entry " + N(firstOutside + 1) + " names sample " + N(s) +
                    (s == 0 ? ", but samples are numbered from 1"
                            : ", past the " + N(count) + " samples of stsz") +
                    More(outside, "entries"));
    }
    if (outOfOrder > 0)
      out.Error(node, stss.box.offset,
                "stss entry " + N(firstOutOfOrder + 1) + " names sample " +
                    N(stss.sampleNumbers[firstOutOfOrder]) + ", not after entry " +
                    N(firstOutOfOrder) + " (sample " +
                    N(stss.sampleNumbers[firstOutOfOrder - 1]) + ")" +
                    More(outOfOrder, "entries"));
  }
}

// ---- Where the samples are ----

// The media data: the payloads of the top-level mdat boxes, in file order.
struct DataRange {
  FileOffset begin, end;
  FileOffset box;
};

std::vector<DataRange> MediaData(const Document& doc) {
  std::vector<DataRange> out;
  const Entries& reg = doc.registry.iso;
  for (const IsoNodeEntry& e : reg) {
    if (e.parent != 0 || e.type != F("mdat")) continue;
    const FileOffset end = std::min<FileOffset>(AddOffset(e.offset, e.size), doc.file.fileSize);
    out.push_back({e.span().payloadOffset(), end, e.offset});
  }
  // A last mdat of size 0 runs to the end of the file.
  for (const WalkStop& s : doc.iso->walkStops)
    if (s.parent == 0 && s.size == 0 && !s.large && s.type == F("mdat"))
      out.push_back({AddOffset(s.offset, kBoxHeaderSize), doc.file.fileSize, s.offset});
  std::sort(out.begin(), out.end(),
            [](const DataRange& a, const DataRange& b) { return a.begin < b.begin; });
  return out;
}

// A track's chunk offsets, from stco or co64.
struct OffsetColumn {
  const std::uint32_t* narrow = nullptr;
  const std::uint64_t* wide = nullptr;
  std::uint64_t count = 0;

  FileOffset operator[](std::uint64_t c) const {
    return narrow ? narrow[c] : wide[c];
  }
};

OffsetColumn OffsetsOf(const TrackTables& t) {
  OffsetColumn c;
  c.count = t.chunkCount;
  if (t.stco)
    c.narrow = t.stco->chunkOffsets.data();
  else
    c.wide = t.co64->chunkOffsets.data();
  return c;
}

// Whether chunk c (0-based) of a track holds samples by its stsc runs.
bool ChunkHasSamples(const TrackTables& t, std::uint64_t c) {
  const auto& first = t.stsc->firstChunks;
  const auto it = std::upper_bound(first.begin(), first.end(), c + 1);
  if (it == first.begin()) return false;
  return t.stsc->samplesPerChunk[static_cast<std::size_t>(it - first.begin() - 1)] != 0;
}

std::uint64_t SaturatingMul(std::uint64_t a, std::uint64_t b) {
  return b != 0 && a > ~std::uint64_t{0} / b ? ~std::uint64_t{0} : a * b;
}

// A track's chunks are added up (their samples' sizes) from its first chunk
// to this many, and its last chunk: the sums cost a pass over the sample
// sizes, which on a table of a million samples would cost more than the
// load. Every chunk's offset is checked whatever the size of the table.
constexpr std::uint64_t kChunksAddedUp = 1024;

// What a track's chunks did wrong: the first of each fault and how many.
struct ChunkFaults {
  std::uint64_t pastFile = 0, runsPastFile = 0, outside = 0, pastMdat = 0;
  std::uint64_t pastFileChunk = 0, runsPastFileChunk = 0, outsideChunk = 0, pastMdatChunk = 0;
  FileOffset pastFileOffset = 0, runsPastFileOffset = 0, runsPastFileEnd = 0, outsideOffset = 0;
  FileOffset pastMdatEnd = 0, pastMdatOffset = 0;
  DataRange pastMdatRange{};
};

// A chunk whose samples were added up: where they lie, its track (its
// position in the eligible list) and its number there.
struct AddedChunk {
  FileOffset begin = 0, end = 0;
  std::size_t track = 0;
  std::uint64_t chunk = 0;
  // Set by AddedIndex: of the chunks starting up to this one, the end
  // reaching furthest, its track, and the end reaching furthest among the
  // other tracks.
  FileOffset reachEnd = 0, otherEnd = 0;
  std::size_t reachTrack = 0;
};

// The first pair of tracks found sharing bytes: a chunk of one (inner)
// starting inside a chunk of the other (outer); how many of the two tracks'
// added-up chunks hold a chunk of the other; how many other tracks share
// bytes with some track.
struct Overlap {
  std::size_t outer = 0, inner = 0;
  std::uint64_t count = 0;
  std::uint64_t outerChunk = 0, innerChunk = 0;
  FileOffset outerBegin = 0, outerEnd = 0, innerOffset = 0;
  std::uint64_t moreTracks = 0;
};

// The mdat holding a file position, from the sorted list; {0, 0, 0} for none.
DataRange MdatAt(const std::vector<DataRange>& mdats, FileOffset at) {
  const auto it = std::upper_bound(mdats.begin(), mdats.end(), at,
                                   [](FileOffset v, const DataRange& r) { return v < r.begin; });
  return it != mdats.begin() && at < std::prev(it)->end ? *std::prev(it) : DataRange{0, 0, 0};
}

// The first chunk from c on whose offset is at least `to`, in a table read
// as ascending: galloping forward, then halving.
std::uint64_t FirstAtOrPast(const OffsetColumn& column, std::uint64_t c, FileOffset to) {
  std::uint64_t step = 1;
  while (c + step <= column.count && column[c + step - 1] < to) {
    c += step;
    step *= 2;
  }
  std::uint64_t lo = c, hi = std::min(column.count, c + step - 1);
  while (lo < hi) {
    const std::uint64_t mid = lo + (hi - lo) / 2;
    if (column[mid] < to)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

// The added-up chunks sorted by where they start (in place: the order of
// chunks starting at the same position makes no difference to what a search
// finds, which lands past all of them), each with the end reaching furthest
// of the chunks up to it, its track, and the end reaching furthest among the
// other tracks: whether a position lies inside an added-up chunk of another
// track than its own is then one search. Nothing else is allocated: on a
// file without fault the check costs no more memory than the list.
class AddedIndex {
 public:
  explicit AddedIndex(LargeVector<AddedChunk>& added) : added_(added) {
    std::sort(added.begin(), added.end(),
              [](const AddedChunk& x, const AddedChunk& y) { return x.begin < y.begin; });
    FileOffset end = 0, otherEnd = 0;
    std::size_t track = ~std::size_t{0};
    for (AddedChunk& c : added) {
      if (c.track == track) {
        end = std::max(end, c.end);
      } else if (c.end > end) {
        // The furthest so far belongs to another track than c's.
        otherEnd = end;
        end = c.end;
        track = c.track;
      } else {
        otherEnd = std::max(otherEnd, c.end);
      }
      c.reachEnd = end;
      c.otherEnd = otherEnd;
      c.reachTrack = track;
    }
  }

  // Whether `at` lies inside an added-up chunk of another track than
  // `track`. `hint` is where the last search of this track ended: a table
  // read in ascending order gallops forward from it.
  bool InsideOther(FileOffset at, std::size_t track, std::size_t& hint) const {
    const std::size_t n = added_.size();
    const auto begin = [&](std::size_t i) { return added_[i].begin; };
    std::size_t lo = 0, hi = n;  // the first start past `at` lies in [lo, hi]
    if (hint <= n && (hint == 0 || begin(hint - 1) <= at)) {
      lo = hint;
      std::size_t step = 1;
      while (lo + step <= n && begin(lo + step - 1) <= at) {
        lo += step;
        step *= 2;
      }
      hi = std::min(n, lo + step - 1);
    } else {
      hi = hint;
    }
    while (lo < hi) {
      const std::size_t mid = lo + (hi - lo) / 2;
      if (begin(mid) <= at)
        lo = mid + 1;
      else
        hi = mid;
    }
    hint = lo;
    if (hint == 0) return false;
    const AddedChunk& r = added_[hint - 1];
    return at < (r.reachTrack != track ? r.reachEnd : r.otherEnd);
  }
  // Where the next added-up chunk after a search that ended at `hint`
  // starts; none (the largest offset) past the last.
  FileOffset NextBegin(std::size_t hint) const {
    return hint < added_.size() ? added_[hint].begin : kMaxFileOffset;
  }

 private:
  const LargeVector<AddedChunk>& added_;
};

// The overlaps of the tracks' samples, at the cost of sorting their chunks:
// every chunk (holding samples) is looked up once among the added-up chunks
// of the other tracks. The pair named is the one a track-by-track reading
// meets first: the first track, in the order its chunks were added up, with
// a chunk holding a chunk of another, and of those the first other track.
std::optional<Overlap> FindOverlap(const std::vector<const TrackTables*>& eligible,
                                   const std::vector<OffsetColumn>& columns,
                                   LargeVector<AddedChunk>& added) {
  if (eligible.size() < 2 || added.empty()) return std::nullopt;
  const AddedIndex index(added);
  // The chunks starting inside an added-up chunk of another track.
  struct Inside {
    FileOffset at;
    std::size_t track;
    std::uint64_t chunk;
  };
  // A chunk that lies inside none of them: no later chunk can until the
  // next one starts, and the table (read as ascending) is searched for that
  // start, so that a table of a million chunks is read where the added-up
  // chunks lie, not whole.
  std::vector<Inside> inside;
  for (std::size_t b = 0; b < eligible.size(); ++b) {
    const OffsetColumn& column = columns[b];
    std::size_t hint = 0;
    for (std::uint64_t p = 0; p < column.count;) {
      const FileOffset at = column[p];
      if (index.InsideOther(at, b, hint)) {
        if (ChunkHasSamples(*eligible[b], p)) inside.push_back({at, b, p});
        ++p;
        continue;
      }
      const FileOffset next = index.NextBegin(hint);
      if (next == kMaxFileOffset) break;
      p = FirstAtOrPast(column, p + 1, next);
    }
  }
  if (inside.empty()) return std::nullopt;
  std::sort(inside.begin(), inside.end(), [](const Inside& x, const Inside& y) {
    return x.at != y.at ? x.at < y.at : x.track != y.track ? x.track < y.track : x.chunk < y.chunk;
  });
  const std::size_t n = inside.size();
  // For each chunk of the list, the next one of another track.
  std::vector<std::size_t> nextOther(n);
  for (std::size_t i = n; i-- > 0;)
    nextOther[i] = i + 1 < n && inside[i + 1].track == inside[i].track ? nextOther[i + 1] : i + 1;
  const auto firstFrom = [&](FileOffset begin) {
    return static_cast<std::size_t>(
        std::lower_bound(inside.begin(), inside.end(), begin,
                         [](const Inside& v, FileOffset at) { return v.at < at; }) -
        inside.begin());
  };
  // Whether an added-up chunk holds the start of a chunk of another track.
  const auto holdsOther = [&](const AddedChunk& c) {
    std::size_t i = firstFrom(c.begin);
    if (i < n && inside[i].track == c.track) i = nextOther[i];
    return i < n && inside[i].at < c.end;
  };

  std::vector<bool> involved(eligible.size(), false);
  for (const Inside& v : inside) involved[v.track] = true;
  // The first in the order the chunks were added up (by track, then
  // chunk; the list is now in the order of their starts).
  const AddedChunk* outer = nullptr;
  for (const AddedChunk& c : added) {
    if (!holdsOther(c)) continue;
    involved[c.track] = true;
    if (outer == nullptr || c.track < outer->track ||
        (c.track == outer->track && c.chunk < outer->chunk))
      outer = &c;
  }
  std::optional<Overlap> first;
  if (outer != nullptr) {
    const AddedChunk& c = *outer;
    std::size_t pick = n;
    for (std::size_t i = firstFrom(c.begin); i < n && inside[i].at < c.end; ++i)
      if (inside[i].track != c.track && (pick == n || inside[i].track < inside[pick].track))
        pick = i;
    const Inside& v = inside[pick];
    first = Overlap{c.track, v.track, 0, c.chunk, v.chunk, c.begin, c.end, v.at, 0};
  }
  if (!first) return std::nullopt;
  // The added-up chunks of one track holding the start of a chunk of the other.
  const auto holding = [&](std::size_t from, std::size_t of) {
    std::vector<FileOffset> starts;
    for (const Inside& v : inside)
      if (v.track == of) starts.push_back(v.at);
    std::uint64_t count = 0;
    for (const AddedChunk& c : added) {
      if (c.track != from) continue;
      const auto it = std::lower_bound(starts.begin(), starts.end(), c.begin);
      if (it != starts.end() && *it < c.end) ++count;
    }
    return count;
  };
  first->count = holding(first->outer, first->inner) + holding(first->inner, first->outer);
  const auto tracks = static_cast<std::uint64_t>(std::count(involved.begin(), involved.end(), true));
  first->moreTracks = tracks > 2 ? tracks - 2 : 0;
  return first;
}

// Every chunk starts inside the file and inside an mdat; its samples end
// there too, and no two tracks' samples share bytes. Two chunks overlap
// exactly when one starts inside the other: the chunks whose samples were
// added up are sorted by their start, and every chunk of every track is
// looked up among those of the other tracks (FindOverlap). The first pair
// of tracks found is said once, with how many more tracks overlap.
void CheckChunkData(Document& doc, ProblemList& out) {
  const auto boxes = Tracks(doc);
  const auto tracks = GatherTables(doc, boxes);
  const std::uint64_t fileSize = doc.file.fileSize;

  std::vector<const TrackTables*> eligible;
  for (const TrackTables& t : tracks)
    if (!t.boxes->external && t.stsz && t.stszWhole && t.stsc && t.stscWhole && t.chunkCount > 0)
      eligible.push_back(&t);
  if (eligible.empty()) return;
  const std::vector<DataRange> mdats = MediaData(doc);
  std::vector<OffsetColumn> columns;
  for (const TrackTables* t : eligible) columns.push_back(OffsetsOf(*t));

  // By track, each track's in the order added up; at most the first chunks
  // and the last of each. A list of a few thousand takes no fresh pages of
  // its own (large blocks share the 2 MiB pages of the decoded tables).
  LargeVector<AddedChunk> added;
  std::size_t most = 0;
  for (const OffsetColumn& c : columns)
    most += static_cast<std::size_t>(std::min(c.count, kChunksAddedUp + 1));
  added.reserve(most);
  for (std::size_t a = 0; a < eligible.size(); ++a) {
    const TrackTables& t = *eligible[a];
    const OffsetColumn& offsets = columns[a];
    ChunkFaults f;

    // Every chunk's offset: when the lowest and the highest (the decoder
    // noted them) lie in one mdat, all of them do.
    const FileOffset low = t.stco ? t.stco->lowest : t.co64->lowest;
    const FileOffset high = t.stco ? t.stco->highest : t.co64->highest;
    const DataRange lowIn = MdatAt(mdats, low);
    const bool allIn = high < fileSize && lowIn.end != 0 && high < lowIn.end;
    DataRange in{0, 0, 0};
    for (std::uint64_t c = 0; !allIn && c < offsets.count; ++c) {
      const FileOffset at = offsets[c];
      if (at >= in.begin && at < in.end) continue;
      if (at >= fileSize) {
        if (f.pastFile++ == 0) {
          f.pastFileChunk = c;
          f.pastFileOffset = at;
        }
        continue;
      }
      in = MdatAt(mdats, at);
      if (in.end == 0 && f.outside++ == 0) {
        f.outsideChunk = c;
        f.outsideOffset = at;
      }
    }

    // The chunks added up: their samples' ends, and the overlaps. The runs
    // of stsc are followed from the first chunk; the last chunk's first
    // sample comes from the samples the decoder found before the last run.
    const StscRecord& stsc = *t.stsc;
    const StszRecord& stsz = *t.stsz;
    const std::uint32_t* sizes = stsz.sizes.data();
    const std::uint64_t sampleCount = stsz.sampleCount;
    const std::size_t runs = stsc.firstChunks.size();
    const bool ordered = runs > 0 && stsc.ascending;
    const std::uint64_t lastChunk = offsets.count - 1;
    const auto visit = [&](std::uint64_t c, std::uint64_t first, std::uint64_t perChunk) {
      const std::uint64_t n =
          first < sampleCount ? std::min<std::uint64_t>(perChunk, sampleCount - first) : 0;
      std::uint64_t bytes = 0;
      if (stsz.sampleSize != 0) {
        bytes = n * stsz.sampleSize;
      } else {
        for (std::uint64_t k = 0; k < n; ++k) bytes += sizes[first + k];
      }
      const FileOffset at = offsets[c];
      const FileOffset end = AddOffset(at, bytes);
      if (bytes == 0 || at >= fileSize) return;
      if (end > fileSize) {
        if (f.runsPastFile++ == 0) {
          f.runsPastFileChunk = c;
          f.runsPastFileOffset = at;
          f.runsPastFileEnd = end;
        }
        return;
      }
      const DataRange m = MdatAt(mdats, at);
      if (m.end != 0 && end > m.end && f.pastMdat++ == 0) {
        f.pastMdatChunk = c;
        f.pastMdatOffset = at;
        f.pastMdatEnd = end;
        f.pastMdatRange = m;
      }
      added.push_back({at, end, a, c});
    };
    std::size_t run = 0;
    std::uint64_t runSample = 0;  // the first sample of the run's first chunk
    const std::uint64_t walked = std::min(offsets.count, kChunksAddedUp);
    for (std::uint64_t c = 0; c < walked; ++c) {
      while (run + 1 < runs && stsc.firstChunks[run + 1] <= c + 1) {
        runSample = SaturatingAdd(
            runSample, SaturatingMul(stsc.firstChunks[run + 1] - stsc.firstChunks[run],
                                     stsc.samplesPerChunk[run]));
        ++run;
      }
      if (run < runs && stsc.firstChunks[run] <= c + 1)
        visit(c, SaturatingAdd(runSample, SaturatingMul(c + 1 - stsc.firstChunks[run],
                                                        stsc.samplesPerChunk[run])),
              stsc.samplesPerChunk[run]);
    }
    // The last chunk, and the samples all runs place.
    if (ordered && t.chunksWhole && stsc.firstChunks[runs - 1] <= offsets.count) {
      const std::uint64_t lastFirst =
          SaturatingAdd(stsc.samplesBeforeLastRun,
                        SaturatingMul(lastChunk + 1 - stsc.firstChunks[runs - 1],
                                      stsc.samplesPerChunk[runs - 1]));
      if (lastChunk >= walked) visit(lastChunk, lastFirst, stsc.samplesPerChunk[runs - 1]);
      const std::uint64_t placed = SaturatingAdd(lastFirst, stsc.samplesPerChunk[runs - 1]);
      if (placed != sampleCount)
        out.Error(NodeOf(static_cast<std::size_t>(t.boxes->stsc)), stsc.box.offset,
                  "stsc and " + Name(t.chunkType) + " put " + N(placed) + " samples in " +
                      N(offsets.count) + " chunks, stsz counts " + N(sampleCount) + " (" +
                      TrackName(t) + ")");
    }

    const std::string table = Name(t.chunkType);
    const int node = t.chunkNode();
    const FileOffset box = t.chunkBoxOffset();
    if (f.pastFile > 0)
      out.Error(node, box,
                table + " entry " + N(f.pastFileChunk + 1) +
                    " points past the end of the file (offset " + N(f.pastFileOffset) +
                    ", file size " + N(fileSize) + ")" + More(f.pastFile, "entries"));
    if (f.runsPastFile > 0)
      out.Error(node, box,
                "the samples of " + table + " entry " + N(f.runsPastFileChunk + 1) +
                    " run past the end of the file (offset " + N(f.runsPastFileOffset) + " to " +
                    N(f.runsPastFileEnd) + ", file size " + N(fileSize) + ")" +
                    More(f.runsPastFile, "entries"));
    if (f.outside > 0)
      out.Error(node, box,
                table + " entry " + N(f.outsideChunk + 1) + " points outside every mdat (offset " +
                    N(f.outsideOffset) + ")" + More(f.outside, "entries"));
    if (f.pastMdat > 0)
      out.Error(node, box,
                "the samples of " + table + " entry " + N(f.pastMdatChunk + 1) + " (offset " +
                    N(f.pastMdatOffset) + " to " + N(f.pastMdatEnd) +
                    ") run past the end of the mdat at " + N(f.pastMdatRange.box) +
                    " (its data ends at " + N(f.pastMdatRange.end) + ")" +
                    More(f.pastMdat, "entries"));
  }
  const std::optional<Overlap> o = FindOverlap(eligible, columns, added);
  if (!o) return;
  const TrackTables& outer = *eligible[o->outer];
  const TrackTables& inner = *eligible[o->inner];
  out.Error(inner.chunkNode(), inner.chunkBoxOffset(),
            "the samples of " + TrackName(outer) + " and " + TrackName(inner) +
                " overlap: chunk " + N(o->innerChunk + 1) + " of " + TrackName(inner) + " at " +
                N(o->innerOffset) + " lies inside chunk " + N(o->outerChunk + 1) + " of " +
                TrackName(outer) + " (" + N(o->outerBegin) + " to " + N(o->outerEnd) + ")" +
                (o->count > 1 ? "; " + N(o->count - 1) + " more chunks overlap" : "") +
                (o->moreTracks > 0 ? "; the samples of " + N(o->moreTracks) +
                                         (o->moreTracks == 1 ? " more track" : " more tracks") +
                                         " overlap too"
                                   : ""));
}

// A file of boxes without a movie box (a recorder that stopped before
// writing it, or wrote it inside the media data): nothing of its tracks can
// be read. Said at the end of the file, where a recorder writes it last.
void CheckMovieBox(Document& doc, ProblemList& out) {
  if (doc.file.formatFlags & kFormatIso) return;
  out.Error(-1, doc.file.fileSize,
            "the file has no movie box (moov) at its top level: its tracks and samples cannot be "
            "read");
}

// ---- Movie fragments ----

// The samples of each track run lie in the file, inside a top-level mdat.
void CheckFragmentData(Document& doc, ProblemList& out) {
  const Entries& reg = doc.registry.iso;
  const IsoTables& t = doc.iso->tables;
  // The top-level mdats in file order, by their registry entries.
  LargeVector<std::uint32_t> mdats;
  for (std::size_t i = 0; i < reg.size(); ++i)
    if (reg[i].parent == 0 && reg[i].type == F("mdat"))
      mdats.push_back(static_cast<std::uint32_t>(i));
  const std::uint64_t fileSize = doc.file.fileSize;
  std::size_t near = 0;  // the first mdat past the last run's data start
  for (std::size_t i = 0; i < reg.size(); ++i) {
    const IsoNodeEntry& e = reg[i];
    if (e.type != F("trun")) continue;
    const IsoNodeEntry* p = ParentOf(reg, e);
    if (!p || p->type != F("traf")) continue;
    const TrunRecord& r = t.trunTable.At(e.tableIndex);
    if (r.dataBytes == 0) continue;
    const std::uint64_t start = r.dataStart;
    const bool wraps = r.dataBytes > ~std::uint64_t{0} - start;
    if (wraps || start + r.dataBytes > fileSize) {
      out.Error(NodeOf(i), e.offset,
                "trun places " + N(r.dataBytes) + " bytes of samples at offset " + N(start) +
                    ", past the end of the file (" + N(fileSize) + " bytes)");
      continue;
    }
    // Runs come in file order and their data mostly lies in the mdat after
    // their moof: the search starts where the last one ended.
    if (near > 0 && reg[mdats[near - 1]].offset > start) {
      near = static_cast<std::size_t>(
          std::upper_bound(mdats.begin(), mdats.end(), start,
                           [&](FileOffset at, std::uint32_t m) { return at < reg[m].offset; }) -
          mdats.begin());
    } else {
      while (near < mdats.size() && reg[mdats[near]].offset <= start) ++near;
    }
    const IsoNodeEntry* in = near > 0 ? &reg[mdats[near - 1]] : nullptr;
    if (!in || start + r.dataBytes > AddOffset(in->offset, in->size))
      out.Warning(NodeOf(i), e.offset,
                  "trun places " + N(r.dataBytes) + " bytes of samples at offset " + N(start) +
                      ", outside every mdat");
  }
}

// Each track fragment names a track of the movie, which its mvex gives
// defaults for.
void CheckFragmentTracks(Document& doc, ProblemList& out) {
  const Entries& reg = doc.registry.iso;
  const IsoState& iso = *doc.iso;
  const IsoTables& t = iso.tables;
  // The track IDs of the movie and of its trex boxes, sorted: a file of
  // 100,000 fragments and many tracks looks each one up.
  std::vector<std::uint32_t> trakIds, trexIds;
  for (const IsoTrack& track : iso.tracks) trakIds.push_back(track.trackId);
  for (std::uint32_t k = 0; k < t.trexTable.count && k < t.trexTable.rows.size(); ++k)
    trexIds.push_back(t.trexTable.rows[k].trackId);
  std::sort(trakIds.begin(), trakIds.end());
  std::sort(trexIds.begin(), trexIds.end());
  for (std::size_t i = 0; i < reg.size(); ++i) {
    const IsoNodeEntry& e = reg[i];
    if (e.type != F("tfhd")) continue;
    const IsoNodeEntry* p = ParentOf(reg, e);
    if (!p || p->type != F("traf")) continue;
    const std::uint32_t id = t.tfhdTable.At(e.tableIndex).trackId;
    const bool trak = std::binary_search(trakIds.begin(), trakIds.end(), id);
    const bool trex = std::binary_search(trexIds.begin(), trexIds.end(), id);
    if (!trak) {
      out.Error(NodeOf(i), e.offset,
                "tfhd names track " + N(id) + ", which no trak of the movie has");
    } else if (!trex) {
      out.Warning(NodeOf(i), e.offset,
                  "tfhd names track " + N(id) + ", for which mvex has no trex");
    }
  }
}

// The checks, in the order they run. A check for a new box is one
// function above and one row here.
constexpr CheckRow kChecks[] = {
    {"movie box", CheckMovieBox},
    {"box extents", CheckBoxExtents},
    {"sizes that are no size", CheckWalkStops},
    {"fixed fields cut short", CheckFixedFields},
    {"time to sample", CheckTimeToSample},
    {"sample to chunk", CheckSampleToChunk},
    {"composition offsets", CheckCompositionOffsets},
    {"sync samples", CheckSyncSamples},
    {"chunk data", CheckChunkData},
    {"fragment data", CheckFragmentData},
    {"fragment tracks", CheckFragmentTracks},
};

}  // namespace

std::span<const CheckRow> IsoChecks() {
  return kChecks;
}

}  // namespace tav
