// Display dispatch of AVI nodes: header lines, the chunk's own lines, then
// a hex dump of the chunk with its header.
#include "avi/display.h"

#include <algorithm>
#include <iterator>

#include "avi/avi.h"
#include "core/bytes.h"
#include "core/document.h"
#include "core/hexdump.h"
#include "output/format.h"

namespace tav {
namespace {

constexpr std::uint32_t kList = FourCC("LIST");

using ShowFn = void (*)(Document&, std::int32_t);

// The display of a node by its type; for LIST nodes also by list type.
struct DisplayRow {
  std::uint32_t type;
  std::uint32_t listType;  // LIST rows only
  ShowFn show;
};

constexpr DisplayRow kDisplays[] = {
    {FourCC("RIFF"), 0, ShowRiff},           {kList, FourCC("hdrl"), ShowHdrlBanner},
    {kList, FourCC("strl"), ShowStrlBanner}, {kList, FourCC("odml"), ShowOdmlBanner},
    {kList, FourCC("INFO"), ShowInfoBanner}, {kList, FourCC("movi"), ShowMoviBanner},
    {FourCC("avih"), 0, ShowAvih},           {FourCC("strh"), 0, ShowStrh},
    {FourCC("strf"), 0, ShowStrf},           {FourCC("strd"), 0, ShowStrdBanner},
    {FourCC("strn"), 0, ShowStrn},           {FourCC("dmlh"), 0, ShowDmlh},
    {FourCC("ISFT"), 0, ShowIsft},           {FourCC("idx1"), 0, ShowIdx1},
    {FourCC("indx"), 0, ShowIndx},
};

ShowFn FindDisplay(const AviNodeEntry& entry) {
  const auto it =
      std::find_if(std::begin(kDisplays), std::end(kDisplays), [&](const DisplayRow& r) {
        return r.type == entry.type && (r.type != kList || r.listType == entry.listType);
      });
  return it == std::end(kDisplays) ? nullptr : it->show;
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
  // The chunk with its 8-byte header; saturating, so a size near 0xFFFFFFFF
  // does not wrap to a few bytes.
  const std::uint32_t chunkBytes = entry.size > 0xFFFFFFFFu - 8 ? 0xFFFFFFFFu : entry.size + 8;
  doc.ui.SetOffsetEditText(FormatHexPlain(entry.offset));
  doc.ui.SetSizeEditText(FormatHexPlain(entry.size > kMaxDumpSize ? kMaxDumpSize : chunkBytes));
  ShowChunkHeader(doc, entry);
  AppendDescriptionLine(doc, kAviRule);
  if (const ShowFn show = FindDisplay(entry)) show(doc, entry.tableIndex);
  ShowDescription(doc);
  HexDump(doc, entry.offset, chunkBytes);
}

}  // namespace tav
