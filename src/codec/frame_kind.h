// What the headers of one coded video sample say about it, read without
// decoding: its kind (the picture or frame type of its first slice or
// shown frame), whether a decoder may start there, and for H.264 and HEVC
// the types of its NAL units.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tav {

enum class FrameKind : std::uint8_t {
  kUnknown,
  kI,
  kP,
  kB,
  kSI,
  kSP,
  kKey,        // AV1, VP9: key frame
  kInter,      // AV1, VP9: inter frame
  kIntraOnly,  // AV1, VP9: intra-only frame (not a random access point)
  kSwitch,     // AV1: switch frame
};
inline constexpr std::size_t kFrameKindCount = 10;

// The names scripts read ("I", "KEY", "unknown").
inline constexpr std::array<std::string_view, kFrameKindCount> kFrameKindNames = {
    "unknown", "I", "P", "B", "SI", "SP", "KEY", "INTER", "INTRA_ONLY", "SWITCH"};

inline std::string_view FrameKindName(FrameKind k) {
  return kFrameKindNames[static_cast<std::size_t>(k)];
}

// The letter a pattern shows for a kind: intra pictures I, predicted P,
// bi-predicted B; "?" for unknown.
char FrameKindLetter(FrameKind k);

struct FrameFacts {
  FrameKind kind = FrameKind::kUnknown;
  // A decoder may start here: H.264 IDR, HEVC IRAP (IDR, CRA, BLA), AV1 and
  // VP9 key frames (shown), VP8 key frames, MPEG-4 and H.263 I pictures,
  // every JPEG picture.
  bool randomAccess = false;
  // A random access point after which nothing refers to what came before
  // it: H.264 and HEVC IDR, HEVC BLA without skipped leading pictures, key
  // frames, JPEG pictures. MPEG-4 and H.263 pictures carry no such mark.
  bool clean = false;
  // HEVC leading pictures: RADL ones refer only to their random access
  // point, RASL ones to pictures before it.
  bool decodableLeading = false;
  bool skippedLeading = false;
  // H.264 nal_ref_idc != 0, HEVC not a sub-layer non-reference picture.
  bool reference = true;
  std::uint8_t temporalId = 0;  // HEVC TemporalId, AV1 temporal_id
  // The NAL unit types that start in the bytes read (H.264, HEVC), in order.
  std::array<std::uint8_t, 24> nalTypes{};
  std::uint8_t nalCount = 0;
  // MPEG-4 Visual: a VOP that is not coded (it repeats the picture before).
  bool coded = true;
  // AVI MPEG-4 packed B-frames: a second picture (VOP) follows the first
  // in the same chunk.
  bool packed = false;

  void AddNal(std::uint8_t type) {
    if (nalCount < nalTypes.size()) nalTypes[nalCount++] = type;
  }
};

}  // namespace tav
