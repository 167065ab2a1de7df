// Protected media: the encrypted sample entries (encv, enca) walked as the
// entries they wrap, the protection scheme information (sinf with frma,
// schm, schi and tenc), protection system headers (pssh) and the sample
// encryption box of a track fragment (senc).
#pragma once

#include "iso/boxes/sample_extras.h"
#include "iso/boxes/stbl.h"

namespace tav {

ParseStatus ParseEncv(Document& doc, const FileSpan& box);
ParseStatus ParseEnca(Document& doc, const FileSpan& box);
ParseStatus ParseEncvAvcC(Document& doc, const FileSpan& box);
// frma: its original format names the codec of a track whose first entry is encrypted.
ParseStatus ParseFrma(Document& doc, const FileSpan& box);

void DecodeFrma(const TablePayload& p, ListedRecord& rec, EntryPool& pool);
void DecodeSchm(const TablePayload& p, ListedRecord& rec, EntryPool& pool);
void DecodePssh(const TablePayload& p, ListedRecord& rec, EntryPool& pool);

// tenc and senc: the size of the per-sample initialisation vectors that the
// latest tenc of a track gives is how the senc boxes of that track (in its
// sample table or its track fragments) are read.
void TencChild(Document& doc, const BoxHeader& child, int parent);
void SencChild(Document& doc, const BoxHeader& child, int parent);

void ShowFrma(Document& doc, const IsoNodeEntry& node);
void ShowSchm(Document& doc, const IsoNodeEntry& node);
void ShowTenc(Document& doc, const IsoNodeEntry& node);
void ShowPssh(Document& doc, const IsoNodeEntry& node);
void ShowSenc(Document& doc, const IsoNodeEntry& node);

}  // namespace tav
