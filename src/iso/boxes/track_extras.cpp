#include "iso/boxes/track_extras.h"

#include <algorithm>

namespace tav {
namespace {

using S = FieldShow;

// chpl (chapters in udta): version/flags, a reserved u32 in version 1, the
// chapter count u8, then per chapter its start (u64, in 100 ns) and title
// (a length u8 and its bytes).
enum ChplLine : std::uint16_t {
  kVersion,
  kFlags,
  kReserved,
  kCount,
  kHeading,
  kStart,
  kTitleLength,
  kTitle
};
constexpr LayoutLine kChplLines[] = {
    {"version       : "},      {"flags         : "},
    {"reserved      : "},      {"chapter count : "},
    {"chapter ", S::kHeading}, {"   start (100 ns) : "},
    {"   title length   : "},  {"   title          : ", S::kText},
};

// clef, prof, enof (in tapt): version/flags, width and height 16.16.
constexpr LayoutLine kApertureLines[] = {{"version       : "},
                                         {"flags         : "},
                                         {"width         : ", S::kFixed16},
                                         {"height        : ", S::kFixed16}};

// sdp  (in a hint track's hnti): the SDP text of the track.
constexpr LayoutLine kSdpLines[] = {{"sdptext       : ", S::kText}};

// rtp  (in the movie's hnti): the description format (four characters),
// then the SDP text of the movie.
constexpr LayoutLine kRtpLines[] = {{"descriptionformat : ", S::kFourCC},
                                    {"sdptext       : ", S::kText}};

// The statistics of hinf: one number each (trpy, nump, tpyl, dmed, dimm,
// drep: u64; totl, npck, tpay, pmax, dmax: u32; tmin, tmax: s32).
constexpr LayoutLine kCount64Lines[] = {{"value         : "}};
constexpr LayoutLine kCount32Lines[] = {{"value         : "}};
constexpr LayoutLine kSigned32Lines[] = {{"value         : ", S::kSigned}};

// maxr: the period in milliseconds u32, the most bytes sent in one u32.
constexpr LayoutLine kMaxrLines[] = {{"period        : "}, {"bytes         : "}};

// payt: the payload ID u32, then the rtpmap string (a count u8, its bytes).
constexpr LayoutLine kPaytLines[] = {
    {"payloadID     : "}, {"rtpmap length : "}, {"rtpmap        : ", S::kText}};

}  // namespace

const BoxLayout kChplLayout = kChplLines;
const BoxLayout kApertureLayout = kApertureLines;
const BoxLayout kSdpLayout = kSdpLines;
const BoxLayout kRtpLayout = kRtpLines;
const BoxLayout kHintCount64Layout = kCount64Lines;
const BoxLayout kHintCount32Layout = kCount32Lines;
const BoxLayout kHintSigned32Layout = kSigned32Lines;
const BoxLayout kMaxrLayout = kMaxrLines;
const BoxLayout kPaytLayout = kPaytLines;

void DecodeChpl(const ByteView& payload, FieldListRecord& rec) {
  FieldListWriter w(payload, rec);
  const std::uint64_t version = w.Bits(kVersion, 8);
  w.Bits(kFlags, 24);
  if (version == 1) w.Bits(kReserved, 32);
  const std::uint64_t count = w.Bits(kCount, 8);
  for (std::uint64_t i = 1; i <= count && !w.atEnd(); ++i) {
    w.Heading(kHeading, i);
    w.Bits(kStart, 64);
    const std::uint64_t length = w.Bits(kTitleLength, 8);
    w.Bytes(kTitle, std::min(length, w.bytesLeft()));
  }
}

void DecodeAperture(const ByteView& payload, FieldListRecord& rec) {
  FieldListWriter w(payload, rec);
  w.Bits(0, 8);
  w.Bits(1, 24);
  w.Bits(2, 32);
  w.Bits(3, 32);
}

void DecodeSdp(const ByteView& payload, FieldListRecord& rec) {
  FieldListWriter w(payload, rec);
  w.Bytes(0, payload.size());
}

void DecodeRtp(const ByteView& payload, FieldListRecord& rec) {
  FieldListWriter w(payload, rec);
  w.Bits(0, 32);
  w.Bytes(1, w.bytesLeft());
}

void DecodeHintCount64(const ByteView& payload, FieldListRecord& rec) {
  FieldListWriter w(payload, rec);
  w.Bits(0, 64);
}

void DecodeHintCount32(const ByteView& payload, FieldListRecord& rec) {
  FieldListWriter w(payload, rec);
  w.Bits(0, 32);
}

void DecodeMaxr(const ByteView& payload, FieldListRecord& rec) {
  FieldListWriter w(payload, rec);
  w.Bits(0, 32);
  w.Bits(1, 32);
}

void DecodePayt(const ByteView& payload, FieldListRecord& rec) {
  FieldListWriter w(payload, rec);
  w.Bits(0, 32);
  const std::uint64_t length = w.Bits(1, 8);
  w.Bytes(2, std::min(length, w.bytesLeft()));
}

}  // namespace tav
