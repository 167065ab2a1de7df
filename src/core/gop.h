// The groups of pictures of a video track: from each random access point
// to the sample before the next, in decode order, found in one pass that
// reads every sample's frame kind (core/frame_kinds.h), with the figures a
// script compares encodes by.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/file_span.h"
#include "codec/frame_kind.h"
#include "core/samples.h"

namespace tav {

class FrameKinds;

struct GopSpan {
  std::uint64_t first = 0, last = 0;  // samples, decode order
  // From the first sample's decode time to the end of the last one's
  // duration, in the track's timescale.
  std::int64_t start = 0, end = 0;
  // The lowest offset of its samples and the end of the highest.
  FileOffset firstByte = 0, endByte = 0;
  bool closed = false;
};

struct GopStats {
  std::array<std::uint64_t, kFrameKindCount> frames{};  // by FrameKind
  std::uint64_t gops = 0;
  std::uint64_t minLength = 0, maxLength = 0;  // samples
  double meanLength = 0;
  // Every group starts at a clean random access point and none of its
  // pictures shows before that point unless it refers to nothing before it.
  bool closed = false;
  double keyInterval = 0;  // seconds per group
  // The first group's kinds in presentation order, as its first letter and
  // its most common run up to a picture that is not B ("IBBP", "IP", "I").
  std::string pattern;
  double bitrateMean = 0, bitratePeak = 0;  // bits per second
  double frameRate = 0;
  bool variableFrameRate = false;  // the durations differ (the last one aside)
};

class GopTable {
 public:
  std::vector<GopSpan> gops;
  GopStats stats;
  // The group that holds sample n.
  std::optional<GopSpan> Holding(std::uint64_t n) const;
};

// One pass over the track's samples in decode order, each sample's kind
// read by `kinds`.
GopTable MeasureGops(const TrackSamples& track, FrameKinds& kinds);

}  // namespace tav
