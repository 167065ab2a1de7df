// The reader of a track: its configuration taken apart, then each sample
// passed to its codec's reader.
#include "codec/frame_reader.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "base/bytes.h"
#include "codec/simple_readers.h"

namespace tav {

char FrameKindLetter(FrameKind k) {
  switch (k) {
    case FrameKind::kI:
    case FrameKind::kSI:
    case FrameKind::kKey:
    case FrameKind::kIntraOnly:
      return 'I';
    case FrameKind::kP:
    case FrameKind::kSP:
    case FrameKind::kInter:
    case FrameKind::kSwitch:
      return 'P';
    case FrameKind::kB:
      return 'B';
    default:
      return '?';
  }
}

VideoCodec VideoCodecOf(std::string_view fourcc) {
  std::string s(fourcc);
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  static constexpr std::pair<std::string_view, VideoCodec> kNames[] = {
      {"avc1", VideoCodec::kH264},  {"avc2", VideoCodec::kH264},  {"avc3", VideoCodec::kH264},
      {"avc4", VideoCodec::kH264},  {"h264", VideoCodec::kH264},  {"x264", VideoCodec::kH264},
      {"hvc1", VideoCodec::kHevc},  {"hev1", VideoCodec::kHevc},  {"hevc", VideoCodec::kHevc},
      {"h265", VideoCodec::kHevc},  {"x265", VideoCodec::kHevc},  {"av01", VideoCodec::kAv1},
      {"vp09", VideoCodec::kVp9},   {"vp90", VideoCodec::kVp9},   {"vp08", VideoCodec::kVp8},
      {"vp80", VideoCodec::kVp8},   {"mp4v", VideoCodec::kMpeg4}, {"xvid", VideoCodec::kMpeg4},
      {"divx", VideoCodec::kMpeg4}, {"dx50", VideoCodec::kMpeg4}, {"fmp4", VideoCodec::kMpeg4},
      {"s263", VideoCodec::kH263},  {"h263", VideoCodec::kH263},  {"mjpg", VideoCodec::kMjpeg},
      {"jpeg", VideoCodec::kMjpeg}, {"mjpa", VideoCodec::kMjpeg}, {"mjpb", VideoCodec::kMjpeg},
      {"avdj", VideoCodec::kMjpeg}, {"dmb1", VideoCodec::kMjpeg},
  };
  for (const auto& [name, codec] : kNames)
    if (s == name) return codec;
  return VideoCodec::kNone;
}

// avcC: version, profile, compatibility, level, 6 bits reserved + length
// size - 1 (2 bits), 3 bits + SPS count (5 bits), the SPSs (u16 length
// each), the PPS count (u8), the PPSs.
// hvcC: 21 bytes of profile and format, then a byte with the length size
// - 1 in its low 2 bits, the number of arrays, and each array: a byte
// with the NAL unit type in its low 6 bits, a u16 count, the units (u16
// length each).
// av1C: 4 bytes (marker and version, profile and level, tier and format,
// initial presentation delay), then the configuration OBUs.
FrameReader::FrameReader(const CodecSetup& setup)
    : codec_(setup.codec), lengthPrefixed_(setup.lengthPrefixed) {
  slots_.fill(FrameKind::kUnknown);
  const ByteView c(setup.config);
  if (codec_ == VideoCodec::kH264 && c.size() >= 7) {
    lengthSize_ = (c.u8(4) & 3) + 1;
    std::uint64_t pos = 6;
    for (std::uint32_t k = 0, n = c.u8(5) & 0x1F; k < n && c.has(pos, 2); ++k) {
      const std::uint32_t len = c.u16be(pos);
      TakeH264ParameterSet(c.sub(pos + 2, len));
      pos += 2 + std::uint64_t{len};
    }
    for (std::uint32_t k = 0, n = c.u8(pos++); k < n && c.has(pos, 2); ++k) {
      const std::uint32_t len = c.u16be(pos);
      TakeH264ParameterSet(c.sub(pos + 2, len));
      pos += 2 + std::uint64_t{len};
    }
  } else if (codec_ == VideoCodec::kHevc && c.size() >= 23) {
    lengthSize_ = (c.u8(21) & 3) + 1;
    std::uint64_t pos = 23;
    for (std::uint32_t a = 0, arrays = c.u8(22); a < arrays && c.has(pos, 3); ++a) {
      const std::uint32_t count = c.u16be(pos + 1);
      pos += 3;
      for (std::uint32_t k = 0; k < count && c.has(pos, 2); ++k) {
        const std::uint32_t len = c.u16be(pos);
        TakeHevcParameterSet(c.sub(pos + 2, len));
        pos += 2 + std::uint64_t{len};
      }
    }
  } else if (codec_ == VideoCodec::kAv1 && c.size() > 4) {
    MemorySampleBytes obus(c.sub(4, c.size() - 4));
    ReadAv1(obus);
  }
  // A length field of 3 bytes is allowed; 2 or 1 too, rarely seen.
  if (lengthSize_ == 0 || lengthSize_ > 4) lengthSize_ = 4;
}

FrameFacts FrameReader::Read(SampleBytes& sample) {
  if (sample.size == 0) return {};
  switch (codec_) {
    case VideoCodec::kH264:
    case VideoCodec::kHevc:
      return ReadH26x(sample);
    case VideoCodec::kAv1:
      return ReadAv1(sample);
    case VideoCodec::kVp9:
      return ReadVp9(sample);
    case VideoCodec::kVp8:
      return ReadVp8(sample);
    case VideoCodec::kMpeg4:
      return ReadMpeg4Visual(sample, mpeg4TimeBits_);
    case VideoCodec::kH263:
      return ReadH263(sample);
    case VideoCodec::kMjpeg:
      return ReadJpeg(sample);
    default:
      return {};
  }
}

}  // namespace tav
