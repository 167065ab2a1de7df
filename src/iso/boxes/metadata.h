// Metadata: the meta box (a full box in ISO files, a plain container in
// QuickTime's), its handler, the item list (ilst) with its items of any
// type and their data, mean and name boxes, and the keys box. Records of
// the listed table (iso/sample_extras.h).
#pragma once

#include "iso/boxes/sample_extras.h"

namespace tav {

// The parent type the box rows give the children of an ilst item: items
// are of any type ("©nam", "covr", "----", or a key's number).
inline constexpr std::uint32_t kIlstItem = 0x696C7369;  // "ilsi"

// The walk's actions.
void MetaChild(Document& doc, const BoxHeader& child, int parent);
void MetaHdlrChild(Document& doc, const BoxHeader& child, int parent);
void IlstChild(Document& doc, const BoxHeader& child, int parent);
void IlstDataChild(Document& doc, const BoxHeader& child, int parent);

void DecodeMeanName(const TablePayload& p, ListedRecord& rec, EntryPool& pool);
void DecodeKeys(const TablePayload& p, ListedRecord& rec, EntryPool& pool);

void ShowMeta(Document& doc, const IsoNodeEntry& node);
void ShowIlstData(Document& doc, const IsoNodeEntry& node);
void ShowMeanName(Document& doc, const IsoNodeEntry& node);
void ShowKeys(Document& doc, const IsoNodeEntry& node);

}  // namespace tav
