// The samples of each ISO track: the sample table (stts, ctts, stsc,
// stco/co64, stsz/stz2, stss, sdtp) joined in decode order, then the runs of
// its movie fragments (trun with the defaults of tfhd or trex, tfdt), the
// presentation times placed by the edit list (elst).
#pragma once

#include <memory>
#include <vector>

#include "codec/video_codec.h"
#include "core/samples.h"

namespace tav {

class Document;

std::vector<std::unique_ptr<TrackSamples>> IsoSampleTracks(const Document& doc);
// The codec of track k's first sample entry and the payload of its avcC,
// hvcC or av1C; none for an encrypted entry.
CodecSetup IsoCodecSetup(const Document& doc, std::size_t k);

}  // namespace tav
