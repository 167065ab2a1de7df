#include "avi/avi.h"

#include "avi/tables.h"

namespace tav {

void FreeAviTables(AviState& avi) {
  LargeVector<std::uint32_t>().swap(avi.file.idx1KeyList);
  LargeVector<Idx1Entry>().swap(avi.file.idx1VideoList);
  avi.file.softwareText = {};
  for (auto& strh : avi.strh) strh.name = {};
  for (auto& indx : avi.indx) indx.entries = {};
  avi.sortedIndexOffsets = {};
}

void ClearAviTables(AviState& avi) {
  avi = AviState{};
}

const StrhRecord& StrhAt(const AviState& avi, std::int32_t s) {
  static const StrhRecord kEmpty{};
  return s >= 0 && static_cast<std::size_t>(s) < avi.strh.size()
             ? avi.strh[static_cast<std::size_t>(s)]
             : kEmpty;
}

const IndxRecord& IndxAt(const AviState& avi, std::int32_t s) {
  static const IndxRecord kEmpty{};
  return s >= 0 && static_cast<std::size_t>(s) < avi.indx.size()
             ? avi.indx[static_cast<std::size_t>(s)]
             : kEmpty;
}

namespace {

template <typename Record>
Record* Grown(std::vector<Record>& table, std::int32_t s) {
  if (s < 0 || s >= kStreamRecordLimit) return nullptr;
  const auto n = static_cast<std::size_t>(s);
  if (table.size() <= n) table.resize(n + 1);
  return &table[n];
}

}  // namespace

StrhRecord* StrhForStream(AviState& avi, std::int32_t s) {
  return Grown(avi.strh, s);
}
IndxRecord* IndxForStream(AviState& avi, std::int32_t s) {
  return Grown(avi.indx, s);
}

}  // namespace tav
