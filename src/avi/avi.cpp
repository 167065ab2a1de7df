/*
 * Manages the AVI tables' lifetime and bounded access to them. FreeAviTables releases the index
 * lists and the per-stream and header tables, and ClearAviTables resets the whole AviState.
 * Readers return a static default record for any negative or out-of-range index, so callers need
 * no bounds check. StrhForStream and IndxForStream grow the per-stream tables on demand, up to
 * kStreamRecordLimit.
 */
#include "avi/avi.h"

#include "avi/tables.h"
#include "base/bytes.h"

namespace tav {

void FreeAviTables(AviState& avi) {
  // Swapping with an empty vector frees its capacity, which clear() would keep.
  LargeVector<std::uint32_t>().swap(avi.file.idx1KeyList);
  LargeVector<Idx1Entry>().swap(avi.file.idx1VideoList);
  avi.avih = {};
  avi.dmlh = {};
  avi.isft = {};
  avi.hdrlText = {};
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
  // Negative s or s >= kStreamRecordLimit gives null; otherwise the table grows to s+1 default
  // records, e.g. s = 3 on an empty table makes four. A later growth may reallocate, so earlier
  // pointers must not be kept.
  if (s < 0 || s >= kStreamRecordLimit) return nullptr;
  const auto n = static_cast<std::size_t>(s);
  if (table.size() <= n) table.resize(n + 1);
  return &table[n];
}

}  // namespace

// IDIT and ISMP both count rows of hdrlText; any other id counts 0.
std::int32_t HeaderRecordCount(const AviState& avi, std::uint32_t id) {
  std::size_t n = 0;
  switch (id) {
    case FourCC("avih"):
      n = avi.avih.size();
      break;
    case FourCC("dmlh"):
      n = avi.dmlh.size();
      break;
    case FourCC("ISFT"):
      n = avi.isft.size();
      break;
    case FourCC("IDIT"):
    case FourCC("ISMP"):
      n = avi.hdrlText.size();
      break;
    default:
      break;
  }
  return static_cast<std::int32_t>(n);
}

namespace {

template <typename Record>
const Record& RowAt(const std::vector<Record>& rows, std::int32_t i) {
  // The shared default row returned for any index outside [0, rows.size()).
  static const Record kEmpty{};
  return i >= 0 && static_cast<std::size_t>(i) < rows.size() ? rows[static_cast<std::size_t>(i)]
                                                             : kEmpty;
}

}  // namespace

const AviMainHeader& AvihAt(const AviState& avi, std::int32_t i) {
  return RowAt(avi.avih, i);
}
std::uint32_t DmlhAt(const AviState& avi, std::int32_t i) {
  return RowAt(avi.dmlh, i);
}
const std::string& IsftAt(const AviState& avi, std::int32_t i) {
  return RowAt(avi.isft, i);
}
const std::string& HdrlTextAt(const AviState& avi, std::int32_t i) {
  return RowAt(avi.hdrlText, i);
}

StrhRecord* StrhForStream(AviState& avi, std::int32_t s) {
  return Grown(avi.strh, s);
}
IndxRecord* IndxForStream(AviState& avi, std::int32_t s) {
  return Grown(avi.indx, s);
}

}  // namespace tav
