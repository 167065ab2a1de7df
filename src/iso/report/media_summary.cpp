/*
 * Writes the info pane's media summary for an ISO file: the file header lines, then a video block
 * and an audio block. These blocks come either from one merged MediaSummary or as one pair per
 * track. AppendFileLines clears the pane first and returns false when there is no movie box, so
 * both writers stop after the header lines. A segment gets a plain note there, and any other file
 * without a movie box gets a red line. MergeTrackSummaries builds a MediaSummary of the kind
 * WriteIsoMediaSummary takes, and returns the video track it chose through its out parameter.
 */
#include "iso/report/media_summary.h"

#include <string>

#include "core/document.h"
#include "iso/boxes/esds.h"
#include "iso/walk/tables.h"
#include "output/format.h"

namespace tav {
namespace {

// The highlight is set before appending because it applies to the next line added.
void AppendRedInfoLine(Document& doc, std::string_view line) {
  HighlightNextInfoLine(doc, kRed);
  AppendInfoLine(doc, line);
}

// The bits are read as a signed 32-bit value, so 4294967295 prints as -1.
std::string Decimal(std::uint32_t v) {
  return std::to_string(static_cast<std::int32_t>(v));
}

// The lines of a video track, or the red line when it has no samples.
void AppendVideoBlock(Document& doc, const MediaSummary& s, std::uint32_t width,
                      std::uint32_t height) {
  // With no video samples, only the red line is written and the rest of the block is skipped.
  if (s.videoSampleCount == 0) {
    AppendRedInfoLine(doc, "   Video Sample Not FOUND!!!!");
    return;
  }
  // The codec string wins; when it is empty, the name of the object type is shown instead.
  AppendInfoLine(doc, "Video Format : " + (s.videoCodec.empty()
                                                  ? std::string(ObjectTypeName(s.videoObjectType))
                                                  : s.videoCodec));
  AppendInfoLine(doc,
                 Printf("Resolution : %d * %d", static_cast<int>(width), static_cast<int>(height)));
  // A sync count below kFewestUsualSyncSamples or above kMostUsualSyncSamples paints only the
  // following sync line red.
  if (s.syncSampleCount < kFewestUsualSyncSamples || s.syncSampleCount > kMostUsualSyncSamples)
    HighlightNextInfoLine(doc, kRed);
  AppendInfoLine(doc, "   Sync Sample Count(I-Frames): " + FormatGrouped(s.syncSampleCount));
  AppendInfoLine(doc, "   Sample Count(I/P-Frames) : " + FormatGrouped(s.videoSampleCount));
  AppendInfoLine(doc, "   Total Sample Size(Byte)  : " + FormatGrouped(s.videoTotalSize));
  AppendInfoLine(doc, "   Header Size(Byte)        : " + FormatGrouped(s.headerSize));
}

void AppendAudioBlock(Document& doc, const MediaSummary& s) {
  // A nonzero AMR indicator takes precedence over both the codec string and the object type.
  if (s.amrIndicator != 0) {
    AppendInfoLine(doc, "   Audio Format     : AMR");
  } else if (!s.audioCodec.empty()) {
    AppendInfoLine(doc, "   Audio Format     : " + s.audioCodec);
  } else {
    AppendInfoLine(doc, "   Audio Format     : " + std::string(ObjectTypeName(s.audioObjectType)));
  }
  AppendInfoLine(doc, "   Channel Count    : " + Decimal(s.channelCount));
  // With SBR, the text shows the stored rate followed by "* 2"; the value itself is not doubled.
  if (s.sbrFlag != 0) {
    AppendInfoLine(doc, "   Sample Rate(SBR) : " + Decimal(s.sampleRate) + " * 2");
  } else {
    AppendInfoLine(doc, "   Sample Rate      : " + Decimal(s.sampleRate));
  }
  AppendInfoLine(doc, "   Time Scale       : " + Decimal(s.timeScale));
  AppendInfoLine(doc, "   Frame per Sample : " + Decimal(s.framesPerSample));
}

constexpr std::string_view kRule = "----------------------------------------";

// The file-level lines; false when there is no movie to summarise.
bool AppendFileLines(Document& doc, std::uint32_t formatFlags) {
  // Clearing first means each writer replaces the pane's lines rather than adding to them.
  doc.ui.InfoClear();
  AppendInfoLine(doc, "[VIDEO Info]");
  AppendInfoLine(doc, "File Name : " + LoadedFileName(doc));
  // The kFormatIso flag marks a movie to summarise.
  if (formatFlags & kFormatIso) return true;
  // A segment has no movie box by its nature: no fault to paint red.
  if (doc.iso && doc.iso->segment) {
    AppendInfoLine(doc, "   Segment: its movie box is in the initialization segment");
    return false;
  }
  AppendRedInfoLine(doc, "   Moov_Box Not FOUND!!!!");
  return false;
}

}  // namespace

void WriteIsoMediaSummary(Document& doc, std::uint32_t formatFlags, const MediaSummary& s,
                          std::uint32_t width, std::uint32_t height) {
  // Without a movie, only the file header lines are written.
  if (!AppendFileLines(doc, formatFlags)) return;
  AppendVideoBlock(doc, s, width, height);
  AppendInfoLine(doc, kRule);
  AppendInfoLine(doc, "[Audio Info]");
  AppendAudioBlock(doc, s);
}

void WriteIsoTrackSummaries(Document& doc, std::uint32_t formatFlags,
                            std::span<const IsoTrack> tracks) {
  if (!AppendFileLines(doc, formatFlags)) return;
  // Tracks of kind kOther are skipped, and the else branch takes every kind that is neither kOther
  // nor kVideo.
  for (const IsoTrack& t : tracks) {
    const TrackKind kind = KindOf(t);
    if (kind == TrackKind::kOther) continue;
    AppendInfoLine(doc, kRule);
    const std::string id = " Track ID " + std::to_string(t.trackId);
    if (kind == TrackKind::kVideo) {
      AppendInfoLine(doc, "[VIDEO Info]" + id);
      AppendVideoBlock(doc, t.media, t.width, t.height);
    } else {
      AppendInfoLine(doc, "[Audio Info]" + id);
      AppendAudioBlock(doc, t.media);
    }
  }
}

// The first video track and the first audio track, in span order, are used; *video stays null when
// there is no video track.
MediaSummary MergeTrackSummaries(std::span<const IsoTrack> tracks, const IsoTrack** video) {
  MediaSummary s;
  *video = nullptr;
  const IsoTrack* audio = nullptr;
  for (const IsoTrack& t : tracks) {
    const TrackKind kind = KindOf(t);
    if (kind == TrackKind::kVideo && *video == nullptr) *video = &t;
    if (kind == TrackKind::kAudio && audio == nullptr) audio = &t;
  }
  // Fields of a kind with no track keep the values of a default-constructed MediaSummary.
  if (const IsoTrack* v = *video) {
    s.videoSampleCount = v->media.videoSampleCount;
    s.syncSampleCount = v->media.syncSampleCount;
    s.videoTotalSize = v->media.videoTotalSize;
    s.videoObjectType = v->media.videoObjectType;
    s.headerSize = v->media.headerSize;
    s.videoCodec = v->media.videoCodec;
  }
  if (audio) {
    s.channelCount = audio->media.channelCount;
    s.sampleRate = audio->media.sampleRate;
    s.framesPerSample = audio->media.framesPerSample;
    s.sbrFlag = audio->media.sbrFlag;
    s.amrIndicator = audio->media.amrIndicator;
    s.timeScale = audio->media.timeScale;
    s.audioObjectType = audio->media.audioObjectType;
    s.audioCodec = audio->media.audioCodec;
  }
  return s;
}

}  // namespace tav
