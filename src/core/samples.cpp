/*
 * Implements the parts of TrackSamples shared by every format on top of count() and From(n), and
 * converts between seconds and clock text. At, AtDecodeTime and AtOffset each open a fresh cursor.
 * AtDecodeTime first makes the checkpoints and starts at the last one at or before the time, so it
 * scans at most one stride. AtOffset scans the whole track. The default Chunks groups samples
 * whose bytes follow on through GroupedChunks.
 */
#include "core/samples.h"

#include "core/timeline.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace tav {

std::optional<Sample> TrackSamples::At(std::uint64_t n) const {
  if (n >= count()) return std::nullopt;
  Sample s;
  // Each call places its own cursor from a checkpoint; callers reading runs of samples
  // (SampleRows) keep a cursor instead.
  if (!From(n)->Next(s)) return std::nullopt;
  return s;
}

std::optional<std::uint64_t> TrackSamples::AtDecodeTime(std::int64_t t) const {
  const std::uint64_t n = count();
  if (n == 0) return std::nullopt;
  // The checkpoint at or before t, then the samples after it.
  EnsureCheckpoints();
  // upper_bound finds the first checkpoint later than t, and the one before it is the last at or
  // before t: with times {0, 100, 200} and t = 150 it points at index 2, so block 1 and the scan
  // starts at sample 4096; a t before every checkpoint gives block 0.
  const auto it = std::upper_bound(checkpointTimes_.begin(), checkpointTimes_.end(), t);
  const std::uint64_t block =
      it == checkpointTimes_.begin() ? 0 : static_cast<std::uint64_t>(it - checkpointTimes_.begin()) - 1;
  std::uint64_t found = block * kCheckpointStride;
  auto cursor = From(found);
  Sample s;
  // At most stride + 1 samples, enough to reach the next checkpoint; found starts at the block's
  // first sample, so a t before every sample gives sample 0, and the scan takes decode times as
  // not decreasing.
  for (std::uint64_t k = 0; k <= kCheckpointStride && cursor->Next(s); ++k) {
    if (s.dts > t) break;
    found = s.index;
  }
  return found;
}

std::int64_t TrackSamples::TimeOf(double seconds) const {
  // seconds == seconds is false only for NaN, which gives 0 like a missing timescale.
  if (timescale == 0 || timeUnit == 0 || !(seconds == seconds)) return 0;
  // 1.5 s with timescale 90000 and unit 1 gives 135000; the clamps below come first because
  // converting an out-of-range double to int64 is undefined.
  const double t = seconds * timescale / timeUnit;
  constexpr double kLimit = 9.2e18;
  if (t >= kLimit) return static_cast<std::int64_t>(kLimit);
  if (t <= -kLimit) return -static_cast<std::int64_t>(kLimit);
  // The small nudge lets a product meant to be whole but computed just below it floor to that
  // whole number.
  return static_cast<std::int64_t>(std::floor(t + 1e-9));
}

std::optional<std::uint64_t> TrackSamples::AtOffset(FileOffset offset) const {
  // Samples need not lie in file order (fragments, interleaving): one pass.
  auto cursor = From(0);
  Sample s;
  while (cursor->Next(s))
    if (s.size > 0 && offset >= s.offset && offset - s.offset < s.size) return s.index;
  return std::nullopt;
}

TrackTimeline TrackSamples::Measure() const {
  return MeasureTrack(*this);
}

namespace {

// Consecutive samples whose bytes follow on, as one chunk.
class GroupedChunks final : public ChunkCursor {
 public:
  explicit GroupedChunks(std::unique_ptr<SampleCursor> samples) : samples_(std::move(samples)) {
    // Reads one sample ahead; pending_ says whether s_ holds a sample not yet put in a chunk.
    pending_ = samples_->Next(s_);
  }
  bool Next(SampleChunk& c) override {
    if (!pending_) return false;
    c = {s_.offset, s_.dts, s_.dts};
    FileOffset next = s_.offset + s_.size;
    // Samples at 100 (size 50) and 150 (size 20) join one chunk, while one at 180 starts the next;
    // the loop leaves that sample in s_ for the following call.
    while ((pending_ = samples_->Next(s_)) && s_.offset == next) {
      c.lastDts = s_.dts;
      next = s_.offset + s_.size;
    }
    return true;
  }

 private:
  std::unique_ptr<SampleCursor> samples_;
  Sample s_;
  bool pending_ = false;
};

}  // namespace

std::unique_ptr<ChunkCursor> TrackSamples::Chunks() const {
  return std::make_unique<GroupedChunks>(From(0));
}

std::string FormatClock(double seconds) {
  const bool negative = seconds < 0;
  const double a = negative ? -seconds : seconds;
  // Times come from a file's tables: held inside the 64-bit range (and a
  // NaN taken as 0) before the conversion.
  const double rounded = a * 1000.0 + 0.5;
  constexpr double kMostMs = 9.2e18;
  // !(rounded >= 0) also catches NaN; 3723.4567 s gives ms 3723457, shown as "1:02:03.457".
  const std::uint64_t ms = !(rounded >= 0)       ? 0
                           : rounded >= kMostMs ? static_cast<std::uint64_t>(kMostMs)
                                                : static_cast<std::uint64_t>(rounded);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%s%llu:%02llu:%02llu.%03llu", negative ? "-" : "",
                static_cast<unsigned long long>(ms / 3600000),
                static_cast<unsigned long long>(ms / 60000 % 60),
                static_cast<unsigned long long>(ms / 1000 % 60),
                static_cast<unsigned long long>(ms % 1000));
  return buf;
}

std::optional<double> ParseClock(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  // Up to three fields: hours, minutes, seconds; the last may have a fraction.
  double total = 0;
  int fields = 0;
  while (true) {
    const std::size_t colon = text.find(':');
    const std::string_view part = text.substr(0, colon);
    const bool last = colon == std::string_view::npos;
    // An empty field (empty text, "1::2", a trailing colon) or a fourth field fails.
    if (part.empty() || ++fields > 3) return std::nullopt;
    double value = 0;
    const auto r = std::from_chars(part.data(), part.data() + part.size(), value,
                                   std::chars_format::fixed);
    // The end-pointer test rejects a field with anything after its number, such as "5s".
    if (r.ec != std::errc() || r.ptr != part.data() + part.size()) return std::nullopt;
    // Only the seconds may have a fraction; minutes and seconds after a
    // colon stay below 60.
    if (!last && part.find('.') != std::string_view::npos) return std::nullopt;
    // A lone field may exceed 60 ("90" is 90 s), but "1:90" fails; "1:02.5" adds up as 1 * 60 +
    // 2.5 = 62.5.
    if (fields > 1 && value >= 60) return std::nullopt;
    total = total * 60 + value;
    if (last) break;
    text.remove_prefix(colon + 1);
  }
  return negative ? -total : total;
}

std::optional<SamplePlace> SampleAtOffset(const std::vector<std::unique_ptr<TrackSamples>>& tracks,
                                          FileOffset offset) {
  for (std::size_t t = 0; t < tracks.size(); ++t) {
    // Tracks are tried in vector order, each with a full scan, and the first that holds the offset
    // wins.
    if (const auto n = tracks[t]->AtOffset(offset)) return SamplePlace{t, *n};
  }
  return std::nullopt;
}

}  // namespace tav
