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
int WalkStbl(Document& doc, std::uint32_t offset, std::uint32_t size,
             std::uint32_t headerSize = kBoxHeaderSize);

// Each reads its box and fills the record at its table's count (or the
// file's single record of its kind). Status 1 ran to the end, 0 stopped at a
// header that is no box or an unexpected tag, -1 a read failed.
int ParseStsd(Document& doc, std::uint32_t offset, std::uint32_t size,
              std::uint32_t headerSize = kBoxHeaderSize);
int ParseMp4v(Document& doc, std::uint32_t offset, std::uint32_t size,
              std::uint32_t headerSize = kBoxHeaderSize);
int ParseAvc1(Document& doc, std::uint32_t offset, std::uint32_t size,
              std::uint32_t headerSize = kBoxHeaderSize);
int ParseS263(Document& doc, std::uint32_t offset, std::uint32_t size,
              std::uint32_t headerSize = kBoxHeaderSize);
int ParseMp4a(Document& doc, std::uint32_t offset, std::uint32_t size,
              std::uint32_t headerSize = kBoxHeaderSize);
int ParseSamr(Document& doc, std::uint32_t offset, std::uint32_t size,
              std::uint32_t headerSize = kBoxHeaderSize);
int ParseSevc(Document& doc, std::uint32_t offset, std::uint32_t size,
              std::uint32_t headerSize = kBoxHeaderSize);
int ParseMp4s(Document& doc, std::uint32_t offset, std::uint32_t size,
              std::uint32_t headerSize = kBoxHeaderSize);
int ParseAvcC(Document& doc, std::uint32_t offset, std::uint32_t size,
              std::uint32_t headerSize = kBoxHeaderSize);
int ParseDevc(Document& doc, std::uint32_t offset, std::uint32_t size,
              std::uint32_t headerSize = kBoxHeaderSize);
// An esds under mp4v or mp4s, and under mp4a.
int ParseEsds(Document& doc, std::uint32_t offset, std::uint32_t size,
              std::uint32_t headerSize = kBoxHeaderSize);
int ParseAudioEsds(Document& doc, std::uint32_t offset, std::uint32_t size,
                   std::uint32_t headerSize = kBoxHeaderSize);
int ParseStsz(Document& doc, std::uint32_t offset, std::uint32_t size,
              std::uint32_t headerSize = kBoxHeaderSize);
int ParseStts(Document& doc, std::uint32_t offset, std::uint32_t size,
              std::uint32_t headerSize = kBoxHeaderSize);
int ParseStsc(Document& doc, std::uint32_t offset, std::uint32_t size,
              std::uint32_t headerSize = kBoxHeaderSize);
int ParseStco(Document& doc, std::uint32_t offset, std::uint32_t size,
              std::uint32_t headerSize = kBoxHeaderSize);
int ParseStss(Document& doc, std::uint32_t offset, std::uint32_t size,
              std::uint32_t headerSize = kBoxHeaderSize);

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
void ShowStss(Document& doc, const IsoNodeEntry& node);

}  // namespace tav
