#include "iso/boxes/esds.h"

#include <array>
#include <string>
#include <utility>

#include "core/document.h"
#include "iso/boxes/bit_reader.h"
#include "output/format.h"

namespace tav {
namespace {

constexpr std::uint8_t kEsDescrTag = 3;
constexpr std::uint8_t kDecoderConfigDescrTag = 4;
constexpr std::uint8_t kDecSpecificInfoTag = 5;
constexpr std::uint8_t kSlConfigDescrTag = 6;

// Reads fields in file order; everything past the payload reads as 0.
class Cursor {
 public:
  explicit Cursor(const ByteView& v) : v_(v) {}
  std::uint64_t pos() const { return pos_; }
  void skip(std::uint64_t n) { pos_ += n; }
  std::uint8_t u8() { return v_.u8(pos_++); }
  std::uint16_t u16() {
    const std::uint16_t x = v_.u16be(pos_);
    pos_ += 2;
    return x;
  }
  std::uint32_t u24() {
    const std::uint32_t x = v_.u24be(pos_);
    pos_ += 3;
    return x;
  }
  std::uint32_t u32() {
    const std::uint32_t x = v_.u32be(pos_);
    pos_ += 4;
    return x;
  }
  DescriptorLength length() {
    const DescriptorLength l = ReadDescriptorLength(v_, pos_);
    pos_ += l.bytes;
    return l;
  }

