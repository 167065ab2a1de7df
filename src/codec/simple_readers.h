// The codecs whose picture kind needs no state of the track: each reads
// one sample's first bytes.
#pragma once

#include "codec/frame_reader.h"

namespace tav {

FrameFacts ReadVp8(SampleBytes& sample);
// timeBits: the bits of vop_time_increment, from the object layer met
// last (0: none met yet).
FrameFacts ReadMpeg4Visual(SampleBytes& sample, std::uint32_t& timeBits);
FrameFacts ReadH263(SampleBytes& sample);
FrameFacts ReadJpeg(SampleBytes& sample);

}  // namespace tav
