// MPEG-4 Visual, H.263 and JPEG: the picture header's coding type, found
// from the start code in the sample's first bytes.
#include <algorithm>

#include "codec/bit_reader.h"
#include "codec/simple_readers.h"

namespace tav {
namespace {

// The start codes of an MPEG-4 Visual sample are looked for in this many
// first bytes: the headers of the object layer (in the first sample) come
// before the first picture.
constexpr std::uint32_t kSearchBytes = 4096;

}  // namespace

// The object layer (00 00 01 20 to 2F): random_accessible_vol,
// video_object_type_indication (8), is_object_layer_identifier (then
// verid 4, priority 3), aspect_ratio_info (4; 15: then 16 bits),
// vol_control_parameters (then chroma 2, low_delay, vbv_parameters with 79
// bits), video_object_layer_shape (2; grayscale with verid other than 1:
// then 4 bits), a marker, vop_time_increment_resolution (16).
void TakeMpeg4ObjectLayer(std::span<const std::uint8_t> bytes, std::uint32_t& timeBits) {
  BitReader r(bytes);
  r.Skip(9);
  std::uint32_t verid = 1;
  if (r.Flag()) {
    verid = r.Bits(4);
    r.Skip(3);
  }
  if (r.Bits(4) == 15) r.Skip(16);
  if (r.Flag()) {
    r.Skip(3);
    if (r.Flag()) r.Skip(79);
  }
  const std::uint32_t shape = r.Bits(2);
  if (shape == 3 && verid != 1) r.Skip(4);
  r.Skip(1);
  const std::uint32_t resolution = r.Bits(16);
  if (r.ranShort() || resolution == 0) return;
  std::uint32_t bits = 1;
  while (bits < 16 && (1u << bits) < resolution) ++bits;
  timeBits = bits;
}

// A VOP starts 00 00 01 B6; vop_coding_type (2 bits) follows: 0 I, 1 P,
// 2 B, 3 S (sprite; with global motion it is predicted, a P here), then
// modulo_time_base (1 bits ended by a 0), a marker, vop_time_increment
// (the bits the object layer's resolution needs), a marker and vop_coded.
// A VOP not coded repeats the picture before it (the placeholders an
// encoder writes after packed B-frames): no random access point. An AVI
// chunk of packed B-frames holds a second VOP after the first.
FrameFacts ReadMpeg4Visual(SampleBytes& sample, std::uint32_t& timeBits) {
  FrameFacts f;
  const auto b = sample.At(
      0, static_cast<std::uint32_t>(std::min<std::uint64_t>(sample.headSize, kSearchBytes)));
  int vops = 0;
  for (std::size_t i = 0; i + 4 < b.size() && vops < 2; ++i) {
    if (b[i] != 0 || b[i + 1] != 0 || b[i + 2] != 1) continue;
    if (b[i + 3] >= 0x20 && b[i + 3] <= 0x2F) {
      TakeMpeg4ObjectLayer(b.subspan(i + 4), timeBits);
    } else if (b[i + 3] == 0xB6) {
      if (vops++ == 0) {
        BitReader r(b.subspan(i + 4));
        const std::uint32_t type = r.Bits(2);
        constexpr FrameKind kKinds[4] = {FrameKind::kI, FrameKind::kP, FrameKind::kB,
                                         FrameKind::kP};
        f.kind = kKinds[type];
        f.randomAccess = type == 0;
        if (timeBits != 0) {
          int seconds = 0;
          while (r.Flag() && ++seconds < 64) {
          }
          r.Skip(1 + timeBits + 1);
          const bool coded = r.Flag();
          if (!r.ranShort() && !coded) {
            f.coded = false;
            f.randomAccess = false;
          }
        }
      } else {
        f.packed = true;
      }
    }
    i += 3;
  }
  return f;
}

// Picture start code (22 bits: 0000 0000 0000 0000 1000 00), temporal
// reference (8 bits), PTYPE: two fixed bits, split screen, document
// camera, freeze release, source format (3 bits); then the picture coding
// type (1 bit, 0 intra), or for source format 7 (PLUSPTYPE) an update
// flag (3 bits), with value 1 the optional part (18 bits), then the
// picture type code (3 bits: I, P, improved PB, B, EI, EP).
FrameFacts ReadH263(SampleBytes& sample) {
  FrameFacts f;
  BitReader r(sample.At(0, 16));
  if (r.Bits(22) != 0x20) return f;
  r.Skip(8);
  if (r.Bits(2) != 2) return f;
  r.Skip(3);
  const std::uint32_t format = r.Bits(3);
  if (format == 0) return f;
  if (format != 7) {
    f.kind = r.Bit() == 0 ? FrameKind::kI : FrameKind::kP;
  } else {
    if (r.Bits(3) == 1) r.Skip(18);
    constexpr FrameKind kKinds[8] = {FrameKind::kI,       FrameKind::kP,      FrameKind::kP,
                                     FrameKind::kB,       FrameKind::kI,      FrameKind::kP,
                                     FrameKind::kUnknown, FrameKind::kUnknown};
    f.kind = kKinds[r.Bits(3)];
  }
  if (r.ranShort()) return FrameFacts{};
  f.randomAccess = f.kind == FrameKind::kI;
  return f;
}

// Every JPEG picture (FF D8, start of image) stands alone.
FrameFacts ReadJpeg(SampleBytes& sample) {
  FrameFacts f;
  const auto b = sample.At(0, 2);
  if (b.size() == 2 && b[0] == 0xFF && b[1] == 0xD8) {
    f.kind = FrameKind::kI;
    f.randomAccess = f.clean = true;
  }
  return f;
}

}  // namespace tav
