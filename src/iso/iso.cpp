#include "iso/iso.h"

#include "core/document.h"
#include "iso/tables.h"

namespace tav {

std::unique_ptr<IsoState> MakeIsoState() {
  return std::make_unique<IsoState>();
}
void FreeIsoTables(IsoState&) {}
void ClearIsoTables(IsoState& iso) {
  iso = IsoState{};
}
std::uint8_t ParseIsoFile(Document&, std::uint32_t) {
  return 0;
}
void ShowIsoSummary(Document&, std::uint32_t) {}
void ShowIsoNode(Document&, int, std::string_view) {}

}  // namespace tav
