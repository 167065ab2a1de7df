// What the configuration boxes of a track's first sample entry say about
// its stream, for the summary and the track listing.
#pragma once

#include <cstdint>
#include <string>

namespace tav {

struct CodecFacts {
  std::string profile;  // "Main", "High", "Profile 0"; empty when the configuration has none
  std::string level;    // "3.0", "4.0 High tier"
  std::uint32_t sampleRate = 0;  // Hz, from an audio configuration
  std::uint32_t channels = 0;
  std::uint32_t configSize = 0;  // the payload bytes of the decoder configuration box
  bool noted = false;            // a configuration box of the track's first entry was read
};

}  // namespace tav
