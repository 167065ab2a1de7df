#include "avi/avi.h"

#include "avi/tables.h"
#include "core/document.h"

namespace tav {

std::unique_ptr<AviState> MakeAviState() {
  return std::make_unique<AviState>();
}
void FreeAviTables(AviState&) {}
void ClearAviTables(AviState& avi) {
  avi = AviState{};
}
std::uint32_t WalkAviFile(Document&, std::uint32_t) {
  return 0;
}
void ShowAviSummary(Document&) {}
void ShowAviNode(Document&, int, std::string_view) {}

}  // namespace tav
