// Displays of the idx1 index and the OpenDML super index.
#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "avi/code_tables.h"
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

}  // namespace tav
