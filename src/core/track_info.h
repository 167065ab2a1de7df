// One track (ISO) or stream (AVI) of the loaded file as scripts read it:
// what it carries, its codec, geometry or sound, and how much of it there is.
#pragma once

#include <cstdint>
#include <string>

namespace tav {

enum class TrackKind { kVideo, kAudio, kOther };

struct TrackInfo {
  std::uint32_t id = 0;  // ISO track_ID; AVI stream number
  TrackKind kind = TrackKind::kOther;
  std::string codec;      // sample entry type; AVI: the video handler or "0x0055"
  std::string codecName;  // "H.264/AVC", "AAC LC", "PCM", ...; empty when not known
  std::string profile;    // "High", "Main", "Profile 0"; empty when the configuration has none
  std::string level;      // "4.0", "3.1 High tier"; empty when not known
  std::uint32_t width = 0, height = 0;        // video
  std::uint32_t sampleRate = 0, channels = 0;  // audio
  std::uint64_t samples = 0;      // samples (ISO) or index entries (AVI)
  std::uint64_t syncSamples = 0;  // all samples when nothing marks them
  std::uint64_t bytes = 0;        // the sample (chunk) sizes added up
  double duration = 0;            // seconds
  bool fragmented = false;        // samples described by movie fragments
};

inline const char* TrackKindName(TrackKind kind) {
  switch (kind) {
    case TrackKind::kVideo:
      return "video";
    case TrackKind::kAudio:
      return "audio";
    default:
      return "other";
  }
}

}  // namespace tav
