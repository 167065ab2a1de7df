// The ISO display dispatch: header lines, separator, the box's own lines
// and the dump of its bytes.
#include "iso/display.h"

#include "iso/boxes.h"

#include "core/document.h"
#include "core/hexdump.h"
#include "iso/headers.h"
#include "iso/iso.h"
#include "iso/media_info.h"
#include "iso/object_descriptors.h"
#include "iso/stbl.h"
#include "iso/user_data.h"
#include "iso/walk.h"
#include "output/format.h"

namespace tav {
// The display of a box: the row of its type in its container's type.
IsoDisplay FindIsoDisplay(const Document& doc, const IsoNodeEntry& node) {
  // Node index 0 is the root, so a box whose parent is 0 sits at file level and is looked up under
  // kFileLevel; the parent entry read here is then not used.
  const IsoNodeEntry parent = LookupBoxNode(doc, node.parent);
  const std::uint32_t parentType = node.parent > 0 ? parent.type : kFileLevel;
  // Rows are keyed by container type and box type, so one box type can have different displays in
  // different containers; no row gives nullptr, and then only the header lines are shown.
  const BoxRow* row = doc.iso->boxes->Find(parentType, node.type);
  return row ? row->show : nullptr;
}

void ShowBoxHeader(Document& doc, FileOffset offset, std::uint64_t size, std::uint32_t type) {
  AppendDescriptionParts(doc, "Start offset : ", FormatCount64(offset));
  AppendDescriptionParts(doc, "Box Size : ", FormatCount64(size));
  AppendDescriptionParts(doc, "Box Type : ", FormatFourCCHex(type));
}

void ShowVersionFlags(Document& doc, VersionFlags versionFlags) {
  AppendDescriptionParts(doc, "version  : ", FormatCount8(VersionOf(versionFlags)));
  AppendDescriptionParts(doc, "flags    : ", FormatCount24(FlagsOf(versionFlags)));
}

void ShowLanguageLetters(Document& doc, PackedLanguage language) {
  static constexpr const char* kLabels[] = {
      "   Language0  : ", "   Language1  : ", "   Language2  : "};
  for (int i = 0; i < 3; ++i)
    AppendDescriptionParts(doc, kLabels[i], FormatBitField(language.letter(i), 5));
}

void ShowIsoNode(Document& doc, int n, std::string_view) {
  const IsoNodeEntry node = LookupBoxNode(doc, n);
  doc.ui.DescriptionClear();
  // The root has no box: it shows the file summary instead and gets no header, offset text or hex
  // dump.
  if (n == 0) {
    ShowIsoSummary(doc, doc.file.formatFlags);
    return;
  }
  doc.ui.SetOffsetEditText(FormatHexPlain(node.offset));
  ShowBoxHeader(doc, node.offset, node.size, node.type);
  AppendDescriptionLine(doc, kSeparatorLine);
  // The box's own lines come after the header and separator, and ShowDescription runs only once
  // every line is appended.
  if (const IsoDisplay display = FindIsoDisplay(doc, node)) display(doc, node);
  ShowDescription(doc);
  // The dump spans the whole box from its start offset, header bytes included.
  HexDump(doc, node.offset, node.size);
}

}  // namespace tav
