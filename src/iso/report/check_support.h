// What the integrity checks of an ISO file share: names and numbers for
// their sentences, a box's container and the bytes it has, and each
// track's sample tables gathered from the track records. One file per
// subject (structure, sample tables, chunk data, fragments, timeline); the order
// they run in is kChecks (checks.cpp).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/document.h"
#include "core/problems.h"
#include "iso/walk/tables.h"
#include "iso/walk/walk.h"
#include "output/format.h"

namespace tav::iso_checks {

using Entries = SegmentedArray<IsoNodeEntry>;

inline std::string Name(std::uint32_t type) {
  return FormatFourCC(type);
}

inline std::string N(std::uint64_t v) {
  return FormatGrouped(v);
}

// The node of registry entry i.
inline int NodeOf(std::size_t i) {
  return static_cast<int>(i) + 1;
}

inline const IsoNodeEntry* ParentOf(const Entries& reg, const IsoNodeEntry& e) {
  if (e.parent <= 0 || static_cast<std::size_t>(e.parent) > reg.size()) return nullptr;
  return &reg[static_cast<std::size_t>(e.parent) - 1];
}

// Where the bytes a box may use end: its container's end (the file's for a
// box at the top), and never past the end of the file.
inline FileOffset ContainerEnd(const Document& doc, const IsoNodeEntry& e) {
  const IsoNodeEntry* p = ParentOf(doc.registry.iso, e);
  const FileOffset end = p ? AddOffset(p->offset, p->size) : doc.file.fileSize;
  return std::min<FileOffset>(end, doc.file.fileSize);
}

// The bytes of a box that are there to be read: inside its container and
// inside the file.
inline std::uint64_t BytesPresent(const Document& doc, const IsoNodeEntry& e) {
  const FileOffset limit = ContainerEnd(doc, e);
  if (e.offset >= limit) return 0;
  return std::min<std::uint64_t>(e.size, limit - e.offset);
}

constexpr std::uint32_t F(const char (&s)[5]) {
  return FourCC(s);
}

// The boxes of every track, as the walk noted them in the track records.
using TrackBoxes = IsoTrackBoxes;

inline std::vector<const IsoTrack*> Tracks(const Document& doc) {
  std::vector<const IsoTrack*> tracks;
  for (const IsoTrack& t : doc.iso->tracks) tracks.push_back(&t);
  return tracks;
}

// Whether a table's decoder took every entry its count names.
inline bool Whole(const IsoNodeEntry& e) {
  return DecodedWhole(static_cast<ParseStatus>(e.outcome));
}

struct TrackTables {
  const IsoTrack* record = nullptr;
  const TrackBoxes* boxes = nullptr;
  std::size_t track = 0;  // 1-based in messages
  const StszRecord* stsz = nullptr;
  const SttsRecord* stts = nullptr;
  const StscRecord* stsc = nullptr;
  const StcoRecord* stco = nullptr;
  const Co64Record* co64 = nullptr;
  const StssRecord* stss = nullptr;
  const MdhdRecord* mdhd = nullptr;
  bool stszWhole = false, sttsWhole = false, stscWhole = false, chunksWhole = false;
  std::uint64_t chunkCount = 0;  // the entries present in stco or co64
  std::uint32_t chunkType = 0;   // stco or co64

  FileOffset chunkOffset(std::uint64_t c) const {
    return stco ? stco->chunkOffsets[static_cast<std::size_t>(c)]
                : co64->chunkOffsets[static_cast<std::size_t>(c)];
  }
  int chunkNode() const { return NodeOf(static_cast<std::size_t>(stco ? boxes->stco : boxes->co64)); }
  FileOffset chunkBoxOffset() const { return stco ? stco->box.offset : co64->box.offset; }
};

std::vector<TrackTables> GatherTables(const Document& doc, const std::vector<const IsoTrack*>& tracks);

inline std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) {
  return b > ~std::uint64_t{0} - a ? ~std::uint64_t{0} : a + b;
}

inline std::string TrackName(const TrackTables& t) {
  return "track " + N(t.track);
}

// "; 12 more entries do too" after the first of several.
inline std::string More(std::uint64_t count, const char* what) {
  if (count <= 1) return {};
  return "; " + N(count - 1) + " more " + what + " of this table do too";
}

// ---- The checks ----

void CheckBoxExtents(Document& doc, ProblemList& out);
void CheckWalkStops(Document& doc, ProblemList& out);
void CheckFixedFields(Document& doc, ProblemList& out);
void CheckMisplacedBoxes(Document& doc, ProblemList& out);
void CheckMovieBox(Document& doc, ProblemList& out);
void CheckTimeToSample(Document& doc, ProblemList& out);
void CheckSampleToChunk(Document& doc, ProblemList& out);
void CheckCompositionOffsets(Document& doc, ProblemList& out);
void CheckSyncSamples(Document& doc, ProblemList& out);
void CheckChunkData(Document& doc, ProblemList& out);
void CheckFragmentData(Document& doc, ProblemList& out);
void CheckFragmentTracks(Document& doc, ProblemList& out);
void CheckTimeline(Document& doc, ProblemList& out);
void CheckMovieFirst(Document& doc, ProblemList& out);

}  // namespace tav::iso_checks
