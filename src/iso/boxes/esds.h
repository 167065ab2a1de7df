// Elementary stream descriptors (the esds box of mp4v, mp4a and mp4s
// sample entries): the ES_Descriptor with its decoder configuration,
// decoder-specific information and sync layer configuration, and for audio
// the audio specific configuration inside the decoder-specific information.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "base/bytes.h"
#include "iso/report/media_summary.h"
#include "iso/walk/record_table.h"

namespace tav {

class Document;

// An expandable descriptor size field: up to four bytes, seven bits each,
// the top bit saying that another byte follows.
struct DescriptorLength {
  std::uint32_t value = 0;
  std::uint32_t bytes = 0;  // size bytes consumed (1 to 4)
  std::uint32_t raw = 0;    // the size bytes joined big-endian
};
DescriptorLength ReadDescriptorLength(const ByteView& bytes, std::uint64_t pos);

struct EsdsRecord {
  BoxRef box;
  VersionFlags versionFlags = 0;
  std::uint8_t esTag = 0;
  DescriptorLength esLength;
  std::uint16_t esId = 0;
  std::uint8_t streamDependenceFlag = 0;
  std::uint8_t urlFlag = 0;
  std::uint8_t reservedFlag = 0;
  std::uint8_t streamPriority = 0;
  std::uint16_t dependsOnEsId = 0;
  std::uint8_t urlLength = 0;
  std::uint8_t decoderConfigTag = 0;
  DescriptorLength decoderConfigLength;
  std::uint8_t objectTypeIndication = 0;
  std::uint8_t streamType = 0;
  std::uint8_t upstream = 0;
  std::uint8_t reservedBit = 0;
  std::uint32_t bufferSize = 0;
  std::uint32_t maxBitrate = 0;
  std::uint32_t averageBitrate = 0;
  std::uint8_t decSpecificTag = 0;  // 0 when none was read
  DescriptorLength decSpecificLength;  // its value: the bytes skipped
  std::uint8_t slConfigTag = 0;  // 0 when none was read
  DescriptorLength slConfigLength;
  std::uint8_t slPredefined = 0;
  // Where each descriptor's tag stands in the payload; with the bytes its
  // length took, the places of every field the display shows.
  std::uint32_t esTagAt = 0, decoderConfigTagAt = 0, decSpecificTagAt = 0, slConfigTagAt = 0;
};

// What the audio specific configuration tells about the stream.
struct AudioSpecificConfig {
  std::uint32_t objectType = 0;  // after an explicit SBR extension: the core's type
  std::uint32_t frequencyIndex = 0;
  std::uint32_t frequency = 0;  // Hz
  std::uint32_t channelConfiguration = 0;
  std::uint32_t extensionType = 0;
  std::int32_t sbrFlag = -1;  // -1 not signalled, 0 absent, 1 present
};

// The sampling frequency of a 4-bit index; 0 for the unassigned indexes
// 12 to 14 and for the escape 15.
std::uint32_t SamplingFrequency(std::uint32_t index);

// Decodes an audio specific configuration from the decoder-specific bytes.
// length is the descriptor's length, which bounds the search for
// backward-compatible SBR signalling. Bits past the bytes read as 0. An SBR
// flag that nothing signalled is left at -1.
AudioSpecificConfig DecodeAudioSpecificConfig(std::span<const std::uint8_t> bytes,
                                              std::uint32_t length);

// An esds under mp4v or mp4s. entryType is the sample entry being read;
// under mp4v the object type and the decoder-specific length reach the
// summary. Returns kDone at the end, kStopped at an unexpected tag.
ParseStatus DecodeEsds(const ByteView& payload, std::uint32_t entryType, EsdsRecord& rec,
               MediaSummary& summary);
// An esds under mp4a: the same record, then the audio specific
// configuration into the summary's audio fields.
ParseStatus DecodeAudioEsds(const ByteView& payload, EsdsRecord& rec, MediaSummary& summary);

// The name of an objectTypeIndication ("MPEG-4 audio", "H264 video", ...).
std::string_view ObjectTypeName(std::uint8_t code);

void ShowEsdsRecord(Document& doc, const EsdsRecord& rec);

}  // namespace tav
