// The ISO state's life cycle per file, and the ISO media summary.
#include "iso/iso.h"

#include "core/document.h"
#include "iso/headers.h"
#include "iso/media_summary.h"
#include "iso/tables.h"

namespace tav {

std::unique_ptr<IsoState> MakeIsoState() {
  return std::make_unique<IsoState>();
}

// Releases every heap block the tables own; the counts stay until the clear.
void FreeIsoTables(IsoState& iso) {
  IsoTables& t = iso.tables;
  std::vector<std::uint32_t>().swap(t.ftyp.compatibleBrands);
  t.tkhdTable.Release();
  t.mdhdTable.Release();
  t.hdlrTable.Release();
  t.vmhdTable.Release();
  t.smhdTable.Release();
  t.hmhdTable.Release();
  t.drefTable.Release();
  t.urlTable.Release();
  t.mpodTable.Release();
  t.udtaTable.Release();
  // Sample descriptions: compressor names, parameter sets and the rows.
  t.stsdTable.Release();
  t.mp4v = Mp4vRecord{};
  t.avc1 = Avc1Record{};
  t.s263 = S263Record{};
  t.samrTable.Release();
  t.mp4sTable.Release();
  t.esdsTable.Release();
  // Sample tables: their column arrays go with the rows.
  t.stszTable.Release();
  t.sttsTable.Release();
  t.stscTable.Release();
  t.stcoTable.Release();
  t.co64Table.Release();
  t.stssTable.Release();
}

void ClearIsoTables(IsoState& iso) {
  iso = IsoState{};
}

void ShowIsoSummary(Document& doc, std::uint32_t formatFlags) {
  WriteIsoMediaSummary(doc, formatFlags, doc.iso->summary, TrackWidth(doc), TrackHeight(doc));
}

}  // namespace tav
