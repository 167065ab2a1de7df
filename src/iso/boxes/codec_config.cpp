#include "iso/boxes/codec_config.h"

#include <bit>

#include "core/document.h"
#include "output/format.h"

namespace tav {
namespace {

// The fixed fields before the first parameter set.
constexpr std::size_t kAvcCHeaderSize = 6;

// count parameter sets, each a u16 length and that many bytes, cut at the
// payload's end; the list ends where the payload does.
std::vector<ParameterSet> ReadParameterSets(const ByteView& v, std::uint64_t& pos,
                                            unsigned count) {
  std::vector<ParameterSet> sets;
  for (unsigned i = 0; i < count && pos < v.size(); ++i) {
    const std::uint16_t declared = v.u16be(pos);
    const auto present = v.sub(pos + 2, declared);
    sets.push_back({static_cast<std::uint32_t>(pos), declared, {present.begin(), present.end()}});
    pos += 2 + std::uint64_t{declared};
  }
  return sets;
}

// Each set: its length field when it has bytes, then a line per byte
// present (a set cut by the end of the box shows fewer bytes than its length).
void AppendParameterSets(Document& doc, std::string_view lengthLabel, std::string_view byteLabel,
                         const std::vector<ParameterSet>& sets) {
  for (const ParameterSet& set : sets) {
    const auto& b = set.bytes;
    if (!b.empty())
      AppendPayloadField(doc, set.at, 2, lengthLabel, FormatCount8(set.declared));
    for (std::size_t i = 0; i < b.size(); ++i) {
      AppendPayloadField(doc, set.at + 2 + i, 1, byteLabel,
                         FormatEntryNumber(static_cast<std::int32_t>(i)), FormatHex8(b[i]));
    }
  }
}

}  // namespace

// payload: configurationVersion, profile, compatibility, level, a byte of 6
// reserved bits and the NAL length size minus one, a byte of 3 reserved
// bits and the SPS count (5 bits), then each SPS (u16 length + bytes), the
// PPS count (a byte), then each PPS.
AvcCFields DecodeAvcC(const ByteView& payload) {
  AvcCFields f;
  f.configurationVersion = payload.u8(0);
  f.profileIndication = payload.u8(1);
  f.profileCompatibility = payload.u8(2);
  f.levelIndication = payload.u8(3);
  const std::uint8_t lengthByte = payload.u8(4);
  f.packedLengthByte = static_cast<std::uint8_t>(lengthByte >> 2 | (lengthByte & 3) << 6);
  f.spsCountByte = payload.u8(5);
  if (payload.size() <= kAvcCHeaderSize) return f;
  std::uint64_t pos = kAvcCHeaderSize;
  f.sps = ReadParameterSets(payload, pos, f.spsCountByte & 0x1F);
  if (pos >= payload.size()) return f;
  f.ppsCountAt = static_cast<std::uint32_t>(pos);
  f.ppsCountByte = payload.u8(pos++);
  f.pps = ReadParameterSets(payload, pos, f.ppsCountByte);
  return f;
}

// payload: vendor FourCC, decoder version, frames per sample.
DevcFields DecodeDevc(const ByteView& payload) {
  return {payload.fourcc(0), payload.u8(4), payload.u8(5)};
}

// d263: size, type, vendor FourCC, decoder version, H.263 level, profile.
D263Fields DecodeD263(const ByteView& entryPayload, FileOffset payloadOffset) {
  const std::uint32_t at = kD263PayloadOffset;
  return {AddOffset(payloadOffset, at),
          entryPayload.u32be(at),
          entryPayload.fourcc(at + 4),
          entryPayload.fourcc(at + 8),
          entryPayload.u8(at + 12),
          entryPayload.u8(at + 13),
          entryPayload.u8(at + 14)};
}

// damr: size, type, vendor FourCC, decoder version, u16 mode set, mode
// change period, frames per sample.
DamrFields DecodeDamr(const ByteView& entryPayload, FileOffset payloadOffset) {
  const std::uint32_t at = kDamrPayloadOffset;
  DamrFields f;
  f.offset = AddOffset(payloadOffset, at);
  f.size = entryPayload.u32be(at);
  f.type = entryPayload.fourcc(at + 4);
  f.vendor = entryPayload.fourcc(at + 8);
  f.decoderVersion = entryPayload.u8(at + 12);
  f.modeSet = entryPayload.u16be(at + 13);
  f.modeChangePeriod = entryPayload.u8(at + 15);
  f.framesPerSample = entryPayload.u8(at + 16);
  return f;
}

std::uint32_t AmrIndicator(std::uint16_t modeSet) {
  if (modeSet == 0x81FF || modeSet >= 129 || modeSet == 0) return 8;
  if (modeSet == 1) return 1;
  return static_cast<std::uint32_t>(std::countr_zero(modeSet));
}

void ShowAvcCFields(Document& doc, const AvcCFields& f) {
  FieldCursor(doc)
      .Field(1, "version       : ", FormatCount8(f.configurationVersion))
      .Field(1, "H.264 profile : ", FormatCount8(f.profileIndication))
      .Field(1, "H.264 compatible profile : ", FormatCount8(f.profileCompatibility))
      .Field(1, "H.264 level   : ", FormatCount8(f.levelIndication))
      .Field(1, "Reserved      : ", FormatBitField(f.packedLengthByte & 0x3F, 6))
      .Again(1, "NAL length    : ", FormatBitField(f.packedLengthByte >> 6, 2))
      .Field(1, "Number of SPS : ", FormatCountInByte(f.spsCountByte & 0x1F, f.spsCountByte));
  AppendParameterSets(doc, "SPS Length    : ", "   SPS NAL ", f.sps);
  // Without a PPS count byte in the box, the line shows the 0 it reads as.
  AppendField(doc, f.ppsCountAt ? PayloadRange(doc, f.ppsCountAt, 1) : ByteRange{},
              "Number of PPS : ", FormatCountInByte(f.ppsCountByte, f.ppsCountByte));
  AppendParameterSets(doc, "PPS Length    : ", "   PPS NAL ", f.pps);
}

// The d263 and damr fields are decoded from their entry's payload at fixed
// places: where the box shown stands there, its payload holds them; a box
// elsewhere shows values that are not its own bytes, and no ranges.
void ShowD263Fields(Document& doc, const D263Fields& f) {
  if (AddOffset(f.offset, 8) != doc.fieldOrigin) doc.fieldPayloadSize = 0;
  FieldCursor(doc)
      .Field(4, "Vendor         : ", FormatFourCC(f.vendor))
      .Field(1, "Decodre version: ", FormatCount8(f.decoderVersion))
      .Field(1, "H.263 Level    : ", FormatCount8(f.level))
      .Field(1, "H.263 Profile  : ", FormatCount8(f.profile));
}

void ShowDamrFields(Document& doc, const DamrFields& f) {
  if (AddOffset(f.offset, 8) != doc.fieldOrigin) doc.fieldPayloadSize = 0;
  FieldCursor(doc)
      .Field(4, "Vendor : ", FormatFourCCHex(f.vendor))
      .Field(1, "Decoder version   : ", FormatCount8(f.decoderVersion))
      .Field(2, "Mode Set          : ", FormatCount16(f.modeSet))
      .Field(1, "Mode Cange Period : ", FormatCount8(f.modeChangePeriod))
      .Field(1, "Frames per sample : ", FormatCount8(f.framesPerSample));
}

void ShowDevcFields(Document& doc, const DevcFields& f) {
  FieldCursor(doc)
      .Field(4, "Vendor         : ", FormatFourCCHex(f.vendor))
      .Field(1, "Decoder Version: ", FormatCount8(f.decoderVersion))
      .Field(1, "Frame / Sample : ", FormatCount8(f.framesPerSample));
}

}  // namespace tav
