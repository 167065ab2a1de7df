// The checks of the timeline: each track's decode times and durations as
// its samples give them, composition times no edit list places, movie
// fragments that leave gaps or overlap, audio and video apart in time or
// in the file, and a movie box after the media data.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/document.h"
#include "core/timeline.h"
#include "iso/boxes/fragments.h"
#include "iso/iso.h"
#include "iso/report/check_support.h"
#include "iso/samples/iso_samples.h"

namespace tav::iso_checks {
namespace {

// The innermost node whose bytes hold `offset` (0: none).
int NodeHolding(const Document& doc, FileOffset offset) {
  const Entries& reg = doc.registry.iso;
  int best = 0;
  std::uint64_t smallest = ~std::uint64_t{0};
  for (std::size_t i = 0; i < reg.size(); ++i) {
    const IsoNodeEntry& e = reg[i];
    if (offset >= e.offset && offset - e.offset < e.size && e.size <= smallest) {
      smallest = e.size;
      best = NodeOf(i);
    }
  }
  return best;
}

std::string Samples(std::uint64_t n) {
  return N(n) + (n == 1 ? " sample" : " samples");
}

// Movie fragments of a track that do not follow on: the decode time of
// each track fragment (tfdt) against the end of the one before.
void CheckFragmentTimes(Document& doc, const IsoTrack& track, std::size_t number,
                        ProblemList& out) {
  const Entries& reg = doc.registry.iso;
  const IsoTables& t = doc.iso->tables;
  bool started = false;
  std::uint64_t end = 0;
  std::uint64_t gaps = 0, overlaps = 0;
  int firstNode = 0;
  FileOffset firstAt = 0;
  std::string first;
  for (std::size_t i = 0; i < reg.size(); ++i) {
    const IsoNodeEntry& e = reg[i];
    if (e.type != F("trun")) continue;
    const TrunRecord& r = t.trunTable.At(e.tableIndex);
    if (r.trackId != track.trackId || r.trackId == 0) continue;
    if (started && r.timed && r.firstInTraf && r.decodeStart != end) {
      const bool gap = r.decodeStart > end;
      (gap ? gaps : overlaps) += 1;
      if (gaps + overlaps == 1) {
        firstNode = NodeOf(i);
        firstAt = e.offset;
        const std::uint64_t by = gap ? r.decodeStart - end : end - r.decodeStart;
        first = "the fragment of track " + N(number) + " in movie fragment " + N(r.moof + 1) +
                " decodes from " + N(r.decodeStart) + " (tfdt), the fragment before it ends at " +
                N(end) + ": " + (gap ? "a gap of " : "an overlap of ") + N(by) + " (timescale " +
                N(track.timescale) + ")";
      }
    }
    end = (r.timed ? r.decodeStart : end) + RunDuration(t.fragments, r);
    started = true;
  }
  if (gaps + overlaps == 0) return;
  std::string more;
  if (gaps + overlaps > 1)
    more = "; in all " + N(gaps) + (gaps == 1 ? " gap and " : " gaps and ") + N(overlaps) +
           (overlaps == 1 ? " overlap" : " overlaps");
  out.Warning(firstNode, firstAt, first + more);
}

}  // namespace

void CheckTimeline(Document& doc, ProblemList& out) {
  const auto samples = IsoSampleTracks(doc);
  const auto& tracks = doc.iso->tracks;
  const TrackTimeline* video = nullptr;
  const TrackTimeline* audio = nullptr;
  const TrackSamples* videoSamples = nullptr;
  const TrackSamples* audioSamples = nullptr;
  int audioNode = 0;
  FileOffset audioAt = 0;
  std::vector<TrackTimeline> measured;
  measured.reserve(samples.size());
  for (std::size_t k = 0; k < samples.size(); ++k) {
    const IsoTrack& track = tracks[k];
    const TrackTimeline& tl = measured.emplace_back(samples[k]->Measure());
    if (tl.presented) doc.trackSpans.push_back({track.trackId, samples[k]->kind, tl.start, tl.end});
    const std::string name = "track " + N(k + 1);
    if (tl.backwards.count > 0)
      out.Error(NodeHolding(doc, tl.backwards.source), tl.backwards.source,
                "decode times of " + name + " go back: sample " + N(tl.backwards.first + 1) +
                    " decodes at " + std::to_string(tl.backwards.value) +
                    ", not after the sample before it" +
                    (tl.backwards.count > 1 ? "; " + Samples(tl.backwards.count - 1) + " more" : ""));
    if (tl.zeroDuration.count > 0)
      out.Warning(NodeHolding(doc, tl.zeroDuration.source), tl.zeroDuration.source,
                  Samples(tl.zeroDuration.count) + " of " + name +
                      (tl.zeroDuration.count == 1 ? " has" : " have") +
                      " a duration of 0 before the last (the first: sample " +
                      N(tl.zeroDuration.first + 1) + ")");
    // Composition before the track's zero that no edit list places.
    if (tl.minCts < 0 && track.boxes.elst < 0) {
      const std::int32_t box = track.boxes.ctts >= 0 ? track.boxes.ctts : track.boxes.trak;
      const FileOffset at = box >= 0 ? doc.registry.iso[static_cast<std::size_t>(box)].offset : 0;
      out.Warning(box >= 0 ? NodeOf(static_cast<std::size_t>(box)) : -1, at,
                  "composition times of " + name + " start at " + std::to_string(tl.minCts) +
                      ", before 0, and no edit list places them (players differ on where the "
                      "track starts)");
    }
    CheckFragmentTimes(doc, track, k + 1, out);
    const TrackKind kind = samples[k]->kind;
    if (kind == TrackKind::kVideo && !video) {
      video = &tl;
      videoSamples = samples[k].get();
    } else if (kind == TrackKind::kAudio && !audio) {
      audio = &tl;
      audioSamples = samples[k].get();
      if (track.boxes.trak >= 0) {
        audioNode = NodeOf(static_cast<std::size_t>(track.boxes.trak));
        audioAt = doc.registry.iso[static_cast<std::size_t>(track.boxes.trak)].offset;
      }
    }
  }
  if (video && audio) {
    CheckTracksMeet(*video, *audio, true, audioNode, audioAt, out);
    // Movie fragments are read whole: a fragment holds each track's run
    // after the other's.
    if (!video->fragmented && !audio->fragmented) {
      const Interleave interleave = MeasureInterleave(*videoSamples, *audioSamples);
      CheckInterleave(interleave, NodeHolding(doc, interleave.at), out);
    }
  }
}

// A movie box after the media data: a player or a browser reading from the
// start has to reach the end of the file before it can show a frame.
void CheckMovieFirst(Document& doc, ProblemList& out) {
  const Entries& reg = doc.registry.iso;
  FileOffset mdat = ~FileOffset{0};
  for (std::size_t i = 0; i < reg.size(); ++i) {
    const IsoNodeEntry& e = reg[i];
    if (e.parent != 0) continue;
    if (e.type == F("mdat") && e.span().payloadSize() > 0) mdat = std::min(mdat, e.offset);
    if (e.type == F("moov") && e.offset > mdat) {
      out.Info(NodeOf(i), e.offset,
               "the movie box follows the media data: the file is not streamable from the start "
               "(a player reading from the start reaches the movie box last)");
      return;
    }
  }
}

}  // namespace tav::iso_checks
