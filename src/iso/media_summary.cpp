/*
 * Writes the file's media summary into the FILEInfo panel from a MediaSummary the walk filled in.
 * It clears the panel and writes the file name. If the format flags lack kFormatIso, it stops
 * there with one red line. Otherwise it writes a video block and an audio block with a dashed line
 * between them. AppendRedInfoLine highlights only the line it appends next.
 */
#include "iso/media_summary.h"

#include <string>

#include "core/document.h"
#include "iso/esds.h"
#include "output/format.h"

namespace tav {
namespace {

void AppendRedInfoLine(Document& doc, std::string_view line) {
  HighlightNextInfoLine(doc, kRed);
  AppendInfoLine(doc, line);
}

// Prints the bits as a signed number, so 0xFFFFFFFF shows as -1.
std::string Decimal(std::uint32_t v) {
  return std::to_string(static_cast<std::int32_t>(v));
}

}  // namespace

void WriteIsoMediaSummary(Document& doc, std::uint32_t formatFlags, const MediaSummary& s,
                          std::uint32_t width, std::uint32_t height) {
  doc.ui.InfoClear();
  AppendInfoLine(doc, "[VIDEO Info]");
  AppendInfoLine(doc, "File Name : " + LoadedFileName(doc));
  if (!(formatFlags & kFormatIso)) {
    AppendRedInfoLine(doc, "   Moov_Box Not FOUND!!!!");
    return;
  }
  // With no video samples, one red line stands in for the whole video block; the audio block is
  // still written.
  if (s.videoSampleCount == 0) {
    AppendRedInfoLine(doc, "   Video Sample Not FOUND!!!!");
  } else {
    AppendInfoLine(doc, "Video Format : " + std::string(ObjectTypeName(s.videoObjectType)));
    AppendInfoLine(
        doc, Printf("Resolution : %d * %d", static_cast<int>(width), static_cast<int>(height)));
    // Only the sync-count line turns red, for counts below 4 or above 0x1555.
    if (s.syncSampleCount < kFewestUsualSyncSamples || s.syncSampleCount > kMostUsualSyncSamples)
      HighlightNextInfoLine(doc, kRed);
    AppendInfoLine(doc, "   Sync Sample Count(I-Frames): " + FormatGrouped(s.syncSampleCount));
    AppendInfoLine(doc, "   Sample Count(I/P-Frames) : " + FormatGrouped(s.videoSampleCount));
    AppendInfoLine(doc, "   Total Sample Size(Byte)  : " + FormatGrouped(s.videoTotalSize));
    AppendInfoLine(doc, "   Header Size(Byte)        : " + FormatGrouped(s.headerSize));
  }
  AppendInfoLine(doc, "----------------------------------------");
  AppendInfoLine(doc, "[Audio Info]");
  if (s.amrIndicator != 0) {
    AppendInfoLine(doc, "   Audio Format     : AMR");
  } else {
    AppendInfoLine(doc, "   Audio Format     : " + std::string(ObjectTypeName(s.audioObjectType)));
  }
  AppendInfoLine(doc, "   Channel Count    : " + Decimal(s.channelCount));
  // Any nonzero sbrFlag, -1 included, takes the "* 2" line.
  if (s.sbrFlag != 0) {
    AppendInfoLine(doc, "   Sample Rate(SBR) : " + Decimal(s.sampleRate) + " * 2");
  } else {
    AppendInfoLine(doc, "   Sample Rate      : " + Decimal(s.sampleRate));
  }
  AppendInfoLine(doc, "   Time Scale       : " + Decimal(s.timeScale));
  AppendInfoLine(doc, "   Frame per Sample : " + Decimal(s.framesPerSample));
}

}  // namespace tav