 private:
  const ByteView& v_;
  std::uint64_t pos_ = 0;
};

// version/flags, then the ES_Descriptor: tag 3, size, ES_ID u16, a flags
// byte (stream dependence, URL, reserved, 5-bit priority), the optional
// depends-on ES_ID and URL. The third flag is shown as reserved, so no
// OCR_ES_Id is read after it. Returns false at a tag other than 3.
bool ReadEsHeader(Cursor& c, EsdsRecord& rec) {
  rec.versionFlags = MakeVersionFlags(c.u32());
  rec.esTagAt = static_cast<std::uint32_t>(c.pos());
  rec.esTag = c.u8();
  if (rec.esTag != kEsDescrTag) return false;
  const DescriptorLength l = c.length();
  rec.esLength = l;
  rec.esId = c.u16();
  const std::uint8_t flags = c.u8();
  rec.streamDependenceFlag = flags >> 7 & 1;
  rec.urlFlag = flags >> 6 & 1;
  rec.reservedFlag = flags >> 5 & 1;
  rec.streamPriority = flags & 0x1F;
  if (rec.streamDependenceFlag) rec.dependsOnEsId = c.u16();
  if (rec.urlFlag) {
    rec.urlLength = c.u8();
    c.skip(rec.urlLength);
  }
  return true;
}

// DecoderConfigDescriptor after its tag: size, objectTypeIndication, stream
// byte (6-bit type, upstream, reserved), bufferSizeDB u24, max and average
// bitrate u32.
void ReadDecoderConfig(Cursor& c, std::uint8_t tag, EsdsRecord& rec) {
  rec.decoderConfigTag = tag;
  rec.decoderConfigTagAt = static_cast<std::uint32_t>(c.pos() - 1);
  const DescriptorLength l = c.length();
  rec.decoderConfigLength = l;
  rec.objectTypeIndication = c.u8();
  const std::uint8_t stream = c.u8();
  rec.streamType = stream >> 2;
  rec.upstream = stream >> 1 & 1;
  rec.reservedBit = stream & 1;
  rec.bufferSize = c.u24();
  rec.maxBitrate = c.u32();
  rec.averageBitrate = c.u32();
}

// SLConfigDescriptor after its tag: size, predefined byte.
void ReadSlConfig(Cursor& c, std::uint8_t tag, EsdsRecord& rec) {
  rec.slConfigTag = tag;
  rec.slConfigTagAt = static_cast<std::uint32_t>(c.pos() - 1);
  const DescriptorLength l = c.length();
  rec.slConfigLength = l;
  rec.slPredefined = c.u8();
}

constexpr std::array<std::uint32_t, 14> kSamplingFrequencyTable = {
    96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 0, 0};

// A 4-bit frequency index, and the 24-bit frequency that follows index 15.
std::uint32_t ReadFrequency(ConfigBitReader& br, std::uint32_t& index) {
  index = br.ReadBits(4);
  return index == 15 ? br.ReadBits(24) : SamplingFrequency(index);
}

// program_config_element (ISO/IEC 14496-3, 4.4.1.1), read past field by field.
void SkipProgramConfigElement(ConfigBitReader& br) {
  br.ReadBits(4);  // element_instance_tag
  br.ReadBits(2);  // object_type
  br.ReadBits(4);  // sampling_frequency_index
  const std::uint32_t front = br.ReadBits(4);
  const std::uint32_t side = br.ReadBits(4);
  const std::uint32_t back = br.ReadBits(4);
  const std::uint32_t lfe = br.ReadBits(2);
  const std::uint32_t assocData = br.ReadBits(3);
  const std::uint32_t validCc = br.ReadBits(4);
  if (br.ReadBits(1)) br.ReadBits(4);  // mono mixdown element number
  if (br.ReadBits(1)) br.ReadBits(4);  // stereo mixdown element number
  if (br.ReadBits(1)) br.ReadBits(3);  // matrix mixdown index, pseudo surround
  for (std::uint32_t i = 0; i < front + side + back; ++i) br.ReadBits(5);  // is_cpe, tag
  for (std::uint32_t i = 0; i < lfe + assocData; ++i) br.ReadBits(4);
  for (std::uint32_t i = 0; i < validCc; ++i) br.ReadBits(5);  // is_ind_sw, tag
  br.AlignToByte();
  const std::uint32_t commentBytes = br.ReadBits(8);
  for (std::uint32_t i = 0; i < commentBytes; ++i) br.ReadBits(8);
}

// GASpecificConfig (ISO/IEC 14496-3, 4.4.1).
void SkipGaSpecificConfig(ConfigBitReader& br, std::uint32_t channelConfiguration,
                          std::uint32_t objectType) {
  br.ReadBits(1);                       // frameLengthFlag
  if (br.ReadBits(1)) br.ReadBits(14);  // dependsOnCoreCoder, coreCoderDelay
  const std::uint32_t extensionFlag = br.ReadBits(1);
  if (channelConfiguration == 0) SkipProgramConfigElement(br);
  if (objectType == 6 || objectType == 20) br.ReadBits(3);  // layerNr
  if (extensionFlag) {
    if (objectType == 22) {
      br.ReadBits(5);   // numOfSubFrame
      br.ReadBits(11);  // layer_length
    }
    if (objectType == 17 || objectType == 19 || objectType == 20 || objectType == 23) {
      br.ReadBits(1);  // aacSectionDataResilienceFlag
      br.ReadBits(1);  // aacScalefactorDataResilienceFlag
      br.ReadBits(1);  // aacSpectralDataResilienceFlag
    }
    br.ReadBits(1);  // extensionFlag3
  }
}

// SSCSpecificConfig (ISO/IEC 14496-3, 8.2.1).
void SkipSscSpecificConfig(ConfigBitReader& br, std::uint32_t channelConfiguration) {
  br.ReadBits(2);  // decoder_level
  br.ReadBits(4);  // update_rate
  br.ReadBits(2);  // synthesis_method
  if (channelConfiguration != 1) {
    const std::uint32_t modeExt = br.ReadBits(2);
    if (channelConfiguration == 2 && modeExt == 1) br.ReadBits(2);
  }
}

// The decoded length, then the size bytes as they stand, in hexadecimal.
Shown SizeText(const DescriptorLength& l) {
  return {std::to_string(l.value) + " (" + FormatHexFit(l.raw) + ")", FieldValue::Unsigned(l.value)};
}

constexpr std::pair<std::uint8_t, std::string_view> kObjectTypeNames[] = {
    {0x01, "system v1"},
    {0x02, "system v2"},
    {0x20, "MPEG-4 video"},
    {0x21, "MPEG-4 AVC SPS"},
    {0x22, "MPEG-4 AVC PPS"},
    {0x40, "MPEG-4 audio"},
    {0x60, "MPEG-2 simple video"},
    {0x61, "MPEG-2 main video"},
    {0x62, "MPEG-2 SNR video"},
    {0x63, "MPEG-2 spatial video"},
    {0x64, "MPEG-2 high video"},
    {0x65, "MPEG-2 4:2:2 video"},
    {0x66, "MPEG-4 ADTS main"},
    {0x67, "MPEG-4 ADTS Low Complexity"},
    {0x68, "MPEG-4 ADTS Scalable Sampling Rate"},
    {0x69, "MPEG-2 ADTS"},
    {0x6A, "MPEG-1 video"},
    {0x6B, "MPEG-1 ADTS"},
    {0x6C, "JPEG video"},
    {0xC0, "private audio"},
    {0xD0, "private video"},
    {0xE0, "16-bit PCM LE audio"},
    {0xE1, "vorbis audio"},
    {0xE2, "dolby v3 (AC3) audio"},
    {0xE3, "alaw audio"},
    {0xE4, "mulaw audio"},
    {0xE5, "G723 ADPCM audio"},
    {0xE6, "16-bit PCM Big Endian audio"},
    {0xF0, "Y'CbCr 4:2:0 (YV12) video"},
    {0xF1, "H264 video"},
    {0xF2, "H263 video"},
    {0xF3, "H261 video"},
    // Object types registered for today's codecs.
    {0x23, "HEVC video"},
    {0x6D, "PNG image"},
    {0xA3, "VC-1 video"},
    {0xA4, "Dirac video"},
    {0xA5, "AC-3 audio"},
    {0xA6, "E-AC-3 audio"},
    {0xA9, "DTS audio"},
    {0xAD, "Opus audio"},
    {0xB1, "VP9 video"},
    {0xDD, "Vorbis audio"},
};

}  // namespace

DescriptorLength ReadDescriptorLength(const ByteView& bytes, std::uint64_t pos) {
  DescriptorLength l;
  std::uint8_t b = 0;
  do {
    b = bytes.u8(pos + l.bytes);
    ++l.bytes;
    l.value = l.value << 7 | (b & 0x7F);
    l.raw = l.raw << 8 | b;
  } while ((b & 0x80) && l.bytes < 4);
  return l;
}

std::uint32_t SamplingFrequency(std::uint32_t index) {
  return index < kSamplingFrequencyTable.size() ? kSamplingFrequencyTable[index] : 0;
}

// An audio object type: 5 bits, and for the escape value 31 another 6
// bits that count from 32.
std::uint32_t ReadAudioObjectType(ConfigBitReader& br) {
  const std::uint32_t type = br.ReadBits(5);
  return type == 31 ? 32 + br.ReadBits(6) : type;
}

AudioSpecificConfig DecodeAudioSpecificConfig(std::span<const std::uint8_t> bytes,
                                              std::uint32_t length) {
  AudioSpecificConfig asc;
  ConfigBitReader br(bytes);
  asc.objectType = ReadAudioObjectType(br);
  asc.frequency = ReadFrequency(br, asc.frequencyIndex);
  asc.channelConfiguration = br.ReadBits(4);
  asc.sbrFlag = -1;
  // Explicit hierarchical signalling: SBR (5) or parametric stereo (29)
  // first, then the extension frequency and the core's object type.
  if (asc.objectType == 5 || asc.objectType == 29) {
    asc.extensionType = asc.objectType;
    asc.sbrFlag = 1;
    std::uint32_t extensionIndex = 0;
    ReadFrequency(br, extensionIndex);
    asc.objectType = ReadAudioObjectType(br);
  }
  switch (asc.objectType) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 6:
    case 7:
      SkipGaSpecificConfig(br, asc.channelConfiguration, asc.objectType);
      break;
    case 28:
      SkipSscSpecificConfig(br, asc.channelConfiguration);
      break;
    default:
      break;
  }
  // Backward-compatible signalling: the sync extension 0x2B7 after the
  // core configuration, when at least 16 bits of the descriptor are left.
  const std::uint64_t bits = std::uint64_t{length} * 8;
  const std::uint64_t remaining = bits > br.BitsConsumed() ? bits - br.BitsConsumed() : 0;
  if (asc.extensionType != 5 && remaining >= 16 && br.ReadBits(11) == 0x2B7) {
    asc.extensionType = br.ReadBits(5);
    if (asc.extensionType == 5) {
      asc.sbrFlag = static_cast<std::int32_t>(br.ReadBits(1));
      if (asc.sbrFlag == 1) {
        std::uint32_t extensionIndex = 0;
        ReadFrequency(br, extensionIndex);
      }
    }
  }
  return asc;
}

