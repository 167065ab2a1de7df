// The RIFF/AVI side as the open-file flow and the selection see it.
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
struct AviState;

// Releases the heap blocks the AVI tables own / zeroes the AVI tables.
void FreeAviTables(AviState& avi);
void ClearAviTables(AviState& avi);

// Walks a RIFF/AVI file, shows its summary and returns 4; 0 when the file
// is not RIFF/AVI.
std::uint32_t WalkAviFile(Document& doc, std::uint64_t fileSize);
// The streams, in stream order.
std::vector<TrackInfo> ListAviTracks(const Document& doc);
// The integrity checks of an AVI file (avi/checks.cpp), in the order they run.
std::span<const CheckRow> AviChecks();
// Clears FILEInfo and, when formatFlags has the AVI bit, writes the summary.
void ShowAviSummary(Document& doc, std::uint32_t formatFlags);
// Display dispatch for the tree node with absolute index n.
void ShowAviNode(Document& doc, int n, std::string_view label);

}  // namespace tav
