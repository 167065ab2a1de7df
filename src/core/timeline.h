// What the samples of the tracks say about time, measured in one pass per
// track: where each track starts and ends on the presentation timeline,
// decode times that do not increase, durations of zero, and how far apart
// in time audio and video lie where they meet in the file. The timeline
// checks of both formats and the summary read these.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/file_span.h"
#include "core/problems.h"
#include "core/samples.h"

namespace tav {

// A fault found at some samples of a track: how many, and the first.
struct SampleFault {
  std::uint64_t count = 0;
  std::uint64_t first = 0;     // its index
  FileOffset source = 0;       // the first's first source entry
  std::int64_t value = 0;      // what it shows (a time, a duration)
  void Note(std::uint64_t index, FileOffset at, std::int64_t v) {
    if (count++ == 0) {
      first = index;
      source = at;
      value = v;
    }
  }
  void Note(const Sample& s, std::int64_t v) {
    Note(s.index, s.sourceCount ? s.sources[0].offset : s.offset, v);
  }
};

struct TrackTimeline {
  std::uint64_t samples = 0;
  // The first and last presented instants, in seconds (none when no sample
  // is presented).
  bool presented = false;
  double start = 0, end = 0;
  double firstDuration = 0;  // of the first sample, in seconds
  std::int64_t minCts = 0;   // the earliest composition time (timescale units)
  // How long after its first decode time the track's first picture is
  // composed (the delay reordered pictures need), in seconds.
  double delay = 0;
  bool fragmented = false;   // some of its samples come from movie fragments
  SampleFault backwards;     // a decode time below the one before
  SampleFault zeroDuration;  // a duration of 0 on a sample other than the last
};

// Sample by sample, from sample `first` on.
TrackTimeline MeasureTrack(const TrackSamples& track, std::uint64_t first = 0);

// Audio against video in file order: the largest distance in time between
// a sample of one and the latest sample of the other read before it.
struct Interleave {
  bool measured = false;  // both tracks in file order
  double worst = 0;       // seconds
  FileOffset at = 0;      // the sample where it is worst
};

Interleave MeasureInterleave(const TrackSamples& video, const TrackSamples& audio);

// A track's span on the presentation timeline, as the summary shows it.
struct TrackSpan {
  std::uint32_t trackId = 0;
  TrackKind kind = TrackKind::kOther;
  double start = 0, end = 0;  // seconds
};

// The "[Timeline]" block after the root's summary: each track's start, end
// and duration, and how much later the audio starts than the video. Nothing
// for a file without a presented track.
void AppendTimelineBlock(Document& doc);

// Seconds as a short figure: "0.125 s".
std::string FormatSeconds(double seconds);

// The checks both formats make of the tracks' times, reported at `node`:
// audio and video starting (and, with `ends`, ending) further apart on the
// presentation timeline than a video frame, an audio frame and the video's
// reordering delay together; audio and video chunks more than a second
// apart in file order.
void CheckTracksMeet(const TrackTimeline& video, const TrackTimeline& audio, bool ends, int node,
                     FileOffset offset, ProblemList& out);
void CheckInterleave(const Interleave& interleave, int node, ProblemList& out);

}  // namespace tav
