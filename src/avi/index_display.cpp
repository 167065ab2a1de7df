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

std::string KeySampleLine(const KeySample& k, std::size_t field) {
  const Idx1Entry& e = k.entry;
  switch (field) {
    case 0:
      return "Sample " + FormatEntryNumber(static_cast<std::int32_t>(k.number)) + "(" +
             FormatHexWide(k.position) + ")";
    case 1:
      return "   CkID     : " + FormatFourCC(e.ckid);
    case 2:
      return "   Flags    : " + FormatHex32(e.dwFlags);
    case 3:
      return "   Chunk Offset : " + FormatHex32(e.dwChunkOffset);
    default:
      return "   Chunk Length : " + FormatCount32(e.dwChunkLength);
  }
}

// An entry of a super index with its place in the index.
struct IndexSlot {
  std::uint32_t index;
  IndxEntry entry;
};

constexpr std::size_t kIndexSlotLines = 4;

std::string IndexSlotLine(const IndexSlot& s, std::size_t field) {
  switch (field) {
    case 0:
      return "Index" + FormatIndex(static_cast<std::int32_t>(s.index));
    case 1:
      return "    Offset   :  " + FormatHex64(s.entry.qwOffset);
    case 2:
      return "    Size     :  " + FormatCount32(s.entry.dwSize);
    default:
      return "    Duration :  " + FormatCount32(s.entry.dwDuration);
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
  AppendDescriptionParts(doc, "   Audio Sample Count  : ", std::to_string(r.audioEntries));
  AppendDescriptionLine(doc, "[Video]");
  AppendDescriptionParts(doc, "   Total Sample Count  : ", std::to_string(r.videoEntries));
  AppendDescriptionParts(doc, "   KeySample Count     : ", std::to_string(r.keyFrames));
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
  AppendRecordLines(doc.descriptionLines, std::move(keys), kKeySampleLines, KeySampleLine, widest);
}

void ShowIndx(Document& doc, std::int32_t stream) {
  const IndxRecord& r = IndxAt(*doc.avi, stream);
  AppendDescriptionLine(doc, "[ Base Index Box ]");
  AppendDescriptionLine(doc, kAviRule);
  AppendDescriptionParts(doc, "Size of eash Entry  : ", FormatCount16(r.wLongsPerEntry));
  AppendDescriptionParts(doc, "Sub   Type          : ", IndexSubTypeName(r.bIndexSubType));
  AppendDescriptionParts(doc, "Index Type          : ", IndexTypeName(r.bIndexType));
  AppendDescriptionParts(doc, "Entries in Used     : ", FormatCount32(r.nEntriesInUse));
  AppendDescriptionParts(doc, "Chunk ID            : ", FormatFourCCHex(r.dwChunkId));
  AppendDescriptionParts(doc, "Resered [0]         : ", FormatCount32(r.dwReserved[0]));
  AppendDescriptionParts(doc, "Resered [1]         : ", FormatCount32(r.dwReserved[1]));
  AppendDescriptionParts(doc, "Resered [2]         : ", FormatCount32(r.dwReserved[2]));
  AppendDescriptionLine(doc, kAviRule);
  LargeVector<IndexSlot> slots;
  slots.reserve(r.entries.size());
  IndexSlot widest{};  // the last index and the largest numbers: the longest lines
  for (std::size_t i = 0; i < r.entries.size(); ++i) {
    const IndxEntry& e = r.entries[i];
    slots.push_back({static_cast<std::uint32_t>(i), e});
    widest.index = static_cast<std::uint32_t>(i);
    widest.entry.dwSize = std::max(widest.entry.dwSize, e.dwSize);
    widest.entry.dwDuration = std::max(widest.entry.dwDuration, e.dwDuration);
  }
  AppendRecordLines(doc.descriptionLines, std::move(slots), kIndexSlotLines, IndexSlotLine, widest);
}

}  // namespace tav
