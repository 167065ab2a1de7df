#include "iso/boxes/sample_entries.h"

#include <string_view>

#include "core/document.h"
#include "iso/walk/display.h"
#include "output/format.h"
#include "output/text.h"

namespace tav {
namespace {

constexpr std::uint8_t kMaxCompressorNameLength = 31;

template <std::size_t N>
void ReadReserved(const ByteView& v, std::array<std::uint8_t, N>& out) {
  for (std::size_t i = 0; i < N; ++i) out[i] = v.u8(i);
}

// The 6 reserved bytes every sample entry starts with, then its data
// reference index: the cursor stands after them.
FieldCursor ShowEntryStart(Document& doc, std::string_view label,
                           const std::array<std::uint8_t, 6>& reserved,
                           std::uint16_t dataReferenceIndex) {
  FieldCursor fields(doc);
  for (std::size_t i = 0; i < reserved.size(); ++i)
    fields.Field(1, label, FormatIndex(static_cast<std::int32_t>(i)), FormatCount8(reserved[i]));
  fields.Field(2, "data-reference-index: ", FormatCount16(dataReferenceIndex));
  return fields;
}

// The labels that differ between the three visual entries.
struct VisualLabels {
  std::string_view width, height, horizontal, vertical, reserved, frameCount, nameLength;
};

const VisualLabels& LabelsOf(VisualEntryKind kind) {
  static const VisualLabels kMp4v{
      "Width        : ", "Height       : ", "Horiz-resol. : ",  "Verti-resol. : ",
      "Reserved     : ", "Pre-defined1 : ", "Name Length    : "};
  static const VisualLabels kAvc1{
      "Width        : ", "Height       : ", "Horiz-resol. : ", "Verti-resol. : ",
      "Reserved     : ", "Pre-defined1 : ", "Name Length  : "};
  static const VisualLabels kS263{
      "Width          : ", "Height         : ", "Horiz-resol.   : ", "Verti-resol.   : ",
      "Reserved       : ", "Pre-defined1   : ", "Name Length    : "};
  switch (kind) {
    case VisualEntryKind::kAvc1:
      return kAvc1;
    case VisualEntryKind::kS263:
      return kS263;
    case VisualEntryKind::kMp4v:
      break;
  }
  return kMp4v;
}

}  // namespace

// payload: version/flags, entry count u32, then the entries.
void DecodeStsdHeader(const ByteView& payload, StsdRecord& rec) {
  rec.versionFlags = MakeVersionFlags(payload.u32be(0));
  rec.entryCount = payload.u32be(4);
}

// payload: 6 reserved bytes, data reference index, pre-defined and reserved
// u16, three pre-defined u32, width and height u16, 16.16 resolutions,
// reserved u32, frame count u16, a 32-byte Pascal-style compressor name,
// depth u16, pre-defined u16; child boxes follow.
VisualEntryFields DecodeVisualEntry(const ByteView& payload) {
  VisualEntryFields f;
  ReadReserved(payload, f.reserved);
  f.dataReferenceIndex = payload.u16be(6);
  f.predefinedWord = payload.u16be(8);
  f.reservedWord = payload.u16be(10);
  f.predefined0 = payload.u32be(12);
  f.predefined1 = payload.u32be(16);
  f.predefined2 = payload.u32be(20);
  f.width = payload.u16be(24);
  f.height = payload.u16be(26);
  f.horizontalResolution = payload.u32be(28);
  f.verticalResolution = payload.u32be(32);
  f.reserved32 = payload.u32be(36);
  f.frameCount = payload.u16be(40);
  const std::uint8_t length = payload.u8(42);
  f.nameLength = length < kMaxCompressorNameLength ? length : kMaxCompressorNameLength;
  f.compressorName = std::string(payload.text(43, f.nameLength));
  f.depth = payload.u16be(74);
  f.predefinedLast = payload.u16be(76);
  return f;
}

// payload: 6 reserved bytes, data reference index, two reserved u32,
// channel count, sample size, pre-defined and reserved u16, 16.16 sample
// rate; child boxes follow.
AudioEntryFields DecodeAudioEntry(const ByteView& payload) {
  AudioEntryFields f;
  ReadReserved(payload, f.reserved);
  f.dataReferenceIndex = payload.u16be(6);
  f.reserved0 = payload.u32be(8);
  f.reserved1 = payload.u32be(12);
  f.channelCount = payload.u16be(16);
  f.sampleSize = payload.u16be(18);
  f.predefined = payload.u16be(20);
  f.reservedWord = payload.u16be(22);
  f.sampleRate = payload.u16be(24);
  f.sampleRateFraction = payload.u16be(26);
  return f;
}

// payload: 6 reserved bytes, data reference index; child boxes follow.
Mp4sFields DecodeMp4sEntry(const ByteView& payload) {
  Mp4sFields f;
  ReadReserved(payload, f.reserved);
  f.dataReferenceIndex = payload.u16be(6);
  return f;
}

std::uint32_t AudioEntryChildStart(const ByteView& payload) {
  switch (payload.u16be(8)) {
    case 1:
      return kAudioEntryLayoutSize + 16;  // samples per packet, bytes per packet/frame/sample
    case 2:
      return kAudioEntryLayoutSize + 36;  // the version 2 rate, channel and format fields
    default:
      return kAudioEntryLayoutSize;
  }
}

// payload: the sound version u16 at 8, channels at 16, sample size at 18;
// version 1 then samples per packet, bytes per packet, bytes per frame and
// bytes per sample (u32 each) from 28.
SoundLayout DecodeSoundLayout(const ByteView& entryPayload, std::uint32_t type) {
  SoundLayout s;
  s.audio = true;
  s.type = type;
  s.version = entryPayload.u16be(8);
  s.channels = entryPayload.u16be(16);
  s.sampleBits = entryPayload.u16be(18);
  if (s.version == 1 && entryPayload.has(28, 16)) {
    s.samplesPerPacket = entryPayload.u32be(28);
    s.bytesPerFrame = entryPayload.u32be(36);
  }
  if (s.bytesPerFrame != 0 && s.samplesPerPacket != 0) return s;
  // {type, frames per packet, bytes per packet and channel}
  struct FixedPacket {
    std::uint32_t type, frames, bytes;
  };
  static constexpr FixedPacket kFixed[] = {
      {FourCC("ima4"), 64, 34},  {FourCC("MAC3"), 6, 2}, {FourCC("MAC6"), 6, 1},
      {FourCC("agsm"), 160, 33}, {FourCC("ulaw"), 1, 1}, {FourCC("alaw"), 1, 1},
  };
  for (const FixedPacket& f : kFixed) {
    if (f.type != type) continue;
    s.samplesPerPacket = f.frames;
    s.bytesPerFrame = f.bytes * s.channels;
  }
  return s;
}

std::uint64_t ConstantSizeBytes(const SoundLayout& sound, std::uint32_t sampleSize,
                                std::uint64_t samples) {
  const auto times = [](std::uint64_t a, std::uint64_t b) {
    return b != 0 && a > ~std::uint64_t{0} / b ? ~std::uint64_t{0} : a * b;
  };
  if (sampleSize != 1 || !sound.audio) return times(samples, sampleSize);
  if (sound.samplesPerPacket > 0 && sound.bytesPerFrame > 0)
    return times(samples / sound.samplesPerPacket, sound.bytesPerFrame);
  // Uncompressed sound of a version 0 description: whole bytes per sample
  // and channel (8-bit mono is what stsz says).
  if (sound.sampleBits >= 8 && sound.channels > 0)
    return times(samples, std::uint64_t{sound.sampleBits / 8u} * sound.channels);
  return samples;
}

void ShowStsdRecord(Document& doc, const StsdRecord& rec) {
  ShowVersionFlags(doc, rec.versionFlags);
  AppendPayloadField(doc, 4, 4, "Entry Count: ", FormatCount32(rec.entryCount));
}

void ShowVisualEntryFields(Document& doc, VisualEntryKind kind, const VisualEntryFields& f) {
  const VisualLabels& l = LabelsOf(kind);
  ShowEntryStart(doc, "   Reserved ", f.reserved, f.dataReferenceIndex)
      .Field(2, "Enc. version   : ", FormatCount16(f.predefinedWord))
      .Field(2, "Enc. level     : ", FormatCount16(f.reservedWord))
      .Field(4, "Vendor         : ", FormatFourCCHex(f.predefined0))
      .Field(4, "Temp. Quality  : ", FormatCount32(f.predefined1))
      .Field(4, "Spatial Quality: ", FormatCount32(f.predefined2))
      .Field(2, l.width, FormatCount16(f.width))
      .Field(2, l.height, FormatCount16(f.height))
      .Field(4, l.horizontal, FormatCount32(f.horizontalResolution))
      .Field(4, l.vertical, FormatCount32(f.verticalResolution))
      .Field(4, l.reserved, FormatCount32(f.reserved32))
      .Field(2, l.frameCount, FormatCount16(f.frameCount))
      .Field(1, l.nameLength, FormatCount8(f.nameLength));
  // The name is held like a C string: it ends at its first zero byte. Its
  // 31 bytes follow the length byte; depth and the last word end the layout.
  const std::string_view name(f.compressorName.c_str());
  // The name field: its length byte and 31 bytes.
  AppendPayloadField(doc, 42, 32, "Compressor Name : \"", DecodeByteText(name), "\"");
  FieldCursor(doc, 74)
      .Field(2, "Depth        : ", FormatCount16(f.depth))
      .Field(2, "Pre-defined2 : ", FormatCount16(f.predefinedLast));
}

void ShowMp4aFields(Document& doc, const AudioEntryFields& f) {
  ShowEntryStart(doc, "   Reserved ", f.reserved, f.dataReferenceIndex)
      .Field(4, "Reserved     : ", FormatCount32(f.reserved0))
      .Field(4, "Reserved     : ", FormatCount32(f.reserved1))
      .Field(2, "Channel count: ", FormatCount16(f.channelCount))
      .Field(2, "Sample Size  : ", FormatCount16(f.sampleSize))
      .Field(2, "Pre-defined  : ", FormatCount16(f.predefined))
      .Field(2, "Reserved     : ", FormatCount16(f.reservedWord))
      .Field(2, "Time Scale   : ", FormatCount16(f.sampleRate))
      .Field(2, "Reserved     : ", FormatCount16(f.sampleRateFraction));
}

void ShowSpeechEntryFields(Document& doc, const AudioEntryFields& f) {
  ShowEntryStart(doc, "   Reserved ", f.reserved, f.dataReferenceIndex)
      .Field(4, "   Reserved    : ", FormatCount32(f.reserved0))
      .Field(4, "   Reserved    : ", FormatCount32(f.reserved1))
      .Field(2, "   Reserved    : ", FormatCount16(f.channelCount))
      .Field(2, "   Reserved    : ", FormatCount16(f.sampleSize))
      // The words at 20 and 22 as one u32.
      .Field(4, "   Reserved    : ",
             FormatCount32(std::uint32_t{f.predefined} << 16 | f.reservedWord))
      .Field(2, "Timescale      : ", FormatCount16(f.sampleRate))
      .Field(2, "   Reserved    : ", FormatCount16(f.sampleRateFraction));
}

void ShowMp4sFields(Document& doc, const Mp4sFields& f) {
  ShowEntryStart(doc, "   Reserved", f.reserved, f.dataReferenceIndex);
}

}  // namespace tav
