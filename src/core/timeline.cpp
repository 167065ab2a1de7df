#include "core/timeline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/document.h"
#include "output/format.h"

namespace tav {

TrackTimeline MeasureTrack(const TrackSamples& track, std::uint64_t first) {
  TrackTimeline t;
  auto cursor = track.From(first);
  Sample s;
  bool any = false;
  std::int64_t firstDts = 0, previousDts = 0;
  // The previous sample, when its duration was 0: counted once a sample follows.
  bool zeroPending = false;
  std::uint64_t zeroIndex = 0;
  FileOffset zeroSource = 0;
  while (cursor->Next(s)) {
    ++t.samples;
    if (s.fragment >= 0) t.fragmented = true;
    if (!any) {
      firstDts = s.dts;
      t.minCts = s.cts;
      t.firstDuration = track.Seconds(static_cast<std::int64_t>(s.duration));
    } else {
      t.minCts = std::min(t.minCts, s.cts);
      // (An equal one follows a duration of 0, which is reported as such.)
    if (s.dts < previousDts) t.backwards.Note(s, s.dts);
    }
    // A zero duration counts unless its sample is the last.
    if (zeroPending) t.zeroDuration.Note(zeroIndex, zeroSource, 0);
    zeroPending = s.duration == 0;
    if (zeroPending) {
      zeroIndex = s.index;
      zeroSource = s.sourceCount ? s.sources[0].offset : s.offset;
    }
    if (s.presented) {
      const double from = track.Seconds(s.pts);
      const double to = track.Seconds(s.pts + static_cast<std::int64_t>(s.duration));
      if (!t.presented) {
        t.start = from;
        t.end = to;
        t.presented = true;
      } else {
        t.start = std::min(t.start, from);
        t.end = std::max(t.end, to);
      }
    }
    previousDts = s.dts;
    any = true;
  }
  if (any && t.minCts > firstDts) t.delay = track.Seconds(t.minCts - firstDts);
  return t;
}

Interleave MeasureInterleave(const TrackSamples& video, const TrackSamples& audio) {
  Interleave out;
  const auto v = video.Chunks(), a = audio.Chunks();
  SampleChunk cv, ca;
  bool hasV = v->Next(cv), hasA = a->Next(ca);
  if (!hasV || !hasA) return out;
  // The latest time read of each, in file order; a chunk is read from its
  // first sample to its last. A track whose chunks go back in the file is
  // not read in file order: nothing to measure.
  bool seenV = false, seenA = false;
  double timeV = 0, timeA = 0;
  FileOffset lastV = 0, lastA = 0;
  while (hasV || hasA) {
    const bool takeV = hasV && (!hasA || cv.offset <= ca.offset);
    const SampleChunk c = takeV ? cv : ca;
    FileOffset& last = takeV ? lastV : lastA;
    if (c.offset < last) return Interleave{};
    last = c.offset;
    const TrackSamples& track = takeV ? video : audio;
    for (const std::int64_t dts : {c.firstDts, c.lastDts}) {
      (takeV ? timeV : timeA) = track.Seconds(dts);
      (takeV ? seenV : seenA) = true;
      if (seenV && seenA) {
        const double apart = std::fabs(timeV - timeA);
        if (apart > out.worst) {
          out.worst = apart;
          out.at = c.offset;
        }
      }
    }
    if (takeV)
      hasV = v->Next(cv);
    else
      hasA = a->Next(ca);
  }
  out.measured = true;
  return out;
}

std::string FormatSeconds(double seconds) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f s", seconds);
  return buf;
}

namespace {

// A frame of the video, or a 25th of a second where its first sample has
// no duration.
double Frame(const TrackTimeline& video) {
  return video.firstDuration > 0 ? video.firstDuration : 0.04;
}

}  // namespace

void CheckTracksMeet(const TrackTimeline& video, const TrackTimeline& audio, bool ends, int node,
                     FileOffset offset, ProblemList& out) {
  if (!video.presented || !audio.presented) return;
  const double frame = Frame(video);
  // Each track ends on a whole frame of its own, and reordered video shows
  // its first picture after its first decode time; a thousandth of a
  // second of rounding is no distance either.
  const double slack = frame + audio.firstDuration + video.delay + 0.001;
  if (std::fabs(audio.start - video.start) > slack)
    out.Warning(node, offset,
                "audio starts at " + FormatSeconds(audio.start) + ", video at " +
                    FormatSeconds(video.start) + ": " +
                    FormatSeconds(std::fabs(audio.start - video.start)) +
                    " apart, more than the frames of the two allow (" + FormatSeconds(slack) + ")");
  if (ends && std::fabs(audio.end - video.end) > slack)
    out.Warning(node, offset,
                "audio ends at " + FormatSeconds(audio.end) + ", video at " +
                    FormatSeconds(video.end) + ": " + FormatSeconds(std::fabs(audio.end - video.end)) +
                    " apart, more than the frames of the two allow (" + FormatSeconds(slack) + ")");
}

void CheckInterleave(const Interleave& interleave, int node, ProblemList& out) {
  if (!interleave.measured || interleave.worst <= 1.0) return;
  out.Warning(node, interleave.at,
              "audio and video are poorly interleaved: at offset " + FormatGrouped(interleave.at) +
                  " the file has read " + FormatSeconds(interleave.worst) +
                  " further in one than in the other (a player reads that far ahead)");
}

void AppendTimelineBlock(Document& doc) {
  doc.timelineFirstInfoLine = -1;
  if (doc.trackSpans.empty()) return;
  AppendInfoLine(doc, "");
  doc.timelineFirstInfoLine = doc.ui.InfoLineCount();
  AppendInfoLine(doc, "[Timeline]");
  const TrackSpan* video = nullptr;
  const TrackSpan* audio = nullptr;
  for (const TrackSpan& t : doc.trackSpans) {
    AppendInfoLine(doc, "   Track " + std::to_string(t.trackId) + " (" + TrackKindName(t.kind) +
                            ") : " + FormatClock(t.start) + " to " + FormatClock(t.end) + " (" +
                            FormatSeconds(t.end - t.start) + ")");
    if (t.kind == TrackKind::kVideo && !video) video = &t;
    if (t.kind == TrackKind::kAudio && !audio) audio = &t;
  }
  if (video && audio)
    AppendInfoLine(doc, "   Audio starts " + FormatSeconds(audio->start - video->start) +
                            " after the video");
}

}  // namespace tav
