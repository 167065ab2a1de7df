#include "iso/boxes/text_entries.h"

#include <algorithm>
#include <iterator>

#include "core/document.h"

namespace tav {
namespace {

using S = FieldShow;

// The bytes before the next zero byte from `from` (or to the end).
std::uint64_t TextLength(const ByteView& payload, std::uint64_t from) {
  std::uint64_t n = 0;
  while (from + n < payload.size() && payload.u8(from + n) != 0) ++n;
  return n;
}

// A text field up to its zero byte, which is stepped over.
void ZeroEndedText(FieldListWriter& w, const ByteView& payload, std::uint16_t line) {
  const std::uint64_t at = w.bytePos();
  const std::uint64_t n = TextLength(payload, at);
  w.Bytes(line, n);
  w.SeekByte(std::min<std::uint64_t>(at + n + 1, payload.size()));
}

// Every sample entry: six reserved bytes and the data reference index.
void EntryStart(FieldListWriter& w) {
  w.Bytes(0, 6);
  w.Bits(1, 16);
}

// tx3g: displayFlags u32, horizontal and vertical justification s8, the
// background colour (RGBA), the default text box (top, left, bottom,
// right, s16 each) and style (startChar u16, endChar u16, font ID u16,
// face style flags u8, font size u8, text colour RGBA); boxes from 38.
constexpr LayoutLine kTx3gLines[] = {
    {"reserved              : ", S::kBytes},
    {"data_reference_index  : "},
    {"displayFlags          : "},
    {"horizontal-justification : ", S::kSigned},
    {"vertical-justification   : ", S::kSigned},
    {"background-color-rgba : "},
    {"box top               : ", S::kSigned},
    {"box left              : ", S::kSigned},
    {"box bottom            : ", S::kSigned},
    {"box right             : ", S::kSigned},
    {"style startChar       : "},
    {"style endChar         : "},
    {"style font-ID         : "},
    {"style face-style-flags : "},
    {"style font-size       : "},
    {"style text-color-rgba : "},
};

constexpr LayoutLine kPlainEntryLines[] = {{"reserved              : ", S::kBytes},
                                           {"data_reference_index  : "}};

// stpp: the XML namespace, schema locations and auxiliary MIME types, each
// UTF-8 up to a zero byte; boxes after them.
constexpr LayoutLine kStppLines[] = {
    {"reserved              : ", S::kBytes}, {"data_reference_index  : "},
    {"namespace             : ", S::kText},  {"schema_location       : ", S::kText},
    {"auxiliary_mime_types  : ", S::kText},
};

// tmcd (QuickTime timecode): reserved u32, flags u32, time scale u32,
// frame duration u32, frames per second u8, reserved u8; boxes from 26.
constexpr LayoutLine kTmcdLines[] = {
    {"reserved              : ", S::kBytes},
    {"data_reference_index  : "},
    {"reserved              : "},
    {"flags                 : "},
    {"timescale             : "},
    {"frameDuration         : "},
    {"numberOfFrames        : "},
    {"reserved              : "},
};

// ftab: entry count u16, then per font its ID u16, name length u8, name.
enum FtabLine : std::uint16_t { kFontCount, kFontHeading, kFontId, kFontNameLength, kFontName };
constexpr LayoutLine kFtabLines[] = {
    {"entry-count      : "},
    {"font ", S::kHeading},
    {"   font-ID          : "},
    {"   font-name-length : "},
    {"   font-name        : ", S::kText},
};

constexpr LayoutLine kTwoStringEntryLines[] = {
    {"reserved              : ", S::kBytes},
    {"data_reference_index  : "},
    {"content_encoding      : ", S::kText},
    {"mime_format           : ", S::kText},
};

constexpr LayoutLine kMetxLines[] = {
    {"reserved              : ", S::kBytes}, {"data_reference_index  : "},
    {"content_encoding      : ", S::kText},  {"namespace             : ", S::kText},
    {"schema_location       : ", S::kText},
};

// rtp , srtp: hint track version u16, highest compatible version u16,
// the largest packet u32; boxes (tims, tsro, snro) from 16.
constexpr LayoutLine kRtpEntryLines[] = {
    {"reserved              : ", S::kBytes},
    {"data_reference_index  : "},
    {"hinttrackversion      : "},
    {"highestcompatibleversion : "},
    {"maxpacketsize         : "},
};

constexpr LayoutLine kHintU32Lines[] = {{"value         : "}};
constexpr LayoutLine kHintS32Lines[] = {{"value         : ", S::kSigned}};

constexpr LayoutLine kQtTextLines[] = {
    {"text length   : "}, {"language      : "}, {"text          : ", S::kText}};

constexpr LayoutLine kBoxTextLines[] = {{"text          : ", S::kText}};

// kind: version/flags, scheme URI and value, each up to a zero byte.
constexpr LayoutLine kKindLines[] = {{"version       : "},
                                     {"flags         : "},
                                     {"schemeURI     : ", S::kText},
                                     {"value         : ", S::kText}};

// tsel: version/flags, switch group s32, then attributes (four characters each).
constexpr LayoutLine kTselLines[] = {{"version       : "},
                                     {"flags         : "},
                                     {"switch_group  : ", S::kSigned},
                                     {"attribute     : ", S::kFourCC}};

constexpr LayoutLine kFullBoxTextLines[] = {
    {"version       : "}, {"flags         : "}, {"text          : ", S::kText}};

constexpr LayoutLine kBoxBytesLines[] = {{"data          : ", S::kBytes}};

constexpr LayoutLine kTrackIdsLines[] = {{"track_ID      : "}};

}  // namespace

const BoxLayout kTx3gLayout = kTx3gLines;
const BoxLayout kTwoStringEntryLayout = kTwoStringEntryLines;
const BoxLayout kMetxLayout = kMetxLines;
const BoxLayout kRtpEntryLayout = kRtpEntryLines;
const BoxLayout kHintU32Layout = kHintU32Lines;
const BoxLayout kHintS32Layout = kHintS32Lines;
const BoxLayout kQtTextLayout = kQtTextLines;
const BoxLayout kPlainEntryLayout = kPlainEntryLines;
const BoxLayout kStppLayout = kStppLines;
const BoxLayout kTmcdLayout = kTmcdLines;
const BoxLayout kFtabLayout = kFtabLines;
const BoxLayout kBoxTextLayout = kBoxTextLines;
const BoxLayout kKindLayout = kKindLines;
const BoxLayout kTselLayout = kTselLines;
const BoxLayout kFullBoxTextLayout = kFullBoxTextLines;
const BoxLayout kBoxBytesLayout = kBoxBytesLines;
const BoxLayout kTrackIdsLayout = kTrackIdsLines;

std::uint64_t DecodeTx3g(const ByteView& payload, FieldListRecord& rec) {
  FieldListWriter w(payload, rec);
  EntryStart(w);
  static constexpr std::uint32_t kWidths[] = {32, 8, 8, 32, 16, 16, 16, 16, 16, 16, 16, 8, 8, 32};
  for (std::uint16_t i = 0; i < std::size(kWidths); ++i)
    w.Bits(static_cast<std::uint16_t>(2 + i), kWidths[i]);
  return 38;
}

std::uint64_t DecodePlainEntry(const ByteView& payload, FieldListRecord& rec) {
  FieldListWriter w(payload, rec);
  EntryStart(w);
  return 8;
}

std::uint64_t DecodeStpp(const ByteView& payload, FieldListRecord& rec) {
  FieldListWriter w(payload, rec);
  EntryStart(w);
  for (std::uint16_t line = 2; line <= 4; ++line) ZeroEndedText(w, payload, line);
  return w.bytePos();
}

std::uint64_t DecodeTmcd(const ByteView& payload, FieldListRecord& rec) {
  FieldListWriter w(payload, rec);
  EntryStart(w);
  static constexpr std::uint32_t kWidths[] = {32, 32, 32, 32, 8, 8};
  for (std::uint16_t i = 0; i < std::size(kWidths); ++i)
    w.Bits(static_cast<std::uint16_t>(2 + i), kWidths[i]);
  return 26;
}

std::uint64_t DecodeTwoStringEntry(const ByteView& payload, FieldListRecord& rec) {
  FieldListWriter w(payload, rec);
  EntryStart(w);
  for (std::uint16_t line = 2; line <= 3; ++line) ZeroEndedText(w, payload, line);
  return w.bytePos();
}

std::uint64_t DecodeMetx(const ByteView& payload, FieldListRecord& rec) {
  FieldListWriter w(payload, rec);
  EntryStart(w);
  for (std::uint16_t line = 2; line <= 4; ++line) ZeroEndedText(w, payload, line);
  return w.bytePos();
}

std::uint64_t DecodeRtpEntry(const ByteView& payload, FieldListRecord& rec) {
  FieldListWriter w(payload, rec);
  EntryStart(w);
  w.Bits(2, 16);
  w.Bits(3, 16);
  w.Bits(4, 32);
  return 16;
}

void DecodeU32(const ByteView& payload, FieldListRecord& rec) {
  FieldListWriter w(payload, rec);
  w.Bits(0, 32);
}

void DecodeQtText(const ByteView& payload, FieldListRecord& rec) {
  FieldListWriter w(payload, rec);
  const std::uint64_t length = w.Bits(0, 16);
  w.Bits(1, 16);
  w.Bytes(2, std::min(length, w.bytesLeft()));
}

void DecodeFtab(const ByteView& payload, FieldListRecord& rec) {
  FieldListWriter w(payload, rec);
  const std::uint64_t count = w.Bits(kFontCount, 16);
  for (std::uint64_t i = 1; i <= count && !w.atEnd(); ++i) {
    w.Heading(kFontHeading, i);
    w.Bits(kFontId, 16);
    const std::uint64_t length = w.Bits(kFontNameLength, 8);
    w.Bytes(kFontName, std::min(length, w.bytesLeft()));
  }
}

void DecodeBoxText(const ByteView& payload, FieldListRecord& rec) {
  FieldListWriter w(payload, rec);
  w.Bytes(0, TextLength(payload, 0));
}

void DecodeKind(const ByteView& payload, FieldListRecord& rec) {
  FieldListWriter w(payload, rec);
  w.Bits(0, 8);
  w.Bits(1, 24);
  ZeroEndedText(w, payload, 2);
  ZeroEndedText(w, payload, 3);
}

void DecodeTsel(const ByteView& payload, FieldListRecord& rec) {
  FieldListWriter w(payload, rec);
  w.Bits(0, 8);
  w.Bits(1, 24);
  w.Bits(2, 32);
  while (w.bytesLeft() >= 4) w.Bits(3, 32);
}

void DecodeFullBoxText(const ByteView& payload, FieldListRecord& rec) {
  FieldListWriter w(payload, rec);
  w.Bits(0, 8);
  w.Bits(1, 24);
  ZeroEndedText(w, payload, 2);
}

void DecodeBoxBytes(const ByteView& payload, FieldListRecord& rec) {
  FieldListWriter w(payload, rec);
  w.Bytes(0, payload.size());
}

void DecodeTrackIds(const ByteView& payload, FieldListRecord& rec) {
  FieldListWriter w(payload, rec);
  while (w.bytesLeft() >= 4) w.Bits(0, 32);
}

void NoteEntryBoxesAt(Document& doc, std::uint64_t at) {
  Iso(doc).entryBoxesAt = at;
}

std::uint64_t EntryBoxesAt(const Document& doc) {
  return doc.iso->entryBoxesAt;
}

}  // namespace tav
