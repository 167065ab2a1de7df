#include "iso/boxes/audio_config.h"

#include <array>
#include <bit>
#include <cstring>

namespace tav {
namespace {

using S = FieldShow;

std::string_view Ac3RateName(std::uint64_t fscod) {
  static constexpr std::array<std::string_view, 4> kNames{"48000 Hz", "44100 Hz", "32000 Hz",
                                                          "reserved"};
  return fscod < kNames.size() ? kNames[fscod] : std::string_view();
}

constexpr std::array<std::uint32_t, 3> kAc3Rates{48000, 44100, 32000};

std::string_view AcmodName(std::uint64_t acmod) {
  static constexpr std::array<std::string_view, 8> kNames{"1+1", "1/0", "2/0", "3/0",
                                                          "2/1", "3/1", "2/2", "3/2"};
  return acmod < kNames.size() ? kNames[acmod] : std::string_view();
}

std::string_view BsmodName(std::uint64_t bsmod) {
  static constexpr std::array<std::string_view, 8> kNames{
      "complete main",  "music and effects", "visually impaired", "hearing impaired",
      "dialogue",       "commentary",        "emergency",         "voice over / karaoke"};
  return bsmod < kNames.size() ? kNames[bsmod] : std::string_view();
}

std::string_view Ac3BitRateName(std::uint64_t code) {
  static constexpr std::array<std::string_view, 19> kNames{
      "32 kbit/s",  "40 kbit/s",  "48 kbit/s",  "56 kbit/s",  "64 kbit/s",
      "80 kbit/s",  "96 kbit/s",  "112 kbit/s", "128 kbit/s", "160 kbit/s",
      "192 kbit/s", "224 kbit/s", "256 kbit/s", "320 kbit/s", "384 kbit/s",
      "448 kbit/s", "512 kbit/s", "576 kbit/s", "640 kbit/s"};
  return code < kNames.size() ? kNames[code] : std::string_view();
}

std::string_view FlacBlockName(std::uint64_t type) {
  static constexpr std::array<std::string_view, 7> kNames{
      "STREAMINFO", "PADDING", "APPLICATION", "SEEKTABLE", "VORBIS_COMMENT", "CUESHEET", "PICTURE"};
  return type < kNames.size() ? kNames[type] : std::string_view();
}

std::string_view MappingFamilyName(std::uint64_t family) {
  switch (family) {
    case 0:
      return "mono or stereo";
    case 1:
      return "Vorbis order";
    case 255:
      return "no defined order";
    default:
      return {};
  }
}

std::string_view PcmEndianName(std::uint64_t flags) {
  return flags & 1 ? "little-endian" : "big-endian";
}

std::string_view SpeakerName(std::uint64_t position) {
  static constexpr std::array<std::string_view, 44> kNames{
      "L",    "R",    "C",    "LFE",  "Ls",   "Rs",   "Lc",  "Rc",  "Lsr", "Rsr", "Cs",
      "Lsd",  "Rsd",  "Lss",  "Rss",  "Lw",   "Rw",   "Lv",  "Rv",  "Cv",  "Lvr", "Rvr",
      "Cvr",  "Lvss", "Rvss", "Ts",   "LFE2", "Lb",   "Rb",  "Cb",  "Lvs", "Rvs", "LFE3",
      "Leos", "Reos", "Hwbcal", "Hwbcar", "Lbs", "Rbs", "", "", "", "", ""};
  if (position == 126) return "explicit position";
  return position < kNames.size() ? kNames[position] : std::string_view();
}

// ---- dOps ----

enum DOpsLine : std::uint16_t {
  kOpVersion, kOpChannels, kOpPreSkip, kOpRate, kOpGain, kOpFamily, kOpStreams, kOpCoupled,
  kOpMapping,
};

constexpr LayoutLine kDOpsLines[] = {
    {"version         : "},
    {"output channels : "},
    {"pre-skip        : "},
    {"input sample rate : "},
    {"output gain     : ", S::kSigned},
    {"channel mapping family : ", S::kNumber, MappingFamilyName},
    {"stream count    : "},
    {"coupled count   : "},
    {"   channel mapping : "},
};

// ---- dac3 ----

enum Dac3Line : std::uint16_t {
  kFscod, kBsid, kBsmod, kAcmod, kLfeon, kBitRateCode, kAc3Reserved,
};

constexpr LayoutLine kDac3Lines[] = {
    {"fscod           : ", S::kNumber, Ac3RateName},
    {"bsid            : "},
    {"bsmod           : ", S::kNumber, BsmodName},
    {"acmod           : ", S::kNumber, AcmodName},
    {"lfeon           : "},
    {"bit rate code   : ", S::kNumber, Ac3BitRateName},
    {"Reserved        : "},
};

// ---- dec3 ----

enum Dec3Line : std::uint16_t {
  kDataRate, kNumIndSub, kSubHeading, kSubFscod, kSubBsid, kSubReserved, kAsvc, kSubBsmod,
  kSubAcmod, kSubLfeon, kNumDepSub, kChanLoc, kExtReserved, kExtTypeA, kComplexity,
};

constexpr LayoutLine kDec3Lines[] = {
    {"data rate       : "},
    {"independent substreams - 1 : "},
    {"------ independent substream #", S::kHeading},
    {"   fscod        : ", S::kNumber, Ac3RateName},
    {"   bsid         : "},
    {"   Reserved     : "},
    {"   asvc         : "},
    {"   bsmod        : ", S::kNumber, BsmodName},
    {"   acmod        : ", S::kNumber, AcmodName},
    {"   lfeon        : "},
    {"   dependent substreams : "},
    {"   chan_loc     : "},
    {"Reserved        : "},
    {"E-AC-3 extension type A : "},
    {"complexity index type A : "},
};

// ---- dfLa ----

enum DfLaLine : std::uint16_t {
  kFlVersion, kFlFlags, kBlockHeading, kLastBlock, kBlockType, kBlockLength, kMinBlock,
  kMaxBlock, kMinFrame, kMaxFrame, kFlRate, kFlChannels, kFlBits, kFlTotal, kFlMd5, kBlockData,
};

constexpr LayoutLine kDfLaLines[] = {
    {"version  : "},
    {"flags    : "},
    {"------ metadata block #", S::kHeading},
    {"   last block   : "},
    {"   block type   : ", S::kNumber, FlacBlockName},
    {"   length       : "},
    {"   min block size : "},
    {"   max block size : "},
    {"   min frame size : "},
    {"   max frame size : "},
    {"   sample rate  : "},
    {"   channels - 1 : "},
    {"   bits per sample - 1 : "},
    {"   total samples: "},
    {"   MD5          : ", S::kBytes},
    {"   block data   : ", S::kByteCount},
};

// ---- alac ----

enum AlacLine : std::uint16_t {
  kAlVersion, kAlFlags, kFrameLength, kCompatible, kBitDepth, kPb, kMb, kKb, kAlChannels,
  kMaxRun, kMaxFrameBytes, kAvgBitRate, kAlRate,
};

constexpr LayoutLine kAlacLines[] = {
    {"version  : "},
    {"flags    : "},
    {"frame length    : "},
    {"compatible version : "},
    {"bit depth       : "},
    {"pb              : "},
    {"mb              : "},
    {"kb              : "},
    {"channels        : "},
    {"max run         : "},
    {"max frame bytes : "},
    {"avg bit rate    : "},
    {"sample rate     : "},
};

// ---- chnl ----

enum ChnlLine : std::uint16_t {
  kChVersion, kChFlags, kStreamStructure, kFormatOrdering, kBaseChannels, kDefinedLayout,
  kLayoutChannels, kSpeaker, kAzimuth, kElevation, kChReserved, kOrderDefinition,
  kOmittedPresent, kOmitted, kObjectCount,
};

constexpr LayoutLine kChnlLines[] = {
    {"version  : "},
    {"flags    : "},
    {"stream structure: "},
    {"format ordering : "},
    {"base channel count : "},
    {"defined layout  : "},
    {"layout channel count : "},
    {"   speaker position : ", S::kNumber, SpeakerName},
    {"      azimuth   : ", S::kSigned},
    {"      elevation : ", S::kSigned},
    {"Reserved        : "},
    {"channel order definition : "},
    {"omitted channels present : "},
    {"omitted channels map : "},
    {"object count    : "},
};

constexpr LayoutLine kPcmCLines[] = {
    {"version  : "},
    {"flags    : "},
    {"format flags    : ", S::kNumber, PcmEndianName},
    {"PCM sample size : "},
};

// ---- QuickTime sound description, versions 1 and 2 ----

enum SoundLine : std::uint16_t {
  kSamplesPerPacket, kBytesPerPacket, kBytesPerFrame, kBytesPerSample, kStructSize, kRate64,
  kV2Channels, kAlways7F, kBitsPerChannel, kFormatFlags, kBytesPerAudioPacket,
  kFramesPerAudioPacket,
};

constexpr LayoutLine kSoundLines[] = {
    {"samples per packet : "},
    {"bytes per packet   : "},
    {"bytes per frame    : "},
    {"bytes per sample   : "},
    {"size of struct only: "},
    {"audio sample rate  : ", S::kFloat64},
    {"audio channels     : "},
    {"always 0x7F000000  : "},
    {"bits per channel   : "},
    {"format flags       : "},
    {"bytes per audio packet  : "},
    {"LPCM frames per packet  : "},
};

void VersionAndFlags(FieldListWriter& w) {
  w.Bits(0, 8);
  w.Bits(1, 24);
}

double RateOf(std::uint64_t bits) {
  double v = 0;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

}  // namespace

const BoxLayout kDOpsLayout = kDOpsLines;
const BoxLayout kDac3Layout = kDac3Lines;
const BoxLayout kDec3Layout = kDec3Lines;
const BoxLayout kDfLaLayout = kDfLaLines;
const BoxLayout kAlacLayout = kAlacLines;
const BoxLayout kChnlLayout = kChnlLines;
const BoxLayout kPcmCLayout = kPcmCLines;
const BoxLayout kSoundVersionLayout = kSoundLines;

std::uint32_t Ac3Channels(std::uint32_t acmod, std::uint32_t lfeon) {
  static constexpr std::array<std::uint32_t, 8> kChannels{2, 1, 2, 3, 3, 4, 4, 5};
  return (acmod < kChannels.size() ? kChannels[acmod] : 0) + (lfeon ? 1 : 0);
}

// payload: version, output channel count, pre-skip u16, input sample rate
// u32, output gain s16, channel mapping family; a family other than 0 adds
// the stream and coupled counts and one mapping byte per output channel.
void DecodeDOps(const ByteView& payload, FieldListRecord& rec) {
  FieldListWriter w(payload, rec);
  w.Bits(kOpVersion, 8);
  const std::uint64_t channels = w.Bits(kOpChannels, 8);
  w.Bits(kOpPreSkip, 16);
  w.Bits(kOpRate, 32);
  w.Bits(kOpGain, 16);
  if (w.Bits(kOpFamily, 8) == 0) return;
  w.Bits(kOpStreams, 8);
  w.Bits(kOpCoupled, 8);
  for (std::uint64_t i = 0; i < channels && !w.atEnd(); ++i) w.Bits(kOpMapping, 8);
}

// payload: fscod 2 bits, bsid 5, bsmod 3, acmod 3, lfeon 1, bit rate code
// 5, reserved 5.
void DecodeDac3(const ByteView& payload, FieldListRecord& rec) {
  FieldListWriter w(payload, rec);
  w.Bits(kFscod, 2);
  w.Bits(kBsid, 5);
  w.Bits(kBsmod, 3);
  w.Bits(kAcmod, 3);
  w.Bits(kLfeon, 1);
  w.Bits(kBitRateCode, 5);
  w.Bits(kAc3Reserved, 5);
}

// payload: data rate 13 bits, independent substreams minus one 3 bits,
// then per independent substream: fscod 2, bsid 5, reserved 1, asvc 1,
// bsmod 3, acmod 3, lfeon 1, reserved 3, dependent substreams 4, and
// chan_loc 9 bits when there are dependent substreams, else a reserved
// bit. Encoders may add a byte of reserved bits and the type A extension
// flag, and the complexity index.
void DecodeDec3(const ByteView& payload, FieldListRecord& rec) {
  FieldListWriter w(payload, rec);
  w.Bits(kDataRate, 13);
  const std::uint64_t substreams = w.Bits(kNumIndSub, 3) + 1;
  for (std::uint64_t i = 0; i < substreams && !w.atEnd(); ++i) {
    w.Heading(kSubHeading, i + 1);
    w.Bits(kSubFscod, 2);
    w.Bits(kSubBsid, 5);
    w.Bits(kSubReserved, 1);
    w.Bits(kAsvc, 1);
    w.Bits(kSubBsmod, 3);
    w.Bits(kSubAcmod, 3);
    w.Bits(kSubLfeon, 1);
    w.Bits(kSubReserved, 3);
    if (w.Bits(kNumDepSub, 4) != 0) {
      w.Bits(kChanLoc, 9);
    } else {
      w.Bits(kSubReserved, 1);
    }
  }
  if (w.bytesLeft() >= 2) {
    w.Bits(kExtReserved, 7);
    w.Bits(kExtTypeA, 1);
    w.Bits(kComplexity, 8);
  }
}

// payload: version/flags, then FLAC metadata blocks to the last one: a
// byte of the last-block flag and block type, a u24 length and the data.
// STREAMINFO is decoded; other blocks show their length.
void DecodeDfLa(const ByteView& payload, FieldListRecord& rec) {
  FieldListWriter w(payload, rec);
  VersionAndFlags(w);
  for (std::uint64_t n = 1; !w.atEnd(); ++n) {
    w.Heading(kBlockHeading, n);
    const bool last = w.Bits(kLastBlock, 1) != 0;
    const std::uint64_t type = w.Bits(kBlockType, 7);
    const std::uint64_t length = w.Bits(kBlockLength, 24);
    const std::uint64_t end = w.bytePos() + length;
    if (type == 0 && length >= 34) {
      w.Bits(kMinBlock, 16);
      w.Bits(kMaxBlock, 16);
      w.Bits(kMinFrame, 24);
      w.Bits(kMaxFrame, 24);
      w.Bits(kFlRate, 20);
      w.Bits(kFlChannels, 3);
      w.Bits(kFlBits, 5);
      w.Bits(kFlTotal, 36);
      w.Bytes(kFlMd5, 16);
      if (end > w.bytePos() && !w.atEnd()) w.Bytes(kBlockData, end - w.bytePos());
    } else if (length != 0) {
      w.Bytes(kBlockData, length);
    }
    if (last) break;
  }
}

// payload: version/flags, frame length u32, compatible version, bit
// depth, pb, mb, kb, channels (bytes), max run u16, max frame bytes, avg
// bit rate and sample rate (u32).
void DecodeAlac(const ByteView& payload, FieldListRecord& rec) {
  FieldListWriter w(payload, rec);
  VersionAndFlags(w);
  w.Bits(kFrameLength, 32);
  w.Bits(kCompatible, 8);
  w.Bits(kBitDepth, 8);
  w.Bits(kPb, 8);
  w.Bits(kMb, 8);
  w.Bits(kKb, 8);
  w.Bits(kAlChannels, 8);
  w.Bits(kMaxRun, 16);
  w.Bits(kMaxFrameBytes, 32);
  w.Bits(kAvgBitRate, 32);
  w.Bits(kAlRate, 32);
}

// Version 0: stream structure; channel-structured streams (bit 0) give a
// defined layout, and for layout 0 a speaker position per channel (126:
// an explicit azimuth s16 and elevation s8), else the u64 map of omitted
// channels; object-structured streams (bit 1) give an object count.
// Version 1: stream structure and format ordering 4 bits each, the base
// channel count, and for channel-structured streams the defined layout,
// then for layout 0 a counted list of speaker positions, else 4 reserved
// bits, the channel order definition 3 and the omitted-channels flag, with
// the map when it is set.
void DecodeChnl(const ByteView& payload, std::uint32_t channels, FieldListRecord& rec) {
  FieldListWriter w(payload, rec);
  w.Bits(kChVersion, 8);
  const std::uint64_t version = rec.fields.back().value;
  w.Bits(kChFlags, 24);
  auto positions = [&w](std::uint64_t count) {
    for (std::uint64_t i = 0; (count == 0 || i < count) && !w.atEnd(); ++i) {
      if (w.Bits(kSpeaker, 8) == 126) {
        w.Bits(kAzimuth, 16);
        w.Bits(kElevation, 8);
      }
    }
  };
  if (version == 0) {
    const std::uint64_t structure = w.Bits(kStreamStructure, 8);
    if (structure & 1) {
      if (w.Bits(kDefinedLayout, 8) == 0) {
        positions(channels);
      } else {
        w.Bits(kOmitted, 64);
      }
    }
    if (structure & 2) w.Bits(kObjectCount, 8);
    return;
  }
  const std::uint64_t structure = w.Bits(kStreamStructure, 4);
  w.Bits(kFormatOrdering, 4);
  w.Bits(kBaseChannels, 8);
  if (!(structure & 1)) return;
  if (w.Bits(kDefinedLayout, 8) == 0) {
    const std::uint64_t count = w.Bits(kLayoutChannels, 8);
    if (count != 0) positions(count);
    return;
  }
  w.Bits(kChReserved, 4);
  w.Bits(kOrderDefinition, 3);
  if (w.Bits(kOmittedPresent, 1)) w.Bits(kOmitted, 64);
}

void DecodePcmC(const ByteView& payload, FieldListRecord& rec) {
  FieldListWriter w(payload, rec);
  VersionAndFlags(w);
  w.Bits(2, 8);
  w.Bits(3, 8);
}

// Version 1 adds four u32 (samples per packet, bytes per packet, frame
// and sample); version 2 its struct size, the rate as a float64, the
// channel count, a constant, bits per channel, format flags, bytes per
// audio packet and frames per packet.
void DecodeSoundVersionFields(const ByteView& entryPayload, FieldListRecord& rec) {
  const std::uint16_t version = entryPayload.u16be(8);
  if (version != 1 && version != 2) return;
  FieldListWriter w(entryPayload, rec);
  w.SeekByte(28);
  if (version == 1) {
    for (std::uint16_t line = kSamplesPerPacket; line <= kBytesPerSample; ++line) w.Bits(line, 32);
    return;
  }
  w.Bits(kStructSize, 32);
  w.Bits(kRate64, 64);
  for (std::uint16_t line = kV2Channels; line <= kFramesPerAudioPacket; ++line) w.Bits(line, 32);
}

void NoteDOps(const FieldListRecord& rec, CodecFacts& facts) {
  // Opus always decodes at 48 kHz; the input rate is the source's.
  facts.sampleRate = 48000;
  facts.channels = static_cast<std::uint32_t>(rec.Value(kOpChannels));
}

void NoteDac3(const FieldListRecord& rec, CodecFacts& facts) {
  const std::uint64_t fscod = rec.Value(kFscod);
  facts.sampleRate = fscod < kAc3Rates.size() ? kAc3Rates[fscod] : 0;
  facts.channels = Ac3Channels(static_cast<std::uint32_t>(rec.Value(kAcmod)),
                               static_cast<std::uint32_t>(rec.Value(kLfeon)));
}

// The first independent substream's rate and channels.
void NoteDec3(const FieldListRecord& rec, CodecFacts& facts) {
  if (!rec.Has(kSubFscod)) return;
  const std::uint64_t fscod = rec.Value(kSubFscod);
  facts.sampleRate = fscod < kAc3Rates.size() ? kAc3Rates[fscod] : 0;
  facts.channels = Ac3Channels(static_cast<std::uint32_t>(rec.Value(kSubAcmod)),
                               static_cast<std::uint32_t>(rec.Value(kSubLfeon)));
}

void NoteDfLa(const FieldListRecord& rec, CodecFacts& facts) {
  if (!rec.Has(kFlRate)) return;
  facts.sampleRate = static_cast<std::uint32_t>(rec.Value(kFlRate));
  facts.channels = static_cast<std::uint32_t>(rec.Value(kFlChannels)) + 1;
}

void NoteAlac(const FieldListRecord& rec, CodecFacts& facts) {
  facts.sampleRate = static_cast<std::uint32_t>(rec.Value(kAlRate));
  facts.channels = static_cast<std::uint32_t>(rec.Value(kAlChannels));
}

void NoteSoundVersionFields(const FieldListRecord& rec, CodecFacts& facts) {
  if (!rec.Has(kRate64)) return;
  const double rate = RateOf(rec.Value(kRate64));
  if (rate > 0 && rate < 1e9) facts.sampleRate = static_cast<std::uint32_t>(rate);
  facts.channels = static_cast<std::uint32_t>(rec.Value(kV2Channels));
}

}  // namespace tav
