/*
 * Decodes and displays metadata boxes: meta and its handler, ilst items with their data boxes,
 * mean/name strings and keys. Parsing stores fixed header words in a ListedRecord's head slots and
 * keeps up to kKeptPayloadCap payload bytes in the listedEntries pool; the Show functions read
 * these back through Kept. IlstItemChild sets the tables' ilstItem for the length of an item's
 * walk, so ParseData can record which item a data box belongs to. ShowIlstData needs that to
 * decode track and disc numbers. MetaChild chooses between the full-box and QuickTime layouts
 * before walking the children.
 */
#include "iso/boxes/metadata.h"

#include <string>

#include "core/document.h"
#include "iso/walk/display.h"
#include "iso/boxes/media_info.h"
#include "iso/boxes/segments.h"
#include "iso/walk/tables.h"
#include "iso/boxes/user_data.h"
#include "iso/walk/walk.h"
#include "output/format.h"
#include "output/text.h"

namespace tav {
namespace {

const ListedRecord& Record(Document& doc, const IsoNodeEntry& node) {
  return Iso(doc).tables.listedTable.At(node.tableIndex);
}

// These are the bytes kept at parse time, which can be fewer than the payload held when the cap
// cut them short.
ByteView Kept(Document& doc, const ListedRecord& r) {
  return ByteView(KeptBytes(Iso(doc).tables.listedEntries, r.entries));
}

// Quoted; its value is the text itself.
Shown Text(std::span<const std::uint8_t> bytes) {
  std::string text = DecodeItemText(bytes);
  FieldValue value = FieldValue::Text(text);
  return {"\"" + text + "\"", std::move(value)};
}

Shown Utf16BeText(std::span<const std::uint8_t> b) {
  std::string out = "\"";
  // Code units are read big-endian in pairs; a trailing odd byte is skipped by the i + 1 bound.
  for (std::size_t i = 0; i + 1 < b.size(); i += 2) {
    char32_t c = static_cast<char32_t>(b[i] << 8 | b[i + 1]);
    // A high surrogate followed by a low one combines into one code point. D83D DE00 gives 0x10000
    // + (0x3D << 10) + 0x200 = 0x1F600, and the extra two bytes are skipped.
    if (c >= 0xD800 && c < 0xDC00 && i + 3 < b.size()) {
      const char32_t low = static_cast<char32_t>(b[i + 2] << 8 | b[i + 3]);
      if (low >= 0xDC00 && low < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    AppendUtf8(out, c);
  }
  // The field value leaves out the opening quote that out starts with.
  FieldValue value = FieldValue::Text(out.substr(1));
  return {out + "\"", std::move(value)};
}

// The name of a well-known data type.
const char* DataTypeName(std::uint32_t type) {
  switch (type) {
    case 0: return "implicit";
    case 1: return "UTF-8";
    case 2: return "UTF-16";
    case 13: return "JPEG";
    case 14: return "PNG";
    case 21: return "signed integer";
    case 22: return "unsigned integer";
    case 23: return "float32";
    case 24: return "float64";
    case 27: return "BMP";
    case 28: return "QuickTime metadata atom";
    default: return "other";
  }
}

bool IsImage(std::uint32_t type) {
  return type == 13 || type == 14 || type == 27;
}

// The payload of a data box: type (its set in the first byte), locale,
// then the value: the bytes kept for the display are the value's (none for
// an image, which shows its size only).
void DecodeData(const TablePayload& p, ListedRecord& rec, EntryPool& pool, std::uint32_t item) {
  // head[0] is the type word (type set in the top byte, type in the low 24 bits), head[1] the
  // locale and head[2] the payload size. head[3] is the enclosing item's type.
  rec.head[0] = p.head().u32be(0);
  rec.head[1] = p.head().u32be(4);
  rec.head[2] = p.size();
  rec.head[3] = item;
  const bool image = IsImage(static_cast<std::uint32_t>(rec.head[0] & 0xFFFFFF));
  // An image keeps no bytes (cap 0), since only its size is shown; any other value keeps up to the
  // cap from byte 8.
  rec.entries = KeepPayload(p, 8, image ? 0 : kKeptPayloadCap, pool);
}

ParseStatus ParseData(Document& doc, const FileSpan& box) {
  const TablePayload p(doc, box);
  if (p.empty()) return ParseStatus::kReadFailed;
  IsoTables& t = Iso(doc).tables;
  DecodeData(p, t.listedTable.Current(), t.listedEntries, t.ilstItem);
  return ParseStatus::kDone;
}

// An item of an ilst: a container of data, mean and name boxes, whatever its type.
void IlstItemChild(Document& doc, const BoxHeader& child, int parent) {
  AddBoxNode(doc, child.span(), child.type, 0, parent);
  IsoTables& t = Iso(doc).tables;
  // The outer item's type is saved and restored around the walk, so a nested item's type doesn't
  // stay in ilstItem for later siblings.
  const std::uint32_t outer = t.ilstItem;
  t.ilstItem = child.type;
  WalkChildren(doc, child.inside(), child.headerSize, kIlstItem);
  t.ilstItem = outer;
}

}  // namespace

// A meta box is a full box in ISO files; QuickTime's has no version and
// flags, its first child right after the header: a zero first word is the
// full box's.
void MetaChild(Document& doc, const BoxHeader& child, int parent) {
  IsoTables& t = Iso(doc).tables;
  // The node's index is the count before Open, so it names the row opened next.
  AddBoxNode(doc, child.span(), child.type, static_cast<std::int32_t>(t.listedTable.count),
             parent);
  ListedRecord& rec = t.listedTable.Open(child.ref());
  // The first payload word is read only when the box is large enough to hold one. A short box
  // gives an empty view and counts as the QuickTime layout.
  const ByteView head = child.extent >= child.headerSize + 4u
                            ? doc.Read(4, AddOffset(child.offset, child.headerSize))
                            : ByteView();
  // A zero word is taken as version 0 with no flags, and the children then start 4 bytes later.
  const bool full = head.size() == 4 && head.u32be(0) == 0;
  rec.head[0] = full;
  t.listedTable.Advance();
  WalkChildren(doc, child.inside(), child.headerSize + (full ? 4 : 0), child.type);
}

// The metadata handler names no track's media: the track keeps its own.
void MetaHdlrChild(Document& doc, const BoxHeader& child, int parent) {
  IsoTrack& track = CurrentTrack(Iso(doc));
  const std::uint32_t own = track.handlerType;
  // ParseHdlr sets the track's handler type only while it is zero. Restoring the saved value
  // undoes that when the track had none yet.
  RecordChild<&IsoTables::hdlrTable, ParseHdlr>(doc, child, parent);
  track.handlerType = own;
}

void IlstChild(Document& doc, const BoxHeader& child, int parent) {
  AddBoxNode(doc, child.span(), child.type, 0, parent);
  WalkChildren(doc, child.inside(), child.headerSize, child.type, IlstItemChild);
}

void IlstDataChild(Document& doc, const BoxHeader& child, int parent) {
  RecordChild<&IsoTables::listedTable, ParseData>(doc, child, parent);
}

// payload: version/flags, then a string to the end of the box
void DecodeMeanName(const TablePayload& p, ListedRecord& rec, EntryPool& pool) {
  rec.versionFlags = MakeVersionFlags(p.head().u32be(0));
  rec.entries = KeepPayload(p, 4, kKeptPayloadCap, pool);
}

// payload: version/flags, entry count, then per key: key size (its own
// eight bytes included), key namespace, key value
void DecodeKeys(const TablePayload& p, ListedRecord& rec, EntryPool& pool) {
  rec.versionFlags = MakeVersionFlags(p.head().u32be(0));
  rec.head[0] = p.head().u32be(4);
  rec.entries = KeepPayload(p, 8, kKeptPayloadCap, pool);
}

void ShowMeta(Document& doc, const IsoNodeEntry& node) {
  const ListedRecord& r = Record(doc, node);
  if (r.head[0] == 0) {
    AppendUnrangedLine(doc, "(no version and flags: QuickTime metadata)");
    return;
  }
  ShowVersionFlags(doc, 0);
}

void ShowIlstData(Document& doc, const IsoNodeEntry& node) {
  const ListedRecord& r = Record(doc, node);
  const auto word = static_cast<std::uint32_t>(r.head[0]);
  const std::uint32_t type = word & 0xFFFFFF;
  FieldCursor fields(doc);
  fields.Field(1, "Type Set : ", FormatCount8(word >> 24))
      .Field(3, "Type     : ", FormatCount24(type), " (", DataTypeName(type), ")")
      .Field(4, "Locale   : ", FormatCount32(static_cast<std::uint32_t>(r.head[1])));
  // The value's size is the payload less its 8-byte type and locale head; a payload of 8 bytes or
  // fewer shows nothing more.
  const std::uint64_t size = r.head[2] > 8 ? r.head[2] - 8 : 0;
  if (size == 0) return;
  const ByteView v = Kept(doc, r);
  const auto bytes = v.bytes();
  const auto item = static_cast<std::uint32_t>(r.head[3]);
  if (type == 1) {
    AppendPayloadField(doc, 8, size, "Value    : ", Text(bytes));
  } else if (type == 2) {
    AppendPayloadField(doc, 8, size, "Value    : ", Utf16BeText(bytes));
  } else if ((type == 21 || type == 22) && (size == 1 || size == 2 || size == 3 || size == 4 || size == 8)) {
    std::uint64_t u = 0;
    for (std::uint8_t b : bytes) u = u << 8 | b;
    Shown text;
    if (type == 21 && (u >> (8 * size - 1)) & 1) {
      // For a signed value with its top bit set, the magnitude is 2^(8·size) − u. Size 2 with
      // bytes FF FE gives 0x10000 − 0xFFFE = 2, shown as "-2". For size 8, 1 << 64 cannot be
      // formed, so two's-complement negation is used.
      const std::uint64_t magnitude = size == 8 ? ~u + 1 : (std::uint64_t{1} << (8 * size)) - u;
      text = Shown("-" + FormatGrouped(magnitude),
                   FieldValue::Signed(-static_cast<std::int64_t>(magnitude)));
    } else {
      text = FormatGrouped(u);
    }
    AppendPayloadField(doc, 8, size, "Value    : ", text);
  } else if (type == 0 && (item == FourCC("trkn") || item == FourCC("disk")) && v.has(0, 6)) {
    const bool track = item == FourCC("trkn");
    AppendPayloadField(doc, 10, 2, track ? "Track Number : " : "Disc Number  : ",
                       FormatGrouped(v.u16be(2)));
    AppendPayloadField(doc, 12, 2, track ? "Total Tracks : " : "Total Discs  : ",
                       FormatGrouped(v.u16be(4)));
  } else if (IsImage(type)) {
    AppendPayloadField(doc, 8, size, "Image    : ", FormatGrouped(size), " bytes (",
                       DataTypeName(type), ")");
  } else {
    AppendPayloadField(doc, 8, size, "Value    : ", FormatGrouped(size), " bytes");
  }
}

void ShowMeanName(Document& doc, const IsoNodeEntry& node) {
  const ListedRecord& r = Record(doc, node);
  ShowVersionFlags(doc, r.versionFlags);
  const ByteView v = Kept(doc, r);
  if (!v.empty())
    AppendPayloadField(doc, 4, v.size(), node.type == FourCC("mean") ? "Mean : " : "Name : ",
                       Text(v.bytes()));
}

void ShowKeys(Document& doc, const IsoNodeEntry& node) {
  const ListedRecord& r = Record(doc, node);
  ShowVersionFlags(doc, r.versionFlags);
  AppendPayloadField(doc, 4, 4, "Entry Count : ", FormatCount32(static_cast<std::uint32_t>(r.head[0])));
  const ByteView v = Kept(doc, r);
  std::uint64_t at = 0;
  // Keys are walked through the kept bytes, which start at payload byte 8. The loop stops at the
  // stored count or when fewer than 8 bytes remain for a key's size and namespace.
  for (std::uint64_t k = 0; k < r.head[0] && v.has(at, 8); ++k) {
    const std::uint32_t size = v.u32be(at);
    AppendUnrangedLine(doc, "Key ", FormatEntryNumber(static_cast<std::int32_t>(k)));
    // Adding 8 maps a kept offset back to its payload position for the field ranges.
    FieldCursor fields(doc, 8 + at);
    fields.Field(4, "   Key Size      : ", FormatCount32(size))
        .Field(4, "   Key Namespace : ", FormatFourCCHex(v.u32be(at + 4)));
    // A size under 8 can't cover its own head. Going on would make size − 8 wrap around and keep
    // at from advancing.
    if (size < 8) break;
    // The value is clipped to the kept bytes. A key of size 20 has a 12-byte value, and the next
    // key starts 20 bytes on.
    const std::uint64_t valueSize = std::min<std::uint64_t>(size - 8, v.size() - at - 8);
    fields.Field(valueSize, "   Key Value     : ", Text(v.sub(at + 8, valueSize)));
    at += size;
  }
}

}  // namespace tav
