// Reads the frame kind of a video sample from its first bytes, without
// decoding: the headers up to the first slice's type (H.264, HEVC), the
// frame header (AV1, VP9, VP8), the picture header (MPEG-4 Visual, H.263)
// or the start of a JPEG picture. A reader belongs to one track: it keeps
// the parameter sets of its configuration and those met in its samples,
// and for AV1 and VP9 the kinds held in the reference slots (a frame that
// shows an earlier one has that frame's kind), so it is fed the samples in
// decode order.
//
// Every read is bounded by the sample: a length or size past its end, a
// header cut short or a parameter set that was never given reads as
// FrameKind::kUnknown.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "codec/frame_kind.h"
#include "codec/video_codec.h"

namespace tav {

// The bytes of one sample as a reader asks for them: up to `count` bytes
// at `pos` of the sample (fewer at its end, none past it). The view holds
// until the next call.
class SampleBytes {
 public:
  virtual ~SampleBytes() = default;
  virtual std::span<const std::uint8_t> At(std::uint64_t pos, std::uint32_t count) = 0;
  std::uint64_t size = 0;      // the sample's size
  std::uint64_t headSize = 0;  // of it, the bytes the first read holds
};

// A sample held whole in memory (tests, fuzzing).
class MemorySampleBytes final : public SampleBytes {
 public:
  explicit MemorySampleBytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {
    size = headSize = bytes.size();
  }
  std::span<const std::uint8_t> At(std::uint64_t pos, std::uint32_t count) override {
    if (pos >= bytes_.size()) return {};
    return bytes_.subspan(
        static_cast<std::size_t>(pos),
        static_cast<std::size_t>(std::min<std::uint64_t>(count, bytes_.size() - pos)));
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

// What the HEVC slice segment header needs of a picture parameter set and
// its sequence parameter set.
struct HevcPps {
  std::uint32_t spsId = 0;
  bool dependentSliceSegments = false;
  bool outputFlagPresent = false;
  std::uint32_t extraSliceHeaderBits = 0;
};
struct HevcSps {
  std::uint32_t sliceAddressBits = 0;  // Ceil(Log2(PicSizeInCtbsY))
};

// What the AV1 frame header needs of the sequence header.
struct Av1Sequence {
  bool present = false;
  bool reducedStillPicture = false;
  bool decoderModelInfo = false;
  bool equalPictureInterval = false;
  std::uint32_t framePresentationTimeBits = 0;
  std::uint32_t bufferRemovalTimeBits = 0;
  std::uint32_t operatingPoints = 0;
  std::array<std::uint32_t, 32> operatingPointIdc{};
  std::array<bool, 32> decoderModelPresent{};
  bool frameIdNumbers = false;
  std::uint32_t frameIdBits = 0;
  std::uint32_t forceScreenContentTools = 2;  // 2: chosen per frame
  std::uint32_t forceIntegerMv = 2;
  std::uint32_t orderHintBits = 0;
};

class FrameReader {
 public:
  explicit FrameReader(const CodecSetup& setup);

  VideoCodec codec() const { return codec_; }
  FrameFacts Read(SampleBytes& sample);

  // The parameter sets and sequence header taken from a configuration or a
  // sample (exposed for the tests).
  void TakeH264ParameterSet(std::span<const std::uint8_t> nal);
  void TakeHevcParameterSet(std::span<const std::uint8_t> nal);
  bool TakeAv1Sequence(std::span<const std::uint8_t> payload);

 private:
  FrameFacts ReadH26x(SampleBytes& sample);
  bool ReadH264Nal(std::span<const std::uint8_t> nal, FrameFacts& f, bool& sliceRead);
  bool ReadHevcNal(std::span<const std::uint8_t> nal, FrameFacts& f, bool& sliceRead);
  FrameFacts ReadAv1(SampleBytes& sample);
  FrameFacts ReadVp9(SampleBytes& sample);
  bool ReadVp9Frame(std::span<const std::uint8_t> frame, FrameFacts& f, bool& shown);

  VideoCodec codec_ = VideoCodec::kNone;
  bool lengthPrefixed_ = false;
  std::uint32_t lengthSize_ = 4;
  // H.264: the PPS ids met (a slice naming another reads as unknown).
  std::array<bool, 256> h264Pps_{};
  bool h264AnyPps_ = false;
  std::map<std::uint32_t, HevcPps> hevcPps_;
  std::map<std::uint32_t, HevcSps> hevcSps_;
  Av1Sequence av1_;
  std::uint32_t mpeg4TimeBits_ = 0;
  // The kind each of the eight reference slots holds (AV1, VP9).
  std::array<FrameKind, 8> slots_{};
};

}  // namespace tav
