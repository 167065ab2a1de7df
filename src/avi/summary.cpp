// The AVI media summary in FILEInfo: sizes, play time and data rate, the
// video and audio properties, the file flags and key-frame statistics.
#include <cmath>
#include <span>
#include <string>

#include "avi/avi.h"
#include "avi/code_tables.h"
#include "avi/number_patterns.h"
#include "avi/tables.h"
#include "base/bytes.h"
#include "core/document.h"
#include "output/format.h"

namespace tav {
namespace {

constexpr std::uint32_t kVids = FourCC("vids");
constexpr std::uint32_t kAuds = FourCC("auds");

// The first video stream in stream order, or none.
const StrhRecord* FirstVideoStream(const AviState& avi) {
  for (const StrhRecord& r : avi.strh)
    if (r.fccType == kVids) return &r;
  return nullptr;
}

void Heading(Document& doc, std::string_view heading) {
  AppendInfoLine(doc, "");
  AppendInfoLine(doc, heading);
}

void ShowHeaderSection(Document& doc, AviState& avi) {
  AviFileRecord& f = avi.file;
  AppendInfoLine(doc, "* AVI Header(AVIX) 정보");
  AppendInfoLine(doc, "  실제 파일의 크기   : " + FormatGrouped(f.fileSize) + " 바이트 ");
  const std::uint64_t dataSize = f.riffAviSize + f.riffAvixSize;
  AppendInfoLine(doc, "  파일 데이터 크기   : " + FormatGrouped(dataSize) + " 바이트");
  // Files with AVIX parts take their play time from the first video stream's
  // length; the main header counts the frames of the first RIFF only.
  std::uint32_t frames = AvihAt(avi, 0).dwTotalFrames;
  if (f.riffAvixSize != 0) {
    AppendInfoLine(doc, "     (AVI + AVIX)    : (" + FormatGrouped(f.riffAviSize) + " + " +
                            FormatGrouped(f.riffAvixSize) + ") 바이트");
    if (const StrhRecord* video = FirstVideoStream(avi)) frames = video->dwLength;
  }
  AppendInfoLine(
      doc, "  재생 시간 (초)     : " + FormatDuration(frames, f.frameRate, f.durationSeconds));
  // Without a play time there is no data rate.
  f.totalKbps = f.durationSeconds > 0
                    ? static_cast<std::int32_t>(
                          dataSize / static_cast<std::uint64_t>(f.durationSeconds) / 1000 * 8)
                    : 0;
  AppendInfoLine(doc, "  평균 데이터 전송률 : " + std::to_string(f.totalKbps / 8) + " KCPS (" +
                          FormatGroupedSigned(f.totalKbps) + "kbps)");
  AppendInfoLine(doc, "  제작툴 : " + IsftAt(avi, 0));
}

// The lines of one video stream: its frame rate, data rate, the main
// header's frame size with the stream's aspect, its bitmap and codec.
struct VideoBlock {
  float frameRate = -1.0f;
  std::int32_t kbps = 0;
  float aspectRatio = 0.0f;
  const BitmapInfoHeader* bitmap = nullptr;
  const StrhRecord* stream = nullptr;  // none: no codec and length lines
};

// main: the file's first main header.
void AppendVideoBlock(Document& doc, const AviMainHeader& main, const VideoBlock& v) {
  Heading(doc, "* Video Stream 정보");
  AppendInfoLine(
      doc, "  프레임 속도        : " + FormatNumberPattern(v.frameRate, "##.###") + " Frame/초");
  AppendInfoLine(doc, "  평균 비트 전송률   : " + FormatGroupedSigned(v.kbps) + "kbps");
  AppendInfoLine(doc, "  크기 (비율)        : " + std::to_string(main.dwWidth) + " x " +
                          std::to_string(main.dwHeight) + " (" +
                          FormatNumberPattern(v.aspectRatio, "#.#0") + " : 1)");
  AppendInfoLine(doc, "  BITMAP 크기        : " + std::to_string(v.bitmap->biWidth) + " x " +
                          std::to_string(v.bitmap->biHeight));
  if (!v.stream) return;
  AppendInfoLine(doc, "  압축 코덱 (FourCC) : " + CodecDescription(v.stream->fccHandler));
  AppendInfoLine(doc, "  Stream Length      : " + FormatGrouped(v.stream->dwLength));
}

std::int32_t AudioKbps(const WaveFormat& w) {
  // 64-bit: a byte rate from 2^29 up would wrap at 32 bits.
  return static_cast<std::int32_t>(std::uint64_t{w.nAvgBytesPerSec} * 8 / 1000);
}

void AppendAudioBlock(Document& doc, const WaveFormat& w) {
  Heading(doc, "* Audio Stream 정보");
  AppendInfoLine(doc, "  비트 전송률        : " + std::to_string(AudioKbps(w)) + " kbps");
  AppendInfoLine(doc, "  샘플 비율          : " + FormatGrouped(w.nSamplesPerSec) + " Hz");
  AppendInfoLine(doc, "  음악 채널 수       : " + std::to_string(w.nChannels));
  AppendInfoLine(doc, "  압축 코덱          : " + WaveFormatName(w.wFormatTag));
}

void ShowVideoSection(Document& doc, AviState& avi) {
  AviFileRecord& f = avi.file;
  f.audioKbps = AudioKbps(f.audioFormat);
  f.videoKbps = f.durationSeconds > 0 ? f.totalKbps - f.audioKbps : 0;
  AppendVideoBlock(
      doc, AvihAt(avi, 0),
      {f.frameRate, f.videoKbps, f.aspectRatio, &f.videoFormat, FirstVideoStream(avi)});
}

void ShowAudioSection(Document& doc, const AviState& avi) {
  AppendAudioBlock(doc, avi.file.audioFormat);
}

// Files with more than one video or audio stream: one block per stream in
// stream order, each with the stream's own values. A video stream's data
// rate comes from the bytes its index lists.
void ShowStreamSections(Document& doc, AviState& avi) {
  AviFileRecord& f = avi.file;
  f.audioKbps = 0;
  for (const StrhRecord& r : avi.strh)
    if (r.fccType == kAuds) f.audioKbps += AudioKbps(r.audioFormat);
  f.videoKbps = f.durationSeconds > 0 ? f.totalKbps - f.audioKbps : 0;
  for (const StrhRecord& r : avi.strh) {
    if (r.fccType == kVids) {
      const BitmapInfoHeader& b = r.videoFormat;
      VideoBlock v{-1.0f, 0, 0.0f, &b, &r};
      if (r.dwScale != 0)
        v.frameRate = static_cast<float>(static_cast<double>(r.dwRate) / r.dwScale);
      if (b.biHeight != 0)
        v.aspectRatio = static_cast<float>(static_cast<double>(b.biWidth) / b.biHeight);
      if (f.durationSeconds > 0)
        v.kbps = static_cast<std::int32_t>(r.indexBytes * 8 / 1000 /
                                           static_cast<std::uint64_t>(f.durationSeconds));
      AppendVideoBlock(doc, AvihAt(avi, 0), v);
    } else if (r.fccType == kAuds) {
      AppendAudioBlock(doc, r.audioFormat);
    }
  }
}

// Mean, deviation and largest gap between key frames, in frames; 32-bit
// integer arithmetic as the statistics have always been computed.
struct KeyFrameGaps {
  std::uint32_t mean = 0;
  std::uint32_t deviation = 0;
  std::int32_t max = 0;
};

KeyFrameGaps MeasureKeyFrameGaps(std::span<const std::uint32_t> keys) {
  KeyFrameGaps g;
  const auto n = static_cast<std::uint32_t>(keys.size());
  g.mean = (keys[n - 1] - keys[0]) / (n - 1);
  std::uint32_t sum = 0;
  std::uint32_t prev = keys[0];
  for (std::uint32_t i = 1; i < n; ++i) {
    const auto gap = static_cast<std::int32_t>(keys[i] - prev);
    if (gap > g.max) g.max = gap;
    const auto d = static_cast<std::int32_t>(g.mean - static_cast<std::uint32_t>(gap));
    const double square = static_cast<double>(d) * d;  // below 2^62: fits an int64
    sum +=
        static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(square)));
    prev = keys[i];
  }
  g.deviation = static_cast<std::uint32_t>(std::sqrt(static_cast<double>(sum / (n - 1))));
  return g;
}

