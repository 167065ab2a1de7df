// The codecs whose picture kind needs no state of the track: each reads
// one sample's first bytes.
#pragma once

#include "codec/frame_reader.h"

namespace tav {

FrameFacts ReadVp8(SampleBytes& sample);
FrameFacts ReadMpeg4Visual(SampleBytes& sample);
FrameFacts ReadH263(SampleBytes& sample);
FrameFacts ReadJpeg(SampleBytes& sample);

}  // namespace tav
