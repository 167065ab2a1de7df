// The media properties of one ISO file that the sample-entry, descriptor
// and sample-table parsers gather during the walk, and the summary that the
// root node shows from them.
#pragma once

#include <cstdint>

namespace tav {

class Document;

// One per file, zeroed when a file is opened and never reset between
// tracks: every field holds the value written last in file order.
struct MediaSummary {
  std::uint32_t channelCount = 0;
  std::uint32_t sampleRate = 0;       // Hz
  std::uint32_t framesPerSample = 0;  // audio frames carried by one sample
  std::int32_t sbrFlag = 0;           // -1 not signalled, 0 absent, 1 present
  std::uint32_t amrIndicator = 0;     // nonzero after an AMR entry with a usable mode set
  std::uint32_t timeScale = 0;        // integer part of the audio entry's sample rate
  std::uint32_t videoSampleCount = 0;
  std::uint32_t syncSampleCount = 0;
  std::uint32_t videoTotalSize = 0;
  std::uint8_t videoObjectType = 0;
  std::uint8_t audioObjectType = 0;
  std::uint32_t headerSize = 0;  // length of the video decoder-specific information
};

// Object type codes that the sample entries without an esds stand for.
inline constexpr std::uint8_t kObjectTypeH264 = 0xF1;
inline constexpr std::uint8_t kObjectTypeH263 = 0xF2;

// Sync sample counts outside this range are drawn in red.
inline constexpr std::uint32_t kFewestUsualSyncSamples = 4;
inline constexpr std::uint32_t kMostUsualSyncSamples = 0x1555;

// Writes the video and audio summary into FILEInfo, replacing what it held.
// width and height are the track geometry the walk settled on.
void WriteIsoMediaSummary(Document& doc, std::uint32_t formatFlags, const MediaSummary& summary,
                          std::uint32_t width, std::uint32_t height);

}  // namespace tav
