// Handler reference, media-information headers and data references.
#include "iso/boxes/media_info.h"

#include "core/document.h"
#include "iso/walk/display.h"
#include "iso/boxes/user_data.h"
#include "output/format.h"
#include "output/text.h"

namespace tav {
namespace {

struct HandlerName {
  std::uint32_t type;
  const char* name;
};

constexpr HandlerName kHandlerNames[] = {
    {FourCC("vide"), "Visual Media"},
    {FourCC("soun"), "Audio Media"},
    {FourCC("hint"), "Hint"},
    {FourCC("odsm"), "Object Descriptor"},
    {FourCC("crsm"), "Clock Reference"},
    {FourCC("sdsm"), "Scene Description"},
    {FourCC("m7sm"), "MPEG-7 Stream"},
    {FourCC("ocsm"), "Object Content Info"},
    {FourCC("ipsm"), "IPMP"},
    {FourCC("mjsm"), "MPEG-J"},
    {FourCC("mp7t"), "MPEG-7 XML"},
    {FourCC("mp7b"), "MPEG-7 binary XML"},
};

}  // namespace

// A urn entry keeps no record; its node carries the url table's count.
void UrnChild(Document& doc, const BoxHeader& child, int parent) {
  // No row is opened or advanced here, so the index handed to the node is the url table's count
  // unchanged: the row the next url box would fill, not one of its own.
  AddBoxNode(doc, child.span(), child.type,
             static_cast<std::int32_t>(Iso(doc).tables.urlTable.count), parent);
}

// Scans kHandlerNames in order and stops at the first match; a type the table lacks keeps "UnKnown
// Type". For 'soun' the text is "Audio Media (soun)".
Shown HandlerTypeName(std::uint32_t handlerType) {
  const char* name = "UnKnown Type";
  for (const HandlerName& h : kHandlerNames) {
    if (h.type == handlerType) {
      name = h.name;
      break;
    }
  }
  // The braced list below is evaluated left to right, so the text is built from type before its
  // value is moved out into the result.
  Shown type = FormatFourCC(handlerType);
  return {std::string(name) + " (" + type + ")", std::move(type.value)};
}

// payload: version/flags, pre-defined u32, handler type, 3 reserved u32,
// then the name to the end of the box (zero-terminated or not)
ParseStatus ParseHdlr(Document& doc, const FileSpan& box) {
  const ByteView p = ReadPayload(doc, box);
  if (p.empty()) return ParseStatus::kReadFailed;
  HdlrRecord& r = Iso(doc).tables.hdlrTable.Current();
  r.versionFlags = MakeVersionFlags(p.u32be(0));
  r.preDefined = p.u32be(4);
  r.handlerType = p.fourcc(8);
  IsoTrack& track = CurrentTrack(Iso(doc));
  // Only the first handler seen in a track sets the track's handler type. A later hdlr, such as a
  // metadata handler, leaves it as it is.
  if (track.handlerType == 0) track.handlerType = r.handlerType;
  r.reserved = {p.u32be(12), p.u32be(16), p.u32be(20)};
  // The name runs from byte 24 to the end of the payload. Cutting at the first zero drops the
  // terminator and anything after it. Without a zero, find gives npos and substr keeps the whole
  // text.
  const std::string_view name = p.text(24, p.size());
  r.name.assign(name.substr(0, name.find('\0')));
  return ParseStatus::kDone;
}

// payload: version/flags, graphics mode u16, three colour values u16
ParseStatus ParseVmhd(Document& doc, const FileSpan& box) {
  // The fields sit at fixed offsets: graphics mode at 4, then the three colour words at 6, 8 and
  // 10.
  const ByteView p = ReadPayload(doc, box);
  if (p.empty()) return ParseStatus::kReadFailed;
  VmhdRecord& r = Iso(doc).tables.vmhdTable.Current();
  r.versionFlags = MakeVersionFlags(p.u32be(0));
  r.graphicsMode = p.u16be(4);
  r.colour = {p.u16be(6), p.u16be(8), p.u16be(10)};
  return ParseStatus::kDone;
}

// payload: version/flags, balance u16, reserved u16
ParseStatus ParseSmhd(Document& doc, const FileSpan& box) {
  // Balance is at byte 4 and the reserved word at 6, right after version/flags.
  const ByteView p = ReadPayload(doc, box);
  if (p.empty()) return ParseStatus::kReadFailed;
  SmhdRecord& r = Iso(doc).tables.smhdTable.Current();
  r.versionFlags = MakeVersionFlags(p.u32be(0));
  r.balance = p.u16be(4);
  r.reserved = p.u16be(6);
  return ParseStatus::kDone;
}

// payload: version/flags, max PDU size u16, average PDU size u16, max bit
// rate u32, average bit rate u32, reserved u32
ParseStatus ParseHmhd(Document& doc, const FileSpan& box) {
  // Fixed offsets: PDU sizes at 4 and 6, bit rates at 8 and 12, and the reserved word at 16.
  const ByteView p = ReadPayload(doc, box);
  if (p.empty()) return ParseStatus::kReadFailed;
  HmhdRecord& r = Iso(doc).tables.hmhdTable.Current();
  r.versionFlags = MakeVersionFlags(p.u32be(0));
  r.maxPduSize = p.u16be(4);
  r.avgPduSize = p.u16be(6);
  r.maxBitrate = p.u32be(8);
  r.avgBitrate = p.u32be(12);
  r.reserved = p.u32be(16);
  return ParseStatus::kDone;
}

// payload: version/flags, entry count u32, then the data entries as boxes.
// The entries are walked to the end of the box, whatever the count says.
ParseStatus ParseDref(Document& doc, const FileSpan& box) {
  const ByteView p = ReadPayload(doc, box);
  if (p.empty()) return ParseStatus::kReadFailed;
  DrefRecord& r = Iso(doc).tables.drefTable.Current();
  r.versionFlags = MakeVersionFlags(p.u32be(0));
  r.entryCount = p.u32be(4);
  // Data entries begin after the box header plus 8 payload bytes (version/flags and the entry
  // count). entryCount is stored for display only, and the walk's status becomes this parse's
  // status.
  return WalkChildren(doc, box, box.headerSize + 8, FourCC("dref"));
}

// payload: version/flags, then the location (not decoded)
ParseStatus ParseUrl(Document& doc, const FileSpan& box) {
  const ByteView p = ReadPayload(doc, box);
  if (p.empty()) return ParseStatus::kReadFailed;
  // Only version/flags are kept; the location bytes after them are not stored.
  Iso(doc).tables.urlTable.Current().versionFlags = MakeVersionFlags(p.u32be(0));
  return ParseStatus::kDone;
}

void ShowHdlr(Document& doc, const IsoNodeEntry& node) {
  const HdlrRecord& r = Iso(doc).tables.hdlrTable.At(node.tableIndex);
  ShowVersionFlags(doc, r.versionFlags);
  // The cursor starts at payload byte 4 and moves on by each field's width, so the name's range
  // begins at byte 24. The name's width is its stored length, which excludes any terminator.
  FieldCursor(doc, 4)
      .Field(4, "Type          : ", FormatCount32(r.preDefined))
      .Field(4, "Sub Type      : ", HandlerTypeName(r.handlerType))
      .Field(4, "Manufacturer  : ", FormatCount32(r.reserved[0]))
      .Field(4, "Component Flags      : ", FormatCount32(r.reserved[1]))
      .Field(4, "Component Flags Mask : ", FormatCount32(r.reserved[2]))
      .Field(r.name.size(), "Name          : \"", DecodeByteText(r.name), "\"");
}

void ShowVmhd(Document& doc, const IsoNodeEntry& node) {
  const VmhdRecord& r = Iso(doc).tables.vmhdTable.At(node.tableIndex);
  ShowVersionFlags(doc, r.versionFlags);
  FieldCursor fields(doc, 4);
  fields.Field(2, "Graphic Mode  : ", FormatCount16(r.graphicsMode));
  // Each colour word is 2 bytes wide, so the entries show at payload bytes 6, 8 and 10, right
  // after the graphics mode.
  for (std::size_t i = 0; i < r.colour.size(); ++i)
    fields.Field(2, "   Color ", FormatEntryNumber(static_cast<std::int32_t>(i)),
                 FormatCount16(r.colour[i]));
}

void ShowSmhd(Document& doc, const IsoNodeEntry& node) {
  const SmhdRecord& r = Iso(doc).tables.smhdTable.At(node.tableIndex);
  ShowVersionFlags(doc, r.versionFlags);
  // The fields follow version/flags in order, balance at byte 4 and reserved at 6.
  FieldCursor(doc, 4)
      .Field(2, "Blance        : ", FormatCount16(r.balance))
      .Field(2, "Reserved      : ", FormatCount16(r.reserved));
}

void ShowHmhd(Document& doc, const IsoNodeEntry& node) {
  const HmhdRecord& r = Iso(doc).tables.hmhdTable.At(node.tableIndex);
  ShowVersionFlags(doc, r.versionFlags);
  // The cursor advances 2, 2, 4, 4, 4 bytes, matching the offsets ParseHmhd reads from.
  FieldCursor(doc, 4)
      .Field(2, "Max  Packet delivery unint: ", FormatCount16(r.maxPduSize))
      .Field(2, "Avg. Packet delivery unint: ", FormatCount16(r.avgPduSize))
      .Field(4, "Max  Bit Rate : ", FormatCount32(r.maxBitrate))
      .Field(4, "Avg. Bit Rate:  ", FormatCount32(r.avgBitrate))
      .Field(4, "Reserved      : ", FormatCount32(r.reserved));
}

void ShowDref(Document& doc, const IsoNodeEntry& node) {
  const DrefRecord& r = Iso(doc).tables.drefTable.At(node.tableIndex);
  ShowVersionFlags(doc, r.versionFlags);
  // Only the count is shown here; each data entry was walked as its own child node and shows
  // there.
  AppendPayloadField(doc, 4, 4, "entry-count   : ", FormatCount32(r.entryCount));
}

void ShowUrl(Document& doc, const IsoNodeEntry& node) {
  // A url record holds only version/flags, so that is all there is to show.
  ShowVersionFlags(doc, Iso(doc).tables.urlTable.At(node.tableIndex).versionFlags);
}

}  // namespace tav
