// The checks of movie fragments: each run's data in the file and in a
// media data box, each track fragment naming a track of the movie.
#include <algorithm>
#include <string>
#include <vector>

#include "base/large_block.h"
#include "core/document.h"
#include "iso/iso.h"
#include "iso/report/check_support.h"

namespace tav::iso_checks {

// The samples of each track run lie in the file, inside a top-level mdat.
void CheckFragmentData(Document& doc, ProblemList& out) {
  const Entries& reg = doc.registry.iso;
  const IsoTables& t = doc.iso->tables;
  // The top-level mdats in file order, by their registry entries.
  LargeVector<std::uint32_t> mdats;
  for (std::size_t i = 0; i < reg.size(); ++i)
    if (reg[i].parent == 0 && reg[i].type == F("mdat"))
      mdats.push_back(static_cast<std::uint32_t>(i));
  const std::uint64_t fileSize = doc.file.fileSize;
  std::size_t near = 0;  // the first mdat past the last run's data start
  for (std::size_t i = 0; i < reg.size(); ++i) {
    const IsoNodeEntry& e = reg[i];
    if (e.type != F("trun")) continue;
    const IsoNodeEntry* p = ParentOf(reg, e);
    if (!p || p->type != F("traf")) continue;
    const TrunRecord& r = t.trunTable.At(e.tableIndex);
    if (r.dataBytes == 0) continue;
    const std::uint64_t start = r.dataStart;
    const bool wraps = r.dataBytes > ~std::uint64_t{0} - start;
    if (wraps || start + r.dataBytes > fileSize) {
      out.Error(NodeOf(i), e.offset,
                "trun places " + N(r.dataBytes) + " bytes of samples at offset " + N(start) +
                    ", past the end of the file (" + N(fileSize) + " bytes)");
      continue;
    }
    // Runs come in file order and their data mostly lies in the mdat after
    // their moof: the search starts where the last one ended.
    if (near > 0 && reg[mdats[near - 1]].offset > start) {
      near = static_cast<std::size_t>(
          std::upper_bound(mdats.begin(), mdats.end(), start,
                           [&](FileOffset at, std::uint32_t m) { return at < reg[m].offset; }) -
          mdats.begin());
    } else {
      while (near < mdats.size() && reg[mdats[near]].offset <= start) ++near;
    }
    const IsoNodeEntry* in = near > 0 ? &reg[mdats[near - 1]] : nullptr;
    if (!in || start + r.dataBytes > AddOffset(in->offset, in->size))
      out.Warning(NodeOf(i), e.offset,
                  "trun places " + N(r.dataBytes) + " bytes of samples at offset " + N(start) +
                      ", outside every mdat");
  }
}

// Each track fragment names a track of the movie, which its mvex gives
// defaults for. A file without a movie box (a segment, whose tracks are in
// its initialization segment) has no tracks to name.
void CheckFragmentTracks(Document& doc, ProblemList& out) {
  const Entries& reg = doc.registry.iso;
  const IsoState& iso = *doc.iso;
  if (!(doc.file.formatFlags & kFormatIso)) return;
  const IsoTables& t = iso.tables;
  // The track IDs of the movie and of its trex boxes, sorted: a file of
  // 100,000 fragments and many tracks looks each one up.
  std::vector<std::uint32_t> trakIds, trexIds;
  for (const IsoTrack& track : iso.tracks) trakIds.push_back(track.trackId);
  for (std::uint32_t k = 0; k < t.trexTable.count && k < t.trexTable.rows.size(); ++k)
    trexIds.push_back(t.trexTable.rows[k].trackId);
  std::sort(trakIds.begin(), trakIds.end());
  std::sort(trexIds.begin(), trexIds.end());
  for (std::size_t i = 0; i < reg.size(); ++i) {
    const IsoNodeEntry& e = reg[i];
    if (e.type != F("tfhd")) continue;
    const IsoNodeEntry* p = ParentOf(reg, e);
    if (!p || p->type != F("traf")) continue;
    const std::uint32_t id = t.tfhdTable.At(e.tableIndex).trackId;
    const bool trak = std::binary_search(trakIds.begin(), trakIds.end(), id);
    const bool trex = std::binary_search(trexIds.begin(), trexIds.end(), id);
    if (!trak) {
      out.Error(NodeOf(i), e.offset,
                "tfhd names track " + N(id) + ", which no trak of the movie has");
    } else if (!trex) {
      out.Warning(NodeOf(i), e.offset,
                  "tfhd names track " + N(id) + ", for which mvex has no trex");
    }
  }
}

}  // namespace tav::iso_checks
