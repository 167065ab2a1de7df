// Displays of the idx1 index and the OpenDML super index.
#include <string>

#include "avi/code_tables.h"
#include "avi/display.h"
#include "avi/tables.h"
#include "core/document.h"
#include "output/format.h"

namespace tav {

void ShowIdx1(Document& doc, std::int32_t) {
  const AviFileRecord& f = doc.avi->file;
  AppendDescriptionLine(doc, "[ Index Box ]");
  AppendDescriptionLine(doc, kAviRule);
  AppendDescriptionLine(doc, "[Audio]");
  AppendDescriptionParts(doc, "   Audio Sample Count  : ", std::to_string(f.audioEntryCount));
  AppendDescriptionLine(doc, "[Video]");
  AppendDescriptionParts(doc, "   Total Sample Count  : ", std::to_string(f.videoEntryCount));
  AppendDescriptionParts(doc, "   KeySample Count     : ", std::to_string(f.keyFrameCount));
  AppendDescriptionLine(doc, kAviRule);
  AppendDescriptionLine(doc, "Key Samples");
  for (const std::uint32_t v : f.idx1KeyList) {
    if (v >= f.idx1VideoList.size()) continue;
    const Idx1Entry& e = f.idx1VideoList[v];
    AppendDescriptionParts(doc, "Sample ", FormatEntryNumber(static_cast<std::int32_t>(v)), "(",
                           FormatHex32(e.entryPosition), ")");
    AppendDescriptionParts(doc, "   CkID     : ", FormatFourCC(e.ckid));
    AppendDescriptionParts(doc, "   Flags    : ", FormatHex32(e.dwFlags));
    AppendDescriptionParts(doc, "   Chunk Offset : ", FormatHex32(e.dwChunkOffset));
    AppendDescriptionParts(doc, "   Chunk Length : ", FormatCount32(e.dwChunkLength));
  }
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
  for (std::size_t i = 0; i < r.entries.size(); ++i) {
    const IndxEntry& e = r.entries[i];
    AppendDescriptionParts(doc, "Index", FormatIndex(static_cast<std::int32_t>(i)));
    AppendDescriptionParts(doc,
                           "    Offset   :  ", FormatHex64(static_cast<std::uint32_t>(e.qwOffset)));
    AppendDescriptionParts(doc, "    Size     :  ", FormatCount32(e.dwSize));
    AppendDescriptionParts(doc, "    Duration :  ", FormatCount32(e.dwDuration));
  }
}

}  // namespace tav
