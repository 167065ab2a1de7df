#include "iso/boxes/opaque_boxes.h"

#include <algorithm>

#include "core/document.h"
#include "iso/walk/tables.h"

namespace tav {
namespace {

using S = FieldShow;

// What is read of a payload that may run to megabytes.
constexpr std::uint64_t kReadAtMost = 64 * 1024;

// The user types people meet, by their first eight bytes.
constexpr std::uint64_t kXmpHigh = 0xBE7ACFCB97A942E8;
constexpr std::uint64_t kXmpLow = 0x9C71999491E3AFAC;
constexpr std::uint64_t kSphericalHigh = 0xFFCC8263F8554A93;
constexpr std::uint64_t kSphericalLow = 0x8814587A02521FDD;

std::string_view UuidName(std::uint64_t high) {
  if (high == kXmpHigh) return "XMP metadata";
  if (high == kSphericalHigh) return "spherical video metadata";
  // Smooth Streaming's fragment boxes and its protection boxes.
  switch (high) {
    case 0x6D1D9B0542D544E6:
      return "Smooth Streaming fragment time (tfxd)";
    case 0xD4807EF2CA394695:
      return "Smooth Streaming next fragments (tfrf)";
    case 0xA2394F525A9B4F14:
      return "protection system header (PIFF pssh)";
    case 0x8974DBCE7BE74C51:
      return "track encryption (PIFF tenc)";
    case 0xA5D40B30E81411DD:
      return "sample encryption (PIFF senc)";
    default:
      return {};
  }
}

// uuid: the 16-byte user type (in two halves), then its data: XML text for
// the XMP packet and the spherical video metadata, bytes otherwise.
enum UuidLine : std::uint16_t { kUserHigh, kUserLow, kXml, kData };
constexpr LayoutLine kUuidLines[] = {
    {"usertype        : ", S::kNumber, UuidName},
    {"usertype (low)  : "},
    {"XML             : ", S::kText},
    {"data            : ", S::kBytes},
};

constexpr LayoutLine kPaddingLines[] = {{"data            : ", S::kBytes}};

template <auto Decode>
ParseStatus ParseCapped(Document& doc, const FileSpan& box) {
  if (box.size < box.headerSize) return ParseStatus::kReadFailed;
  const std::uint64_t want = std::min(box.payloadSize(), kReadAtMost);
  const ByteView p =
      want == 0 ? ByteView() : doc.Read(static_cast<std::uint32_t>(want), box.payloadOffset());
  if (want != 0 && p.empty()) return ParseStatus::kReadFailed;
  Decode(p, Iso(doc).tables.opaqueTable.Current());
  return ParseStatus::kDone;
}

}  // namespace

const BoxLayout kUuidLayout = kUuidLines;
const BoxLayout kPaddingLayout = kPaddingLines;

void DecodeUuid(const ByteView& payload, FieldListRecord& rec) {
  FieldListWriter w(payload, rec);
  const std::uint64_t high = w.Bits(kUserHigh, 64);
  const std::uint64_t low = w.Bits(kUserLow, 64);
  const bool xml =
      (high == kXmpHigh && low == kXmpLow) || (high == kSphericalHigh && low == kSphericalLow);
  w.Bytes(xml ? kXml : kData, w.bytesLeft());
}

void DecodePadding(const ByteView& payload, FieldListRecord& rec) {
  FieldListWriter w(payload, rec);
  w.Bytes(0, payload.size());
}

ParseStatus ParseCappedUuid(Document& doc, const FileSpan& box) {
  return ParseCapped<DecodeUuid>(doc, box);
}

ParseStatus ParseCappedPadding(Document& doc, const FileSpan& box) {
  return ParseCapped<DecodePadding>(doc, box);
}

}  // namespace tav
