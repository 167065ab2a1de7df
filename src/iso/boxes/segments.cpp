#include "iso/boxes/segments.h"

#include <string>
#include <vector>

#include "core/document.h"
#include "iso/walk/display.h"
#include "iso/walk/tables.h"
#include "iso/walk/walk.h"
#include "output/format.h"
#include "output/text.h"

namespace tav {
namespace {

using K = ColumnKind;

const ListedRecord& Record(Document& doc, const IsoNodeEntry& node) {
  return Iso(doc).tables.listedTable.At(node.tableIndex);
}

// The kept payload bytes of a record, from payload position `first` (the
// record's entries.first) on.
ByteView Kept(Document& doc, const ListedRecord& r) {
  return ByteView(KeptBytes(Iso(doc).tables.listedEntries, r.entries));
}

// A string of the payload up to its zero byte: its text and the bytes it
// takes, the zero included (all the bytes left when no zero ends it).
struct CString {
  std::string text;
  std::uint64_t size = 0;
};

CString ReadCString(const ByteView& v, std::uint64_t at) {
  CString s;
  if (at >= v.size()) return s;
  const std::string_view rest = v.text(at, v.size() - at);
  const std::size_t end = rest.find('\0');
  const std::string_view bytes = rest.substr(0, end);
  s.text = IsValidUtf8(bytes) ? std::string(bytes) : DecodeByteText(bytes);
  s.size = end == std::string_view::npos ? rest.size() : end + 1;
  return s;
}

std::string Quoted(const std::string& s) {
  return "\"" + s + "\"";
}

}  // namespace

// ---- Decoders ----

// payload: as ftyp's: major brand, minor version, compatible brands
void DecodeStyp(const TablePayload& p, ListedRecord& rec, EntryPool& pool) {
  rec.head[0] = p.head().u32be(0);
  rec.head[1] = p.head().u32be(4);
  rec.entries = PoolEntries(p, 8, (p.size() > 8 ? p.size() - 8 : 0) / 4, 4, pool);
}

// payload: version/flags, reference ID, timescale, earliest presentation
// time and first offset (u32, u64 in version 1), reserved u16, reference
// count u16, then 12-byte references
void DecodeSidx(const TablePayload& p, ListedRecord& rec, EntryPool& pool) {
  const ByteView& h = p.head();
  rec.versionFlags = MakeVersionFlags(h.u32be(0));
  rec.head[0] = h.u32be(4);
  rec.head[1] = h.u32be(8);
  const bool wide = VersionOf(rec.versionFlags) == 1;
  rec.head[2] = wide ? h.u64be(12) : h.u32be(12);
  rec.head[3] = wide ? h.u64be(20) : h.u32be(16);
  const std::uint32_t countAt = wide ? 30 : 22;
  const std::uint32_t count = h.u16be(countAt);
  rec.head[0] |= std::uint64_t{count} << 32;
  rec.entries = PoolEntries(p, countAt + 2, count, 12, pool);
}

// payload: version/flags, subsegment count, then per subsegment a range
// count and 4-byte ranges (level u8, range size u24): kept for the display
void DecodeSsix(const TablePayload& p, ListedRecord& rec, EntryPool& pool) {
  rec.versionFlags = MakeVersionFlags(p.head().u32be(0));
  rec.head[0] = p.head().u32be(4);
  rec.entries = KeepPayload(p, 8, kKeptPayloadCap, pool);
}

// payload, version 0: version/flags, scheme ID URI and value (strings
// ending in a zero byte), timescale, presentation time delta, event
// duration, ID, message data; version 1: version/flags, timescale,
// presentation time (u64), event duration, ID, the two strings, message data
void DecodeEmsg(const TablePayload& p, ListedRecord& rec, EntryPool& pool) {
  rec.versionFlags = MakeVersionFlags(p.head().u32be(0));
  rec.entries = KeepPayload(p, 4, kKeptPayloadCap, pool);
  rec.head[0] = p.size();
}

// payload: version/flags, reference track ID, NTP timestamp u64, media
// time (u32, u64 in version 1)
void DecodePrft(const TablePayload& p, ListedRecord& rec, EntryPool&) {
  const ByteView& h = p.head();
  rec.versionFlags = MakeVersionFlags(h.u32be(0));
  rec.head[0] = h.u32be(4);
  rec.head[1] = h.u64be(8);
  rec.head[2] = VersionOf(rec.versionFlags) == 1 ? h.u64be(16) : h.u32be(16);
}

// payload: version/flags, track ID, 26 reserved bits and three 2-bit sizes
// (less one) of the traf, trun and sample numbers, entry count, then per
// entry time and moof offset (u32, u64 in version 1) and the three numbers
void DecodeTfra(const TablePayload& p, ListedRecord& rec, EntryPool& pool) {
  const ByteView& h = p.head();
  rec.versionFlags = MakeVersionFlags(h.u32be(0));
  rec.head[0] = h.u32be(4);
  rec.head[1] = h.u32be(8);
  rec.head[2] = h.u32be(12);
  const std::uint32_t sizes = static_cast<std::uint32_t>(rec.head[1]);
  const std::uint32_t stride = (VersionOf(rec.versionFlags) == 1 ? 16 : 8) +
                               ((sizes >> 4 & 3) + 1) + ((sizes >> 2 & 3) + 1) + ((sizes & 3) + 1);
  rec.entries = PoolEntries(p, 16, rec.head[2], stride, pool);
}

// payload: version/flags, the size of the enclosing mfra
void DecodeMfro(const TablePayload& p, ListedRecord& rec, EntryPool&) {
  rec.versionFlags = MakeVersionFlags(p.head().u32be(0));
  rec.head[0] = p.head().u32be(4);
}

// ---- Displays ----

void ShowStyp(Document& doc, const IsoNodeEntry& node) {
  const ListedRecord& r = Record(doc, node);
  FieldCursor fields(doc);
  fields.Field(4, "Major brand : ", FormatFourCCHex(static_cast<std::uint32_t>(r.head[0])))
      .Field(4, "Minor version : ", FormatCount32(static_cast<std::uint32_t>(r.head[1])));
  AppendDescriptionLine(doc, "Compatible brand : ");
  const ByteView brands = Kept(doc, r);
  for (std::uint64_t at = 0; brands.has(at, 4); at += 4)
    fields.Field(4, "   ", FormatFourCCHex(brands.u32be(at)));
}

void ShowSidx(Document& doc, const IsoNodeEntry& node) {
  const ListedRecord& r = Record(doc, node);
  ShowVersionFlags(doc, r.versionFlags);
  const std::uint32_t w = VersionOf(r.versionFlags) == 1 ? 8 : 4;
  FieldCursor(doc, 4)
      .Field(4, "Reference ID                 : ", FormatCount32(static_cast<std::uint32_t>(r.head[0] & 0xFFFFFFFF)))
      .Field(4, "Timescale                    : ", FormatCount32(static_cast<std::uint32_t>(r.head[1])))
      .Field(w, "Earliest Presentation Time   : ", FormatCount64(r.head[2]))
      .Field(w, "First Offset                 : ", FormatCount64(r.head[3]))
      .Skip(2)
      .Field(2, "Reference Count              : ", FormatCount16(static_cast<std::uint32_t>(r.head[0] >> 32)));
  ListEntries(doc, "Reference ",
              {{"   Reference Type      : ", 0, 4, K::kUnsigned, 31, 1},
               {"   Referenced Size     : ", 0, 4, K::kUnsigned, 0, 31},
               {"   Subsegment Duration : ", 4, 4},
               {"   Starts With SAP     : ", 8, 4, K::kUnsigned, 31, 1},
               {"   SAP Type            : ", 8, 4, K::kUnsigned, 28, 3},
               {"   SAP Delta Time      : ", 8, 4, K::kUnsigned, 0, 28}},
              Iso(doc).tables.listedEntries, r.entries);
}

void ShowSsix(Document& doc, const IsoNodeEntry& node) {
  const ListedRecord& r = Record(doc, node);
  ShowVersionFlags(doc, r.versionFlags);
  AppendPayloadField(doc, 4, 4, "Subsegment Count : ", FormatCount32(static_cast<std::uint32_t>(r.head[0])));
  const ByteView v = Kept(doc, r);
  std::uint64_t at = 0;
  for (std::uint64_t s = 0; s < r.head[0] && v.has(at, 4); ++s) {
    AppendUnrangedLine(doc, "Subsegment ", FormatEntryNumber(static_cast<std::int32_t>(s)));
    const std::uint32_t ranges = v.u32be(at);
    FieldCursor fields(doc, 8 + at);
    fields.Field(4, "   Range Count : ", FormatCount32(ranges));
    at += 4;
    for (std::uint32_t k = 0; k < ranges && v.has(at, 4); ++k, at += 4)
      fields.Field(1, "      Level      : ", FormatCount8(v.u8(at)))
          .Field(3, "      Range Size : ", FormatCount24(v.u32be(at) & 0xFFFFFF));
  }
}

void ShowEmsg(Document& doc, const IsoNodeEntry& node) {
  const ListedRecord& r = Record(doc, node);
  ShowVersionFlags(doc, r.versionFlags);
  const ByteView v = Kept(doc, r);
  FieldCursor fields(doc, 4);
  const auto strings = [&](std::uint64_t at) {
    const CString scheme = ReadCString(v, at);
    fields.Field(scheme.size, "Scheme ID URI : ", Quoted(scheme.text));
    const CString value = ReadCString(v, at + scheme.size);
    fields.Field(value.size, "Value         : ", Quoted(value.text));
    return at + scheme.size + value.size;
  };
  std::uint64_t at = 0;
  if (VersionOf(r.versionFlags) == 0) {
    at = strings(0);
    fields.Field(4, "Timescale               : ", FormatCount32(v.u32be(at)))
        .Field(4, "Presentation Time Delta : ", FormatCount32(v.u32be(at + 4)))
        .Field(4, "Event Duration          : ", FormatCount32(v.u32be(at + 8)))
        .Field(4, "ID                      : ", FormatCount32(v.u32be(at + 12)));
    at += 16;
  } else {
    fields.Field(4, "Timescale         : ", FormatCount32(v.u32be(0)))
        .Field(8, "Presentation Time : ", FormatCount64(v.u64be(4)))
        .Field(4, "Event Duration    : ", FormatCount32(v.u32be(12)))
        .Field(4, "ID                : ", FormatCount32(v.u32be(16)));
    at = strings(20);
  }
  const std::uint64_t payload = r.head[0] > 4 ? r.head[0] - 4 : 0;
  if (payload > at)
    AppendPayloadField(doc, 4 + at, payload - at, "Message Data : ", FormatGrouped(payload - at),
                       " bytes");
}

void ShowPrft(Document& doc, const IsoNodeEntry& node) {
  const ListedRecord& r = Record(doc, node);
  ShowVersionFlags(doc, r.versionFlags);
  FieldCursor(doc, 4)
      .Field(4, "Reference Track ID : ", FormatCount32(static_cast<std::uint32_t>(r.head[0])))
      .Field(8, "NTP Timestamp      : ", FormatCount64(r.head[1]))
      .Field(VersionOf(r.versionFlags) == 1 ? 8 : 4, "Media Time         : ", FormatCount64(r.head[2]));
}

// A tfra length size: the 2-bit field holds the size in bytes less one.
// The size, then the field's own bits.
Shown LengthSizeText(std::uint32_t field) {
  const std::uint32_t bytes = field + 1;
  return {std::to_string(bytes) + (bytes == 1 ? " byte (" : " bytes (") + FormatBits(field, 2) + " B)",
          FieldValue::Unsigned(bytes)};
}

void ShowTfra(Document& doc, const IsoNodeEntry& node) {
  const ListedRecord& r = Record(doc, node);
  ShowVersionFlags(doc, r.versionFlags);
  const auto sizes = static_cast<std::uint32_t>(r.head[1]);
  FieldCursor(doc, 4)
      .Field(4, "Track ID                  : ", FormatCount32(static_cast<std::uint32_t>(r.head[0])))
      .Field(4, "Length Size of traf Number: ", LengthSizeText(sizes >> 4 & 3))
      .Again(4, "Length Size of trun Number: ", LengthSizeText(sizes >> 2 & 3))
      .Again(4, "Length Size of Sample Num : ", LengthSizeText(sizes & 3))
      .Field(4, "Number of Entry           : ", FormatCount32(static_cast<std::uint32_t>(r.head[2])));
  const std::uint8_t w = VersionOf(r.versionFlags) == 1 ? 8 : 4;
  const auto traf = static_cast<std::uint8_t>((sizes >> 4 & 3) + 1);
  const auto trun = static_cast<std::uint8_t>((sizes >> 2 & 3) + 1);
  const auto sample = static_cast<std::uint8_t>((sizes & 3) + 1);
  const auto at = static_cast<std::uint8_t>(2 * w);
  ListEntries(doc, "Entry ",
              {{"   Time          : ", 0, w},
               {"   moof Offset   : ", w, w},
               {"   traf Number   : ", at, traf},
               {"   trun Number   : ", static_cast<std::uint8_t>(at + traf), trun},
               {"   Sample Number : ", static_cast<std::uint8_t>(at + traf + trun), sample}},
              Iso(doc).tables.listedEntries, r.entries);
}

void ShowMfro(Document& doc, const IsoNodeEntry& node) {
  const ListedRecord& r = Record(doc, node);
  ShowVersionFlags(doc, r.versionFlags);
  AppendPayloadField(doc, 4, 4, "Size : ", FormatCount32(static_cast<std::uint32_t>(r.head[0])));
}

}  // namespace tav
