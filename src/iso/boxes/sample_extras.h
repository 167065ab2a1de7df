// The tables and headers today's files carry beside the five sample
// tables: the edit list (edts/elst), composition offsets (ctts, signed in
// version 1) and their shift (cslg), sample dependencies (sdtp), compact
// sample sizes (stz2), padding bits (padb), shadow sync samples (stsh),
// degradation priorities (stdp), sample groups (sbgp/sgpd) and auxiliary
// information sizes and offsets (saiz/saio) and sub-samples (subs), in a
// sample table or a track fragment.
//
// They share one record table: a record holds the box's header words and
// where its entries lie in the entry pool (iso/entry_lists.h); the display
// of each type lists them through its columns.
#pragma once

#include <array>
#include <cstdint>

#include "base/file_span.h"
#include "iso/boxes/entry_lists.h"
#include "iso/walk/record_table.h"

namespace tav {

class Document;
struct BoxHeader;
struct IsoNodeEntry;

struct ListedRecord {
  BoxRef box;
  VersionFlags versionFlags = 0;
  // The header words after the full box word, as each type reads them.
  std::array<std::uint64_t, 4> head{};
  PooledEntries entries;
};

using ListedDecoder = void (*)(const TablePayload& p, ListedRecord& rec, EntryPool& pool);

// The parser of a listed box: its payload decoded by `decode` into the
// record at the listed table's count.
ParseStatus ParseListed(Document& doc, const FileSpan& box, ListedDecoder decode);
template <ListedDecoder Decode>
ParseStatus ParseListedBox(Document& doc, const FileSpan& box) {
  return ParseListed(doc, box, Decode);
}

// Each decodes a box's payload into its record, its entries into the pool.
void DecodeElst(const TablePayload& p, ListedRecord& rec, EntryPool& pool);
void DecodeCtts(const TablePayload& p, ListedRecord& rec, EntryPool& pool);
void DecodeCslg(const TablePayload& p, ListedRecord& rec, EntryPool& pool);
void DecodeSdtp(const TablePayload& p, ListedRecord& rec, EntryPool& pool);
void DecodeStz2(const TablePayload& p, ListedRecord& rec, EntryPool& pool);
// A track's first stz2, when it has no stsz, gives its samples and their bytes.
ParseStatus ParseStz2(Document& doc, const FileSpan& box);
void DecodePadb(const TablePayload& p, ListedRecord& rec, EntryPool& pool);
void DecodeStsh(const TablePayload& p, ListedRecord& rec, EntryPool& pool);
void DecodeStdp(const TablePayload& p, ListedRecord& rec, EntryPool& pool);
void DecodeSbgp(const TablePayload& p, ListedRecord& rec, EntryPool& pool);
void DecodeSgpd(const TablePayload& p, ListedRecord& rec, EntryPool& pool);
void DecodeSaiz(const TablePayload& p, ListedRecord& rec, EntryPool& pool);
void DecodeSaio(const TablePayload& p, ListedRecord& rec, EntryPool& pool);
void DecodeSubs(const TablePayload& p, ListedRecord& rec, EntryPool& pool);

void ShowElst(Document& doc, const IsoNodeEntry& node);
void ShowCtts(Document& doc, const IsoNodeEntry& node);
void ShowCslg(Document& doc, const IsoNodeEntry& node);
void ShowSdtp(Document& doc, const IsoNodeEntry& node);
void ShowStz2(Document& doc, const IsoNodeEntry& node);
void ShowPadb(Document& doc, const IsoNodeEntry& node);
void ShowStsh(Document& doc, const IsoNodeEntry& node);
void ShowStdp(Document& doc, const IsoNodeEntry& node);
void ShowSbgp(Document& doc, const IsoNodeEntry& node);
void ShowSgpd(Document& doc, const IsoNodeEntry& node);
void ShowSaiz(Document& doc, const IsoNodeEntry& node);
void ShowSaio(Document& doc, const IsoNodeEntry& node);
void ShowSubs(Document& doc, const IsoNodeEntry& node);

}  // namespace tav
