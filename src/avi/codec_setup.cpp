#include "avi/codec_setup.h"

#include "avi/tables.h"
#include "core/document.h"
#include "output/format.h"

namespace tav {

CodecSetup AviCodecSetup(const Document& doc, std::size_t stream) {
  CodecSetup setup;
  if (!doc.avi || stream >= doc.avi->strh.size()) return setup;
  const StrhRecord& r = doc.avi->strh[stream];
  if (r.fccType != FourCC("vids")) return setup;
  // Muxers disagree on which of the two names the codec ("FMP4" and
  // "XVID", or an empty handler): the first one known.
  setup.codec = VideoCodecOf(FormatFourCC(r.fccHandler));
  if (setup.codec == VideoCodec::kNone)
    setup.codec = VideoCodecOf(FormatFourCC(r.videoFormat.biCompression));
  return setup;
}

}  // namespace tav