// payload: version/flags, ES_Descriptor (tag 3), DecoderConfigDescriptor
// (tag 4), optional DecoderSpecificInfo (tag 5, skipped), optional
// SLConfigDescriptor (tag 6).
ParseStatus DecodeEsds(const ByteView& payload, std::uint32_t entryType, EsdsRecord& rec,
               MediaSummary& summary) {
  Cursor c(payload);
  if (!ReadEsHeader(c, rec)) return ParseStatus::kStopped;
  const bool video = entryType == FourCC("mp4v");
  std::uint8_t tag = c.u8();
  if (tag == kDecoderConfigDescrTag) {
    ReadDecoderConfig(c, tag, rec);
    summary.streamObjectType = rec.objectTypeIndication;
    if (video) summary.videoObjectType = rec.objectTypeIndication;
    tag = c.u8();
    if (tag == kDecSpecificInfoTag) {
      rec.decSpecificTag = tag;
      rec.decSpecificTagAt = static_cast<std::uint32_t>(c.pos() - 1);
      const DescriptorLength l = c.length();
      rec.decSpecificLength = l;
      if (video) summary.headerSize = l.value;
      c.skip(l.value);
      tag = c.u8();
    }
  }
  if (tag == kSlConfigDescrTag) ReadSlConfig(c, tag, rec);
  return ParseStatus::kDone;
}

