#include "iso/boxes/vvc_config.h"

#include <algorithm>
#include <string>

namespace tav {
namespace {

using S = FieldShow;

// payload: version/flags; reserved 5 bits, LengthSizeMinusOne 2,
// ptl_present_flag 1; with the flag: ols_idx 9, num_sublayers 3,
// constant_frame_rate 2, chroma_format_idc 2, bit_depth_minus8 3, reserved
// 5, the profile, tier and level record (reserved 2, constraint bytes 6,
// general_profile_idc 7, tier 1, general_level_idc 8, frame-only and
// multi-layer flags, the constraint bits, per sublayer below the top a
// level-present flag, padding to a byte, the present sublayer levels, the
// sub-profile count u8 and the sub-profiles u32 each), max picture width
// and height u16, average frame rate u16; then the arrays: completeness 1,
// reserved 2, NAL unit type 5, a unit count u16 (none for DCI and OPI,
// which hold one unit), each unit a u16 length and its bytes.
enum VvcCLine : std::uint16_t {
  kVersion,
  kFlags,
  kReserved,
  kLengthSize,
  kPtlPresent,
  kOlsIdx,
  kSublayers,
  kConstantFrameRate,
  kChroma,
  kBitDepth,
  kConstraintBytes,
  kProfile,
  kTier,
  kLevel,
  kFrameOnly,
  kMultiLayer,
  kConstraintInfo,
  kSublayerPresent,
  kSublayerLevel,
  kSubProfiles,
  kSubProfile,
  kMaxWidth,
  kMaxHeight,
  kAvgFrameRate,
  kArrays,
  kCompleteness,
  kNalType,
  kNalus,
  kNalLength,
  kNal
};

std::string_view VvcNalName(std::uint64_t type) {
  switch (type) {
    case 12:
      return "OPI";
    case 13:
      return "DCI";
    case 14:
      return "VPS";
    case 15:
      return "SPS";
    case 16:
      return "PPS";
    case 17:
      return "prefix APS";
    case 18:
      return "suffix APS";
    case 23:
      return "prefix SEI";
    case 24:
      return "suffix SEI";
    default:
      return {};
  }
}

std::string_view VvcProfileName(std::uint64_t idc) {
  switch (idc) {
    case 1:
      return "Main 10";
    case 2:
      return "Main 12";
    case 10:
      return "Main 12 Intra";
    case 17:
      return "Multilayer Main 10";
    case 33:
      return "Main 10 4:4:4";
    case 34:
      return "Main 12 4:4:4";
    case 65:
      return "Main 10 Still Picture";
    default:
      return {};
  }
}

constexpr LayoutLine kVvcCLines[] = {
    {"version         : "},
    {"flags           : "},
    {"Reserved        : "},
    {"NAL length - 1  : "},
    {"PTL present     : "},
    {"OLS index       : "},
    {"sublayers       : "},
    {"constant frame rate : "},
    {"chroma format   : "},
    {"bit depth - 8   : "},
    {"constraint info bytes : "},
    {"profile         : ", S::kNumber, VvcProfileName},
    {"tier            : "},
    {"level           : "},
    {"frame only constraint : "},
    {"multilayer enabled    : "},
    {"constraint info : "},
    {"sublayer level present : "},
    {"sublayer level  : "},
    {"sub profiles    : "},
    {"   sub profile  : "},
    {"max width       : "},
    {"max height      : "},
    {"avg. frame rate : "},
    {"Number of arrays: "},
    {"   completeness : "},
    {"   NAL unit type: ", S::kNumber, VvcNalName},
    {"   NAL units    : "},
    {"      length    : "},
    {"      NAL ", S::kBytes},
};

}  // namespace

const BoxLayout kVvcCLayout = kVvcCLines;

void DecodeVvcC(const ByteView& payload, FieldListRecord& rec) {
  FieldListWriter w(payload, rec);
  w.Bits(kVersion, 8);
  w.Bits(kFlags, 24);
  w.Bits(kReserved, 5);
  w.Bits(kLengthSize, 2);
  if (w.Bits(kPtlPresent, 1) != 0) {
    w.Bits(kOlsIdx, 9);
    const std::uint64_t sublayers = w.Bits(kSublayers, 3);
    w.Bits(kConstantFrameRate, 2);
    w.Bits(kChroma, 2);
    w.Bits(kBitDepth, 3);
    w.Bits(kReserved, 5);
    w.Bits(kReserved, 2);
    const std::uint64_t constraintBytes = w.Bits(kConstraintBytes, 6);
    w.Bits(kProfile, 7);
    w.Bits(kTier, 1);
    w.Bits(kLevel, 8);
    w.Bits(kFrameOnly, 1);
    w.Bits(kMultiLayer, 1);
    // The constraint bits: up to 502, in pieces a field can hold.
    for (std::uint64_t left = constraintBytes > 0 ? constraintBytes * 8 - 2 : 0;
         left > 0 && !w.atEnd();) {
      const std::uint32_t take = static_cast<std::uint32_t>(std::min<std::uint64_t>(left, 64));
      w.Bits(kConstraintInfo, take);
      left -= take;
    }
    bool present[8] = {};
    for (int i = static_cast<int>(sublayers) - 2; i >= 0; --i)
      present[i] = w.Bits(kSublayerPresent, 1) != 0;
    for (std::uint64_t j = sublayers; j <= 8 && sublayers > 1; ++j) w.Bits(kReserved, 1);
    for (int i = static_cast<int>(sublayers) - 2; i >= 0; --i)
      if (present[i]) w.Bits(kSublayerLevel, 8);
    const std::uint64_t subProfiles = w.Bits(kSubProfiles, 8);
    for (std::uint64_t j = 0; j < subProfiles && !w.atEnd(); ++j) w.Bits(kSubProfile, 32);
    w.Bits(kMaxWidth, 16);
    w.Bits(kMaxHeight, 16);
    w.Bits(kAvgFrameRate, 16);
  }
  const std::uint64_t arrays = w.Bits(kArrays, 8);
  for (std::uint64_t a = 0; a < arrays && !w.atEnd(); ++a) {
    w.Bits(kCompleteness, 1);
    w.Bits(kReserved, 2);
    const std::uint64_t type = w.Bits(kNalType, 5);
    const std::uint64_t units = type == 12 || type == 13 ? 1 : w.Bits(kNalus, 16);
    for (std::uint64_t u = 0; u < units && !w.atEnd(); ++u) {
      const std::uint64_t length = w.Bits(kNalLength, 16);
      w.Bytes(kNal, std::min(length, w.bytesLeft()));
    }
  }
}

void NoteVvcC(const FieldListRecord& rec, CodecFacts& facts) {
  if (!rec.Has(kProfile)) return;
  const std::string_view name = VvcProfileName(rec.Value(kProfile));
  facts.profile =
      name.empty() ? "Profile " + std::to_string(rec.Value(kProfile)) : std::string(name);
  const std::uint64_t level = rec.Value(kLevel);
  // general_level_idc is 16 times the level number (level 5.1: 83).
  facts.level = std::to_string(level / 16) + "." + std::to_string((level % 16) / 3);
}

}  // namespace tav
