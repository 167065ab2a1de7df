// The media properties of one ISO file that the sample-entry, descriptor
// and sample-table parsers gather during the walk, and the summary that the
// root node shows from them.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tav {

class Document;
struct IsoTrack;

// The values of one track as its decoders found them (every track keeps
// its own), and the file's summary merged from them.
struct MediaSummary {
  std::uint32_t channelCount = 0;
  std::uint32_t sampleRate = 0;       // Hz
  std::uint32_t framesPerSample = 0;  // audio frames carried by one sample
  std::int32_t sbrFlag = 0;           // -1 not signalled, 0 absent, 1 present
  std::uint32_t amrIndicator = 0;     // nonzero after an AMR entry with a usable mode set
  std::uint32_t timeScale = 0;        // integer part of the audio entry's sample rate
  std::uint32_t videoSampleCount = 0;
  std::uint32_t syncSampleCount = 0;
  std::uint64_t videoTotalSize = 0;
  std::uint8_t videoObjectType = 0;
  std::uint8_t audioObjectType = 0;
  std::uint32_t audioSpecificType = 0;  // the audio specific configuration's object type
  std::uint8_t streamObjectType = 0;    // the esds's objectTypeIndication, however it ends
  std::uint32_t headerSize = 0;  // length of the video decoder-specific information
  // Today's codecs name their stream themselves ("HEVC Main, level 3.0",
  // "Opus"); empty for the entries named by their object type.
  std::string videoCodec;
  std::string audioCodec;
};

// Object type codes that the sample entries without an esds stand for.
inline constexpr std::uint8_t kObjectTypeH264 = 0xF1;
inline constexpr std::uint8_t kObjectTypeH263 = 0xF2;

// Sync sample counts outside this range are drawn in red.
inline constexpr std::uint32_t kFewestUsualSyncSamples = 4;
inline constexpr std::uint32_t kMostUsualSyncSamples = 0x1555;

// Writes the video and audio summary into FILEInfo, replacing what it held:
// for a file with at most one video and one audio track. width and height
// are the video track's.
void WriteIsoMediaSummary(Document& doc, std::uint32_t formatFlags, const MediaSummary& summary,
                          std::uint32_t width, std::uint32_t height);
// For a file with more tracks of a kind: the file's lines once, then one
// block per video or audio track in file order, each headed by its track ID.
void WriteIsoTrackSummaries(Document& doc, std::uint32_t formatFlags,
                            std::span<const IsoTrack> tracks);
// The single summary of a file: the video values of its first video track,
// the audio values of its first audio track; *video is that video track.
MediaSummary MergeTrackSummaries(std::span<const IsoTrack> tracks, const IsoTrack** video);

}  // namespace tav
