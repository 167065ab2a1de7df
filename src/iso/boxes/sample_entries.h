// The sample description box (stsd) and the sample entries it holds: the
// visual entries mp4v, avc1 and s263, the audio entries mp4a, samr and
// sevc, and the systems entry mp4s.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "base/bytes.h"
#include "iso/boxes/codec_config.h"
#include "iso/walk/record_table.h"

namespace tav {

class Document;

struct StsdRecord {
  BoxRef box;
  VersionFlags versionFlags = 0;
  std::uint32_t entryCount = 0;
};

// The 78 bytes after a visual entry's header.
struct VisualEntryFields {
  std::array<std::uint8_t, 6> reserved{};
  std::uint16_t dataReferenceIndex = 0;
  std::uint16_t predefinedWord = 0;  // shown as encoder version
  std::uint16_t reservedWord = 0;    // shown as encoder level
  std::uint32_t predefined0 = 0;     // shown as vendor
  std::uint32_t predefined1 = 0;     // shown as temporal quality
  std::uint32_t predefined2 = 0;     // shown as spatial quality
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint32_t horizontalResolution = 0;  // 16.16
  std::uint32_t verticalResolution = 0;    // 16.16
  std::uint32_t reserved32 = 0;
  std::uint16_t frameCount = 0;
  std::uint8_t nameLength = 0;  // clamped to 31
  std::string compressorName;   // the name bytes, up to nameLength
  std::uint16_t depth = 0;
  std::uint16_t predefinedLast = 0;
};

// The 28 bytes after an audio entry's header.
struct AudioEntryFields {
  std::array<std::uint8_t, 6> reserved{};
  std::uint16_t dataReferenceIndex = 0;
  std::uint32_t reserved0 = 0;  // QuickTime sound: version u16, revision u16
  std::uint32_t reserved1 = 0;
  std::uint16_t channelCount = 0;
  std::uint16_t sampleSize = 0;
  std::uint16_t predefined = 0;
  std::uint16_t reservedWord = 0;
  std::uint16_t sampleRate = 0;  // integer part: the time scale
  std::uint16_t sampleRateFraction = 0;
};

struct Mp4sFields {
  std::array<std::uint8_t, 6> reserved{};
  std::uint16_t dataReferenceIndex = 0;
};

// The entry records. mp4v, avc1, s263, mp4a and sevc keep one record per
// file (a later entry of the kind overwrites it); samr and mp4s keep one
// per entry.
struct Mp4vRecord {
  BoxRef box;
  VisualEntryFields fields;
};

struct Avc1Record {
  BoxRef box;
  VisualEntryFields fields;
  BoxRef avcCBox;
  AvcCFields avcC;
};

struct S263Record {
  BoxRef box;
  VisualEntryFields fields;
  D263Fields d263;
};

struct Mp4aRecord {
  BoxRef box;
  AudioEntryFields fields;
};

struct SevcRecord {
  BoxRef box;
  AudioEntryFields fields;
  BoxRef devcBox;
  DevcFields devc;
};

struct SamrRecord {
  BoxRef box;
  AudioEntryFields fields;
  DamrFields damr;
};

struct Mp4sRecord {
  BoxRef box;
  Mp4sFields fields;
};

enum class VisualEntryKind { kMp4v, kAvc1, kS263 };

// Payload bytes of each entry kind's fixed layout; child boxes follow it.
inline constexpr std::uint32_t kVisualEntryLayoutSize = 78;
inline constexpr std::uint32_t kAudioEntryLayoutSize = 28;
inline constexpr std::uint32_t kMp4sEntryLayoutSize = 8;

// Each decodes a box payload (after the box header); fields beyond the
// bytes present decode as 0.
void DecodeStsdHeader(const ByteView& payload, StsdRecord& rec);
VisualEntryFields DecodeVisualEntry(const ByteView& payload);
AudioEntryFields DecodeAudioEntry(const ByteView& payload);
Mp4sFields DecodeMp4sEntry(const ByteView& payload);

// Payload offset of an audio entry's first child. QuickTime sound entries
// keep their version in the u16 at payload offset 8; version 1 adds 16 and
// version 2 adds 36 bytes before the children.
std::uint32_t AudioEntryChildStart(const ByteView& payload);

// How many bytes an audio track's samples take where stsz gives them all
// one size: old QuickTime files count sound in frames of PCM (stsz sample
// size 1, each stts delta 1), whatever the bytes of the compressed packets.
// The sound description says how many bytes they are: version 1 by its
// samples per packet and bytes per frame (of all channels), version 0 for
// uncompressed sound by its sample size in bits and its channel count.
struct SoundLayout {
  bool audio = false;  // noted from an audio entry
  std::uint32_t type = 0;
  std::uint16_t version = 0;
  std::uint16_t channels = 0;
  std::uint16_t sampleBits = 0;
  std::uint32_t samplesPerPacket = 0;  // version 1
  std::uint32_t bytesPerFrame = 0;     // version 1: the bytes of one packet, all channels
};

// Packets of a fixed size by codec (IMA ADPCM, MACE, GSM, mu-law, A-law),
// for descriptions of version 0 and those of version 1 whose muxer left
// the bytes per frame 0.
SoundLayout DecodeSoundLayout(const ByteView& entryPayload, std::uint32_t type);

// The bytes of `samples` samples of stsz sample size `sampleSize` (not 0),
// laid out as `sound` says: samples x sample size but where stsz counts
// frames of sound (sample size 1). A chunk holds whole packets (version 1),
// as QuickTime writes them.
std::uint64_t ConstantSizeBytes(const SoundLayout& sound, std::uint32_t sampleSize,
                                std::uint64_t samples);

void ShowStsdRecord(Document& doc, const StsdRecord& rec);
void ShowVisualEntryFields(Document& doc, VisualEntryKind kind, const VisualEntryFields& f);
void ShowMp4aFields(Document& doc, const AudioEntryFields& f);
// samr and sevc show the same lines.
void ShowSpeechEntryFields(Document& doc, const AudioEntryFields& f);
void ShowMp4sFields(Document& doc, const Mp4sFields& f);

}  // namespace tav
