// The initial object descriptor box and the mpod track reference.
#include "iso/boxes/object_descriptors.h"

#include "core/document.h"
#include "iso/walk/display.h"
#include "output/format.h"

namespace tav {
namespace {

constexpr std::uint8_t kInitialObjectDescriptorTag = 0x10;
constexpr std::uint8_t kEsIdIncTag = 0x0E;

}  // namespace

// payload: version/flags, tag 0x10, expandable length, OD ID word u16, five
// profile level bytes, then descriptors. ES_ID_Inc descriptors (tag 0x0E,
// length, track ID u32) are found by scanning the rest byte by byte.
ParseStatus ParseIods(Document& doc, const FileSpan& box) {
  const ByteView p = ReadPayload(doc, box);
  if (p.empty()) return ParseStatus::kReadFailed;
  IodsRecord& r = Iso(doc).tables.iodsTable.Current();
  r.versionFlags = MakeVersionFlags(p.u32be(0));
  r.tag = p.u8(4);
  if (r.tag != kInitialObjectDescriptorTag) return ParseStatus::kStopped;
  const DescriptorLength length = ReadDescriptorLength(p, 5);
  r.sizeOfInstance = length.raw;
  r.sizeBytes = static_cast<std::uint8_t>(length.bytes);
  const std::uint64_t idPos = 5 + std::uint64_t{length.bytes};
  r.odId = p.u16be(idPos);
  for (std::size_t i = 0; i < r.profileLevels.size(); ++i) r.profileLevels[i] = p.u8(idPos + 2 + i);
  std::uint64_t pos = idPos + 2 + r.profileLevels.size();
  while (pos < p.size()) {
    if (p.u8(pos) != kEsIdIncTag) {
      ++pos;
      continue;
    }
    const DescriptorLength incLength = ReadDescriptorLength(p, pos + 1);
    const std::uint64_t trackIdPos = pos + 1 + incLength.bytes;
    // Room for four; a further descriptor is stepped over like the others.
    if (r.esIdIncCount < kMaxEsIdInc)
      r.esIdInc[r.esIdIncCount++] = {kEsIdIncTag, incLength.raw, p.u32be(trackIdPos),
                                     static_cast<std::uint32_t>(pos),
                                     static_cast<std::uint8_t>(incLength.bytes)};
    pos = trackIdPos + 4;
  }
  return ParseStatus::kDone;
}

// payload: track IDs, u32 each, to the end of the box (no version/flags)
ParseStatus ParseMpod(Document& doc, const FileSpan& box) {
  const ByteView p = ReadPayload(doc, box);
  if (p.empty()) return ParseStatus::kReadFailed;
  MpodRecord& r = Iso(doc).tables.mpodTable.Current();
  r.trackIds.clear();
  r.trackIds.reserve(p.size() / 4);
  for (std::uint64_t pos = 0; p.has(pos, 4); pos += 4) r.trackIds.push_back(p.u32be(pos));
  return ParseStatus::kDone;
}

void ShowIods(Document& doc, const IsoNodeEntry& node) {
  const IodsRecord& r = Iso(doc).tables.iodsTable.At(node.tableIndex);
  ShowVersionFlags(doc, r.versionFlags);
  FieldCursor fields(doc, 4);
  fields.Field(1, "IOD Type Tag  : ", FormatCount8(r.tag))
      .Field(r.sizeBytes, "sizeOfInstance:", FormatCount8(r.sizeOfInstance))
      .Field(2, "OD ID         : ", FormatCount16(r.odId));
  static constexpr const char* kProfileLabels[] = {
      "OD Profile Level      : ", "Scen Profile Level    : ", "Audio Profile Level   : ",
      "Video Profile Level   : ", "Graphics Profile Level: "};
  for (std::size_t i = 0; i < r.profileLevels.size(); ++i)
    fields.Field(1, kProfileLabels[i], FormatCount8(r.profileLevels[i]));
  for (std::uint32_t i = 0; i < r.esIdIncCount && i < r.esIdInc.size(); ++i) {
    const EsIdIncEntry& e = r.esIdInc[i];
    AppendDescriptionLine(doc, "--- ES ID Tag --------------------------");
    FieldCursor(doc, e.tagAt)
        .Field(1, "   ES ID         : ", FormatCount8(e.tag))
        .Field(e.sizeBytes, "   sizeOfInstance: ", FormatCount8(e.sizeOfInstance))
        .Field(4, "   Track ID      : ", FormatCount32(e.trackId));
  }
}

void ShowMpod(Document& doc, const IsoNodeEntry& node) {
  FieldCursor fields(doc);
  for (std::uint32_t trackId : Iso(doc).tables.mpodTable.At(node.tableIndex).trackIds)
    fields.Field(4, "   Track ID : ", FormatCount32(trackId));
}

}  // namespace tav
