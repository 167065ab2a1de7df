// The sample entries of text, subtitle, caption and timecode tracks (tx3g,
// wvtt, stpp, c608, c708, tmcd) and the boxes inside them (ftab, vttC,
// vlab); the labels of a track (kind, tsel in udta; txtC, mime, uri, uriI
// in text and metadata entries) and the chapter track reference (chap).
// Each is a field list (iso/boxes/field_list.h) with its layout; an entry
// keeps its fields in a row of the box table and its boxes are walked
// after them.
#pragma once

#include "core/document.h"
#include "iso/boxes/field_list.h"
#include "iso/boxes/stbl.h"
#include "iso/walk/tables.h"
#include "iso/walk/walk.h"

namespace tav {

// Decodes an entry's own fields; returns where its boxes start in its payload.
using EntryFieldsDecode = std::uint64_t (*)(const ByteView& payload, FieldListRecord& rec);

extern const BoxLayout kTx3gLayout;
extern const BoxLayout kPlainEntryLayout;
extern const BoxLayout kStppLayout;
extern const BoxLayout kTmcdLayout;
extern const BoxLayout kFtabLayout;
extern const BoxLayout kBoxTextLayout;
extern const BoxLayout kKindLayout;
extern const BoxLayout kTselLayout;
extern const BoxLayout kFullBoxTextLayout;
extern const BoxLayout kBoxBytesLayout;
extern const BoxLayout kTrackIdsLayout;

std::uint64_t DecodeTx3g(const ByteView& payload, FieldListRecord& rec);
std::uint64_t DecodePlainEntry(const ByteView& payload, FieldListRecord& rec);
std::uint64_t DecodeStpp(const ByteView& payload, FieldListRecord& rec);
std::uint64_t DecodeTmcd(const ByteView& payload, FieldListRecord& rec);
// Metadata and simple text entries: two (mett, stxt, sbtt) or three (metx)
// strings, each up to a zero byte; the hint entries rtp and srtp.
std::uint64_t DecodeTwoStringEntry(const ByteView& payload, FieldListRecord& rec);
std::uint64_t DecodeMetx(const ByteView& payload, FieldListRecord& rec);
std::uint64_t DecodeRtpEntry(const ByteView& payload, FieldListRecord& rec);
extern const BoxLayout kTwoStringEntryLayout;
extern const BoxLayout kMetxLayout;
extern const BoxLayout kRtpEntryLayout;
extern const BoxLayout kHintU32Layout;
extern const BoxLayout kHintS32Layout;
extern const BoxLayout kQtTextLayout;
// A u32 (tims) or s32 (tsro, snro) in a hint entry.
void DecodeU32(const ByteView& payload, FieldListRecord& rec);
// A QuickTime user data text: length u16, language u16, the text (the ©
// items: ©nam, ©day, ©mak, ©mod, ©xyz, ...).
void DecodeQtText(const ByteView& payload, FieldListRecord& rec);

void DecodeFtab(const ByteView& payload, FieldListRecord& rec);
// The whole payload as text (vttC, vlab).
void DecodeBoxText(const ByteView& payload, FieldListRecord& rec);
void DecodeKind(const ByteView& payload, FieldListRecord& rec);
void DecodeTsel(const ByteView& payload, FieldListRecord& rec);
// version/flags, then text up to a zero byte (txtC, mime, uri ).
void DecodeFullBoxText(const ByteView& payload, FieldListRecord& rec);
// The whole payload as bytes (uriI).
void DecodeBoxBytes(const ByteView& payload, FieldListRecord& rec);
// A list of track IDs, u32 each (chap).
void DecodeTrackIds(const ByteView& payload, FieldListRecord& rec);

// The walk of such an entry: its fields in a row of the box table (the
// row is closed before its boxes are walked, which keep rows of their
// own), then its boxes where at least a header's bytes follow the fields.
void NoteEntryBoxesAt(Document& doc, std::uint64_t at);
std::uint64_t EntryBoxesAt(const Document& doc);

template <EntryFieldsDecode Decode>
ParseStatus ParseFieldListEntry(Document& doc, const FileSpan& box) {
  const ByteView p = ReadPayload(doc, box);
  if (p.empty()) return ParseStatus::kReadFailed;
  NoteEntryBoxesAt(doc, Decode(p, Iso(doc).tables.codecBoxTable.Current()));
  return ParseStatus::kDone;
}

template <EntryFieldsDecode Decode>
void FieldListEntryChild(Document& doc, const BoxHeader& child, int parent) {
  NoteEntryBoxesAt(doc, 0);
  EntryChild<RecordChild<&IsoTables::codecBoxTable, ParseFieldListEntry<Decode>>>(doc, child,
                                                                                  parent);
  const std::uint64_t at = EntryBoxesAt(doc);
  if (at != 0 && child.extent >= child.headerSize + at + kBoxHeaderSize)
    WalkChildren(doc, child.inside(), child.headerSize + at, child.type);
}

}  // namespace tav
