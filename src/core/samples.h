// The sample layer: every sample of a track (ISO) or stream (AVI) with its
// times, its bytes and its kind, tied to the table entries that describe
// it. A track gives random access to sample n without a record per sample:
// a cursor is placed from the nearest checkpoint (a few bytes per thousand
// samples, made in one pass over the tables when the track is first asked
// for) and steps through the tables from there.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_span.h"
#include "core/track_info.h"

namespace tav {

class Document;

// The bytes of one table entry (or index entry) a sample's values came from.
struct SampleSource {
  FileOffset offset = 0;
  std::uint32_t size = 0;
};

struct Sample {
  std::uint64_t index = 0;  // 0-based, in decode order
  std::int64_t dts = 0;     // decode time, in the track's timescale
  std::int64_t cts = 0;     // composition time: dts plus the composition offset
  // Presentation time on the movie timeline after the edit list, in the
  // track's timescale; not presented when an edit list skips the sample.
  bool presented = true;
  std::int64_t pts = 0;
  std::uint64_t duration = 0;
  FileOffset offset = 0;  // the sample's first byte
  std::uint64_t size = 0;
  bool key = false;  // sync sample, key frame
  // Sample dependencies (sdtp, or a fragment's sample flags), when given.
  bool dependencies = false;
  std::uint8_t dependsOn = 0, isDependedOn = 0, hasRedundancy = 0;
  std::uint64_t chunk = 0;     // ISO: 0-based chunk of the sample table; AVI: index entry
  std::int64_t fragment = -1;  // 0-based movie fragment for samples of a fragment
  // Where the values came from: the table entries, the run entry or the
  // index entry.
  std::array<SampleSource, 8> sources{};
  std::uint8_t sourceCount = 0;

  // Back to a fresh sample of this index; the sources are forgotten, not
  // cleared (a cursor steps through millions).
  void Reset(std::uint64_t n) {
    index = n;
    dts = cts = pts = 0;
    presented = true;
    duration = 0;
    offset = 0;
    size = 0;
    key = false;
    dependencies = false;
    dependsOn = isDependedOn = hasRedundancy = 0;
    chunk = 0;
    fragment = -1;
    sourceCount = 0;
  }
  void AddSource(FileOffset at, std::uint32_t bytes) {
    if (sourceCount < sources.size()) sources[sourceCount++] = {at, bytes};
  }
};

struct TrackTimeline;

// A run of a track's samples that lie one after the other in the file (an
// ISO chunk, a track run, a group of AVI chunks read together): where it
// starts and the decode times of its first and last samples.
struct SampleChunk {
  FileOffset offset = 0;
  std::int64_t firstDts = 0, lastDts = 0;
};

// Steps through a track's chunks in decode order.
class ChunkCursor {
 public:
  virtual ~ChunkCursor() = default;
  virtual bool Next(SampleChunk& c) = 0;
};

// Steps through a track's samples in decode order.
class SampleCursor {
 public:
  virtual ~SampleCursor() = default;
  // The next sample; false past the last.
  virtual bool Next(Sample& s) = 0;
};

class TrackSamples {
 public:
  virtual ~TrackSamples() = default;

  std::uint32_t trackId = 0;  // ISO track_ID, AVI stream number
  TrackKind kind = TrackKind::kOther;
  // The times count units of timeUnit / timescale seconds: ISO tracks
  // 1 / mdhd timescale, AVI streams dwScale / dwRate (a frame or an audio
  // block).
  std::uint32_t timescale = 0;
  std::uint32_t timeUnit = 1;

  virtual std::uint64_t count() const = 0;
  // A cursor whose first Next gives sample n.
  virtual std::unique_ptr<SampleCursor> From(std::uint64_t n) const = 0;

  // Sample n (n below count()).
  std::optional<Sample> At(std::uint64_t n) const;
  // The last sample whose decode time is at or before t (the first sample
  // when t is before it).
  std::optional<std::uint64_t> AtDecodeTime(std::int64_t t) const;
  // The sample whose bytes hold `offset`.
  std::optional<std::uint64_t> AtOffset(FileOffset offset) const;

  // Seconds of a time in this track's timescale.
  double Seconds(std::int64_t t) const {
    return timescale ? double(t) * timeUnit / timescale : 0.0;
  }
  // A time in this track's timescale of seconds (held inside the 64-bit
  // range); 0 for a track without a timescale.
  std::int64_t TimeOf(double seconds) const;

  // What the samples say about time (core/timeline.h), in one pass: by
  // default sample by sample; a format may add up its table runs instead.
  virtual TrackTimeline Measure() const;
  // The track's samples grouped as they lie in the file, in decode order:
  // by default consecutive samples whose bytes follow on.
  virtual std::unique_ptr<ChunkCursor> Chunks() const;

  // The cursors start from a checkpoint every kCheckpointStride samples.
  static constexpr std::uint64_t kCheckpointStride = 4096;
  // The bytes the checkpoints made so far hold.
  virtual std::size_t CheckpointBytes() const {
    return checkpointTimes_.capacity() * sizeof(std::int64_t);
  }

 protected:
  // The checkpoints are made on first need (a cursor past the first
  // stride, a search by time), in one pass: MakeCheckpoints fills
  // checkpointTimes_ (the decode time of each checkpoint's sample) and the
  // format's own states.
  void EnsureCheckpoints() const {
    std::call_once(checkpointsMade_, [this] { const_cast<TrackSamples*>(this)->MakeCheckpoints(); });
  }
  virtual void MakeCheckpoints() {}
  std::vector<std::int64_t> checkpointTimes_;

 private:
  mutable std::once_flag checkpointsMade_;
};

// The sample tracks of the loaded file, in the order of its tracks.
std::vector<std::unique_ptr<TrackSamples>> SampleTracks(const Document& doc);

// Seconds as h:mm:ss.mmm.
std::string FormatClock(double seconds);
// Seconds of a time typed by the user: "12.5", "1:02.5" or "0:01:02.500"
// (a leading "-" allowed); nothing for other text.
std::optional<double> ParseClock(std::string_view text);

// The track (its place in `tracks`) and the sample whose bytes hold `offset`.
struct SamplePlace {
  std::size_t track = 0;
  std::uint64_t sample = 0;
};
std::optional<SamplePlace> SampleAtOffset(const std::vector<std::unique_ptr<TrackSamples>>& tracks,
                                          FileOffset offset);

}  // namespace tav
