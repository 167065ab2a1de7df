// The box reference every ISO record starts with, the packed full-box
// word, and the growing table that holds the records of one box type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/file_span.h"
#include "base/segmented_array.h"

namespace tav {

struct BoxRef {
  FileOffset offset = 0;
  std::uint64_t size = 0;
  std::uint32_t type = 0;
};

// What a box parser or walk reports. No caller stops on it: a failed or
// stopped child never stops its container, whose walk goes on.
enum class ParseStatus {
  kDone,        // decoded, or walked to the end
  kStopped,     // stopped early: a header that is no box, an unexpected tag
  kReadFailed,  // the payload could not be read
};

// A full box's version in the low 8 bits, its flags in the upper 24.
using VersionFlags = std::uint32_t;
constexpr VersionFlags MakeVersionFlags(std::uint32_t fileWord) {
  return fileWord >> 24 | (fileWord & 0xFFFFFF) << 8;
}
constexpr std::uint32_t VersionOf(VersionFlags vf) {
  return vf & 0xFF;
}
constexpr std::uint32_t FlagsOf(VersionFlags vf) {
  return vf >> 8;
}

// A table that grows with the file: rows are filled in file order, and the
// count is advanced only after the box's parser or nested walk returns, so
// that nested code sees the row of the box it works on.
template <typename Record>
struct RecordTable {
  SegmentedArray<Record> rows;
  std::uint32_t count = 0;

  // A fresh row at the count, holding only the box's reference.
  Record& Open(const BoxRef& box) {
    Record& row = Current();
    row = Record{};
    row.box = box;
    return row;
  }
  // The row at the count: the record of the box being parsed.
  Record& Current() {
    if (rows.size() <= count) rows.resize(std::size_t{count} + 1);
    return rows[count];
  }
  void Advance() { ++count; }
  // The record a node's table index names; an empty record for an index
  // that names none.
  const Record& At(std::int32_t index) const {
    static const Record kEmpty{};
    if (index < 0 || static_cast<std::uint32_t>(index) >= count ||
        static_cast<std::size_t>(index) >= rows.size())
      return kEmpty;
    return rows[static_cast<std::size_t>(index)];
  }
  // Releases the rows (and every heap block they own); the count stays.
  void Release() { rows.clear(); }
};

}  // namespace tav