// As DecodeEsds, but the decoder configuration and the decoder-specific
// information are required, and the latter is read as an audio specific
// configuration.
ParseStatus DecodeAudioEsds(const ByteView& payload, EsdsRecord& rec, MediaSummary& summary) {
  Cursor c(payload);
  if (!ReadEsHeader(c, rec)) return ParseStatus::kStopped;
  std::uint8_t tag = c.u8();
  if (tag != kDecoderConfigDescrTag) return ParseStatus::kStopped;
  ReadDecoderConfig(c, tag, rec);
  summary.streamObjectType = rec.objectTypeIndication;
  // The object type names the stream even without a configuration (MP3,
  // AC-3 and the other non-MPEG-4 types carry none).
  summary.audioObjectType = rec.objectTypeIndication;
  tag = c.u8();
  if (tag != kDecSpecificInfoTag) return ParseStatus::kStopped;
  rec.decSpecificTag = tag;
  rec.decSpecificTagAt = static_cast<std::uint32_t>(c.pos() - 1);
  const DescriptorLength l = c.length();
  rec.decSpecificLength = l;
  const AudioSpecificConfig asc =
      DecodeAudioSpecificConfig(payload.sub(c.pos(), l.value), l.value);
  // SBR that the configuration does not signal is absent, whatever the rate.
  summary.sbrFlag = asc.sbrFlag < 0 ? 0 : asc.sbrFlag;
  // The next descriptor follows the whole decoder-specific information,
  // however many size bytes its length took.
  c.skip(l.value);
  tag = c.u8();
  if (tag == kSlConfigDescrTag) ReadSlConfig(c, tag, rec);
  summary.channelCount = asc.channelConfiguration;
  summary.sampleRate = asc.frequency;
  summary.audioObjectType = rec.objectTypeIndication;
  summary.audioSpecificType = asc.objectType;
  summary.framesPerSample = 1;
  return ParseStatus::kDone;
}

