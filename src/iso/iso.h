// The ISO base media side as the open-file flow and the selection see it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "core/problems.h"
#include "core/track_info.h"

namespace tav {

class Document;
struct IsoState;

// Release the heap blocks the ISO tables own / zero the ISO tables.
void FreeIsoTables(IsoState& iso);
void ClearIsoTables(IsoState& iso);
// After the walk: the file's summary merged from its tracks.
void FinishIsoTracks(IsoState& iso);

// Detection and walk; the result becomes FormatFlags.
std::uint8_t ParseIsoFile(Document& doc, std::uint64_t fileSize);
// The media summary in FILEInfo.
void ShowIsoSummary(Document& doc, std::uint32_t formatFlags);
// The tracks, in file order.
std::vector<TrackInfo> ListIsoTracks(const Document& doc);
// The integrity checks of an ISO file (iso/checks.cpp), in the order they run.
std::span<const CheckRow> IsoChecks();
// Display dispatch for the tree node with absolute index n.
void ShowIsoNode(Document& doc, int n, std::string_view label);

}  // namespace tav
