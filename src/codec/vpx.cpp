// VP9 and VP8: the uncompressed frame header up to the frame type (VP9 up
// to the refresh flags, so that a frame shown again has its kind), and the
// VP9 superframe index that lists the frames a sample holds.
#include <algorithm>

#include "codec/bit_reader.h"
#include "codec/frame_reader.h"
#include "codec/simple_readers.h"

namespace tav {
namespace {

constexpr std::uint32_t kVp9HeaderBytes = 32;

// The sizes of the frames of a VP9 superframe, from the index at the end
// of the sample: a marker byte 110 (size bytes - 1: 2 bits) (frames - 1: 3
// bits) at both ends of the index, the sizes between them (little-endian).
// Empty when the sample holds one frame.
std::vector<std::uint64_t> SuperframeSizes(SampleBytes& sample) {
  if (sample.size < 1) return {};
  const auto last = sample.At(sample.size - 1, 1);
  if (last.empty() || (last[0] & 0xE0) != 0xC0) return {};
  const std::uint32_t frames = (last[0] & 7) + 1, width = (last[0] >> 3 & 3) + 1;
  const std::uint64_t indexSize = 2 + std::uint64_t{width} * frames;
  if (indexSize > sample.size) return {};
  const auto index = sample.At(sample.size - indexSize, static_cast<std::uint32_t>(indexSize));
  if (index.size() != indexSize || index[0] != last[0]) return {};
  std::vector<std::uint64_t> sizes;
  for (std::uint32_t i = 0; i < frames; ++i) {
    std::uint64_t v = 0;
    for (std::uint32_t b = 0; b < width; ++b)
      v |= std::uint64_t{index[1 + i * width + b]} << (8 * b);
    sizes.push_back(v);
  }
  return sizes;
}

}  // namespace

// uncompressed_header(): frame marker, profile, show_existing_frame, then
// frame type, show_frame and error_resilient_mode; an inter frame that is
// not shown says whether it is intra-only; the refresh flags follow.
bool FrameReader::ReadVp9Frame(std::span<const std::uint8_t> frame, FrameFacts& f, bool& shown) {
  BitReader r(frame);
  if (r.Bits(2) != 2) return false;
  const std::uint32_t profile = r.Bit() | r.Bit() << 1;
  if (profile == 3) r.Skip(1);
  if (r.Flag()) {  // show_existing_frame
    const std::uint32_t slot = r.Bits(3);
    if (r.ranShort()) return false;
    f.kind = slots_[slot];
    shown = true;
    return f.kind != FrameKind::kUnknown;
  }
  const bool key = r.Bit() == 0;
  shown = r.Flag();
  const bool errorResilient = r.Flag();
  std::uint32_t refresh = 0xFF;
  bool intraOnly = false;
  if (key) {
    if (r.Bits(24) != 0x498342) return false;  // frame_sync_code
  } else {
    intraOnly = shown ? false : r.Flag();
    if (!errorResilient) r.Skip(2);  // reset_frame_context
    if (intraOnly) {
      if (r.Bits(24) != 0x498342) return false;
      if (profile > 0) {
        if (profile >= 2) r.Skip(1);  // ten_or_twelve_bit
        const std::uint32_t colorSpace = r.Bits(3);
        if (colorSpace != 7) {
          r.Skip(1);  // color_range
          if (profile == 1 || profile == 3) r.Skip(3);
        } else if (profile == 1 || profile == 3) {
          r.Skip(1);
        }
      }
    }
    refresh = r.Bits(8);
  }
  if (r.ranShort()) return false;
  f.kind = key ? FrameKind::kKey : intraOnly ? FrameKind::kIntraOnly : FrameKind::kInter;
  for (unsigned i = 0; i < 8; ++i)
    if (refresh >> i & 1) slots_[i] = f.kind;
  return true;
}

// A sample is one frame or a superframe; its kind is that of the frame it
// shows (an alternate reference frame before it is not shown).
FrameFacts FrameReader::ReadVp9(SampleBytes& sample) {
  FrameFacts f;
  std::vector<std::uint64_t> sizes = SuperframeSizes(sample);
  if (sizes.empty()) sizes.push_back(sample.size);
  std::uint64_t pos = 0;
  FrameFacts first;
  bool any = false;
  for (const std::uint64_t size : sizes) {
    if (size == 0 || size > sample.size - pos) break;
    FrameFacts one;
    bool shown = false;
    const auto bytes =
        sample.At(pos, static_cast<std::uint32_t>(std::min<std::uint64_t>(size, kVp9HeaderBytes)));
    if (!ReadVp9Frame(bytes, one, shown)) break;
    if (!any) first = one, any = true;
    if (shown) {
      f.kind = one.kind;
      f.randomAccess = f.clean = one.kind == FrameKind::kKey;
      return f;
    }
    pos += size;
  }
  if (any) f.kind = first.kind;
  return f;
}

// VP8 frame tag (3 bytes, little-endian): key frame bit (0: key), version,
// show_frame, first partition size; a key frame then has the start code
// 9D 01 2A.
FrameFacts ReadVp8(SampleBytes& sample) {
  FrameFacts f;
  const auto b = sample.At(0, 6);
  if (b.size() < 3) return f;
  const bool key = (b[0] & 1) == 0;
  if (key && (b.size() < 6 || b[3] != 0x9D || b[4] != 0x01 || b[5] != 0x2A)) return f;
  f.kind = key ? FrameKind::kI : FrameKind::kP;
  f.randomAccess = f.clean = key;
  return f;
}

}  // namespace tav