std::string_view ObjectTypeName(std::uint8_t code) {
  for (const auto& [c, name] : kObjectTypeNames) {
    if (c == code) return name;
  }
  return "UnKnown Format";
}

void ShowEsdsRecord(Document& doc, const EsdsRecord& rec) {
  FieldCursor(doc)
      .Field(1, "version       : ", FormatCount8(VersionOf(rec.versionFlags)))
      .Field(3, "flags         : ", FormatCount24(FlagsOf(rec.versionFlags)));
  AppendDescriptionLine(doc, "------ ES Descriptor -------------------");
  // The flags byte holds four fields: each line names that byte.
  FieldCursor(doc, rec.esTagAt)
      .Field(1, "   Tag        : ", FormatCount8(rec.esTag))
      .Field(rec.esLength.bytes, "   Tag Size   : ", SizeText(rec.esLength))
      .Field(2, "   ES_ID      : ", FormatCount16(rec.esId))
      .Field(1, "   StreamDependFlag: ", FormatBitField(rec.streamDependenceFlag, 1))
      .Again(1, "   URL Flag   : ", FormatBitField(rec.urlFlag, 1))
      .Again(1, "   Reserved   : ", FormatBitField(rec.reservedFlag, 1))
      .Again(1, "   StreamPriority  : ", FormatBitField(rec.streamPriority, 5));
  AppendDescriptionLine(doc, "-------- Decoder Config Descriptor -----");
  FieldCursor(doc, rec.decoderConfigTagAt)
      .Field(1, "      Tag         : ", FormatCount8(rec.decoderConfigTag))
      .Field(rec.decoderConfigLength.bytes, "      Tag Size    : ",
             SizeText(rec.decoderConfigLength))
      .Field(1, "      objectTypeIndication : ",
             Shown(std::string(ObjectTypeName(rec.objectTypeIndication)),
                   FieldValue::Unsigned(rec.objectTypeIndication)))
      .Field(1, "      Stream Type : ", FormatBitField(rec.streamType, 6))
      .Again(1, "      UpStream    : ", FormatBitField(rec.upstream, 1))
      .Again(1, "      Reserved    : ", FormatBitField(rec.reservedBit, 1))
      .Field(3, "      Buffer Size : ", FormatCount24(rec.bufferSize))
      .Field(4, "      Max BitRate : ", FormatCount32(rec.maxBitrate))
      .Field(4, "      Avg. BitRate: ", FormatCount32(rec.averageBitrate));
  if (rec.decSpecificTag != 0) {
    AppendDescriptionLine(doc, "----------- Dec-Specific Info Descriptor");
    FieldCursor(doc, rec.decSpecificTagAt)
        .Field(1, "         Tag          : ", FormatCount8(rec.decSpecificTag))
        .Field(rec.decSpecificLength.bytes, "         Tag Size     : ",
               SizeText(rec.decSpecificLength))
        // The length decoded from the size field: the bytes skipped.
        .Again(rec.decSpecificLength.bytes, "         skip(",
               Shown(std::to_string(rec.decSpecificLength.value),
                     FieldValue::Unsigned(rec.decSpecificLength.value)),
               ")");
  }
  if (rec.slConfigTag != 0) {
    AppendDescriptionLine(doc, "----------- Sync Layer Config Descriptor");
    FieldCursor(doc, rec.slConfigTagAt)
        .Field(1, "         Tag         : ", FormatCount8(rec.slConfigTag))
        .Field(rec.slConfigLength.bytes, "         Tag Size    : ",
               SizeText(rec.slConfigLength))
        .Field(1, "         PreDefined  : ", FormatCount8(rec.slPredefined));
  }
}

}  // namespace tav
