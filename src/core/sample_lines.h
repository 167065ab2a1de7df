// A track's samples as lines of text, one per sample, made when read: the
// Samples view shows a track of ten million samples at the cost of the
// lines in view. Rows are read in blocks through one cursor (continued
// while the reader goes on, placed from a checkpoint when it jumps), and a
// few blocks are kept.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/frame_kinds.h"
#include "core/samples.h"
#include "output/line_buffer.h"

namespace tav {

// Sample n of a track, through a small cache of blocks; with the track's
// frame kinds, each sample's kind read when its block is (in decode order).
class SampleRows {
 public:
  static constexpr std::uint64_t kBlock = 256;
  static constexpr std::size_t kBlocksKept = 16;

  explicit SampleRows(const TrackSamples& track, std::unique_ptr<FrameKinds> kinds = nullptr)
      : track_(track), kinds_(kinds && kinds->readable() ? std::move(kinds) : nullptr) {}
  // Sample n; nullptr past the last.
  const Sample* at(std::uint64_t n) const;
  // The frame kind of sample n, when the track's kinds are read.
  std::optional<FrameKind> kindAt(std::uint64_t n) const;

 private:
  struct Block {
    std::uint64_t first = 0;
    std::vector<Sample> samples;
    std::vector<FrameKind> kinds;
  };
  const Block* blockOf(std::uint64_t n) const;
  const TrackSamples& track_;
  std::unique_ptr<FrameKinds> kinds_;
  mutable std::list<Block> blocks_;  // most recently used first
  // The cursor of the last block read, and the sample its next Next gives.
  mutable std::unique_ptr<SampleCursor> cursor_;
  mutable std::uint64_t cursorNext_ = 0;
};

// The columns' heading of the lines below.
std::string SampleLinesHeading();

// One line per sample: number, decode, composition and presentation times
// (track units), presentation time as h:mm:ss.mmm, duration, offset, size,
// frame kind and key, sdtp values, chunk (or movie fragment). A line's
// range is the sample's bytes.
class SampleLines final : public LineSource {
 public:
  explicit SampleLines(const TrackSamples& track, std::unique_ptr<FrameKinds> kinds = nullptr)
      : track_(track), rows_(track, std::move(kinds)) {}
  std::size_t size() const override { return static_cast<std::size_t>(track_.count()); }
  std::size_t line(std::size_t i, LineChars& out) const override;
  std::size_t maxLength() const override;
  ByteRange range(std::size_t i) const override;
  const Sample* sample(std::size_t i) const { return rows_.at(i); }

 private:
  const TrackSamples& track_;
  SampleRows rows_;
};

}  // namespace tav
