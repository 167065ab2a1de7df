#include "iso/boxes/more_audio_config.h"

#include <algorithm>
#include <iterator>

namespace tav {
namespace {

using S = FieldShow;

// ---- dac4 ----

// payload: ac4_dsi_version 3 bits, bitstream_version 7, fs_index 1 (0:
// 44.1 kHz, 1: 48 kHz), frame_rate_index 4, n_presentations 9; the
// presentations' descriptions follow (their layout depends on the
// bitstream version) and are listed as bytes.
enum Dac4Line : std::uint16_t {
  kDsiVersion,
  kBitstreamVersion,
  kFsIndex,
  kFrameRateIndex,
  kPresentations,
  kDac4Rest
};

std::string_view Ac4RateName(std::uint64_t code) {
  return code == 0 ? "44.1 kHz" : "48 kHz";
}

constexpr LayoutLine kDac4Lines[] = {
    {"ac4_dsi_version   : "},
    {"bitstream_version : "},
    {"fs_index          : ", S::kNumber, Ac4RateName},
    {"frame_rate_index  : "},
    {"n_presentations   : "},
    {"presentations     : ", S::kBytes},
};

// ---- ddts ----

// payload: DTSSamplingFrequency u32, maxBitrate u32, avgBitrate u32,
// pcmSampleDepth u8, then FrameDuration 2 bits, StreamConstruction 5,
// CoreLFEPresent 1, CoreLayout 6, CoreSize 14, StereoDownmix 1,
// RepresentationType 3, ChannelLayout 16, MultiAssetFlag 1,
// LBRDurationMod 1, ReservedBoxPresent 1, reserved 5.
enum DdtsLine : std::uint16_t {
  kDtsRate,
  kMaxBitrate,
  kAvgBitrate,
  kPcmDepth,
  kFrameDuration,
  kStreamConstruction,
  kCoreLfe,
  kCoreLayout,
  kCoreSize,
  kStereoDownmix,
  kRepresentation,
  kChannelLayout,
  kMultiAsset,
  kLbrDuration,
  kReservedBox,
  kDdtsReserved
};

constexpr LayoutLine kDdtsLines[] = {
    {"DTSSamplingFrequency : "}, {"maxBitrate           : "}, {"avgBitrate           : "},
    {"pcmSampleDepth       : "}, {"FrameDuration        : "}, {"StreamConstruction   : "},
    {"CoreLFEPresent       : "}, {"CoreLayout           : "}, {"CoreSize             : "},
    {"StereoDownmix        : "}, {"RepresentationType   : "}, {"ChannelLayout        : "},
    {"MultiAssetFlag       : "}, {"LBRDurationMod       : "}, {"ReservedBoxPresent   : "},
    {"Reserved             : "},
};

// ---- udts ----

// payload: DecoderProfileCode 6 bits, FrameDurationCode 2, MaxPayloadCode
// 3, NumPresentationsCode 5, ChannelMask 32, BaseSamplingFrequencyCode 1
// (0: 44.1 kHz, 1: 48 kHz), SampleRateMod 2, RepresentationType 3,
// StreamIndex 3, ExpansionBoxPresent 1; the presentations' ID tags follow,
// listed as bytes.
constexpr LayoutLine kUdtsLines[] = {
    {"DecoderProfileCode        : "},
    {"FrameDurationCode         : "},
    {"MaxPayloadCode            : "},
    {"NumPresentationsCode      : "},
    {"ChannelMask               : "},
    {"BaseSamplingFrequencyCode : "},
    {"SampleRateMod             : "},
    {"RepresentationType        : "},
    {"StreamIndex               : "},
    {"ExpansionBoxPresent       : "},
    {"presentation ID tags      : ", S::kBytes},
};

// ---- dmlp ----

// payload: format_info u32, peak_data_rate 15 bits, reserved 1, reserved u32.
constexpr LayoutLine kDmlpLines[] = {
    {"format_info    : "}, {"peak_data_rate : "}, {"reserved       : "}, {"reserved       : "}};

// ---- mhaC ----

// payload: configurationVersion u8, mpegh3daProfileLevelIndication u8,
// referenceChannelLayout u8, mpegh3daConfigLength u16, then the
// configuration's bytes.
constexpr LayoutLine kMhaCLines[] = {
    {"configurationVersion           : "},
    {"mpegh3daProfileLevelIndication : "},
    {"referenceChannelLayout         : "},
    {"mpegh3daConfigLength           : "},
    {"mpegh3daConfig                 : ", S::kBytes},
};

// ---- iacb ----

// payload: configurationVersion u8, configOBUs_size (LEB128), then the
// descriptor OBUs: each a header byte (obu_type 5 bits, redundant copy,
// trimming and extension flags), obu_size (LEB128) and its bytes.
enum IacbLine : std::uint16_t {
  kIacbVersion,
  kObusSize,
  kObuHeading,
  kObuType,
  kObuRedundant,
  kObuTrimming,
  kObuExtension,
  kObuSize,
  kObuBytes
};

std::string_view IamfObuName(std::uint64_t type) {
  switch (type) {
    case 0:
      return "Codec Config";
    case 1:
      return "Audio Element";
    case 2:
      return "Mix Presentation";
    case 3:
      return "Parameter Block";
    case 4:
      return "Temporal Delimiter";
    case 31:
      return "Sequence Header";
    default:
      return {};
  }
}

constexpr LayoutLine kIacbLines[] = {
    {"configurationVersion : "},
    {"configOBUs_size      : "},
    {"OBU ", S::kHeading},
    {"   obu_type          : ", S::kNumber, IamfObuName},
    {"   redundant copy    : "},
    {"   trimming status   : "},
    {"   extension flag    : "},
    {"   obu_size          : "},
    {"   payload           : ", S::kBytes},
};

}  // namespace

const BoxLayout kDac4Layout = kDac4Lines;
const BoxLayout kDdtsLayout = kDdtsLines;
const BoxLayout kUdtsLayout = kUdtsLines;
const BoxLayout kDmlpLayout = kDmlpLines;
const BoxLayout kMhaCLayout = kMhaCLines;
const BoxLayout kIacbLayout = kIacbLines;

void DecodeDac4(const ByteView& payload, FieldListRecord& rec) {
  FieldListWriter w(payload, rec);
  w.Bits(kDsiVersion, 3);
  w.Bits(kBitstreamVersion, 7);
  w.Bits(kFsIndex, 1);
  w.Bits(kFrameRateIndex, 4);
  w.Bits(kPresentations, 9);
  w.Bytes(kDac4Rest, w.bytesLeft());
}

void DecodeDdts(const ByteView& payload, FieldListRecord& rec) {
  FieldListWriter w(payload, rec);
  static constexpr std::uint32_t kWidths[] = {32, 32, 32, 8, 2, 5, 1, 6, 14, 1, 3, 16, 1, 1, 1, 5};
  for (std::uint16_t line = 0; line < std::size(kWidths); ++line) w.Bits(line, kWidths[line]);
}

void DecodeUdts(const ByteView& payload, FieldListRecord& rec) {
  FieldListWriter w(payload, rec);
  static constexpr std::uint32_t kWidths[] = {6, 2, 3, 5, 32, 1, 2, 3, 3, 1};
  for (std::uint16_t line = 0; line < std::size(kWidths); ++line) w.Bits(line, kWidths[line]);
  w.Bytes(static_cast<std::uint16_t>(std::size(kWidths)), w.bytesLeft());
}

void DecodeDmlp(const ByteView& payload, FieldListRecord& rec) {
  FieldListWriter w(payload, rec);
  w.Bits(0, 32);
  w.Bits(1, 15);
  w.Bits(2, 1);
  w.Bits(3, 32);
}

void DecodeMhaC(const ByteView& payload, FieldListRecord& rec) {
  FieldListWriter w(payload, rec);
  w.Bits(0, 8);
  w.Bits(1, 8);
  w.Bits(2, 8);
  const std::uint64_t length = w.Bits(3, 16);
  w.Bytes(4, std::min(length, w.bytesLeft()));
}

void DecodeIacb(const ByteView& payload, FieldListRecord& rec) {
  FieldListWriter w(payload, rec);
  w.Bits(kIacbVersion, 8);
  w.Leb128(kObusSize);
  for (std::uint64_t n = 1; !w.atEnd(); ++n) {
    w.Heading(kObuHeading, n);
    w.Bits(kObuType, 5);
    w.Bits(kObuRedundant, 1);
    w.Bits(kObuTrimming, 1);
    w.Bits(kObuExtension, 1);
    const std::uint64_t size = w.Leb128(kObuSize);
    // An OBU longer than the box is cut at its end.
    w.Bytes(kObuBytes, std::min(size, w.bytesLeft()));
  }
}

void NoteDac4(const FieldListRecord& rec, CodecFacts& facts) {
  facts.sampleRate = rec.Value(kFsIndex) == 0 ? 44100 : 48000;
}

void NoteDdts(const FieldListRecord& rec, CodecFacts& facts) {
  const std::uint64_t rate = rec.Value(kDtsRate);
  if (rate > 0 && rate < 1000000) facts.sampleRate = static_cast<std::uint32_t>(rate);
}

}  // namespace tav
