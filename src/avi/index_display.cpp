// Displays of the idx1 index, the OpenDML super index and standard index
// chunks, and the chunk listing of a movi list.
#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "avi/chunk_lines.h"
#include "avi/code_tables.h"
#include "avi/movi_scan.h"
#include "avi/display.h"
#include "avi/tables.h"
#include "core/document.h"
#include "output/format.h"
#include "output/record_lines.h"

namespace tav {
namespace {

// A key frame of the idx1 index: its video entry number, the entry and
// the entry's file offset.
struct KeySample {
  std::uint32_t number;
  Idx1Entry entry;
  FileOffset position;
};

constexpr std::size_t kKeySampleLines = 5;

// A line and the value it shows.
Shown Line(std::string_view label, const Shown& value) {
  return {std::string(label) + value, value.value};
}

// The heading stands for the entry's number among the video entries.
Shown KeySampleLine(const KeySample& k, std::size_t field) {
  const Idx1Entry& e = k.entry;
  switch (field) {
    case 0:
      return {"Sample " + FormatEntryNumber(static_cast<std::int32_t>(k.number)) + "(" +
                  FormatHexWide(k.position) + ")",
              FieldValue::Unsigned(std::uint64_t{k.number} + 1)};
    case 1:
      return Line("   CkID     : ", FormatFourCC(e.ckid));
    case 2:
      return Line("   Flags    : ", FormatHex32(e.dwFlags));
    case 3:
      return Line("   Chunk Offset : ", FormatHex32(e.dwChunkOffset));
    default:
      return Line("   Chunk Length : ", FormatCount32(e.dwChunkLength));
  }
}

// Each line of an idx1 entry shows one of its four fields; the heading
// names the whole 16-byte entry.
ByteRange KeySampleRange(const KeySample& k, std::size_t field) {
  if (field == 0) return {k.position, 16};
  return {AddOffset(k.position, 4 * (field - 1)), 4};
}

// An entry of a super index with its place in the index and in the file.
struct IndexSlot {
  std::uint32_t index;
  IndxEntry entry;
  FileOffset position;
};

// qwOffset u64, dwSize u32, dwDuration u32; the heading names the entry.
ByteRange IndexSlotRange(const IndexSlot& s, std::size_t field) {
  switch (field) {
    case 0:
      return {s.position, 16};
    case 1:
      return {s.position, 8};
    case 2:
      return {AddOffset(s.position, 8), 4};
    default:
      return {AddOffset(s.position, 12), 4};
  }
}

constexpr std::size_t kIndexSlotLines = 4;

Shown IndexSlotLine(const IndexSlot& s, std::size_t field) {
  switch (field) {
    case 0:
      return {"Index" + FormatIndex(static_cast<std::int32_t>(s.index)),
              FieldValue::Unsigned(s.index)};
    case 1:
      return Line("    Offset   :  ", FormatHex64(s.entry.qwOffset));
    case 2:
      return Line("    Size     :  ", FormatCount32(s.entry.dwSize));
    default:
      return Line("    Duration :  ", FormatCount32(s.entry.dwDuration));
  }
}

}  // namespace

// Each idx1 node shows its own entries: its counts and its key frames,
// numbered as the file's video entries.
void ShowIdx1(Document& doc, std::int32_t index) {
  const AviState& avi = *doc.avi;
  const AviFileRecord& f = avi.file;
  const Idx1Record r = index >= 0 && static_cast<std::size_t>(index) < avi.idx1.size()
                           ? avi.idx1[static_cast<std::size_t>(index)]
                           : Idx1Record{};
  AppendDescriptionLine(doc, "[ Index Box ]");
  AppendDescriptionLine(doc, kAviRule);
  AppendDescriptionLine(doc, "[Audio]");
  // Counts over the entries: no field of the file holds them.
  AppendUnrangedLine(doc, "   Audio Sample Count  : ", std::to_string(r.audioEntries));
  AppendDescriptionLine(doc, "[Video]");
  AppendUnrangedLine(doc, "   Total Sample Count  : ", std::to_string(r.videoEntries));
  AppendUnrangedLine(doc, "   KeySample Count     : ", std::to_string(r.keyFrames));
  AppendDescriptionLine(doc, kAviRule);
  AppendDescriptionLine(doc, "Key Samples");
  const std::size_t keyEnd = std::min(f.idx1KeyList.size(), r.keyBegin + r.keyFrames);
  const std::span<const std::uint32_t> own(
      f.idx1KeyList.data() + std::min(r.keyBegin, keyEnd), keyEnd - std::min(r.keyBegin, keyEnd));
  LargeVector<KeySample> keys;
  keys.reserve(own.size());
  KeySample widest{};  // the largest number and length: the longest lines
  for (const std::uint32_t v : own) {
    if (v >= f.idx1VideoList.size()) continue;
    const Idx1Entry& e = f.idx1VideoList[v];
    keys.push_back({v, e, AddOffset(r.payloadOffset, std::uint64_t{16} * e.entryIndex)});
    widest.number = std::max(widest.number, v);
    widest.position = std::max(widest.position, keys.back().position);
    widest.entry.dwChunkLength =
        std::max(widest.entry.dwChunkLength, keys.back().entry.dwChunkLength);
  }
  AppendRecordLines(doc.descriptionLines, std::move(keys), kKeySampleLines, KeySampleLine, widest,
                    KeySampleRange);
}

void ShowIndx(Document& doc, std::int32_t stream) {
  const IndxRecord& r = IndxAt(*doc.avi, stream);
  AppendDescriptionLine(doc, "[ Base Index Box ]");
  AppendDescriptionLine(doc, kAviRule);
  FieldCursor(doc)
      .Field(2, "Size of eash Entry  : ", FormatCount16(r.wLongsPerEntry))
      .Field(1, "Sub   Type          : ", IndexSubTypeName(r.bIndexSubType))
      .Field(1, "Index Type          : ", IndexTypeName(r.bIndexType))
      .Field(4, "Entries in Used     : ", FormatCount32(r.nEntriesInUse))
      .Field(4, "Chunk ID            : ", FormatFourCCHex(r.dwChunkId))
      .Field(4, "Resered [0]         : ", FormatCount32(r.dwReserved[0]))
      .Field(4, "Resered [1]         : ", FormatCount32(r.dwReserved[1]))
      .Field(4, "Resered [2]         : ", FormatCount32(r.dwReserved[2]));
  AppendDescriptionLine(doc, kAviRule);
  LargeVector<IndexSlot> slots;
  slots.reserve(r.entries.size());
  IndexSlot widest{};  // the last index and the largest numbers: the longest lines
  for (std::size_t i = 0; i < r.entries.size(); ++i) {
    const IndxEntry& e = r.entries[i];
    // 16-byte entries after the 24-byte header.
    slots.push_back({static_cast<std::uint32_t>(i), e, PayloadRange(doc, 24 + 16 * i, 16).offset});
    widest.index = static_cast<std::uint32_t>(i);
    widest.entry.dwSize = std::max(widest.entry.dwSize, e.dwSize);
    widest.entry.dwDuration = std::max(widest.entry.dwDuration, e.dwDuration);
  }
  AppendRecordLines(doc.descriptionLines, std::move(slots), kIndexSlotLines, IndexSlotLine, widest,
                    IndexSlotRange);
}

namespace {

// The IxHeader of the index chunk whose header is at `at`; none when the
// walk read no whole header there.
const IxHeader* IxHeaderAt(const AviState& avi, FileOffset at) {
  for (const IxHeader& ix : avi.ixHeaders)
    if (ix.offset == at) return &ix;
  return nullptr;
}

// An index of chunks (bIndexType 1) with an offset and a size per entry,
// its entries as far as `present` payload bytes hold them.
bool ListedFromIx(const IxHeader& ix, std::uint64_t present, ListedIndex& out) {
  if (ix.indexType != 1 || ix.longsPerEntry < 2 || ix.longsPerEntry > 16) return false;
  out.stride = 4u * ix.longsPerEntry;
  out.entriesAt = AddOffset(ix.offset, 32);
  out.entries = std::min<std::uint64_t>(
      {ix.entriesInUse, present > 24 ? (present - 24) / out.stride : 0, std::uint64_t{ix.size} / out.stride});
  out.standard = true;
  out.indexId = ix.id;
  out.base = ix.baseOffset;
  out.chunkId = ix.chunkId;
  // AVI_INDEX_2FIELD: each entry gives the second field's offset too.
  out.fields = ix.indexSubType == 1 && ix.longsPerEntry >= 3;
  return true;
}

}  // namespace

// payload: wLongsPerEntry u16, bIndexSubType u8, bIndexType u8,
// nEntriesInUse, dwChunkId, qwBaseOffset u64, dwReserved; then the entries:
// dwOffset (from qwBaseOffset to the chunk's data), dwSize (bit 31 set: no
// key frame) and, in an index of fields, the second field's dwOffset.
void ShowIx(Document& doc, std::int32_t) {
  const IxHeader* ix = doc.fieldOrigin >= 8 ? IxHeaderAt(*doc.avi, doc.fieldOrigin - 8) : nullptr;
  AppendDescriptionLine(doc, "[ Standard Index Chunk ]");
  AppendDescriptionLine(doc, kAviRule);
  if (!ix) return;
  FieldCursor(doc)
      .Field(2, "Size of each Entry  : ", FormatCount16(ix->longsPerEntry))
      .Field(1, "Sub   Type          : ", IndexSubTypeName(ix->indexSubType))
      .Field(1, "Index Type          : ", IndexTypeName(ix->indexType))
      .Field(4, "Entries in Use      : ", FormatCount32(ix->entriesInUse))
      .Field(4, "Chunk ID            : ", FormatFourCCHex(ix->chunkId))
      .Field(8, "Base Offset         : ", FormatHex64(ix->baseOffset))
      .Field(4, "Reserved            : ", FormatCount32(ix->reserved));
  AppendDescriptionLine(doc, kAviRule);
  ListedIndex listed;
  const std::uint64_t present = std::min(doc.fieldPayloadSize, doc.fieldPresentSize);
  if (ListedFromIx(*ix, present, listed))
    AppendStandardIndexLines(doc.descriptionLines, doc.file.fullName, listed);
}

void AppendMoviChunks(Document& doc) {
  const AviState& avi = *doc.avi;
  if (doc.fieldOrigin < 12) return;
  const FileOffset moviAt = doc.fieldOrigin - 12;
  const FileOffset moviType = moviAt + 8;
  const FileOffset end = AddOffset(doc.fieldOrigin, std::min(doc.fieldPayloadSize, doc.fieldPresentSize));
  // The idx1 index that counts from this list (or names its chunks from
  // the start of the file).
  std::vector<ListedIndex> indexes;
  for (const Idx1Record& r : avi.idx1) {
    if (r.moviType != moviType || r.entries == 0) continue;
    ListedIndex x;
    x.entriesAt = r.payloadOffset;
    x.entries = r.entries;
    x.stride = 16;
    x.indexId = FourCC("idx1");
    x.base = r.absolute ? 0 : r.moviType;
    indexes.push_back(x);
  }
  if (!indexes.empty()) {
    AppendDescriptionLine(doc, "Chunks, as idx1 lists them");
    AppendMoviChunkLines(doc.descriptionLines, doc.file.fullName, std::move(indexes),
                         {doc.fieldOrigin, end - doc.fieldOrigin, 0});
    return;
  }
  // Else the standard index chunks in this list, in file order.
  for (const IxHeader& ix : avi.ixHeaders) {
    if (ix.offset < doc.fieldOrigin || ix.offset >= end) continue;
    const std::uint64_t present =
        std::min<std::uint64_t>(ix.size, end - std::min(end, AddOffset(ix.offset, 8)));
    ListedIndex x;
    if (ListedFromIx(ix, present, x)) indexes.push_back(x);
  }
  if (!indexes.empty()) {
    AppendDescriptionLine(doc, "Chunks, as the standard index chunks list them");
    AppendMoviChunkLines(doc.descriptionLines, doc.file.fullName, std::move(indexes),
                         {doc.fieldOrigin, end - doc.fieldOrigin, 0});
    return;
  }
  // Else the chunk headers themselves: the document's scan, or a scan of
  // this list alone.
  std::shared_ptr<const MoviScan> scan = avi.moviScan;
  if (!scan) {
    MoviScanRequest request = MoviScanOf(doc);
    std::erase_if(request.movis, [&](const FileSpan& m) { return m.offset != doc.fieldOrigin; });
    scan = std::make_shared<const MoviScan>(ScanMovi(request));
  }
  const auto& chunks = scan->chunks;
  const auto first = std::lower_bound(chunks.begin(), chunks.end(), doc.fieldOrigin,
                                      [](const ScannedChunk& c, FileOffset v) { return c.offset < v; });
  const auto last = std::lower_bound(first, chunks.end(), end,
                                     [](const ScannedChunk& c, FileOffset v) { return c.offset < v; });
  AppendDescriptionLine(doc, "Chunks, as their headers give them (no index)");
  if (scan->stop != ScanStop::kNone && scan->stoppedAt >= doc.fieldOrigin && scan->stoppedAt < end)
    AppendUnrangedLine(doc, "Scan stopped at ", FormatHexWide(scan->stoppedAt), ": ",
                       ScanStopText(scan->stop));
  AppendScannedChunkLines(doc.descriptionLines, scan, static_cast<std::size_t>(first - chunks.begin()),
                          static_cast<std::size_t>(last - first));
}

}  // namespace tav