void ShowOtherSection(Document& doc, const AviState& avi) {
  const AviFileRecord& f = avi.file;
  const AviMainHeader& main = AvihAt(avi, 0);
  Heading(doc, "* 기타 정보");
  AppendInfoLine(doc, "  AVI 파일 속성      :" + AviFlagNames(main.dwFlags));
  AppendInfoLine(doc, "  인덱스 정보        : 전체프레임-" + std::to_string(main.dwTotalFrames) +
                          "/키프레임-" + std::to_string(f.keyFrameCount));
  if (f.idx1KeyList.empty()) return;
  if (f.idx1KeyList.size() == 1) {
    AppendInfoLine(doc, "  키프레임 정보      : 1개의 키프레임만 존재합니다");
    return;
  }
  // The statistics are in seconds: without a frame rate there are none.
  if (!(f.frameRate > 0.0f)) return;
  const KeyFrameGaps g = MeasureKeyFrameGaps(f.idx1KeyList);
  const double rate = f.frameRate;
  AppendInfoLine(doc, "  키프레임 정보      : (평균:" + FormatNumberPattern(g.mean / rate, "#0.0") +
                          "초 표준편차:" + FormatNumberPattern(g.deviation / rate, "#0.0") +
                          "초 최대:" + FormatNumberPattern(g.max / rate, "#0.0") + "초)");
}

}  // namespace

void ShowAviSummary(Document& doc, std::uint32_t formatFlags) {
  doc.ui.InfoClear();
  if (!(formatFlags & kFormatAvi)) return;
  AviState& avi = *doc.avi;
  ShowHeaderSection(doc, avi);
  int videos = 0, audios = 0;
  for (const StrhRecord& r : avi.strh) {
    videos += r.fccType == kVids;
    audios += r.fccType == kAuds;
  }
  if (videos > 1 || audios > 1) {
    ShowStreamSections(doc, avi);
  } else {
    ShowVideoSection(doc, avi);
    ShowAudioSection(doc, avi);
  }
  ShowOtherSection(doc, avi);
}

}  // namespace tav
