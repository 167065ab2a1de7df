// Display dispatch of AVI nodes: header lines, the chunk's own lines, then
// a hex dump of the chunk with its header.
#include "avi/display.h"

#include <algorithm>
#include <iterator>

#include "avi/avi.h"
#include "avi/chunks.h"
#include "avi/tables.h"
#include "base/bytes.h"
#include "core/document.h"
#include "core/hexdump.h"
#include "output/format.h"

namespace tav {
namespace {

constexpr std::uint32_t kRiff = FourCC("RIFF");
constexpr std::uint32_t kList = FourCC("LIST");

// The display of a node: a RIFF or LIST node by its form or list type, a
// chunk by its row in its container's rules.
ShowFn FindDisplay(const Document& doc, const AviNodeEntry& entry) {
  if (entry.type == kRiff && entry.listType != 0) return ShowRiff;
  if (entry.type == kList && entry.listType != 0) {
    const ListRule* rule = FindListRule(entry.listType);
    return rule ? rule->show : nullptr;
  }
  if (entry.parent <= 0) return nullptr;  // JUNK at the top of the file
  const AviNodeEntry container = LookupChunkNode(doc, entry.parent);
  const ContainerRules* rules = nullptr;
  if (container.type == kRiff) {
    rules = &RiffFormRules();
  } else if (const ListRule* list = FindListRule(container.listType)) {
    rules = list->rules;
  }
  const ChunkRow* row = rules ? FindChunkRow(*rules, entry.type) : nullptr;
  return row ? row->show : nullptr;
}

}  // namespace

void ShowChunkHeader(Document& doc, const AviNodeEntry& entry) {
  AppendDescriptionParts(doc, "Start offset : ", FormatCount64(entry.offset));
  if (entry.listType != 0) {
    AppendDescriptionParts(doc, "Group ID     : ", FormatFourCCHex(entry.type));
    AppendDescriptionParts(doc, "Group Size   : ", FormatCount32(entry.size));
    AppendDescriptionParts(doc, "Type         : ", FormatFourCCHex(entry.listType));
  } else {
    AppendDescriptionParts(doc, "Chunk ID     : ", FormatFourCCHex(entry.type));
    AppendDescriptionParts(doc, "Chunk Size   : ", FormatCount32(entry.size));
  }
}

void ShowAviNode(Document& doc, int n, std::string_view) {
  doc.ui.DescriptionClear();
  if (n == 0) {
    ShowAviSummary(doc, doc.file.formatFlags);
    return;
  }
  const AviNodeEntry entry = LookupChunkNode(doc, n);
  const FileSpan run = EmptyRunOf(*doc.avi, entry);
  // The chunk with its 8-byte header; saturating, so a size near 0xFFFFFFFF
  // does not wrap to a few bytes. A run of empty chunks: the whole run.
  const std::uint64_t chunkBytes =
      run.size ? run.size : entry.size > 0xFFFFFFFFu - 8 ? 0xFFFFFFFFu : entry.size + 8;
  doc.ui.SetOffsetEditText(FormatHexPlain(entry.offset));
  doc.ui.SetSizeEditText(FormatHexPlain(std::min<std::uint64_t>(chunkBytes, kMaxDumpSize)));
  ShowChunkHeader(doc, entry);
  AppendDescriptionLine(doc, kAviRule);
  if (run.size) {
    AppendDescriptionParts(doc, "Empty chunks : ", FormatCount64(run.size / 8));
    AppendDescriptionParts(doc, "Zero bytes   : ", FormatCount64(run.size));
  } else if (const ShowFn show = FindDisplay(doc, entry)) {
    show(doc, entry.tableIndex);
  }
  ShowDescription(doc);
  HexDump(doc, entry.offset, chunkBytes);
}

}  // namespace tav
