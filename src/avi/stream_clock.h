// How an AVI stream's chunks advance its time, in units of dwScale / dwRate
// seconds from dwStart: a video chunk is a frame; audio of a fixed sample
// size counts the blocks before each chunk; audio of varying samples counts
// the nBlockAlign blocks each chunk spans (one per chunk without a block
// size), as DirectShow's and ffmpeg's readers do.
#pragma once

#include <cstdint>

#include "avi/tables.h"

namespace tav {

class StreamClock {
 public:
  StreamClock() = default;
  // The clock of a stream, `units` on from its start (a second idx1 chunk
  // goes on where the first ended).
  explicit StreamClock(const StrhRecord& r, std::uint64_t units = 0);

  // The time of the next chunk, and what a chunk of `size` bytes lasts.
  std::uint64_t now() const { return start_ + units_; }
  std::uint64_t DurationOf(std::uint32_t size) const {
    if (sampleSize_ != 0) return (bytes_ + size) / sampleSize_ - bytes_ / sampleSize_;
    if (blockAlign_ != 0) return (std::uint64_t{size} + blockAlign_ - 1) / blockAlign_;
    return 1;
  }
  // Past a chunk of `size` bytes.
  void Advance(std::uint32_t size) {
    units_ += DurationOf(size);
    bytes_ += size;
  }
  // Seconds of a time, 0 for a stream without rate or scale.
  double Seconds(std::uint64_t units) const {
    return rate_ != 0 ? static_cast<double>(units) * scale_ / rate_ : 0.0;
  }

 private:
  std::uint32_t sampleSize_ = 0, blockAlign_ = 0, start_ = 0, scale_ = 0, rate_ = 0;
  std::uint64_t bytes_ = 0, units_ = 0;
};

}  // namespace tav
