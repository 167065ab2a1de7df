// The codec of an AVI video stream, for the frame kinds (core/frame_kinds.h).
#pragma once

#include <cstddef>

#include "codec/video_codec.h"

namespace tav {

class Document;

// Stream `stream` (the order of the track listing): its handler, else its
// bitmap's compression, names the codec. AVI samples carry start codes.
CodecSetup AviCodecSetup(const Document& doc, std::size_t stream);

}  // namespace tav
