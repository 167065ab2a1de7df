// The streams of an AVI file as the track listing gives them.
#include <string>
#include <vector>

#include "avi/avi.h"
#include "avi/code_tables.h"
#include "avi/tables.h"
#include "base/bytes.h"
#include "core/document.h"
#include "output/format.h"

namespace tav {
namespace {

// Common video handlers, by the lower-case FourCC.
std::string VideoCodecName(std::uint32_t handler) {
  switch (LowerFourCC(handler)) {
    case FourCC("xvid"):
    case FourCC("divx"):
    case FourCC("dx50"):
    case FourCC("fmp4"):
    case FourCC("mp4v"):
      return "MPEG-4 Visual";
    case FourCC("h264"):
    case FourCC("x264"):
    case FourCC("avc1"):
      return "H.264/AVC";
    case FourCC("hevc"):
    case FourCC("h265"):
    case FourCC("x265"):
    case FourCC("hev1"):
      return "HEVC";
    case FourCC("mjpg"):
      return "Motion JPEG";
    case FourCC("div3"):
    case FourCC("mp43"):
      return "MS MPEG-4 v3";
    case FourCC("mp42"):
      return "MS MPEG-4 v2";
    case FourCC("vp80"):
      return "VP8";
    case FourCC("vp90"):
      return "VP9";
    case FourCC("av01"):
      return "AV1";
    case FourCC("utvd"):
    case FourCC("uly0"):
    case FourCC("uly2"):
    case FourCC("uly4"):
    case FourCC("ulrg"):
    case FourCC("ulra"):
      return "Ut Video";
    case FourCC("magy"):
    case FourCC("m8y0"):
    case FourCC("m8y2"):
    case FourCC("m8y4"):
    case FourCC("m8rg"):
    case FourCC("m8ra"):
      return "MagicYUV";
    case FourCC("wmv1"):
    case FourCC("wmv2"):
    case FourCC("wmv3"):
      return "Windows Media Video";
    case FourCC("mpg1"):
      return "MPEG-1 Video";
    case FourCC("mpg2"):
      return "MPEG-2 Video";
    case FourCC("dvsd"):
      return "DV";
    case FourCC("hfyu"):
    case FourCC("ffvh"):
      return "HuffYUV";
    case FourCC("ffv1"):
      return "FFV1";
    default:
      return {};
  }
}

// |v| in 64 bits, so that the most negative value has one too.
std::uint32_t Magnitude(std::int32_t v) {
  const std::int64_t wide = v;
  return static_cast<std::uint32_t>(wide < 0 ? -wide : wide);
}

// Common WAVE format tags.
std::string AudioCodecName(std::uint16_t tag) {
  switch (tag) {
    case 0x0001:
      return "PCM";
    case 0x0002:
      return "MS ADPCM";
    case 0x0003:
      return "PCM float";
    case 0x0006:
      return "A-law";
    case 0x0007:
      return "mu-law";
    case 0x0011:
      return "IMA ADPCM";
    case 0x0050:
      return "MPEG Audio";
    case 0x0055:
      return "MP3";
    case 0x00FF:
    case 0x1600:
    case 0x1602:
    case 0x1610:
    case 0x706D:
      return "AAC";
    case 0x0161:
    case 0x0162:
    case 0x0163:
      return "Windows Media Audio";
    case 0x2000:
      return "AC-3";
    case 0x2001:
      return "DTS";
    case 0x704F:
      return "Opus";
    case 0xF1AC:
      return "FLAC";
    default:
      return {};
  }
}

}  // namespace

std::vector<TrackInfo> ListAviTracks(const Document& doc) {
  const AviState& avi = *doc.avi;
  std::vector<TrackInfo> out;
  const auto streams = std::min<std::size_t>(avi.strh.size(),
                                             static_cast<std::size_t>(std::max(avi.streamCount, 0)));
  for (std::size_t s = 0; s < streams; ++s) {
    const StrhRecord& r = avi.strh[s];
    TrackInfo info;
    info.id = static_cast<std::uint32_t>(s);
    if (r.fccType == FourCC("vids")) {
      info.kind = TrackKind::kVideo;
      // The handler names the codec; some muxers leave it empty and put it
      // in the bitmap's compression only.
      const std::uint32_t handler = r.fccHandler != 0 ? r.fccHandler : r.videoFormat.biCompression;
      info.codec = FormatFourCC(handler);
      info.codecName = VideoCodecName(handler);
      // A negative height is a top-down bitmap; the size is its magnitude.
      info.width = Magnitude(r.videoFormat.biWidth);
      info.height = Magnitude(r.videoFormat.biHeight);
    } else if (r.fccType == FourCC("auds")) {
      info.kind = TrackKind::kAudio;
      info.codec = Printf("0x%04X", static_cast<unsigned>(r.audioFormat.wFormatTag));
      const WaveFormat& w = r.audioFormat;
      // An extensible format names its codec by the tag of its sub-format.
      const std::int32_t tag = w.wFormatTag == 0xFFFE ? SubFormatTag(w.subFormat) : w.wFormatTag;
      if (tag < 0)
        info.codecName = SubFormatCodecName(w.subFormat);
      else if (tag != 0xFFFE)
        info.codecName = AudioCodecName(static_cast<std::uint16_t>(tag));
      info.sampleRate = r.audioFormat.nSamplesPerSec;
      info.channels = r.audioFormat.nChannels;
    } else {
      info.codec = r.fccType != 0 ? FormatFourCC(r.fccType) : std::string();
    }
    info.samples = r.indexEntries;
    // An index whose entries carry no key-frame flag marks nothing.
    info.syncSamples = r.indexKeyFrames != 0 ? r.indexKeyFrames : r.indexEntries;
    info.bytes = r.indexBytes;
    if (r.dwRate != 0)
      info.duration = static_cast<double>(r.dwLength) * r.dwScale / r.dwRate;
    out.push_back(std::move(info));
  }
  return out;
}

}  // namespace tav
