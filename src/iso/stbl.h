// The sample table walk: the sample description with its sample entries,
// their codec configuration and descriptor boxes, and the five sample
// tables. The parsers read the file and fill the records; the displays read
// the record of a selected node.
#pragma once

#include <cstdint>

#include "core/registry.h"
#include "iso/walk.h"

namespace tav {

class Document;

// Walks the children of one stbl box; the caller added its node.
int WalkStbl(Document& doc, const FileSpan& box);

// Each reads its box and fills the record at its table's count (or the
// file's single record of its kind). Status 1 ran to the end, 0 stopped at a
// header that is no box or an unexpected tag, -1 a read failed.
int ParseStsd(Document& doc, const FileSpan& box);
int ParseMp4v(Document& doc, const FileSpan& box);
int ParseAvc1(Document& doc, const FileSpan& box);
int ParseS263(Document& doc, const FileSpan& box);
int ParseMp4a(Document& doc, const FileSpan& box);
int ParseSamr(Document& doc, const FileSpan& box);
int ParseSevc(Document& doc, const FileSpan& box);
int ParseMp4s(Document& doc, const FileSpan& box);
int ParseAvcC(Document& doc, const FileSpan& box);
int ParseDevc(Document& doc, const FileSpan& box);
// An esds under mp4v or mp4s, and under mp4a.
int ParseEsds(Document& doc, const FileSpan& box);
int ParseAudioEsds(Document& doc, const FileSpan& box);
int ParseStsz(Document& doc, const FileSpan& box);
int ParseStts(Document& doc, const FileSpan& box);
int ParseStsc(Document& doc, const FileSpan& box);
int ParseStco(Document& doc, const FileSpan& box);
int ParseCo64(Document& doc, const FileSpan& box);
int ParseStss(Document& doc, const FileSpan& box);

void ShowStsd(Document& doc, const IsoNodeEntry& node);
void ShowMp4v(Document& doc, const IsoNodeEntry& node);
void ShowAvc1(Document& doc, const IsoNodeEntry& node);
void ShowS263(Document& doc, const IsoNodeEntry& node);
void ShowMp4a(Document& doc, const IsoNodeEntry& node);
void ShowSamr(Document& doc, const IsoNodeEntry& node);
void ShowSevc(Document& doc, const IsoNodeEntry& node);
void ShowMp4s(Document& doc, const IsoNodeEntry& node);
void ShowAvcC(Document& doc, const IsoNodeEntry& node);
void ShowD263(Document& doc, const IsoNodeEntry& node);
void ShowDamr(Document& doc, const IsoNodeEntry& node);
void ShowDevc(Document& doc, const IsoNodeEntry& node);
void ShowEsds(Document& doc, const IsoNodeEntry& node);
void ShowStsz(Document& doc, const IsoNodeEntry& node);
void ShowStts(Document& doc, const IsoNodeEntry& node);
void ShowStsc(Document& doc, const IsoNodeEntry& node);
void ShowStco(Document& doc, const IsoNodeEntry& node);
void ShowCo64(Document& doc, const IsoNodeEntry& node);
void ShowStss(Document& doc, const IsoNodeEntry& node);

}  // namespace tav
