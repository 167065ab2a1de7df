// The sample tables of each track, gathered for the checks.
#include "iso/report/check_support.h"

namespace tav::iso_checks {

// One record per track, in the order given; a box index below zero leaves that table's pointer
// null and its Whole flag false.
std::vector<TrackTables> GatherTables(const Document& doc, const std::vector<const IsoTrack*>& tracks) {
  const Entries& reg = doc.registry.iso;
  const IsoTables& t = doc.iso->tables;
  std::vector<TrackTables> out;
  for (std::size_t k = 0; k < tracks.size(); ++k) {
    const TrackBoxes& b = tracks[k]->boxes;
    TrackTables tt;
    tt.record = tracks[k];
    tt.boxes = &b;
    tt.track = k + 1;
    const auto entry = [&](int i) -> const IsoNodeEntry& { return reg[static_cast<std::size_t>(i)]; };
    // Box indexes name registry entries, and each entry's tableIndex names the row. At returns an
    // empty record for a row that names none, so a pointer set here is never null.
    const auto row = [&](int i) { return entry(i).tableIndex; };
    if (b.stsz >= 0) {
      tt.stsz = &t.stszTable.At(row(b.stsz));
      tt.stszWhole = Whole(entry(b.stsz));
    }
    if (b.stts >= 0) {
      tt.stts = &t.sttsTable.At(row(b.stts));
      tt.sttsWhole = Whole(entry(b.stts));
    }
    if (b.stsc >= 0) {
      tt.stsc = &t.stscTable.At(row(b.stsc));
      tt.stscWhole = Whole(entry(b.stsc));
    }
    // When a track notes both, stco is taken and co64 stays null. chunkCount is the number of
    // offsets decoded.
    if (b.stco >= 0) {
      tt.stco = &t.stcoTable.At(row(b.stco));
      tt.chunkCount = tt.stco->chunkOffsets.size();
      tt.chunkType = F("stco");
      tt.chunksWhole = Whole(entry(b.stco));
    } else if (b.co64 >= 0) {
      tt.co64 = &t.co64Table.At(row(b.co64));
      tt.chunkCount = tt.co64->chunkOffsets.size();
      tt.chunkType = F("co64");
      tt.chunksWhole = Whole(entry(b.co64));
    }
    // No Whole flag is kept for stss or mdhd.
    if (b.stss >= 0) tt.stss = &t.stssTable.At(row(b.stss));
    if (b.mdhd >= 0) tt.mdhd = &t.mdhdTable.At(row(b.mdhd));
    out.push_back(tt);
  }
  return out;
}

}  // namespace tav::iso_checks
