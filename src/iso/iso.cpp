// The ISO state's life cycle per file, and the ISO media summary.
#include "iso/iso.h"

#include "core/document.h"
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
}

void ClearIsoTables(IsoState& iso) {
  iso = IsoState{};
}

// The video and audio summary comes with the sample descriptions and tables.
void ShowIsoSummary(Document&, std::uint32_t) {}

}  // namespace tav
