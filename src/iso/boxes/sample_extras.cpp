#include "iso/boxes/sample_extras.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/document.h"
#include "iso/walk/display.h"
#include "iso/boxes/line_composer.h"
#include "iso/boxes/sample_entry_types.h"
#include "iso/boxes/sample_tables.h"
#include "iso/walk/tables.h"
#include "iso/walk/walk.h"
#include "output/format.h"

namespace tav {
namespace {

using K = ColumnKind;

const ListedRecord& Record(Document& doc, const IsoNodeEntry& node) {
  return Iso(doc).tables.listedTable.At(node.tableIndex);
}

const EntryPool& Pool(Document& doc) {
  return Iso(doc).tables.listedEntries;
}

// The entry count of a table at payload position `at`.
void ShowCount(Document& doc, std::uint64_t at, std::uint64_t count,
               const char* label = "Entry Count : ") {
  AppendPayloadField(doc, at, 4, label, FormatCount32(static_cast<std::uint32_t>(count)));
}

// A number of entries the payload cut short: the count says more.
void NoteCut(Document& doc, std::uint64_t count, const PooledEntries& e) {
  if (e.entries < count)
    AppendUnrangedLine(doc, "Entries present : ", FormatGrouped(e.entries));
}

std::uint32_t Flags(const ListedRecord& r) {
  return FlagsOf(r.versionFlags);
}

std::uint32_t Version(const ListedRecord& r) {
  return VersionOf(r.versionFlags);
}

}  // namespace

ParseStatus ParseListed(Document& doc, const FileSpan& box, ListedDecoder decode) {
  const TablePayload p(doc, box);
  if (p.empty()) return ParseStatus::kReadFailed;
  IsoTables& t = Iso(doc).tables;
  decode(p, t.listedTable.Current(), t.listedEntries);
  return ParseStatus::kDone;
}

// ---- Decoders ----

// payload: version/flags, entry count, then per edit: segment duration and
// media time (u32 and s32, u64 and s64 in version 1), media rate integer
// and fraction (s16 each)
void DecodeElst(const TablePayload& p, ListedRecord& rec, EntryPool& pool) {
  rec.versionFlags = MakeVersionFlags(p.head().u32be(0));
  rec.head[0] = p.head().u32be(4);
  rec.entries = PoolEntries(p, 8, rec.head[0], VersionOf(rec.versionFlags) == 1 ? 20 : 12, pool);
}

// payload: version/flags, entry count, then (sample count, sample offset)
// pairs; the offset is signed in version 1. Notes for the checks the
// samples the entries present cover (head[1]).
void DecodeCtts(const TablePayload& p, ListedRecord& rec, EntryPool& pool) {
  rec.versionFlags = MakeVersionFlags(p.head().u32be(0));
  rec.head[0] = p.head().u32be(4);
  rec.entries = PoolEntries(p, 8, rec.head[0], 8, pool);
  const std::span<const std::uint8_t> kept = KeptBytes(pool, rec.entries);
  std::uint64_t covered = 0;
  for (std::size_t at = 0; at + 8 <= kept.size(); at += 8)
    covered += std::uint64_t{kept[at]} << 24 | std::uint64_t{kept[at + 1]} << 16 |
               std::uint64_t{kept[at + 2]} << 8 | kept[at + 3];
  rec.head[1] = covered;
}

// payload: version/flags, then five s32 fields (s64 in version 1): the
// composition-to-decode shift, least and greatest decode-to-display delta,
// composition start and end time
void DecodeCslg(const TablePayload& p, ListedRecord& rec, EntryPool& pool) {
  rec.versionFlags = MakeVersionFlags(p.head().u32be(0));
  const std::uint32_t width = VersionOf(rec.versionFlags) == 1 ? 8 : 4;
  rec.entries = PoolEntries(p, 4, 1, width * 5, pool);
}

// payload: version/flags, then one byte per sample to the end of the box
void DecodeSdtp(const TablePayload& p, ListedRecord& rec, EntryPool& pool) {
  rec.versionFlags = MakeVersionFlags(p.head().u32be(0));
  rec.head[0] = p.size() > 4 ? p.size() - 4 : 0;
  rec.entries = PoolEntries(p, 4, rec.head[0], 1, pool);
}

// payload: version/flags, reserved u24, field size u8 (4, 8 or 16), sample
// count, then the sizes: two to a byte for field size 4
void DecodeStz2(const TablePayload& p, ListedRecord& rec, EntryPool& pool) {
  rec.versionFlags = MakeVersionFlags(p.head().u32be(0));
  rec.head[0] = p.head().u8(7);
  rec.head[1] = p.head().u32be(8);
  rec.head[2] = p.head().u32be(4) >> 8;
  const std::uint64_t count = rec.head[1];
  switch (rec.head[0]) {
    case 4:
      rec.entries = PoolEntries(p, 12, (count + 1) / 2, 1, pool);
      break;
    case 8:
      rec.entries = PoolEntries(p, 12, count, 1, pool);
      break;
    case 16:
      rec.entries = PoolEntries(p, 12, count, 2, pool);
      break;
    default:
      rec.entries = {};
      break;
  }
}

ParseStatus ParseStz2(Document& doc, const FileSpan& box) {
  const ParseStatus status = ParseListed(doc, box, DecodeStz2);
  IsoState& iso = Iso(doc);
  IsoTrack& track = CurrentTrack(iso);
  if (status != ParseStatus::kDone || track.stsz >= 0 || track.stz2 >= 0) return status;
  const ListedRecord& rec = iso.tables.listedTable.Current();
  const std::span<const std::uint8_t> bytes = KeptBytes(iso.tables.listedEntries, rec.entries);
  const std::uint64_t count = rec.head[1];
  std::uint64_t total = 0;
  switch (rec.head[0]) {
    case 4:
      // The high half of each byte first; an odd count leaves the last low half unused.
      for (std::size_t i = 0; i < bytes.size(); ++i) {
        total += bytes[i] >> 4;
        if (2 * i + 1 < count) total += bytes[i] & 0x0F;
      }
      break;
    case 8:
      for (const std::uint8_t b : bytes) total += b;
      break;
    case 16:
      for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        total += std::uint32_t{bytes[i]} << 8 | bytes[i + 1];
      break;
    default:
      return status;  // no sizes to count
  }
  track.stz2 = static_cast<std::int32_t>(iso.tables.listedTable.count);
  track.stz2Bytes = total;
  if (IsVisualEntry(iso.currentEntry.entryType)) {
    track.media.videoSampleCount = static_cast<std::uint32_t>(count);
    track.media.videoTotalSize = total;
  }
  return status;
}

// payload: version/flags, sample count, then one byte per two samples: a
// reserved bit and three padding bits for each
void DecodePadb(const TablePayload& p, ListedRecord& rec, EntryPool& pool) {
  rec.versionFlags = MakeVersionFlags(p.head().u32be(0));
  rec.head[0] = p.head().u32be(4);
  rec.entries = PoolEntries(p, 8, (rec.head[0] + 1) / 2, 1, pool);
}

// payload: version/flags, entry count, then (shadowed sample, sync sample) pairs
void DecodeStsh(const TablePayload& p, ListedRecord& rec, EntryPool& pool) {
  rec.versionFlags = MakeVersionFlags(p.head().u32be(0));
  rec.head[0] = p.head().u32be(4);
  rec.entries = PoolEntries(p, 8, rec.head[0], 8, pool);
}

// payload: version/flags, then one u16 priority per sample to the end of the box
void DecodeStdp(const TablePayload& p, ListedRecord& rec, EntryPool& pool) {
  rec.versionFlags = MakeVersionFlags(p.head().u32be(0));
  rec.head[0] = p.size() > 4 ? (p.size() - 4) / 2 : 0;
  rec.entries = PoolEntries(p, 4, rec.head[0], 2, pool);
}

// payload: version/flags, grouping type, its parameter in version 1, entry
// count, then (sample count, group description index) pairs
void DecodeSbgp(const TablePayload& p, ListedRecord& rec, EntryPool& pool) {
  const ByteView& h = p.head();
  rec.versionFlags = MakeVersionFlags(h.u32be(0));
  rec.head[0] = h.u32be(4);
  const bool parameter = VersionOf(rec.versionFlags) == 1;
  rec.head[1] = parameter ? h.u32be(8) : 0;
  const std::uint32_t countAt = parameter ? 12 : 8;
  rec.head[2] = h.u32be(countAt);
  rec.entries = PoolEntries(p, countAt + 4, rec.head[2], 8, pool);
}

// payload: version/flags, grouping type, the default description length
// (version 1), the default sample description index (version 2 and later),
// entry count, then the descriptions. Descriptions of one length (version
// 1 with a default length) are listed; others are kept whole.
void DecodeSgpd(const TablePayload& p, ListedRecord& rec, EntryPool& pool) {
  const ByteView& h = p.head();
  rec.versionFlags = MakeVersionFlags(h.u32be(0));
  const std::uint32_t version = VersionOf(rec.versionFlags);
  rec.head[0] = h.u32be(4);
  std::uint32_t at = 8;
  if (version == 1) {
    rec.head[1] = h.u32be(at);
    at += 4;
  } else if (version >= 2) {
    rec.head[2] = h.u32be(at);
    at += 4;
  }
  rec.head[3] = h.u32be(at);
  at += 4;
  const std::uint64_t length = rec.head[1];
  rec.entries = version == 1 && length > 0 && length <= 64
                    ? PoolEntries(p, at, rec.head[3], static_cast<std::uint32_t>(length), pool)
                    : PooledEntries{pool.size(), 0, 0, at};
}

// payload: version/flags, the auxiliary information type and its parameter
// when flags bit 0 is set, default sample info size u8, sample count, then
// one size per sample when the default is 0
void DecodeSaiz(const TablePayload& p, ListedRecord& rec, EntryPool& pool) {
  const ByteView& h = p.head();
  rec.versionFlags = MakeVersionFlags(h.u32be(0));
  std::uint32_t at = 4;
  if (FlagsOf(rec.versionFlags) & 1) {
    rec.head[0] = h.u32be(4);
    rec.head[1] = h.u32be(8);
    at = 12;
  }
  rec.head[2] = h.u8(at);
  rec.head[3] = h.u32be(at + 1);
  rec.entries = rec.head[2] == 0 ? PoolEntries(p, at + 5, rec.head[3], 1, pool)
                                 : PooledEntries{pool.size(), 0, 1, at + 5};
}

// payload: version/flags, the auxiliary information type and its parameter
// when flags bit 0 is set, entry count, then u32 offsets (u64 in version 1)
void DecodeSaio(const TablePayload& p, ListedRecord& rec, EntryPool& pool) {
  const ByteView& h = p.head();
  rec.versionFlags = MakeVersionFlags(h.u32be(0));
  std::uint32_t at = 4;
  if (FlagsOf(rec.versionFlags) & 1) {
    rec.head[0] = h.u32be(4);
    rec.head[1] = h.u32be(8);
    at = 12;
  }
  rec.head[2] = h.u32be(at);
  rec.entries =
      PoolEntries(p, at + 4, rec.head[2], VersionOf(rec.versionFlags) == 1 ? 8 : 4, pool);
}

// payload: version/flags, entry count, then per entry a sample delta, a
// subsample count u16 and per subsample its size (u16, u32 in version 1),
// priority u8, discardable u8 and codec-specific parameters u32: kept for
// the display
void DecodeSubs(const TablePayload& p, ListedRecord& rec, EntryPool& pool) {
  rec.versionFlags = MakeVersionFlags(p.head().u32be(0));
  rec.head[0] = p.head().u32be(4);
  rec.entries = KeepPayload(p, 8, 64 * 1024, pool);
}

// ---- Displays ----

void ShowElst(Document& doc, const IsoNodeEntry& node) {
  const ListedRecord& r = Record(doc, node);
  ShowVersionFlags(doc, r.versionFlags);
  ShowCount(doc, 4, r.head[0]);
  const std::uint8_t w = Version(r) == 1 ? 8 : 4;
  ListEntries(doc, "Entry ",
              {{"   Segment Duration    : ", 0, w},
               {"   Media Time          : ", w, w, K::kSigned},
               {"   Media Rate Integer  : ", static_cast<std::uint8_t>(2 * w), 2, K::kSigned},
               {"   Media Rate Fraction : ", static_cast<std::uint8_t>(2 * w + 2), 2, K::kSigned}},
              Pool(doc), r.entries);
  NoteCut(doc, r.head[0], r.entries);
}

void ShowCtts(Document& doc, const IsoNodeEntry& node) {
  const ListedRecord& r = Record(doc, node);
  ShowVersionFlags(doc, r.versionFlags);
  ShowCount(doc, 4, r.head[0]);
  ListEntries(doc, "Entry ",
              {{"   Sample Count  : ", 0, 4},
               {"   Sample Offset : ", 4, 4, Version(r) == 1 ? K::kSigned : K::kUnsigned}},
              Pool(doc), r.entries);
  NoteCut(doc, r.head[0], r.entries);
}

void ShowCslg(Document& doc, const IsoNodeEntry& node) {
  const ListedRecord& r = Record(doc, node);
  ShowVersionFlags(doc, r.versionFlags);
  const std::uint8_t w = Version(r) == 1 ? 8 : 4;
  static constexpr const char* kLabels[] = {
      "Composition To DTS Shift        : ", "Least Decode To Display Delta   : ",
      "Greatest Decode To Display Delta: ", "Composition Start Time          : ",
      "Composition End Time            : "};
  const EntryPool& pool = Pool(doc);
  const bool present = r.entries.entries == 1 && r.entries.at + 5u * w <= pool.size();
  for (std::uint8_t i = 0; i < 5; ++i) {
    const EntryColumn c{kLabels[i], static_cast<std::uint8_t>(i * w), w, K::kSigned};
    if (!present) {
      AppendPayloadField(doc, 4 + i * w, w, kLabels[i]);
      continue;
    }
    LineComposer line('\0');
    line.text("");
    ComposeColumn(line, c, ColumnValue(pool.data() + r.entries.at, c));
    AppendPayloadField(doc, 4 + i * w, w, kLabels[i], std::string(line.data(), line.size()));
  }
}

void ShowSdtp(Document& doc, const IsoNodeEntry& node) {
  const ListedRecord& r = Record(doc, node);
  ShowVersionFlags(doc, r.versionFlags);
  AppendUnrangedLine(doc, "Sample Count : ", FormatGrouped(r.head[0]));
  ListEntries(doc, "Sample ", {{"   Dependencies : ", 0, 1, K::kDependencies}}, Pool(doc),
              r.entries);
}

void ShowStz2(Document& doc, const IsoNodeEntry& node) {
  const ListedRecord& r = Record(doc, node);
  ShowVersionFlags(doc, r.versionFlags);
  FieldCursor(doc, 4)
      .Field(3, "Reserved     : ", FormatCount24(static_cast<std::uint32_t>(r.head[2])))
      .Field(1, "Field Size   : ", FormatCount8(static_cast<std::uint32_t>(r.head[0])))
      .Field(4, "Sample Count : ", FormatCount32(static_cast<std::uint32_t>(r.head[1])));
  if (r.head[0] == 4) {
    // Two sizes to a byte: each entry is a byte, the first sample's size in its high bits.
    ListEntries(doc, "Samples ",
                {{"   Size (first)  : ", 0, 1, K::kUnsigned, 4, 4},
                 {"   Size (second) : ", 0, 1, K::kUnsigned, 0, 4}},
                Pool(doc), r.entries);
  } else {
    ListEntries(doc, "Sample ", {{"   Size : ", 0, static_cast<std::uint8_t>(r.head[0] / 8)}},
                Pool(doc), r.entries);
  }
}

void ShowPadb(Document& doc, const IsoNodeEntry& node) {
  const ListedRecord& r = Record(doc, node);
  ShowVersionFlags(doc, r.versionFlags);
  ShowCount(doc, 4, r.head[0], "Sample Count : ");
  ListEntries(doc, "Samples ",
              {{"   Padding (first)  : ", 0, 1, K::kUnsigned, 4, 3},
               {"   Padding (second) : ", 0, 1, K::kUnsigned, 0, 3}},
              Pool(doc), r.entries);
}

void ShowStsh(Document& doc, const IsoNodeEntry& node) {
  const ListedRecord& r = Record(doc, node);
  ShowVersionFlags(doc, r.versionFlags);
  ShowCount(doc, 4, r.head[0]);
  ListEntries(doc, "Entry ",
              {{"   Shadowed Sample : ", 0, 4}, {"   Sync Sample     : ", 4, 4}}, Pool(doc),
              r.entries);
  NoteCut(doc, r.head[0], r.entries);
}

void ShowStdp(Document& doc, const IsoNodeEntry& node) {
  const ListedRecord& r = Record(doc, node);
  ShowVersionFlags(doc, r.versionFlags);
  AppendUnrangedLine(doc, "Sample Count : ", FormatGrouped(r.head[0]));
  ListEntries(doc, "Sample ", {{"   Priority : ", 0, 2}}, Pool(doc), r.entries);
}

void ShowSbgp(Document& doc, const IsoNodeEntry& node) {
  const ListedRecord& r = Record(doc, node);
  ShowVersionFlags(doc, r.versionFlags);
  FieldCursor fields(doc, 4);
  fields.Field(4, "Grouping Type : ", FormatFourCCHex(static_cast<std::uint32_t>(r.head[0])));
  if (Version(r) == 1)
    fields.Field(4, "Grouping Type Parameter : ",
                 FormatCount32(static_cast<std::uint32_t>(r.head[1])));
  fields.Field(4, "Entry Count : ", FormatCount32(static_cast<std::uint32_t>(r.head[2])));
  ListEntries(doc, "Entry ",
              {{"   Sample Count            : ", 0, 4},
               {"   Group Description Index : ", 4, 4}},
              Pool(doc), r.entries);
  NoteCut(doc, r.head[2], r.entries);
}

void ShowSgpd(Document& doc, const IsoNodeEntry& node) {
  const ListedRecord& r = Record(doc, node);
  ShowVersionFlags(doc, r.versionFlags);
  FieldCursor fields(doc, 4);
  const auto type = static_cast<std::uint32_t>(r.head[0]);
  fields.Field(4, "Grouping Type : ", FormatFourCCHex(type));
  if (Version(r) == 1)
    fields.Field(4, "Default Length : ", FormatCount32(static_cast<std::uint32_t>(r.head[1])));
  if (Version(r) >= 2)
    fields.Field(4, "Default Sample Description Index : ",
                 FormatCount32(static_cast<std::uint32_t>(r.head[2])));
  fields.Field(4, "Entry Count : ", FormatCount32(static_cast<std::uint32_t>(r.head[3])));
  const std::uint32_t length = r.entries.stride;
  if (length == 0) {
    if (r.head[3] != 0) AppendUnrangedLine(doc, "(descriptions of varying length, not listed)");
    return;
  }
  std::vector<EntryColumn> columns;
  if ((type == FourCC("roll") || type == FourCC("prol")) && length == 2) {
    columns.push_back({"   Roll Distance : ", 0, 2, K::kSigned});
  } else {
    // The description's bytes, eight to a line.
    for (std::uint32_t at = 0; at < length; at += 8)
      columns.push_back({"   Bytes : ", static_cast<std::uint8_t>(at),
                         static_cast<std::uint8_t>(std::min<std::uint32_t>(8, length - at)),
                         K::kHex});
  }
  ListEntries(doc, "Entry ", std::move(columns), Pool(doc), r.entries);
  NoteCut(doc, r.head[3], r.entries);
}

void ShowSaiz(Document& doc, const IsoNodeEntry& node) {
  const ListedRecord& r = Record(doc, node);
  ShowVersionFlags(doc, r.versionFlags);
  FieldCursor fields(doc, 4);
  if (Flags(r) & 1)
    fields.Field(4, "Aux Info Type           : ", FormatFourCCHex(static_cast<std::uint32_t>(r.head[0])))
        .Field(4, "Aux Info Type Parameter : ", FormatCount32(static_cast<std::uint32_t>(r.head[1])));
  fields.Field(1, "Default Sample Info Size : ", FormatCount8(static_cast<std::uint32_t>(r.head[2])))
      .Field(4, "Sample Count : ", FormatCount32(static_cast<std::uint32_t>(r.head[3])));
  if (r.head[2] == 0) {
    ListEntries(doc, "Sample ", {{"   Info Size : ", 0, 1}}, Pool(doc), r.entries);
    NoteCut(doc, r.head[3], r.entries);
  }
}

void ShowSaio(Document& doc, const IsoNodeEntry& node) {
  const ListedRecord& r = Record(doc, node);
  ShowVersionFlags(doc, r.versionFlags);
  FieldCursor fields(doc, 4);
  if (Flags(r) & 1)
    fields.Field(4, "Aux Info Type           : ", FormatFourCCHex(static_cast<std::uint32_t>(r.head[0])))
        .Field(4, "Aux Info Type Parameter : ", FormatCount32(static_cast<std::uint32_t>(r.head[1])));
  fields.Field(4, "Entry Count : ", FormatCount32(static_cast<std::uint32_t>(r.head[2])));
  ListEntries(doc, "Entry ", {{"   Offset : ", 0, static_cast<std::uint8_t>(Version(r) == 1 ? 8 : 4)}},
              Pool(doc), r.entries);
  NoteCut(doc, r.head[2], r.entries);
}

}  // namespace tav

