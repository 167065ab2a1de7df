// The integrity checks of an ISO file: the box structure, the fixed fields
// of the boxes the program decodes, and each track's sample tables against
// each other, the media data boxes and the other tracks. One function per
// check (a file per subject) and one row in kChecks; docs/checks.md lists
// every sentence.
#include "iso/iso.h"
#include "iso/report/check_support.h"

namespace tav {
namespace {

using namespace iso_checks;

// The checks, in the order they run. A check for a new box is one
// function in the file of its subject (declared in check_support.h) and
// one row here.
constexpr CheckRow kChecks[] = {
    {"movie box", CheckMovieBox},
    {"box extents", CheckBoxExtents},
    {"sizes that are no size", CheckWalkStops},
    {"fixed fields cut short", CheckFixedFields},
    {"boxes where they cannot be", CheckMisplacedBoxes},
    {"time to sample", CheckTimeToSample},
    {"sample to chunk", CheckSampleToChunk},
    {"composition offsets", CheckCompositionOffsets},
    {"sync samples", CheckSyncSamples},
    {"chunk data", CheckChunkData},
    {"fragment data", CheckFragmentData},
    {"fragment tracks", CheckFragmentTracks},
    {"timeline", CheckTimeline},
    {"movie box first", CheckMovieFirst},
};

}  // namespace

std::span<const CheckRow> IsoChecks() {
  return kChecks;
}

}  // namespace tav
