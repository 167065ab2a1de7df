// Segments and random access: the segment type (styp), segment and
// subsegment indexes (sidx, ssix), event messages (emsg), producer
// reference times (prft), and the movie fragment random access box (mfra
// with tfra and mfro). Records of the listed table (iso/sample_extras.h).
#pragma once

#include "iso/boxes/sample_extras.h"

namespace tav {

void DecodeStyp(const TablePayload& p, ListedRecord& rec, EntryPool& pool);
void DecodeSidx(const TablePayload& p, ListedRecord& rec, EntryPool& pool);
void DecodeSsix(const TablePayload& p, ListedRecord& rec, EntryPool& pool);
void DecodeEmsg(const TablePayload& p, ListedRecord& rec, EntryPool& pool);
void DecodePrft(const TablePayload& p, ListedRecord& rec, EntryPool& pool);
void DecodeTfra(const TablePayload& p, ListedRecord& rec, EntryPool& pool);
void DecodeMfro(const TablePayload& p, ListedRecord& rec, EntryPool& pool);

void ShowStyp(Document& doc, const IsoNodeEntry& node);
void ShowSidx(Document& doc, const IsoNodeEntry& node);
void ShowSsix(Document& doc, const IsoNodeEntry& node);
void ShowEmsg(Document& doc, const IsoNodeEntry& node);
void ShowPrft(Document& doc, const IsoNodeEntry& node);
void ShowTfra(Document& doc, const IsoNodeEntry& node);
void ShowMfro(Document& doc, const IsoNodeEntry& node);

// The most payload bytes a box of varying layout keeps for its display.
inline constexpr std::uint64_t kKeptPayloadCap = 64 * 1024;

}  // namespace tav
