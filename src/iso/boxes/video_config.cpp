/*
 * Decodes the configuration boxes of video sample entries and the boxes that travel with them into
 * field-list records, and turns a decoded record into profile and level text. Each Decode function
 * builds a FieldListWriter over the payload and reads fields in file order. The line index of each
 * field comes from an enum whose order matches a LayoutLine table, and that table gives the
 * field's label, how it is shown and an optional naming function. The Note functions read values
 * back from a record by the same indices, so they depend on the matching Decode having filled that
 * record first.
 */
#include "iso/boxes/video_config.h"

#include <array>

#include "output/format.h"

namespace tav {
namespace {

using S = FieldShow;

// Names the NAL unit types of hvcC arrays. Like every name function here, it returns an empty view
// for any code not listed.
std::string_view HevcNalName(std::uint64_t type) {
  switch (type) {
    case 32:
      return "VPS";
    case 33:
      return "SPS";
    case 34:
      return "PPS";
    case 35:
      return "AUD";
    case 39:
      return "prefix SEI";
    case 40:
      return "suffix SEI";
    default:
      return {};
  }
}

// Used by the profile layout line and by NoteHvcC, which writes "Profile N" instead when this
// returns empty for a nonzero code.
std::string_view HevcProfileName(std::uint64_t idc) {
  switch (idc) {
    case 1:
      return "Main";
    case 2:
      return "Main 10";
    case 3:
      return "Main Still Picture";
    case 4:
      return "Rext";
    case 5:
      return "High Throughput";
    case 9:
      return "Screen Content";
    default:
      return {};
  }
}

// The code is the 2-bit chroma format, and the bounds check keeps any larger value from indexing
// past the four names.
std::string_view ChromaFormatName(std::uint64_t code) {
  static constexpr std::array<std::string_view, 4> kNames{"4:0:0", "4:2:0", "4:2:2", "4:4:4"};
  return code < kNames.size() ? kNames[code] : std::string_view();
}

// Types 0, 9 to 14 and anything above 15 get no name.
std::string_view Av1ObuName(std::uint64_t type) {
  switch (type) {
    case 1:
      return "sequence header";
    case 2:
      return "temporal delimiter";
    case 3:
      return "frame header";
    case 4:
      return "tile group";
    case 5:
      return "metadata";
    case 6:
      return "frame";
    case 7:
      return "redundant frame header";
    case 8:
      return "tile list";
    case 15:
      return "padding";
    default:
      return {};
  }
}

// seq_profile is 3 bits, so values 3 to 7 give an empty name, and NoteAv1C then stores an empty
// profile.
std::string_view Av1ProfileName(std::uint64_t profile) {
  static constexpr std::array<std::string_view, 3> kNames{"Main", "High", "Professional"};
  return profile < kNames.size() ? kNames[profile] : std::string_view();
}

// Serves both vpcC versions, whose chroma field is 4 bits in version 0 and 3 bits in version 1.
std::string_view VpxChromaName(std::uint64_t code) {
  switch (code) {
    case 0:
      return "4:2:0 vertical";
    case 1:
      return "4:2:0 colocated";
    case 2:
      return "4:2:2";
    case 3:
      return "4:4:4";
    default:
      return {};
  }
}

// Names the first byte of a fiel box.
std::string_view FielName(std::uint64_t code) {
  switch (code) {
    case 1:
      return "progressive";
    case 2:
      return "interlaced";
    default:
      return {};
  }
}

// Names the second byte of fiel. Only the four codes listed have names.
std::string_view FielDetailName(std::uint64_t code) {
  switch (code) {
    case 1:
      return "separate fields, top first";
    case 6:
      return "separate fields, bottom first";
    case 9:
      return "interleaved, top first";
    case 14:
      return "interleaved, bottom first";
    default:
      return {};
  }
}

// Indexes the array directly, so mode 5 or higher is unnamed.
std::string_view StereoModeName(std::uint64_t code) {
  static constexpr std::array<std::string_view, 5> kNames{"monoscopic", "top-bottom", "left-right",
                                                          "stereo-custom", "right-left"};
  return code < kNames.size() ? kNames[code] : std::string_view();
}

// Any nonzero value counts as full range, which suits the one-bit flags of both colr and vpcC.
std::string_view FullRangeName(std::uint64_t code) {
  return code ? "full range" : "limited range";
}

// ---- hvcC ----

enum HvcCLine : std::uint16_t {
  // Each enumerator is the index of its line in kHvcCLines, so the enum and the table must keep
  // the same order or fields get the wrong labels. kHvcReserved is reused for every reserved run
  // in the fixed part.
  kHvcVersion, kProfileSpace, kTier, kProfileIdc, kCompatibility, kConstraints, kLevelIdc,
  kHvcReserved, kMinSpatial, kParallelism, kChroma, kLumaDepth, kChromaDepth, kAvgFrameRate,
  kConstantFrameRate, kTemporalLayers, kTemporalNested, kLengthSize, kNumArrays, kArrayHeading,
  kCompleteness, kArrayReserved, kNalType, kNumNalus, kNalLength, kNalBytes,
};

// The kHeading line is numbered by the value passed to Heading. The kBytes line carries each NAL
// unit's bytes. Entries that give only a label use LayoutLine's defaults.
constexpr LayoutLine kHvcCLines[] = {
    {"version         : "},
    {"profile space   : "},
    {"tier            : "},
    {"profile         : ", S::kNumber, HevcProfileName},
    {"compatibility   : "},
    {"constraints     : "},
    {"level           : "},
    {"Reserved        : "},
    {"min spatial segmentation : "},
    {"parallelism type: "},
    {"chroma format   : ", S::kNumber, ChromaFormatName},
    {"luma depth - 8  : "},
    {"chroma depth - 8: "},
    {"avg. frame rate : "},
    {"constant frame rate : "},
    {"temporal layers : "},
    {"temporal ID nested  : "},
    {"NAL length - 1  : "},
    {"Number of arrays: "},
    {"------ NAL array #", S::kHeading},
    {"   completeness : "},
    {"   Reserved     : "},
    {"   NAL unit type: ", S::kNumber, HevcNalName},
    {"   Number of NAL units: "},
    {"   NAL Length   : "},
    {"      NAL ", S::kBytes},
};

// ---- av1C ----

enum Av1CLine : std::uint16_t {
  // The order matches kAv1CLines. kAvReserved labels both the 3 reserved bits and the 4 bits that
  // stand in for the delay when no delay is present.
  kAvMarker, kAvVersion, kSeqProfile, kSeqLevel, kSeqTier, kHighBitdepth, kTwelveBit,
  kMonochrome, kSubX, kSubY, kSamplePosition, kAvReserved, kDelayPresent, kDelay,
  kObuHeading, kObuForbidden, kObuType, kObuExtension, kObuHasSize, kObuReserved, kTemporalId,
  kSpatialId, kObuExtReserved, kObuSize, kObuBytes,
};

constexpr LayoutLine kAv1CLines[] = {
    {"marker          : "},
    {"version         : "},
    {"seq profile     : ", S::kNumber, Av1ProfileName},
    {"seq level idx 0 : "},
    {"seq tier 0      : "},
    {"high bitdepth   : "},
    {"twelve bit      : "},
    {"monochrome      : "},
    {"chroma subsampling x: "},
    {"chroma subsampling y: "},
    {"chroma sample position: "},
    {"Reserved        : "},
    {"initial presentation delay present: "},
    {"initial presentation delay - 1    : "},
    {"------ config OBU #", S::kHeading},
    {"   forbidden bit: "},
    {"   OBU type     : ", S::kNumber, Av1ObuName},
    {"   extension    : "},
    {"   has size     : "},
    {"   Reserved     : "},
    {"   temporal ID  : "},
    {"   spatial ID   : "},
    {"   Reserved     : "},
    {"   OBU size     : "},
    {"      OBU ", S::kBytes},
};

// ---- vpcC, versions 0 and 1 ----

enum VpcCLine : std::uint16_t {
  // kVpTransfer0 is the 3-bit transfer function of version 0, and kVpTransfer is the transfer byte
  // of version 1. A record holds only the lines of its own version.
  kVpVersion, kVpFlags, kVpProfile, kVpLevel, kVpBitDepth, kVpColourSpace, kVpChroma,
  kVpTransfer0, kVpFullRange, kVpPrimaries, kVpTransfer, kVpMatrix, kVpInitSize, kVpInitBytes,
};

constexpr LayoutLine kVpcCLines[] = {
    {"version  : "},
    {"flags    : "},
    {"profile         : "},
    {"level           : "},
    {"bit depth       : "},
    {"colour space    : "},
    {"chroma subsampling : ", S::kNumber, VpxChromaName},
    {"transfer function  : "},
    {"full range flag : ", S::kNumber, FullRangeName},
    {"colour primaries: ", S::kNumber, ColourPrimariesName},
    {"transfer characteristics: ", S::kNumber, TransferName},
    {"matrix coefficients     : ", S::kNumber, MatrixName},
    {"codec init data size: "},
    {"   init data ", S::kBytes},
};

// ---- dvcC, dvvC ----

enum DoviLine : std::uint16_t {
  // kDvReserved labels both the 28-bit remainder and each of the four 32-bit reserved words.
  kDvMajor, kDvMinor, kDvProfile, kDvLevel, kDvRpu, kDvEl, kDvBl, kDvCompat, kDvReserved,
};

constexpr LayoutLine kDoviLines[] = {
    {"version major   : "}, {"version minor   : "}, {"DV profile      : "},
    {"DV level        : "}, {"RPU present     : "}, {"EL present      : "},
    {"BL present      : "}, {"BL signal compatibility ID: "}, {"Reserved        : "},
};

// ---- The boxes that ride along ----

enum ColrLine : std::uint16_t {
  // kColrReserved holds the 7 bits after nclx's full range flag.
  kColrType, kColrPrimaries, kColrTransfer, kColrMatrix, kColrFullRange, kColrReserved, kColrIcc,
};

// kFourCC shows the 32-bit colour type as its four characters. The ICC line shows a byte count.
constexpr LayoutLine kColrLines[] = {
    {"colour type     : ", S::kFourCC},
    {"colour primaries: ", S::kNumber, ColourPrimariesName},
    {"transfer characteristics: ", S::kNumber, TransferName},
    {"matrix coefficients     : ", S::kNumber, MatrixName},
    {"full range flag : ", S::kNumber, FullRangeName},
    {"Reserved        : "},
    {"ICC profile     : ", S::kByteCount},
};

constexpr LayoutLine kPaspLines[] = {{"h spacing       : "}, {"v spacing       : "}};

// DecodeClap writes indices 0 to 7 in this order. Only the two offset numerators are shown signed.
constexpr LayoutLine kClapLines[] = {
    {"width  N        : "}, {"width  D        : "}, {"height N        : "},
    {"height D        : "}, {"h offset N      : ", S::kSigned}, {"h offset D      : "},
    {"v offset N      : ", S::kSigned}, {"v offset D      : "},
};

constexpr LayoutLine kBtrtLines[] = {
    {"buffer size DB  : "}, {"max bitrate     : "}, {"avg bitrate     : "}};

// One byte each. The detail codes are named only for the four listed values.
constexpr LayoutLine kFielLines[] = {
    {"fields          : ", S::kNumber, FielName},
    {"detail          : ", S::kNumber, FielDetailName},
};

// The display primaries in the order of the mastering display SEI: green,
// blue, red; chromaticities in 0.00002 units, luminance in 0.0001 cd/m2.
enum MdcvLine : std::uint16_t {
  // DecodeMdcv reads the eight chromaticity words from kGreenX on, so these enumerators must stay
  // adjacent and in file order.
  kGreenX, kGreenY, kBlueX, kBlueY, kRedX, kRedY, kWhiteX, kWhiteY, kMaxLum, kMinLum,
};

constexpr LayoutLine kMdcvLines[] = {
    {"green x         : "}, {"green y         : "}, {"blue x          : "},
    {"blue y          : "}, {"red x           : "}, {"red y           : "},
    {"white point x   : "}, {"white point y   : "}, {"max luminance   : "},
    {"min luminance   : "},
};

constexpr LayoutLine kClliLines[] = {
    {"max content light level  : "}, {"max frame-average light level: "}};

constexpr LayoutLine kVersionFlagsLines[] = {{"version  : "}, {"flags    : "}};

constexpr LayoutLine kSt3dLines[] = {
    {"version  : "}, {"flags    : "}, {"stereo mode     : ", S::kNumber, StereoModeName}};

constexpr LayoutLine kSvhdLines[] = {
    {"version  : "}, {"flags    : "}, {"metadata source : ", S::kText}};

// The three pose angles are shown as 16.16 fixed-point values.
constexpr LayoutLine kPrhdLines[] = {
    {"version  : "}, {"flags    : "}, {"pose yaw        : ", S::kFixed16},
    {"pose pitch      : ", S::kFixed16}, {"pose roll       : ", S::kFixed16}};

constexpr LayoutLine kEquiLines[] = {
    {"version  : "},        {"flags    : "},        {"bounds top      : "},
    {"bounds bottom   : "}, {"bounds left     : "}, {"bounds right    : "}};

constexpr LayoutLine kCbmpLines[] = {
    {"version  : "}, {"flags    : "}, {"layout          : "}, {"padding         : "}};

void VersionAndFlags(FieldListWriter& w) {
  w.Bits(0, 8);
  w.Bits(1, 24);
}

// Fixed fields of equal width, one per line from `first` on.
void Words(FieldListWriter& w, std::uint16_t first, std::uint16_t count, std::uint32_t bits) {
  for (std::uint16_t i = 0; i < count; ++i) w.Bits(static_cast<std::uint16_t>(first + i), bits);
}

// Joins the two numbers with a dot, so 4 and 1 give "4.1" and 2 and 0 give "2.0".
std::string DottedLevel(std::uint64_t major, std::uint64_t minor) {
  return std::to_string(major) + "." + std::to_string(minor);
}

}  // namespace

// Exported so that the display code can label a record without seeing the enums. Each layout wraps
// the table of the same name.
const BoxLayout kHvcCLayout = kHvcCLines;
const BoxLayout kAv1CLayout = kAv1CLines;
const BoxLayout kVpcCLayout = kVpcCLines;
const BoxLayout kDoviLayout = kDoviLines;
const BoxLayout kColrLayout = kColrLines;
const BoxLayout kPaspLayout = kPaspLines;
const BoxLayout kClapLayout = kClapLines;
const BoxLayout kBtrtLayout = kBtrtLines;
const BoxLayout kFielLayout = kFielLines;
const BoxLayout kMdcvLayout = kMdcvLines;
const BoxLayout kClliLayout = kClliLines;
const BoxLayout kSt3dLayout = kSt3dLines;
const BoxLayout kSvhdLayout = kSvhdLines;
const BoxLayout kPrhdLayout = kPrhdLines;
const BoxLayout kEquiLayout = kEquiLines;
const BoxLayout kCbmpLayout = kCbmpLines;

// Shared by the colr layout and the version-1 vpcC layout. Codes not listed get an empty name.
std::string_view ColourPrimariesName(std::uint64_t code) {
  switch (code) {
    case 1:
      return "BT.709";
    case 2:
      return "unspecified";
    case 4:
      return "BT.470 M";
    case 5:
      return "BT.470 BG";
    case 6:
      return "SMPTE 170M";
    case 7:
      return "SMPTE 240M";
    case 8:
      return "film";
    case 9:
      return "BT.2020";
    case 10:
      return "SMPTE ST 428-1";
    case 11:
      return "DCI-P3";
    case 12:
      return "Display P3";
    case 22:
      return "EBU 3213";
    default:
      return {};
  }
}

// Shared by the colr and vpcC layouts. Codes 0, 3, 9, 10 and 12 are among those left unnamed.
std::string_view TransferName(std::uint64_t code) {
  switch (code) {
    case 1:
      return "BT.709";
    case 2:
      return "unspecified";
    case 4:
      return "gamma 2.2";
    case 5:
      return "gamma 2.8";
    case 6:
      return "SMPTE 170M";
    case 7:
      return "SMPTE 240M";
    case 8:
      return "linear";
    case 11:
      return "IEC 61966-2-4";
    case 13:
      return "sRGB";
    case 14:
      return "BT.2020 10-bit";
    case 15:
      return "BT.2020 12-bit";
    case 16:
      return "PQ";
    case 17:
      return "SMPTE ST 428-1";
    case 18:
      return "HLG";
    default:
      return {};
  }
}

// Code 0 is named here, unlike in the other two colour tables. Codes 3, 11 to 13 and anything
// above 14 are unnamed.
std::string_view MatrixName(std::uint64_t code) {
  switch (code) {
    case 0:
      return "identity";
    case 1:
      return "BT.709";
    case 2:
      return "unspecified";
    case 4:
      return "FCC";
    case 5:
      return "BT.470 BG";
    case 6:
      return "SMPTE 170M";
    case 7:
      return "SMPTE 240M";
    case 8:
      return "YCgCo";
    case 9:
      return "BT.2020 non-constant";
    case 10:
      return "BT.2020 constant";
    case 14:
      return "ICtCp";
    default:
      return {};
  }
}

// payload: version, profile space 2 bits, tier 1, profile 5, 32
// compatibility flags, 48 constraint flags, level, then reserved bits in
// front of the segmentation, parallelism, chroma format and bit depths,
// the average frame rate u16, a byte of frame rate, layer and length
// fields, and the NAL arrays: each a byte of completeness, reserved bit
// and NAL unit type, a u16 count, and that many units of a u16 length
// and their bytes.
void DecodeHvcC(const ByteView& payload, FieldListRecord& rec) {
  // Fields are read in file order from the start of the payload, so the order of these calls is
  // the layout of the box.
  FieldListWriter w(payload, rec);
  w.Bits(kHvcVersion, 8);
  w.Bits(kProfileSpace, 2);
  w.Bits(kTier, 1);
  w.Bits(kProfileIdc, 5);
  w.Bits(kCompatibility, 32);
  w.Bits(kConstraints, 48);
  w.Bits(kLevelIdc, 8);
  // Each reserved run pairs with the field after it to fill whole bytes: 4+12, 6+2, 6+2, 5+3 and
  // 5+3 bits.
  w.Bits(kHvcReserved, 4);
  w.Bits(kMinSpatial, 12);
  w.Bits(kHvcReserved, 6);
  w.Bits(kParallelism, 2);
  w.Bits(kHvcReserved, 6);
  w.Bits(kChroma, 2);
  w.Bits(kHvcReserved, 5);
  w.Bits(kLumaDepth, 3);
  w.Bits(kHvcReserved, 5);
  w.Bits(kChromaDepth, 3);
  w.Bits(kAvgFrameRate, 16);
  // Frame rate, layers, nesting and length size fill one byte: 2+3+1+2 bits.
  w.Bits(kConstantFrameRate, 2);
  w.Bits(kTemporalLayers, 3);
  w.Bits(kTemporalNested, 1);
  w.Bits(kLengthSize, 2);
  // The array count comes from the file. atEnd stops both loops once the payload runs out, even if
  // a count promises more.
  const std::uint64_t arrays = w.Bits(kNumArrays, 8);
  for (std::uint64_t a = 0; a < arrays && !w.atEnd(); ++a) {
    // Arrays are numbered from 1 in the display.
    w.Heading(kArrayHeading, a + 1);
    w.Bits(kCompleteness, 1);
    w.Bits(kArrayReserved, 1);
    w.Bits(kNalType, 6);
    const std::uint64_t units = w.Bits(kNumNalus, 16);
    for (std::uint64_t u = 0; u < units && !w.atEnd(); ++u) {
      // Each unit is a 16-bit length followed by that many bytes.
      const std::uint64_t length = w.Bits(kNalLength, 16);
      w.Bytes(kNalBytes, length);
    }
  }
}

// payload: marker bit and version (7 bits), profile 3 bits and level 5,
// tier, bit depth and chroma bits, then the initial presentation delay,
// then the configuration OBUs to the end of the box.
void DecodeAv1C(const ByteView& payload, FieldListRecord& rec) {
  FieldListWriter w(payload, rec);
  // The fixed part is four bytes: 1+7 bits, then 3+5, then eight one- and two-bit fields, then
  // 3+1+4.
  w.Bits(kAvMarker, 1);
  w.Bits(kAvVersion, 7);
  w.Bits(kSeqProfile, 3);
  w.Bits(kSeqLevel, 5);
  w.Bits(kSeqTier, 1);
  w.Bits(kHighBitdepth, 1);
  w.Bits(kTwelveBit, 1);
  w.Bits(kMonochrome, 1);
  w.Bits(kSubX, 1);
  w.Bits(kSubY, 1);
  w.Bits(kSamplePosition, 2);
  w.Bits(kAvReserved, 3);
  // The 4 bits after the present flag are recorded as the delay only when the flag is set.
  // Otherwise the same bits are recorded as reserved, so the fixed part always ends on a byte
  // boundary.
  if (w.Bits(kDelayPresent, 1)) {
    w.Bits(kDelay, 4);
  } else {
    w.Bits(kAvReserved, 4);
  }
  // No count precedes the OBUs, so they are read and numbered from 1 until the payload is used up.
  for (std::uint64_t n = 1; !w.atEnd(); ++n) {
    w.Heading(kObuHeading, n);
    w.Bits(kObuForbidden, 1);
    w.Bits(kObuType, 4);
    // The OBU header is one byte: 1+4+1+1+1 bits.
    const bool extension = w.Bits(kObuExtension, 1) != 0;
    const bool hasSize = w.Bits(kObuHasSize, 1) != 0;
    w.Bits(kObuReserved, 1);
    // The extension byte (3+2+3 bits) is there only when the header's extension bit is set.
    if (extension) {
      w.Bits(kTemporalId, 3);
      w.Bits(kSpatialId, 2);
      w.Bits(kObuExtReserved, 3);
    }
    // Without a size field the OBU runs to the end of the box.
    const std::uint64_t size = hasSize ? w.Leb128(kObuSize) : w.bytesLeft();
    w.Bytes(kObuBytes, size);
  }
}

// payload: version/flags; version 1: profile, level, bit depth 4 bits,
// chroma subsampling 3, full range 1, colour primaries, transfer and
// matrix bytes; version 0: profile, level, bit depth 4, colour space 4,
// chroma subsampling 4, transfer function 3, full range 1. Both end in the
// u16 size of the codec initialisation data and its bytes.
void DecodeVpcC(const ByteView& payload, FieldListRecord& rec) {
  FieldListWriter w(payload, rec);
  // Any version other than 0 takes the version-1 layout.
  const std::uint64_t version = w.Bits(kVpVersion, 8);
  w.Bits(kVpFlags, 24);
  w.Bits(kVpProfile, 8);
  w.Bits(kVpLevel, 8);
  w.Bits(kVpBitDepth, 4);
  // In version 0 the byte after the bit depth is filled out by the colour space, and the next byte
  // holds chroma (4 bits), transfer (3) and full range (1). In version 1, chroma and full range
  // complete the bit-depth byte, and three whole bytes follow.
  if (version == 0) {
    w.Bits(kVpColourSpace, 4);
    w.Bits(kVpChroma, 4);
    w.Bits(kVpTransfer0, 3);
    w.Bits(kVpFullRange, 1);
  } else {
    w.Bits(kVpChroma, 3);
    w.Bits(kVpFullRange, 1);
    w.Bits(kVpPrimaries, 8);
    w.Bits(kVpTransfer, 8);
    w.Bits(kVpMatrix, 8);
  }
  const std::uint64_t size = w.Bits(kVpInitSize, 16);
  // A zero size adds no bytes line.
  if (size != 0) w.Bytes(kVpInitBytes, size);
}

// payload: version major and minor, profile 7 bits, level 6, RPU, EL and
// BL present flags, BL signal compatibility 4 bits, then reserved bits to
// the 24 bytes of the record.
void DecodeDovi(const ByteView& payload, FieldListRecord& rec) {
  // The record is a fixed 24 bytes: 8+8+7+6+1+1+1+4+28 bits make 8 bytes, and four 32-bit reserved
  // words make 16 more.
  FieldListWriter w(payload, rec);
  w.Bits(kDvMajor, 8);
  w.Bits(kDvMinor, 8);
  w.Bits(kDvProfile, 7);
  w.Bits(kDvLevel, 6);
  w.Bits(kDvRpu, 1);
  w.Bits(kDvEl, 1);
  w.Bits(kDvBl, 1);
  w.Bits(kDvCompat, 4);
  w.Bits(kDvReserved, 28);
  for (int i = 0; i < 4; ++i) w.Bits(kDvReserved, 32);
}

// payload: colour type; nclx: primaries, transfer and matrix u16, full
// range bit and 7 reserved; nclc: the three u16; rICC and prof: an ICC
// profile to the end of the box.
void DecodeColr(const ByteView& payload, FieldListRecord& rec) {
  FieldListWriter w(payload, rec);
  // The 32-bit type is compared with FourCC codes. Any other type records only the type line.
  const auto type = static_cast<std::uint32_t>(w.Bits(kColrType, 32));
  if (type == FourCC("nclx") || type == FourCC("nclc")) {
    w.Bits(kColrPrimaries, 16);
    w.Bits(kColrTransfer, 16);
    w.Bits(kColrMatrix, 16);
    // nclc stops after the three u16 values and has no full range byte.
    if (type == FourCC("nclx")) {
      w.Bits(kColrFullRange, 1);
      w.Bits(kColrReserved, 7);
    }
  } else if (type == FourCC("rICC") || type == FourCC("prof")) {
    // The ICC profile takes every byte left in the payload.
    w.Bytes(kColrIcc, w.bytesLeft());
  }
}

void DecodePasp(const ByteView& payload, FieldListRecord& rec) {
  FieldListWriter w(payload, rec);
  // Horizontal and then vertical spacing, as two u32 fields.
  Words(w, 0, 2, 32);
}

// payload: width, height, horizontal and vertical offset, each a u32
// numerator and denominator (the offsets' numerators signed).
void DecodeClap(const ByteView& payload, FieldListRecord& rec) {
  FieldListWriter w(payload, rec);
  // Eight u32 fields. The layout, not the read, makes the offset numerators signed.
  Words(w, 0, 8, 32);
}

void DecodeBtrt(const ByteView& payload, FieldListRecord& rec) {
  FieldListWriter w(payload, rec);
  Words(w, 0, 3, 32);
}

void DecodeFiel(const ByteView& payload, FieldListRecord& rec) {
  FieldListWriter w(payload, rec);
  Words(w, 0, 2, 8);
}

// payload: three display primaries (x, y u16 each), the white point x and
// y u16, max and min luminance u32.
void DecodeMdcv(const ByteView& payload, FieldListRecord& rec) {
  FieldListWriter w(payload, rec);
  // Reads x and y for green, blue, red and the white point as eight u16 fields from kGreenX, then
  // the two u32 luminance values.
  Words(w, kGreenX, 8, 16);
  w.Bits(kMaxLum, 32);
  w.Bits(kMinLum, 32);
}

void DecodeClli(const ByteView& payload, FieldListRecord& rec) {
  FieldListWriter w(payload, rec);
  Words(w, 0, 2, 16);
}

void DecodeSt3d(const ByteView& payload, FieldListRecord& rec) {
  FieldListWriter w(payload, rec);
  VersionAndFlags(w);
  w.Bits(2, 8);
}

// payload: version/flags, the metadata source as text to the end.
void DecodeSvhd(const ByteView& payload, FieldListRecord& rec) {
  FieldListWriter w(payload, rec);
  VersionAndFlags(w);
  // The metadata source is added only when bytes remain, so a payload of version and flags alone
  // shows no source line.
  if (w.bytesLeft() != 0) w.Bytes(2, w.bytesLeft());
}

void DecodePrhd(const ByteView& payload, FieldListRecord& rec) {
  FieldListWriter w(payload, rec);
  VersionAndFlags(w);
  Words(w, 2, 3, 32);
}

void DecodeEqui(const ByteView& payload, FieldListRecord& rec) {
  FieldListWriter w(payload, rec);
  VersionAndFlags(w);
  Words(w, 2, 4, 32);
}

void DecodeCbmp(const ByteView& payload, FieldListRecord& rec) {
  FieldListWriter w(payload, rec);
  VersionAndFlags(w);
  Words(w, 2, 2, 32);
}

void NoteHvcC(const FieldListRecord& rec, CodecFacts& facts) {
  const std::uint64_t profile = rec.Value(kProfileIdc);
  const std::string_view name = HevcProfileName(profile);
  // A known profile gets its name, any other nonzero idc gets "Profile N", and 0 gives an empty
  // profile.
  facts.profile = !name.empty() ? std::string(name)
                  : profile != 0 ? "Profile " + std::to_string(profile)
                                 : std::string();
  const std::uint64_t level = rec.Value(kLevelIdc);
  // general_level_idc is 30 times the level.
  facts.level = level != 0 ? DottedLevel(level / 30, level % 30 / 3) : std::string();
  // The tier is appended only when there is a level, so a zero level never shows "High tier"
  // alone.
  if (!facts.level.empty() && rec.Value(kTier) != 0) facts.level += " High tier";
}

void NoteAv1C(const FieldListRecord& rec, CodecFacts& facts) {
  // Profiles above 2 leave the profile empty.
  facts.profile = std::string(Av1ProfileName(rec.Value(kSeqProfile)));
  const std::uint64_t idx = rec.Value(kSeqLevel);
  // seq_level_idx 31 places no level constraint.
  facts.level = idx == 31 ? std::string() : DottedLevel(2 + idx / 4, idx % 4);
  if (!facts.level.empty() && rec.Value(kSeqTier) != 0) facts.level += " High tier";
}

void NoteVpcC(const FieldListRecord& rec, CodecFacts& facts) {
  // Always "Profile N", even for profile 0.
  facts.profile = "Profile " + std::to_string(rec.Value(kVpProfile));
  // The level is ten times the level number; 0 says none.
  const std::uint64_t level = rec.Value(kVpLevel);
  // For example, 41 gives "4.1" and 10 gives "1.0".
  facts.level = level != 0 ? DottedLevel(level / 10, level % 10) : std::string();
}

void NoteDovi(const FieldListRecord& rec, CodecFacts& facts) {
  // Profile and level are bare numbers with no names. The level is set even when it is 0.
  facts.profile = "Profile " + std::to_string(rec.Value(kDvProfile));
  facts.level = std::to_string(rec.Value(kDvLevel));
}

void NoteAvcProfile(std::uint8_t profile, std::uint8_t compatibility, std::uint8_t level,
                    CodecFacts& facts) {
  // set1 and set3 test the two compatibility bits named by these variables. set1 affects only
  // profile 66, and set3 only the level 1b check below.
  const bool set1 = compatibility & 0x40, set3 = compatibility & 0x10;
  switch (profile) {
    case 66:
      // With set1, profile 66 is reported as Constrained Baseline.
      facts.profile = set1 ? "Constrained Baseline" : "Baseline";
      break;
    case 77:
      facts.profile = "Main";
      break;
    case 88:
      facts.profile = "Extended";
      break;
    case 100:
      facts.profile = "High";
      break;
    case 110:
      facts.profile = "High 10";
      break;
    case 122:
      facts.profile = "High 4:2:2";
      break;
    case 244:
      facts.profile = "High 4:4:4 Predictive";
      break;
    case 44:
      facts.profile = "CAVLC 4:4:4 Intra";
      break;
    default:
      // Unlisted nonzero profiles become "Profile N", and 0 leaves the profile empty.
      facts.profile = profile != 0 ? "Profile " + std::to_string(profile) : std::string();
      break;
  }
  // Level 1b: 11 with constraint_set3 in the Baseline, Main and Extended
  // profiles, 9 in the others.
  if (level == 9 || (level == 11 && set3 && (profile == 66 || profile == 77 || profile == 88))) {
    facts.level = "1b";
  } else {
    facts.level = level != 0 ? DottedLevel(level / 10, level % 10) : std::string();
  }
}

}  // namespace tav