namespace tav {

void ShowSubs(Document& doc, const IsoNodeEntry& node) {
  const ListedRecord& r = Record(doc, node);
  ShowVersionFlags(doc, r.versionFlags);
  ShowCount(doc, 4, r.head[0]);
  const ByteView v(KeptBytes(Pool(doc), r.entries));
  const std::uint32_t sizeWidth = Version(r) == 1 ? 4 : 2;
  std::uint64_t at = 0;
  for (std::uint64_t e = 0; e < r.head[0] && v.has(at, 6); ++e) {
    AppendUnrangedLine(doc, "Entry ", FormatEntryNumber(static_cast<std::int32_t>(e)));
    const std::uint32_t count = v.u16be(at + 4);
    FieldCursor fields(doc, 8 + at);
    fields.Field(4, "   Sample Delta    : ", FormatCount32(v.u32be(at)))
        .Field(2, "   Subsample Count : ", FormatCount16(count));
    at += 6;
    for (std::uint32_t k = 0; k < count && v.has(at, sizeWidth + 6); ++k) {
      const std::uint32_t size = sizeWidth == 4 ? v.u32be(at) : v.u16be(at);
      fields.Field(sizeWidth, "      Subsample Size  : ", FormatCount32(size))
          .Field(1, "      Priority        : ", FormatCount8(v.u8(at + sizeWidth)))
          .Field(1, "      Discardable     : ", FormatCount8(v.u8(at + sizeWidth + 1)))
          .Field(4, "      Codec Parameters: ", FormatCount32(v.u32be(at + sizeWidth + 2)));
      at += sizeWidth + 6;
    }
  }
}

}  // namespace tav
