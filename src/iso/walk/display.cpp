// The ISO display dispatch: header lines, separator, the box's own lines
// and the dump of its bytes.
#include "iso/walk/display.h"

#include <algorithm>

#include "core/document.h"
#include "core/hexdump.h"
#include "iso/boxes/codec_entries.h"
#include "iso/boxes/headers.h"
#include "iso/boxes/media_info.h"
#include "iso/boxes/metadata.h"
#include "iso/boxes/object_descriptors.h"
#include "iso/boxes/stbl.h"
#include "iso/boxes/user_data.h"
#include "iso/iso.h"
#include "iso/walk/boxes.h"
#include "iso/walk/walk.h"
#include "output/format.h"

namespace tav {
// The display of a box: the row of its type in its container's type.
IsoDisplay FindIsoDisplay(const Document& doc, const IsoNodeEntry& node) {
  const IsoNodeEntry parent = LookupBoxNode(doc, node.parent);
  std::uint32_t parentType = node.parent > 0 ? parent.type : kFileLevel;
  // The items of an ilst are of any type: the rows of their children name
  // them all as one.
  if (parent.parent > 0 && LookupBoxNode(doc, parent.parent).type == FourCC("ilst"))
    parentType = kIlstItem;
  const BoxRow* row = doc.iso->boxes->Find(parentType, node.type);
  if (row) return row->show;
  // An entry of no row of its own read as an entry of its track's media,
  // and the boxes inside it, shown as the walk read them.
  const auto& byMedia = doc.iso->entriesByMedia;
  const auto as = [&](std::uint32_t type) {
    for (const auto& e : byMedia)
      if (e.first == type) return e.second;
    return std::uint32_t{0};
  };
  if (parentType == FourCC("stsd")) {
    const std::uint32_t media = as(node.type);
    if (media == kAnyVisualEntry) return ShowCodecVisualEntry;
    if (media == kAnyAudioEntry) return ShowCodecAudioEntry;
    return nullptr;
  }
  if (node.parent > 0 && parent.parent > 0 &&
      LookupBoxNode(doc, parent.parent).type == FourCC("stsd")) {
    if (const std::uint32_t media = as(parentType)) {
      row = doc.iso->boxes->Find(media, node.type);
      return row ? row->show : nullptr;
    }
  }
  return nullptr;
}

// The start offset is a position, not a field; the size line shows the
// size field (the 64-bit one after the type in that form), the type line
// the type.
void ShowBoxHeader(Document& doc, FileOffset offset, std::uint64_t size, std::uint32_t type,
                   std::uint32_t headerSize) {
  AppendDescriptionLine(doc, "Start offset : " + FormatCount64(offset));
  const ByteRange sizeField = headerSize == kLargeBoxHeaderSize
                                  ? ByteRange{AddOffset(offset, 8), 8}
                                  : ByteRange{offset, 4};
  AppendField(doc, sizeField, "Box Size : ", FormatCount64(size));
  AppendField(doc, {AddOffset(offset, 4), 4}, "Box Type : ", FormatFourCCHex(type));
}

// The full box word at payload bytes 0 to 3: the version its first byte,
// the flags the other three.
void ShowVersionFlags(Document& doc, VersionFlags versionFlags) {
  AppendPayloadField(doc, 0, 1, "version  : ", FormatCount8(VersionOf(versionFlags)));
  AppendPayloadField(doc, 1, 3, "flags    : ", FormatCount24(FlagsOf(versionFlags)));
}

// The letters are 5-bit fields of the 16-bit language field at `at`.
void ShowLanguageLetters(Document& doc, PackedLanguage language, std::uint64_t at) {
  static constexpr const char* kLabels[] = {
      "   Language0  : ", "   Language1  : ", "   Language2  : "};
  // Letter 0 is in byte 0 (bits 14-10), letter 1 across both, letter 2 in byte 1.
  static constexpr std::uint64_t kFirst[] = {0, 0, 1};
  static constexpr std::uint64_t kWidth[] = {1, 2, 1};
  for (int i = 0; i < 3; ++i)
    AppendPayloadField(doc, at + kFirst[i], kWidth[i], kLabels[i],
                       FormatBitField(language.letter(i), 5));
}

void ShowIsoNode(Document& doc, int n, std::string_view) {
  const IsoNodeEntry node = LookupBoxNode(doc, n);
  doc.ui.DescriptionClear();
  if (n == 0) {
    ShowIsoSummary(doc, doc.file.formatFlags);
    return;
  }
  doc.ui.SetOffsetEditText(FormatHexPlain(node.offset));
  const FileSpan span = node.span();
  doc.fieldOrigin = span.payloadOffset();
  doc.fieldPayloadSize = span.payloadSize();
  // The bytes present: up to the end of the file and of every container.
  FileOffset end = std::min<FileOffset>(AddOffset(node.offset, node.size), doc.file.fileSize);
  for (int up = node.parent; up > 0;) {
    const IsoNodeEntry container = LookupBoxNode(doc, up);
    end = std::min(end, AddOffset(container.offset, container.size));
    up = container.parent;
  }
  doc.fieldPresentSize = end > doc.fieldOrigin ? end - doc.fieldOrigin : 0;
  ShowBoxHeader(doc, node.offset, node.size, node.type, span.headerSize);
  AppendDescriptionLine(doc, kSeparatorLine);
  if (const IsoDisplay display = FindIsoDisplay(doc, node)) display(doc, node);
  ShowDescription(doc);
  HexDump(doc, node.offset, node.size);
}

}  // namespace tav
