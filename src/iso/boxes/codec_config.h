// Codec configuration boxes inside sample entries: avcC (H.264), d263
// (H.263), damr (AMR) and devc (EVRC).
#pragma once

#include <cstdint>
#include <vector>

#include "base/bytes.h"
#include "base/file_span.h"

namespace tav {

class Document;

// One parameter set of an avcC box: where its u16 length stands in the
// payload, and its bytes as far as the payload holds them.
struct ParameterSet {
  std::uint32_t at = 0;
  std::uint16_t declared = 0;  // the length field
  std::vector<std::uint8_t> bytes;
};

// The decoder configuration of an avcC box, every parameter set included.
struct AvcCFields {
  std::uint8_t configurationVersion = 0;
  std::uint8_t profileIndication = 0;
  std::uint8_t profileCompatibility = 0;
  std::uint8_t levelIndication = 0;
  // The file's byte rearranged: low 6 bits = its 6 reserved top bits, top
  // 2 bits = its low 2 bits (NAL unit length size minus one).
  std::uint8_t packedLengthByte = 0;
  std::uint8_t spsCountByte = 0;  // whole, reserved bits included (the count is the low 5)
  std::vector<ParameterSet> sps;
  std::uint32_t ppsCountAt = 0;  // where the PPS count byte stands in the payload
  std::uint8_t ppsCountByte = 0;
  std::vector<ParameterSet> pps;
};

// The d263 box of an s263 entry, decoded from the entry's own payload.
struct D263Fields {
  FileOffset offset = 0;  // where the header the fields were read after stands
  std::uint32_t size = 0;
  std::uint32_t type = 0;
  std::uint32_t vendor = 0;
  std::uint8_t decoderVersion = 0;
  std::uint8_t level = 0;
  std::uint8_t profile = 0;
};

// The damr box of a samr entry, decoded from the entry's own payload.
struct DamrFields {
  FileOffset offset = 0;
  std::uint32_t size = 0;
  std::uint32_t type = 0;
  std::uint32_t vendor = 0;
  std::uint8_t decoderVersion = 0;
  std::uint16_t modeSet = 0;
  std::uint8_t modeChangePeriod = 0;
  std::uint8_t framesPerSample = 0;
};

struct DevcFields {
  std::uint32_t vendor = 0;
  std::uint8_t decoderVersion = 0;
  std::uint8_t framesPerSample = 0;
};

// Where the configuration box sits in its entry's payload (after the entry's
// box header): the d263 header after the 78-byte visual layout, the damr
// header after the 28-byte audio layout.
inline constexpr std::uint32_t kD263PayloadOffset = 78;
inline constexpr std::uint32_t kDamrPayloadOffset = 28;

// avcC payload; one of 6 bytes or less holds no parameter sets.
AvcCFields DecodeAvcC(const ByteView& payload);
DevcFields DecodeDevc(const ByteView& payload);
// The d263 header and fields from an s263 entry payload; payloadOffset is
// the file offset of that payload.
D263Fields DecodeD263(const ByteView& entryPayload, FileOffset payloadOffset = 0);
// The damr header and fields from a samr entry payload; payloadOffset is
// the file offset of that payload.
DamrFields DecodeDamr(const ByteView& entryPayload, FileOffset payloadOffset);
// The summary's AMR indicator for a damr mode set.
std::uint32_t AmrIndicator(std::uint16_t modeSet);

void ShowAvcCFields(Document& doc, const AvcCFields& f);
void ShowD263Fields(Document& doc, const D263Fields& f);
void ShowDamrFields(Document& doc, const DamrFields& f);
void ShowDevcFields(Document& doc, const DevcFields& f);

}  // namespace tav
