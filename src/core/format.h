// What the core knows of a file format: one row per format, listed in one
// place (src/formats.cpp), tried in that order when a file is opened. The
// core includes no format's headers; a format reaches the document through
// the state it attaches to it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/file_span.h"
#include "codec/video_codec.h"
#include "core/problems.h"
#include "core/samples.h"
#include "output/field.h"
#include "core/track_info.h"

namespace tav {

class Document;

struct FormatRow {
  const char* name;
  std::uint32_t flags;  // the FormatFlags bits that route a selection to this format
  // Gives the document this format's state (its record tables).
  void (*attach)(Document& doc);
  // Releases the heap blocks of the tables, then zeroes them; in that
  // order, as the release reads the counts that the clearing resets.
  void (*release)(Document& doc);
  void (*clear)(Document& doc);
  // Detects and walks the file, shows the summary; returns the format
  // flags, 0 when the file is not of this format.
  std::uint32_t (*load)(Document& doc, std::uint64_t fileSize);
  void (*showSummary)(Document& doc, std::uint32_t formatFlags);
  // The display of the tree node with absolute index n (the summary for 0).
  void (*showNode)(Document& doc, int n, std::string_view label);
  std::vector<TrackInfo> (*listTracks)(const Document& doc);
  // Every sample of each track, in the order of listTracks.
  std::vector<std::unique_ptr<TrackSamples>> (*sampleTracks)(const Document& doc);
  // The video codec of track k (the order of listTracks) and its decoder
  // configuration, for the frame kinds; kNone for any other track.
  CodecSetup (*codecSetup)(const Document& doc, std::size_t k);
  // The integrity checks run after the load, in this order.
  std::span<const CheckRow> (*checks)();
  // Where the value of a line of node n's display points in the file, when
  // the value is a file position (a chunk offset, a base data offset);
  // nothing for any other line.
  std::optional<FileOffset> (*linkTarget)(const Document& doc, int n, const TypedField& field);
};

// Every format, in the order a file is tried against them.
std::span<const FormatRow> Formats();

}  // namespace tav
