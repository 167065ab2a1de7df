// The video codecs whose frame headers the program reads, and what a track
// gives their reader: the codec and the payload of its decoder
// configuration box (avcC, hvcC, av1C), empty when it has none.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tav {

enum class VideoCodec : std::uint8_t {
  kNone,
  kH264,
  kHevc,
  kAv1,
  kVp9,
  kVp8,
  kMpeg4,  // MPEG-4 Visual: XviD, DivX 5 and later
  kH263,
  kMjpeg,
};

struct CodecSetup {
  VideoCodec codec = VideoCodec::kNone;
  // The configuration box's payload, or an AVI strf's bytes after the
  // bitmap header.
  std::vector<std::uint8_t> config;
  // The samples hold NAL units with a length before each (ISO avc1, hvc1
  // and their in-band forms); otherwise each starts with a start code.
  bool lengthPrefixed = false;
};

// The codec a sample entry type or an AVI FourCC names (either case); kNone
// for any other.
VideoCodec VideoCodecOf(std::string_view fourcc);

}  // namespace tav
