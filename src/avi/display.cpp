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
// chunk by its row in its container.
ShowFn FindDisplay(const Document& doc, const AviNodeEntry& entry) {
  if (entry.type == kRiff && entry.listType != 0) return ShowRiff;
  if (entry.type == kList && entry.listType != 0) {
    const ListRule* rule = FindListRule(entry.listType);
    return rule ? rule->show : nullptr;
  }
  if (entry.parent <= 0) return nullptr;  // JUNK at the top of the file
  const ChunkRow* row = FindChunkRow(ContainerOf(LookupChunkNode(doc, entry.parent)), entry.type);
  return row ? row->show : nullptr;
}

}  // namespace

// The start offset is a position, not a field; the other lines show the
// id, size and list-type fields of the header.
void ShowChunkHeader(Document& doc, const AviNodeEntry& entry, bool listLeaf) {
  AppendDescriptionLine(doc, "Start offset : " + FormatCount64(entry.offset));
  const ByteRange id{entry.offset, 4}, size{AddOffset(entry.offset, 4), 4};
  if (listLeaf) {
    // A list the walk does not enter stands at its type field: no size of its own.
    AppendField(doc, id, "Chunk ID     : ", FormatFourCCHex(entry.type));
    AppendDescriptionParts(doc, "Chunk Size   : ", FormatCount32(entry.size));
  } else if (entry.listType != 0) {
    AppendField(doc, id, "Group ID     : ", FormatFourCCHex(entry.type));
    AppendField(doc, size, "Group Size   : ", FormatCount32(entry.size));
    AppendField(doc, {AddOffset(entry.offset, 8), 4}, "Type         : ",
                FormatFourCCHex(entry.listType));
  } else {
    AppendField(doc, id, "Chunk ID     : ", FormatFourCCHex(entry.type));
    AppendField(doc, size, "Chunk Size   : ", FormatCount32(entry.size));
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
  // A chunk's fields follow its 8-byte header; a list's its list type.
  const FileSpan span = entry.span();
  doc.fieldOrigin = span.payloadOffset();
  doc.fieldPayloadSize = span.payloadSize();
  // The bytes present: up to the end of the file and of every container.
  FileOffset end = std::min<FileOffset>(AddOffset(entry.offset, chunkBytes), doc.file.fileSize);
  for (int up = entry.parent; up > 0;) {
    const AviNodeEntry container = LookupChunkNode(doc, up);
    end = std::min(end, AddOffset(container.offset, std::uint64_t{container.size} + 8));
    up = container.parent;
  }
  doc.fieldPresentSize = end > doc.fieldOrigin ? end - doc.fieldOrigin : 0;
  const auto& leaves = doc.avi->listLeafNodes;
  ShowChunkHeader(doc, entry, std::binary_search(leaves.begin(), leaves.end(), n - 1));
  AppendDescriptionLine(doc, kAviRule);
  if (run.size) {
    // Counted over the run's headers: no field of the file holds them.
    AppendUnrangedLine(doc, "Empty chunks : ", FormatCount64(run.size / 8));
    AppendUnrangedLine(doc, "Zero bytes   : ", FormatCount64(run.size));
  } else if (const ShowFn show = FindDisplay(doc, entry)) {
    show(doc, entry.tableIndex);
  }
  ShowDescription(doc);
  HexDump(doc, entry.offset, chunkBytes);
}

}  // namespace tav
