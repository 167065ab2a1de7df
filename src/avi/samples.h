// The samples of each AVI stream: its chunks as the OpenDML standard
// indexes (ix##, through the stream's super index) list them, else as the
// legacy idx1 index does; times from the stream header's rate and scale.
#pragma once

#include <memory>
#include <vector>

#include "core/samples.h"

namespace tav {

class Document;

std::vector<std::unique_ptr<TrackSamples>> AviSampleTracks(const Document& doc);

}  // namespace tav
